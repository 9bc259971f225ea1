// The device form of a password: the stored form opened, scrambled with the device key and
// written in Base64, as the printer expects it in the job attributes.
#pragma once

#include "fixed_text.h"

#include <cups/cups.h>

#include <array>
#include <cstdint>
#include <span>

// Reads the option `name`, opens its stored form and writes the device form into `dest`.
// An opened value that is not password text (other key material can unpad to noise) counts as
// not opened. 1 when `dest` received a device form; 0 otherwise, with `dest` empty. The key
// material comes from the driver settings file; when it cannot be used, one message says so on
// standard error and every password stays empty.
int GetTicketPasswordStringConvertedToEncryption(const char *name, int num_options,
                                                 cups_option_t *options, qz::TextBuffer &dest);

// Scrambles `input` into `output`: byte i XOR key byte (i mod 4); applying it twice restores
// the input. The capacity is output.size(); `outLength` counts the bytes written.
// 0 on success (outLength = input length); -1 when the input, the output or `outLength` is
// missing; -2 when the input or the capacity is empty; -3 when the capacity is too small, after
// writing every whole group of four bytes that fits.
[[nodiscard]] int XSPEncrypt(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                             std::int32_t *outLength, const std::array<std::uint8_t, 4> &key);
