// Key functions of the toolkit interface (so its type information lives in this library, and
// dynamic casts work across the plug-ins) and the calls every backend shares.
#include "ui_toolkit.h"

#include "ui_headless.h"

namespace qz::platform::ui {

Widget::~Widget() = default;
View::~View() = default;
Window::~Window() = default;
GroupBox::~GroupBox() = default;
Button::~Button() = default;
ToggleButton::~ToggleButton() = default;
CheckBox::~CheckBox() = default;
RadioButton::~RadioButton() = default;
PopUpButton::~PopUpButton() = default;
EditFilter::~EditFilter() = default;
TextField::~TextField() = default;
Label::~Label() = default;
Stepper::~Stepper() = default;
DatePicker::~DatePicker() = default;
Toolkit::~Toolkit() = default;

bool Widget::isVisible() const {
    for (const Widget *w = this; w != nullptr; w = w->parent()) {
        if (w->isHidden())
            return false;
    }
    return true;
}

bool Widget::hasFocus() const {
    return toolkit().focusedWidget() == this;
}

namespace {

template <class Match> Widget *findFirst(const View &view, const Match &match) {
    for (std::size_t i = 0; i < view.childCount(); ++i) {
        Widget &child = view.childAt(i);
        if (match(child))
            return &child;
        if (const auto *inner = dynamic_cast<const View *>(&child)) {
            if (Widget *found = findFirst(*inner, match))
                return found;
        }
    }
    return nullptr;
}

} // namespace

Widget *View::findByTag(int tag) const {
    return findFirst(*this, [tag](const Widget &w) { return w.tag() == tag; });
}

Widget *View::findByName(std::string_view name) const {
    return findFirst(*this, [name](const Widget &w) { return w.objectName() == name; });
}

namespace {

Toolkit *gApplicationToolkit = nullptr;

} // namespace

void setApplicationToolkit(Toolkit *toolkit) {
    gApplicationToolkit = toolkit;
}

Toolkit &applicationToolkit() {
    if (gApplicationToolkit != nullptr)
        return *gApplicationToolkit;
    // Never destroyed: widgets made with it may live until the process ends.
    static Toolkit *const fallback = new HeadlessToolkit();
    return *fallback;
}

} // namespace qz::platform::ui
