// What the two dialog targets share: the built Features and Account bundles kept loaded for the
// whole run, preferences and keys in the scratch folder, a headless toolkit whose script answers
// every sheet and alert from the input's bytes, and a dialog's life as qzprint leads it.
#pragma once

#include "fuzz_support.h"

#include <dialog_host.h>
#include <help_viewer.h>
#include <job_options.h>
#include <pde_interfaces.h>
#include <preferences.h>
#include <system_version.h>
#include <ui_headless.h>
#include <ui_toolkit.h>

#include <cups/cups.h>
#include <cups/ppd.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qzfuzz {

namespace ui = qz::platform::ui;

inline const std::filesystem::path kFeaturesBundle = QZ_FEATURES_BUNDLE;
inline const std::filesystem::path kAccountBundle = QZ_ACCOUNT_BUNDLE;

// The input's bytes as a stream of small decisions; zeros once it runs out.
class Bytes {
  public:
    explicit Bytes(std::string_view data) : data_(data) {}
    std::uint8_t next() {
        if (data_.empty())
            return 0;
        const auto byte = static_cast<std::uint8_t>(data_.front());
        data_.remove_prefix(1);
        return byte;
    }
    // A text of up to `limit` bytes: a length byte, then that many bytes.
    std::string text(std::size_t limit = 64) {
        const std::size_t length = std::min<std::size_t>(next(), limit);
        const std::string_view part = data_.substr(0, length);
        data_.remove_prefix(part.size());
        return std::string(part);
    }
    [[nodiscard]] bool empty() const { return data_.empty(); }

  private:
    std::string_view data_;
};

