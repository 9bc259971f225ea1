// The bundle readers: `.strings` tables, `.ui` interface files on the headless toolkit, and
// Info.json through a bundle folder. The first byte picks the reader.
#include "bundle.h"
#include "fuzz_support.h"
#include "strings_table.h"
#include "ui_headless.h"
#include "ui_interface_file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace qz::platform;

namespace {

// Hands one fuzzed input to one parser and, when the parser accepts it, runs lookups on the
// result. A refusal is a normal outcome but must bring an error text; an empty one aborts, which
// the fuzzer records as a crash. Lookup results are dropped, except that info checks where a
// resource path leads.
void strings(std::string_view text) {
    std::string error;
    const auto table = StringsTable::parse(text, &error);
    if (!table && error.empty())
        std::abort();
    if (table)
        (void)table->find("key");
}

void interfaceFile(std::string_view xml) {
    // Declared before the parsed file so that it outlives it, locals being destroyed in reverse
    // order.
    ui::HeadlessToolkit toolkit;
    std::string error;
    const auto file = ui::InterfaceFile::parse(xml, toolkit, &error);
    if (!file) {
        if (error.empty())
            std::abort();
        return;
    }
    (void)file->className();
    (void)file->findByName("a");
    (void)file->findByTag(1);
}

void info(std::string_view json) {
    // Runs on the first call only: the folder and its strings table then serve every later input,
    // and just Info.json is rewritten.
    static const std::filesystem::path folder = [] {
        const auto path = qzfuzz::Scratch() / "Fuzz.plugin";
        std::filesystem::create_directories(path / "Resources" / "en.lproj");
        qzfuzz::WriteFile("Fuzz.plugin/Resources/en.lproj/Localizable.strings",
                          "\"key\" = \"value\";\n");
        return path;
    }();
    qzfuzz::WriteFile("Fuzz.plugin/Info.json", json);
    std::string error;
    const auto bundle = Bundle::open(folder, &error);
    if (!bundle) {
        if (error.empty())
            std::abort();
        return;
    }
    const std::string id = bundle->identifier();
    (void)bundle->factoryEntry();
    (void)bundle->executablePath();
    (void)bundle->helpBookName();
    (void)bundle->infoStringArray("QZProductModes");
    (void)bundle->infoStringArrays("QZProductModes");
    (void)bundle->localizedString("key");
    // Names taken from the dictionary never lead out of the resources folder.
    if (const auto found = bundle->pathForResource(id, "strings", "en.lproj")) {
        // Normalising folds ".." textually, so "Resources/../Info.json" becomes "Info.json" beside
        // the folder and fails the prefix test.
        const std::string path = found->lexically_normal().string();
        if (!path.starts_with((folder / "Resources").string()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
    // A first byte of 5 gives 5 % 3 = 2 and reaches info; a lone byte passes an empty text.
    switch (data[0] % 3) {
    case 0:
        strings(text);
        break;
    case 1:
        interfaceFile(text);
        break;
    default:
        info(text);
        break;
    }
    return 0;
}
