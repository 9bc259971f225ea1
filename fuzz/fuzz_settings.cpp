// The driver settings file reader and the key checks behind it. A rejected key is named in
// the message, never shown.
#include "driver_settings.h"
#include "key_material.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const auto settings = qz::DriverSettings::parse(text, "fuzz.conf", error);
    if (!settings) {
        if (error.empty())
            std::abort();
        return 0;
    }
    (void)settings->jobCopyMarker();
    const auto keys = qz::CredentialKeysFromSettings(*settings, error);
    if (keys)
        return 0;
    // A seed-like value (a long hexadecimal run, which no message has of its own) must not
    // show up in the message.
    for (const char *key : {"seed1", "seed2", "seed3"}) {
        const auto value = settings->value(key);
        if (value && value->size() >= 12 &&
            value->find_first_not_of("0123456789abcdefABCDEF") == std::string::npos &&
            error.find(*value) != std::string::npos)
            std::abort();
    }
    return 0;
}