// Once per process: keys, preferences and help requests in the scratch folder, and both modules
// loaded for good (a module unloaded between inputs would take its coverage counters with it).
inline void PrepareDialogs() {
    UseTestSettings();
    setenv("LC_ALL", "C", 1);
    qz::platform::setPreferenceRoot(Scratch() / "prefs");
    qz::platform::setHelpViewerRecording(true);
    for (const auto &[bundle, module] :
         {std::pair{kFeaturesBundle, "Features.so"}, std::pair{kAccountBundle, "Account.so"}})
        if (dlopen((bundle / module).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr)
            std::abort();
}

// A fresh preference store (and its lock files) for the next input.
inline void ClearPreferences() {
    std::error_code ignored;
    std::filesystem::remove_all(Scratch() / "prefs", ignored);
}

inline void CollectWidgets(ui::View &view, std::vector<ui::Widget *> &out) {
    for (std::size_t i = 0; i < view.childCount(); ++i) {
        ui::Widget &child = view.childAt(i);
        out.push_back(&child);
        if (auto *inner = ui::widget_cast<ui::View>(&child))
            CollectWidgets(*inner, out);
    }
}

// Does to a widget what a user can: pick an item, click, type, step.
inline void Operate(ui::Widget &widget, Bytes &bytes) {
    if (widget.isHidden() || !widget.isEnabled())
        return;
    if (auto *popup = ui::widget_cast<ui::PopUpButton>(&widget)) {
        if (popup->itemCount() > 0)
            (void)popup->userSelectItem(bytes.next() % popup->itemCount());
    } else if (auto *button = ui::widget_cast<ui::Button>(&widget)) {
        (void)button->click();
    } else if (auto *field = ui::widget_cast<ui::TextField>(&widget)) {
        if (bytes.next() % 2 == 0)
            (void)field->replaceText(bytes.text());
        else
            (void)field->typeText(bytes.text(8));
        (void)field->commitEditing();
    } else if (auto *stepper = ui::widget_cast<ui::Stepper>(&widget)) {
        (void)(bytes.next() % 2 == 0 ? stepper->stepUp() : stepper->stepDown());
    } else if (auto *picker = ui::widget_cast<ui::DatePicker>(&widget)) {
        ui::DateTime when = picker->dateTime();
        when.hour = bytes.next() % 24;
        when.minute = bytes.next() % 60;
        (void)picker->userSetDateTime(when);
    }
}

// One step of the toolkit's script: on the sheet that runs, type into a field, or press its OK
// or Cancel button.
inline void AnswerSheet(ui::HeadlessToolkit &kit, std::uint8_t how, const std::string &text) {
    ui::Window *sheet = kit.modalWindow();
    if (sheet == nullptr)
        return;
    std::vector<ui::Widget *> widgets;
    CollectWidgets(*sheet, widgets);
    if (how % 3 == 2) {
        std::vector<ui::TextField *> fields;
        for (ui::Widget *w : widgets)
            if (auto *field = ui::widget_cast<ui::TextField>(w);
                field != nullptr && !field->isHidden() && field->isEnabled())
                fields.push_back(field);
        if (!fields.empty()) {
            ui::TextField *field = fields[(how / 3) % fields.size()];
            (void)field->replaceText(text);
            return;
        }
    }
    const std::string_view wanted = how % 3 == 1 ? "OK" : "Cancel";
    for (ui::Widget *w : widgets)
        if (auto *button = ui::widget_cast<ui::Button>(w);
            button != nullptr && button->objectName().find(wanted) != std::string_view::npos &&
            !button->isHidden() && button->isEnabled()) {
            (void)button->click();
            return;
        }
    // A sheet without such a button ends as a window closed by its title bar would.
    sheet->stopModal(0);
}

// Fills the script with up to eight answers: sheet steps and alert answers. A step that does not
// fit what opens (an alert meeting a sheet step) ends that run as failed, which the panes take
// as the window closed; the toolkit's failure handler only counts it.
inline void FillScript(ui::HeadlessToolkit &kit, Bytes &bytes) {
    const int steps = bytes.next() % 9;
    for (int i = 0; i < steps; ++i) {
        const std::uint8_t how = bytes.next();
        if (how >= 0xF0) {
            kit.enqueueAlertAnswer(how & 1);
            continue;
        }
        std::string text = how % 3 == 2 ? bytes.text(32) : std::string();
        kit.enqueue("answer", [&kit, how, text] { AnswerSheet(kit, how, text); });
    }
}

inline bool UnderFolder(const std::filesystem::path &path, const std::filesystem::path &folder) {
    const std::string normal = path.lexically_normal().string();
    const std::string root = folder.lexically_normal().string() + "/";
    return normal.starts_with(root);
}

// Help pages come from the bundles and nowhere else.
inline void CheckHelpRequests() {
    for (const auto &request : qz::platform::recordedHelpRequests()) {
        const std::string_view url = request.url;
        const std::string prefix = "file://";
        if (url.empty())
            continue;
        if (!url.starts_with(prefix))
            std::abort();
        const std::filesystem::path path(std::string(url.substr(prefix.size())));
        if (!UnderFolder(path, kFeaturesBundle) && !UnderFolder(path, kAccountBundle))
            std::abort();
    }
    qz::platform::clearRecordedHelpRequests();
}

// A dialog on the PPD with both bundles and their panes offered; none when the host refuses the
// PPD (qzprint shows no panes then).
inline std::unique_ptr<qz::host::PrintDialog> OpenDialog(const std::filesystem::path &ppd,
                                                         std::string_view queue) {
    std::string error;
    auto host = qz::host::PrintDialogHost::create(queue, ppd, error);
    if (!host)
        return nullptr;
    auto dialog = std::make_unique<qz::host::PrintDialog>(std::move(host));
    if (!dialog->addBundle(kFeaturesBundle, error) || !dialog->addBundle(kAccountBundle, error))
        std::abort();
    dialog->offerPanels();
    return dialog;
}

// Marks a choice as the dialog's own controls do: the host decides, the panes hear of it.
inline void MarkThroughHost(qz::host::PrintDialog &dialog, Bytes &bytes) {
    ppd_file_t *ppd = dialog.host().ppdFile();
    if (ppd == nullptr || ppd->num_groups <= 0)
        return;
    ppd_group_t &group = ppd->groups[bytes.next() % ppd->num_groups];
    if (group.num_options <= 0)
        return;
    ppd_option_t &option = group.options[bytes.next() % group.num_options];
    std::string choice;
    if (option.num_choices > 0 && bytes.next() % 8 != 0)
        choice = option.choices[bytes.next() % option.num_choices].choice;
    else
        choice = bytes.text(16); // something the PPD does not offer, or a custom value
    const std::string keyword = option.keyword;
    if (dialog.host().willChangePPDOptionKeyValue(keyword, choice))
        for (auto &panel : dialog.panels())
            panel->PPDOptionKeyValueDidChange(keyword, choice);
}

// The dialog's life after opening: restore, every pane shown (every page of the Features pane),
// a few user actions and marks, summaries, help, then print: shouldPrint, save and the job's
// option string.
inline void LiveDialog(qz::host::PrintDialog &dialog, ui::HeadlessToolkit &kit, Bytes &bytes) {
    for (auto &panel : dialog.panels())
        (void)panel->restoreValuesAndReturnError();
    for (auto &panel : dialog.panels())
        (void)panel->supportedPPDOptionKeys();
    for (auto &panel : dialog.panels()) {
        (void)panel->panelName();
        (void)panel->panelKind();
        ui::View *view = panel->panelView();
        FillScript(kit, bytes);
        panel->willShow();
        if (view == nullptr)
            continue;
        if (auto *pages =
                ui::widget_cast<ui::PopUpButton>(view->findByName("printFeatureGroupList")))
            for (int i = 0; i < pages->itemCount(); ++i) {
                FillScript(kit, bytes);
                (void)pages->userSelectItem(i);
            }
        // A few actions on what the user sees, each with answers ready for a sheet it opens.
        const int actions = bytes.next() % 6;
        for (int i = 0; i < actions; ++i) {
            std::vector<ui::Widget *> widgets;
            CollectWidgets(*view, widgets);
            if (widgets.empty())
                break;
            FillScript(kit, bytes);
            Operate(*widgets[bytes.next() % widgets.size()], bytes);
        }
        (void)panel->shouldHide();
    }
    const int marks = bytes.next() % 4;
    for (int i = 0; i < marks; ++i)
        MarkThroughHost(dialog, bytes);
    for (auto &panel : dialog.panels()) {
        (void)panel->summaryInfo();
        if (bytes.next() % 4 == 0)
            (void)panel->shouldShowHelp();
    }
    CheckHelpRequests();
    for (auto &panel : dialog.panels()) {
        FillScript(kit, bytes);
        if (!panel->shouldPrint())
            return;
    }
    for (auto &panel : dialog.panels())
        (void)panel->saveValuesAndReturnError();
    qz::host::DialogJobChoices choices;
    choices.copies = 1 + bytes.next() % 3;
    choices.numberUp = 1 << (bytes.next() % 5);
    choices.documentPages = bytes.next();
    const std::string options = qz::host::DialogJobOptionString(
        dialog.host().ppdFile(), *dialog.host().printSettings(), choices);
    // What CUPS is handed parses as options, whatever the PPD and the values held.
    cups_option_t *parsed = nullptr;
    const int count = cupsParseOptions(options.c_str(), 0, &parsed);
    cupsFreeOptions(count, parsed);
}

} // namespace qzfuzz
