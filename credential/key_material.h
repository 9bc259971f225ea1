// The key material of the stored form (seed1, seed2, seed3) and the device scrambling key
// (xspkey), read from the driver settings file. Nothing is built in: without a valid file
// there are no keys, and callers leave password fields empty.
#pragma once

#include "driver_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qz {

struct CredentialKeys {
    std::array<std::uint8_t, 32> seed1{}; // HMAC key
    std::array<std::uint8_t, 32> seed2{}; // HMAC message
    std::array<std::uint8_t, 16> seed3{}; // CBC initialisation vector
    std::array<std::uint8_t, 4> xspkey{}; // device scrambling key, equal to the printer's

    CredentialKeys() = default;
    CredentialKeys(const CredentialKeys &) = default;
    CredentialKeys &operator=(const CredentialKeys &) = default;
    ~CredentialKeys();
};

// Checks and converts the four keys: seed1 and seed2 64 hexadecimal digits, seed3 32, xspkey
// four ASCII letters. On failure `error` names the file and every bad key, never a value.
[[nodiscard]] std::optional<CredentialKeys>
CredentialKeysFromSettings(const DriverSettings &settings, std::string &error);

// Reads and checks `file`; the same contract.
[[nodiscard]] std::optional<CredentialKeys> LoadCredentialKeys(const std::string &file,
                                                               std::string &error);

// The keys of this process, read from DriverSettings::path() on first use (again only when
// that path changes). A failure is reported on standard error once per file, as one "ERROR:"
// line; the result is then null.
[[nodiscard]] const CredentialKeys *ProcessCredentialKeys();

} // namespace qz
