// FixedText<N>: a NUL-terminated byte text held in an N-byte array, as the job records and
// control blocks keep their texts. It holds at most N - 1 bytes; every write is cut there
// (strlcpy/strlcat rules), so no caller can overflow it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qz {

template <std::size_t N> class FixedText {
    static_assert(N >= 1, "a FixedText needs room for its NUL");

  public:
    static constexpr std::size_t kCapacity = N;

    constexpr FixedText() = default;
    FixedText(std::string_view text) { assign(text); } // NOLINT: implicit by design

    // Replaces the text; cut at N - 1 bytes. Returns the length it would have had uncut.
    std::size_t assign(std::string_view text) {
        clear();
        return append(text);
    }

    // strlcat rule: appends what fits, may cut a multi-byte sequence. Returns the uncut length.
    std::size_t append(std::string_view text) {
        const std::size_t room = N - 1 - len_;
        const std::size_t n = std::min(room, text.size());
        if (n != 0)
            std::memcpy(bytes_.data() + len_, text.data(), n);
        const std::size_t wanted = len_ + text.size();
        len_ += n;
        bytes_[len_] = '\0';
        return wanted;
    }

    void push_back(char c) { append(std::string_view(&c, 1)); }

    void clear() {
        bytes_.fill('\0');
        len_ = 0;
    }

    // Shortens to at most n bytes.
    void truncate(std::size_t n) {
        if (n < len_) {
            std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(n), bytes_.end(), '\0');
            len_ = n;
        }
    }

    [[nodiscard]] const char *c_str() const { return bytes_.data(); }
    [[nodiscard]] std::string_view view() const { return {bytes_.data(), len_}; }
    [[nodiscard]] std::string str() const { return std::string(view()); }
    [[nodiscard]] std::size_t size() const { return len_; }
    [[nodiscard]] bool empty() const { return len_ == 0; }
    [[nodiscard]] static constexpr std::size_t capacity() { return N; }
    [[nodiscard]] char operator[](std::size_t i) const { return i < len_ ? bytes_[i] : '\0'; }

    friend bool operator==(const FixedText &a, std::string_view b) { return a.view() == b; }

  private:
    std::array<char, N> bytes_{};
    std::size_t len_ = 0;
};

} // namespace qz
