// The stored form of a password: AES-256-CBC (PKCS#7) under a key derived with HMAC-SHA-256,
// written as one line of standard Base64. The panes seal with it and the filter opens with it,
// so all deliverables must use the same key material (see key_material.h).
//
// Stateless; every call works on the caller's buffers only. Failures of the cipher write two
// lines to standard error carrying status numbers only, never data.
#pragma once

#include "fixed_text.h"

#include <cstdint>
#include <span>
#include <string_view>

// Seals `value`: key := HMAC-SHA-256(hmacKey, hmacMessage), IV := the first 16 bytes of `iv`.
// The capacity is out.size(); on success `outLength` is set to the ciphertext length (the value
// length rounded up to the next multiple of 16, a whole block more when already a multiple).
// 0 on success, 99 on failure ("AES Error[%d]" and "AES Encrypt failed" on standard error).
[[nodiscard]] int Encode_Storage(std::span<const std::uint8_t> value,
                                 std::span<const std::uint8_t> hmacKey,
                                 std::span<const std::uint8_t> hmacMessage,
                                 std::span<const std::uint8_t> iv, std::span<std::uint8_t> out,
                                 std::int32_t &outLength);

// Opens a ciphertext sealed by Encode_Storage with the same key material. out.size() must cover
// the ciphertext length, even though the value is shorter. On success `outLength` is the value
// length (no terminator is written). 0 on success, 99 on failure (wrong padding, other key
// material, a length that is not a multiple of 16, too small an output), with the two lines.
[[nodiscard]] int Decode_Storage(std::span<const std::uint8_t> ciphertext,
                                 std::span<const std::uint8_t> hmacKey,
                                 std::span<const std::uint8_t> hmacMessage,
                                 std::span<const std::uint8_t> iv, std::span<std::uint8_t> out,
                                 std::int32_t &outLength);

// Decode_Storage for a value that is text (a password): other key material unpads about one
// ciphertext in 256 to noise instead of failing, so bytes that are not UTF-8 text free of
// control characters count as not opened. Same results and lines as Decode_Storage; on that
// refusal `out` is wiped and `outLength` left unchanged.
[[nodiscard]] int Decode_StorageText(std::span<const std::uint8_t> ciphertext,
                                     std::span<const std::uint8_t> hmacKey,
                                     std::span<const std::uint8_t> hmacMessage,
                                     std::span<const std::uint8_t> iv, std::span<std::uint8_t> out,
                                     std::int32_t &outLength);

// Replaces the text of `out` with the Base64 of `bytes` (RFC 4648, "=" padding, one line).
// Returns the number of characters, 0 when `bytes` is empty or the text does not fit (`out` is
// then left empty).
[[nodiscard]] int SecBlobEnc_Base64_Encode(std::span<const std::uint8_t> bytes,
                                           qz::TextBuffer &out);

// Decodes Base64 text into `out`; returns the number of bytes. 0 when the text is empty, is not
// strict Base64 (length a multiple of 4, alphabet only, "=" only at the end) or its bytes do
// not fit `out`.
[[nodiscard]] int SecBlobEnc_Base64_Decode(std::string_view text, std::span<std::uint8_t> out);
