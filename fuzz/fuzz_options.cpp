// The job options path: a CUPS option string, a user name and a title, as any user who can
// submit a job controls them, gathered by GetPrintOptions on either printer encoding.
// Input: one byte picking the PPD, then user NUL title NUL options.
#include "encoding.h"
#include "fuzz_support.h"
#include "options.h"
#include "ticket_readers.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kPPDs[] = {QZ_SOURCE_DIR "/resources/tests/ppd/qz-office-c30.ppd",
                             QZ_SOURCE_DIR "/resources/tests/ppd/qz-office-c30u.ppd"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qzfuzz::UseTestSettings();
    qzfuzz::KeepCharsetLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    setenv("PPD", kPPDs[data[0] % 2].c_str(), 1);
    std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string user(qzfuzz::NextPart(rest, '\0'));
    std::string title(qzfuzz::NextPart(rest, '\0'));
    std::string options(qzfuzz::NextPart(rest, '\0'));
    std::string program = "QZACMMCFilter", job = "1", copies = "1";
    std::vector<char *> argv = {program.data(), job.data(),     user.data(), title.data(),
                                copies.data(),  options.data(), nullptr};
    printoptions = PrintOptionsRecord{};
    if (GetPrintOptions(argv.data(), printoptions) != 1)
        std::abort();
    return 0;
}
