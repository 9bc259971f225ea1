// What the pane benchmarks share: the headless toolkit, a dialog on a PPD with one bundle, the
// dialog's opening of its panes, and a pop-up row's choice picked back and forth.
#pragma once

#include <dialog_host.h>
#include <pde_interfaces.h>
#include <ui_headless.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qzbench {

inline qz::platform::ui::HeadlessToolkit &Kit() {
    static qz::platform::ui::HeadlessToolkit kit;
    qz::platform::ui::setApplicationToolkit(&kit);
    return kit;
}

inline std::unique_ptr<qz::host::PrintDialog> NewDialog(const std::filesystem::path &ppd,
                                                        const std::filesystem::path &bundle) {
    std::string error;
    auto host = qz::host::PrintDialogHost::create("BenchQueue", ppd, error);
    if (!host)
        return nullptr;
    auto dialog = std::make_unique<qz::host::PrintDialog>(std::move(host));
    if (!dialog->addBundle(bundle, error))
        return nullptr;
    return dialog;
}

// What the dialog does to show its panes: offer, supported keys, restore, shown.
inline void Open(qz::host::PrintDialog &dialog) {
    dialog.offerPanels();
    for (auto &pane : dialog.panels()) {
        benchmark::DoNotOptimize(pane->supportedPPDOptionKeys());
        benchmark::DoNotOptimize(pane->restoreValuesAndReturnError());
        pane->willShow();
    }
}

// Each iteration picks the other of two enabled items of the first pane's pop-up `row`: the
// host marks it and the pane refreshes every row's conflicts.
inline void AlternateChoice(benchmark::State &state, qz::host::PrintDialog &dialog,
                            const char *row) {
    namespace ui = qz::platform::ui;
    ui::View *view = dialog.panels().front()->panelView();
    auto *list = ui::widget_cast<ui::PopUpButton>(view->findByName(row));
    std::vector<int> items;
    for (int i = 1; list != nullptr && i < list->itemCount() && items.size() < 2; ++i)
        if (list->isItemEnabled(i))
            items.push_back(i);
    if (items.size() < 2 || !list->userSelectItem(items[0])) {
        state.SkipWithError("the row does not take a pick");
        return;
    }
    int item = items[0];
    for (auto _ : state) {
        item = item == items[0] ? items[1] : items[0];
        if (!list->userSelectItem(item)) {
            state.SkipWithError("pick refused");
            break;
        }
    }
}

} // namespace qzbench
