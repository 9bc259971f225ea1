/*
 * Helpers that tests use to make byte patterns, render hex, write settings text, recognise the
 * error output of a failed opening and compare results with the openssl program. runOpenssl ties
 * several of them together: it writes its input into a ScratchDir, points the command at files
 * there and reads the output back before the folder goes away on return.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace qz::test {

std::string hex(const Bytes &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

Bytes bytesOf(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

// Repeatable test data: byte i is i * 37 + 11 + salt modulo 256, so salt 0 starts 11, 48, 85. As
// 37 is odd, the pattern repeats only after 256 bytes.
Bytes patternBytes(std::size_t length, std::uint8_t salt) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11 + salt);
    return bytes;
}

ScratchDir::ScratchDir() {
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so it needs
    // this writable string, which afterwards holds the real path.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qzcredXXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string settingsText(const std::string &seed1, const std::string &seed2,
                         const std::string &seed3, const std::string &xspkey) {
    return "# test key material\nseed1 = " + seed1 + "\nseed2 = " + seed2 + "\nseed3 = " + seed3 +
           "\nxspkey = " + xspkey + "\n";
}

bool isDecryptFailure(const std::string &errors) {
    const std::string_view head = "AES Error[";
    const std::string_view tail = "]\nERROR[97]: AES Decrypt failed[99].\n";
    // Requiring more than both lengths together leaves at least one status character and keeps the
    // subtraction below from wrapping.
    if (errors.size() <= head.size() + tail.size() || !errors.starts_with(head) ||
        !errors.ends_with(tail))
        return false;
    const std::string_view status =
        std::string_view(errors).substr(head.size(), errors.size() - head.size() - tail.size());
    return status.find_first_not_of("-0123456789") == std::string_view::npos;
}

Bytes runOpenssl(const std::string &arguments, const Bytes &input, bool &ok) {
    const ScratchDir dir;
    writeFile(dir.file("in"), std::string(input.begin(), input.end()));
    std::string command = "openssl " + arguments + " 2>/dev/null";
    // Replaces the first occurrence of each mark and skips a mark that is absent. The quotes keep
    // a path with spaces as one shell word.
    for (const auto &[mark, name] : {std::pair{"{in}", "in"}, std::pair{"{out}", "out"}})
        if (const auto at = command.find(mark); at != std::string::npos)
            command.replace(at, std::string_view(mark).size(), "'" + dir.file(name) + "'");
    ok = std::system(command.c_str()) == 0;
    // Without an output file the stream reads as empty and so does the result; only `ok` tells
    // that from real empty output.
    return bytesOf(readFile(dir.file("out")));
}

} // namespace qz::test
