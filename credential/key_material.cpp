/*
 * Turns four text settings into binary keys and keeps one set for the whole process. The
 * conversion checks every setting before giving a verdict, so one message can list all the
 * problems. The process-wide accessor compares the current settings path with the one it last
 * loaded and reads the file only when they differ. It remembers failures as well as successes, and
 * callers get a pointer into its static storage, or null.
 */
#include "key_material.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <string_view>

namespace qz {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The length is checked first, so both digits of each pair exist. On a bad digit the bytes already
// converted stay in the array, and the caller must discard it.
template <std::size_t N> bool parseHex(std::string_view text, std::array<std::uint8_t, N> &bytes) {
    if (text.size() != 2 * N)
        return false;
    for (std::size_t i = 0; i < N; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // "4f" becomes 4 * 16 + 15 = 79.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

bool parseLetters(std::string_view text, std::array<std::uint8_t, 4> &bytes) {
    if (text.size() != bytes.size())
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
        // The character code itself is the key byte: "A" is stored as 65.
        bytes[i] = static_cast<std::uint8_t>(c);
    }
    return true;
}

// Converts one key; on failure adds "key: what is wrong" to `problems` (never the value).
template <typename Parse, typename Bytes>
void take(const DriverSettings &settings, const char *key, const char *expected, Parse parse,
          Bytes &bytes, std::string &problems) {
    const std::optional<std::string> value = settings.value(key);
    const char *fault = nullptr;
    if (!value)
        fault = "is missing";
    else if (!parse(*value, bytes))
        fault = expected;
    if (fault == nullptr)
        return;
    // Joins the faults into one line, such as "seed1 is missing; xspkey must be 4 ASCII letters".
    if (!problems.empty())
        problems += "; ";
    problems += std::string(key) + " " + fault;
}

std::string settingsError(const std::string &file, const std::string &problems) {
    return "driver settings file " + file + ": " + problems;
}

} // namespace

// Each copy wipes its own bytes. Declaring the destructor and copy operations also suppresses
// implicit moves, so returning keys by value may copy them, and the source is wiped when it is
// destroyed.
CredentialKeys::~CredentialKeys() {
    OPENSSL_cleanse(seed1.data(), seed1.size());
    OPENSSL_cleanse(seed2.data(), seed2.size());
    OPENSSL_cleanse(seed3.data(), seed3.size());
    OPENSSL_cleanse(xspkey.data(), xspkey.size());
}

std::optional<CredentialKeys> CredentialKeysFromSettings(const DriverSettings &settings,
                                                         std::string &error) {
    CredentialKeys keys;
    std::string problems;
    const auto hex = [](std::string_view text, auto &bytes) { return parseHex(text, bytes); };
    take(settings, "seed1", "must be 64 hexadecimal digits", hex, keys.seed1, problems);
    take(settings, "seed2", "must be 64 hexadecimal digits", hex, keys.seed2, problems);
    take(settings, "seed3", "must be 32 hexadecimal digits", hex, keys.seed3, problems);
    take(settings, "xspkey", "must be 4 ASCII letters", parseLetters, keys.xspkey, problems);
    if (!problems.empty()) {
        error = settingsError(settings.file(), problems);
        return std::nullopt;
    }
    return keys;
}

std::optional<CredentialKeys> LoadCredentialKeys(const std::string &file, std::string &error) {
    const std::optional<DriverSettings> settings = DriverSettings::load(file, error);
    if (!settings)
        return std::nullopt;
    return CredentialKeysFromSettings(*settings, error);
}

const CredentialKeys *ProcessCredentialKeys() {
    // Filled once per settings file; the filter is single-threaded and the plug-ins use the
    // dialog's main thread only.
    static std::string loadedFrom;
    // Kept apart from the keys so that a failed load also counts as done; otherwise each call
    // would read the file and print the error again.
    static bool loaded = false;
    static std::optional<CredentialKeys> keys;

    const std::string file = DriverSettings::path();
    // Only a changed path triggers a reload. Edits to the same file are not noticed while the
    // process runs.
    if (!loaded || file != loadedFrom) {
        std::string error;
        keys = LoadCredentialKeys(file, error);
        loadedFrom = file;
        loaded = true;
        if (!keys)
            std::fprintf(stderr, "ERROR: %s; passwords are left empty\n", error.c_str());
    }
    // The pointer refers to the static object, whose contents are replaced when a later call sees
    // another path, so fetch it again rather than keep it.
    return keys ? &*keys : nullptr;
}

} // namespace qz
