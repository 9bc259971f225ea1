// A whole print dialog on a fuzzed PPD: both bundles through the host on the headless toolkit,
// restore, every pane and every page shown, a few user actions and marks, summaries, help,
// shouldPrint, save and the job's option string. Sheets and alerts that open are answered by the
// toolkit's script from the input. Input: PPD text, NUL, the decisions' bytes.
#include "fuzz_dialog.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qzfuzz::PrepareDialogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    const std::string_view ppdText = qzfuzz::NextPart(rest, '\0');
    qzfuzz::Bytes bytes(rest);
    // The panes' texts in English or Japanese.
    setenv("LC_ALL", bytes.next() % 2 == 0 ? "C" : "ja_JP.UTF-8", 1);
    qzfuzz::ClearPreferences();
    const auto ppd = qzfuzz::WriteFile("dialog.ppd", ppdText);

    qzfuzz::ui::HeadlessToolkit kit;
    kit.setFailureHandler([](std::string_view) {});
    qzfuzz::ui::setApplicationToolkit(&kit);
    {
        auto dialog = qzfuzz::OpenDialog(ppd, "FuzzQueue");
        if (dialog)
            qzfuzz::LiveDialog(*dialog, kit, bytes);
    }
    qzfuzz::ui::setApplicationToolkit(nullptr);
    qz::platform::unregisterHelpBooks();
    return 0;
}
