// Helpers of the credential tests: a scratch folder, settings files, hex, and the openssl
// command line as the independent implementation to check against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qz::test {

using Bytes = std::vector<std::uint8_t>;

std::string hex(const Bytes &bytes);
Bytes bytesOf(const std::string &text);
Bytes patternBytes(std::size_t length, std::uint8_t salt = 0);

// A folder removed with everything in it when the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    ~ScratchDir();
    [[nodiscard]] const std::string &path() const { return path_; }
    [[nodiscard]] std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void writeFile(const std::string &path, const std::string &text);
std::string readFile(const std::string &path);

// Settings text with the given values (hex seeds, letters key).
std::string settingsText(const std::string &seed1, const std::string &seed2,
                         const std::string &seed3, const std::string &xspkey);

// Fixed key material of the tests, and a second set that differs from it.
inline const std::string kSeed1 =
    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
inline const std::string kSeed2 =
    "F0E1D2C3B4A5968778695A4B3C2D1E0F00112233445566778899AABBCCDDEEFF";
inline const std::string kSeed3 = "8899aabbccddeeff0011223344556677";
inline const std::string kOtherSeed1 =
    "1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100";
inline const std::string kXspKey = "QzKy";

// True when `errors` is exactly the two lines of a failed opening: "AES Error[<status>]" and
// the fixed "AES Decrypt failed" line.
bool isDecryptFailure(const std::string &errors);

// Runs `openssl` with `arguments` (no outside text: hex and fixed options only), in which
// "{in}" names a file holding `input` and "{out}" the file whose bytes are returned; `ok` is
// false when openssl exits non-zero.
Bytes runOpenssl(const std::string &arguments, const Bytes &input, bool &ok);

} // namespace qz::test
