// Interface files: Qt Designer `.ui` XML read into widgets of any toolkit backend. Each widget
// has its `objectName` and an integer dynamic property `tag`; the program finds its outlets by
// name and its controls by tag.
//
// Classes read: QWidget, QFrame (View); QDialog, QMainWindow (Window, a top-level object of its
// own also when nested); QGroupBox; QPushButton, QToolButton (Button); QCheckBox; QRadioButton;
// QComboBox (PopUpButton, with its <item> texts); QLineEdit (TextField); QLabel; QSpinBox
// (Stepper); QDateTimeEdit, QTimeEdit, QDateEdit (DatePicker). Properties read: geometry, tag,
// enabled, visible, text, title, windowTitle, checked, readOnly, minimum, maximum, value,
// dateTime, time, date, echoMode (QLineEdit::Password makes a secure field); others (fonts,
// alignment, ...) are ignored. The <tabstops> list sets the keyboard order (a stop naming no
// widget is passed over; stops in different windows are not chained). Widgets inside layouts are
// taken in document order; the layouts themselves are not kept. Designer's geometry (origin at the
// parent's top-left corner) becomes a frame in the toolkit's coordinates (origin at the parent's
// bottom-left corner, ui_toolkit.h): y = parent height - (Designer y + height); a top-level object
// keeps its geometry as it stands.
#pragma once

#include "platform_export.h"
#include "ui_toolkit.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {
class Bundle;
}

namespace qz::platform::ui {

class QZ_PLATFORM_API InterfaceFile {
  public:
    // The file's widgets made with the toolkit; none (with the reason in `error`) for a file
    // that cannot be read, is not a `.ui` document, names an unknown class, has a tag that is
    // not an integer or two objects with one name.
    [[nodiscard]] static std::unique_ptr<InterfaceFile>
    load(const std::filesystem::path &file, Toolkit &toolkit, std::string *error = nullptr);
    // The bundle's interface file of that name (Resources/<name>.ui, or a localized copy).
    [[nodiscard]] static std::unique_ptr<InterfaceFile> loadNamed(const Bundle &bundle,
                                                                  std::string_view name,
                                                                  Toolkit &toolkit,
                                                                  std::string *error = nullptr);
    [[nodiscard]] static std::unique_ptr<InterfaceFile>
    parse(std::string_view xml, Toolkit &toolkit, std::string *error = nullptr);

    InterfaceFile(const InterfaceFile &) = delete;
    InterfaceFile &operator=(const InterfaceFile &) = delete;
    ~InterfaceFile();

    // The <class> of the form (its main widget's class name in Designer).
    [[nodiscard]] std::string_view className() const { return className_; }
    [[nodiscard]] std::size_t topLevelCount() const { return topLevel_.size(); }
    [[nodiscard]] Widget &topLevelAt(std::size_t index) const { return *topLevel_.at(index); }

    // Among the top-level objects and everything inside them, in document order.
    [[nodiscard]] Widget *findByName(std::string_view name) const;
    [[nodiscard]] Widget *findByTag(int tag) const;
    // The named object as the given class, or none.
    template <class T> [[nodiscard]] T *outlet(std::string_view name) const {
        return widget_cast<T>(findByName(name));
    }

    // Hands the top-level objects (and with them everything else) to the caller.
    [[nodiscard]] std::vector<std::unique_ptr<Widget>> takeTopLevelObjects();

  private:
    InterfaceFile() = default;
    std::string className_;
    std::vector<std::unique_ptr<Widget>> topLevel_;
};

} // namespace qz::platform::ui
