// Reader of Qt Designer `.ui` files for the toolkit interface.
#include "ui_interface_file.h"

#include "bundle.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <set>
#include <utility>

namespace qz::platform::ui {

namespace {

// Turns Designer XML into a tree of widgets made by the given toolkit. Loading runs in a chain: a
// named resource becomes a path, the file becomes text, and the text is parsed and handed to a
// builder that creates widgets recursively and writes them straight into the result's list of
// top-level objects. The first error ends the build and discards everything made so far, so a
// caller gets a complete form or none. Tab stops are linked last, because they look widgets up by
// name in the finished tree.
struct ClassKind {
    std::string_view className;
    WidgetKind kind;
};

// Matched by exact, case-sensitive name, with several Designer classes sharing one kind. A class
// absent from this table makes the whole load fail, even when the widget is deeply nested.
constexpr ClassKind kClasses[] = {
    {"QWidget", WidgetKind::View},
    {"QFrame", WidgetKind::View},
    {"QDialog", WidgetKind::Window},
    {"QMainWindow", WidgetKind::Window},
    {"QGroupBox", WidgetKind::GroupBox},
    {"QPushButton", WidgetKind::Button},
    {"QToolButton", WidgetKind::Button},
    {"QCheckBox", WidgetKind::CheckBox},
    {"QRadioButton", WidgetKind::RadioButton},
    {"QComboBox", WidgetKind::PopUpButton},
    {"QLineEdit", WidgetKind::TextField},
    {"QLabel", WidgetKind::Label},
    {"QSpinBox", WidgetKind::Stepper},
    {"QDateTimeEdit", WidgetKind::DatePicker},
    {"QTimeEdit", WidgetKind::DatePicker},
    {"QDateEdit", WidgetKind::DatePicker},
};

std::optional<WidgetKind> kindOfClass(std::string_view className) {
    for (const ClassKind &entry : kClasses) {
        if (entry.className == className)
            return entry.kind;
    }
    return std::nullopt;
}

// Accepts a number only when it fills the whole text apart from surrounding spaces, tabs and
// newlines: " 12\n" gives 12, while "12px", "+5", an empty text and a value too large for int give
// none.
std::optional<int> parseInt(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
        text.remove_suffix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// One builder serves one file: the set of used names carries over from one top-level object to the
// next.
class Builder {
  public:
    Builder(Toolkit &toolkit, std::vector<std::unique_ptr<Widget>> &topLevel)
        : toolkit_(toolkit), topLevel_(topLevel) {}

    // Reserves the object's place before building it, because windows nested inside it are
    // appended to the same list meanwhile. For a dialog holding one nested window, slot 0 stays
    // empty, the nested window lands in slot 1, then the dialog fills slot 0. The place is kept as
    // an index since appending may reallocate the list. After a failure the slot remains null, so
    // the list must then be discarded.
    bool buildTopLevel(pugi::xml_node node) {
        const std::size_t slot = topLevel_.size();
        topLevel_.emplace_back();
        auto widget = build(node, nullptr);
        if (!widget)
            return false;
        topLevel_[slot] = std::move(widget);
        return true;
    }

    // Meaningful only after buildTopLevel has returned false.
    std::string error;

  private:
    // Returns false so that the bool methods can pass the result straight on. The text reads like:
    // QLabel "title": unknown widget class.
    bool fail(pugi::xml_node node, std::string_view what) {
        error = std::string(node.attribute("class").value()) + " \"" +
                node.attribute("name").value() + "\": " + std::string(what);
        return false;
    }

    // `parent` is the container the widget goes into, none for a top-level object.
    std::unique_ptr<Widget> build(pugi::xml_node node, const Widget *parent) {
        const std::string_view className = node.attribute("class").value();
        const auto kind = kindOfClass(className);
        if (!kind) {
            fail(node, "unknown widget class");
            return nullptr;
        }
        // Made with an empty frame; the geometry property, if present, sets the real one.
        std::unique_ptr<Widget> widget = toolkit_.makeWidget(*kind, {});
        if (!widget) {
            fail(node, "the toolkit cannot make it");
            return nullptr;
        }
        const std::string_view name = node.attribute("name").value();
        // Names must be unique across the whole file, not just among siblings. Unnamed widgets are
        // exempt, so there may be many of them.
        if (!name.empty() && !names_.insert(std::string(name)).second) {
            fail(node, "a second object of this name");
            return nullptr;
        }
        widget->setObjectName(name);
        if (*kind == WidgetKind::Window)
            parent = nullptr; // a window is a top-level object of its own
        // Properties come before children: a child's vertical position is computed from this
        // widget's frame height, which is known only once its own geometry has been applied.
        if (!applyProperties(node, *widget, parent) || !addChildren(node, *widget))
            return nullptr;
        return widget;
    }

    // Child widgets, directly or through layouts, in document order.
    bool addChildren(pugi::xml_node node, Widget &parent) {
        for (pugi::xml_node child : node.children()) {
            const std::string_view element = child.name();
            // Layouts and their items are transparent: the recursion keeps the same parent, so
            // their widgets become its direct children.
            if (element == "layout" || element == "item") {
                if (!addChildren(child, parent))
                    return false;
            } else if (element == "widget") {
                auto widget = build(child, &parent);
                if (!widget)
                    return false;
                // A nested window leaves its parent here, before the container check below, and
                // keeps its own children.
                if (widget->kind() == WidgetKind::Window) {
                    topLevel_.push_back(std::move(widget));
                    continue;
                }
                // Windows and group boxes pass as views. A plain widget inside, say, a line edit
                // ends the load.
                auto *view = dynamic_cast<View *>(&parent);
                if (view == nullptr)
                    return fail(node, "cannot hold widgets");
                view->addChild(std::move(widget));
            }
        }
        return true;
    }

    bool applyProperties(pugi::xml_node node, Widget &widget, const Widget *parent) {
        for (pugi::xml_node property : node.children("property")) {
            if (!applyProperty(node, property, widget, parent))
                return false;
        }
        // List entries are child elements of the widget, not properties. An entry without a text
        // property still adds an item, with an empty title, so the positions of later items hold.
        if (auto *popUp = widget_cast<PopUpButton>(&widget)) {
            for (pugi::xml_node item : node.children("item")) {
                popUp->addItem(
                    item.find_child_by_attribute("property", "name", "text").child_value("string"));
            }
        }
        return true;
    }

    // The property's first child element gives both type and value, as in a number element
    // containing 7. Combinations not handled here are ignored and count as success; only a bad tag
    // or a bad stepper number fails. The tag is tested first so that a stepper's tag does not fall
    // into the generic number branch.
    bool applyProperty(pugi::xml_node node, pugi::xml_node property, Widget &widget,
                       const Widget *parent) {
        const std::string_view name = property.attribute("name").value();
        const pugi::xml_node value = property.first_child();
        const std::string_view type = value.name();
        const std::string_view text = value.child_value();
        // A missing or malformed part counts as 0, so an incomplete rectangle or date does not
        // stop the load.
        const auto number = [&](pugi::xml_node n, const char *child) {
            return parseInt(n.child_value(child)).value_or(0);
        };

        if (name == "tag") {
            const auto tag = type == "number" ? parseInt(text) : std::nullopt;
            if (!tag)
                return fail(node, "tag is not an integer");
            widget.setTag(*tag);
        } else if (name == "geometry" && type == "rect") {
            // For example, in a parent 200 high, a widget at Designer y 10 with height 30 gets y =
            // 200 - (10 + 30) = 160.
            Rect frame{number(value, "x"), number(value, "y"), number(value, "width"),
                       number(value, "height")};
            // Designer measures y down from the parent's top edge; frames measure it up from
            // the parent's bottom edge.
            if (parent != nullptr)
                frame.y = parent->frame().height - (frame.y + frame.height);
            widget.setFrame(frame);
        } else if (type == "bool" && (name == "enabled" || name == "visible" || name == "checked" ||
                                      name == "readOnly")) {
            // Any text other than exactly "true" means off. Two properties are inverted on the
            // way: visible becomes not hidden, and readOnly becomes not editable.
            const bool on = text == "true";
            if (name == "enabled")
                widget.setEnabled(on);
            else if (name == "visible")
                widget.setHidden(!on);
            else if (auto *toggle = widget_cast<ToggleButton>(&widget); name == "checked" && toggle)
                toggle->setState(on ? 1 : 0);
            else if (auto *field = widget_cast<TextField>(&widget); name == "readOnly" && field)
                field->setEditable(!on);
        } else if (type == "enum" && name == "echoMode") {
            if (auto *field = widget_cast<TextField>(&widget))
                field->setSecure(text == "QLineEdit::Password");
        } else if (type == "string") {
            applyText(name, text, widget);
        } else if (type == "number") {
            if (auto *stepper = widget_cast<Stepper>(&widget)) {
                // Checked before the name is looked at, so a malformed number in any other numeric
                // property of a stepper also fails the load.
                const auto n = parseInt(text);
                if (!n)
                    return fail(node, std::string(name) + " is not an integer");
                // The bounds arrive one at a time, so each pushes the other along when they would
                // cross. From a range of 0 to 99, a minimum of 150 gives 150 to 150, and a
                // following maximum of 200 gives 150 to 200. The value is clamped to the range in
                // force when it is read.
                if (name == "minimum")
                    stepper->setRange(*n, std::max(*n, stepper->maximum()));
                else if (name == "maximum")
                    stepper->setRange(std::min(*n, stepper->minimum()), *n);
                else if (name == "value")
                    stepper->setValue(*n);
            }
        } else if (auto *picker = widget_cast<DatePicker>(&widget);
                   picker && (type == "datetime" || type == "time" || type == "date")) {
            // Starts from the picker's current value so that a time alone keeps the date, and a
            // date alone keeps the time.
            DateTime t = picker->dateTime();
            if (type != "time") {
                t.year = number(value, "year");
                t.month = number(value, "month");
                t.day = number(value, "day");
            }
            if (type != "date") {
                t.hour = number(value, "hour");
                t.minute = number(value, "minute");
                t.second = number(value, "second");
            }
            picker->setDateTime(t);
        }
        return true;
    }

    // The same property name leads to different setters by widget class. Check boxes and radio
    // buttons are handled by the Button case, from which they derive. A widget without a matching
    // setter ignores the text.
    static void applyText(std::string_view name, std::string_view text, Widget &widget) {
        if (name == "text") {
            if (auto *button = widget_cast<Button>(&widget))
                button->setTitle(text);
            else if (auto *label = widget_cast<Label>(&widget))
                label->setText(text);
            else if (auto *field = widget_cast<TextField>(&widget))
                field->setText(text);
        } else if (name == "title") {
            if (auto *box = widget_cast<GroupBox>(&widget))
                box->setTitle(text);
        } else if (name == "windowTitle") {
            if (auto *window = widget_cast<Window>(&widget))
                window->setTitle(text);
        }
    }

    // Both references are borrowed: the toolkit and the list must outlive the builder.
    Toolkit &toolkit_;
    std::vector<std::unique_ptr<Widget>> &topLevel_;
    std::set<std::string, std::less<>> names_;
};

} // namespace

InterfaceFile::~InterfaceFile() = default;

std::unique_ptr<InterfaceFile> InterfaceFile::parse(std::string_view xml, Toolkit &toolkit,
                                                    std::string *error) {
    // The reason is optional for callers. Returning through here also destroys the partly filled
    // file and its widgets.
    const auto fail = [error](std::string why) -> std::unique_ptr<InterfaceFile> {
        if (error != nullptr)
            *error = std::move(why);
        return nullptr;
    };
    // Owns the characters that the builder's string views point into, so it must live until
    // building and tab order are done.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        return fail(std::string("not XML: ") + parsed.description() + " at byte " +
                    std::to_string(parsed.offset));
    const pugi::xml_node ui = doc.child("ui");
    if (!ui)
        return fail("not an interface file: no <ui> element");

    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<InterfaceFile> file(new InterfaceFile());
    file->className_ = ui.child_value("class");
    Builder builder(toolkit, file->topLevel_);
    for (pugi::xml_node widget : ui.children("widget")) {
        if (!builder.buildTopLevel(widget))
            return fail(builder.error);
    }
    if (file->topLevel_.empty())
        return fail("not an interface file: no widget");
    // Designer's keyboard order: each stop follows the one before it in the same window.
    Widget *previous = nullptr;
    // Stops a, b, c produce the pairs (a, b) and (b, c). An unknown stop leaves the previous one
    // in place, so if b is missing, a is linked to c.
    for (pugi::xml_node stop : ui.child("tabstops").children("tabstop")) {
        Widget *widget = file->findByName(stop.child_value());
        if (widget == nullptr)
            continue;
        if (previous != nullptr)
            toolkit.setTabOrder(*previous, *widget);
        previous = widget;
    }
    return file;
}

std::unique_ptr<InterfaceFile> InterfaceFile::load(const std::filesystem::path &file,
                                                   Toolkit &toolkit, std::string *error) {
    std::string text;
    {
        FILE *in = std::fopen(file.c_str(), "rb");
        if (in == nullptr) {
            if (error != nullptr)
                *error = "cannot read " + file.string();
            return nullptr;
        }
        char buffer[8192];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            text.append(buffer, n);
        std::fclose(in);
    }
    // Collected locally first so the file's path can be put in front of the parser's reason.
    std::string why;
    auto loaded = parse(text, toolkit, &why);
    if (!loaded && error != nullptr)
        *error = file.string() + ": " + why;
    return loaded;
}

std::unique_ptr<InterfaceFile> InterfaceFile::loadNamed(const Bundle &bundle, std::string_view name,
                                                        Toolkit &toolkit, std::string *error) {
    const auto path = bundle.pathForResource(name, "ui");
    if (!path) {
        if (error != nullptr)
            *error =
                "no interface file " + std::string(name) + " in " + bundle.bundlePath().string();
        return nullptr;
    }
    return load(*path, toolkit, error);
}

// A view's own search covers only what is inside it, so each top-level object is compared before
// its contents are searched.
Widget *InterfaceFile::findByName(std::string_view name) const {
    for (const auto &top : topLevel_) {
        if (top->objectName() == name)
            return top.get();
        if (const auto *view = widget_cast<View>(top.get())) {
            if (Widget *found = view->findByName(name))
                return found;
        }
    }
    return nullptr;
}

// Tags, unlike names, are not checked for duplicates; the first match in the search order wins.
Widget *InterfaceFile::findByTag(int tag) const {
    for (const auto &top : topLevel_) {
        if (top->tag() == tag)
            return top.get();
        if (const auto *view = widget_cast<View>(top.get())) {
            if (Widget *found = view->findByTag(tag))
                return found;
        }
    }
    return nullptr;
}

// Only ownership moves, so pointers found earlier stay valid while the caller keeps the objects.
// Afterwards this file is empty: lookups find nothing and a second call returns an empty list.
std::vector<std::unique_ptr<Widget>> InterfaceFile::takeTopLevelObjects() {
    return std::exchange(topLevel_, {});
}

} // namespace qz::platform::ui
