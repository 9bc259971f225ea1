// Fixed-capacity NUL-terminated byte texts, as the job records and control blocks keep them.
// TextBuffer is the capacity-agnostic view that readers and writers take; FixedText<N> owns
// N bytes and holds at most N - 1 of them. Every write is cut there (strlcpy/strlcat rules),
// so no caller can overflow a field.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace qz {

class TextBuffer {
  public:
    TextBuffer(const TextBuffer &) = delete;
    TextBuffer &operator=(const TextBuffer &) = delete;

    // Replaces the text; cut at capacity - 1 bytes. Returns the length it would have had uncut.
    std::size_t assign(std::string_view text) {
        clear();
        return append(text);
    }

    // strlcat rule: appends what fits, may cut a multi-byte sequence. Returns the uncut length.
    std::size_t append(std::string_view text) {
        const std::size_t n = std::min(cap_ - 1 - len_, text.size());
        if (n != 0)
            std::memcpy(data_ + len_, text.data(), n);
        const std::size_t wanted = len_ + text.size();
        len_ += n;
        data_[len_] = '\0';
        return wanted;
    }

    void push_back(char c) { append(std::string_view(&c, 1)); }

    void clear() {
        std::memset(data_, 0, cap_);
        len_ = 0;
    }

    // Shortens to at most n bytes.
    void truncate(std::size_t n) {
        if (n < len_) {
            std::memset(data_ + n, 0, cap_ - n);
            len_ = n;
        }
    }

    [[nodiscard]] const char *c_str() const { return data_; }
    [[nodiscard]] std::string_view view() const { return {data_, len_}; }
    [[nodiscard]] std::string str() const { return std::string(view()); }
    [[nodiscard]] std::size_t size() const { return len_; }
    [[nodiscard]] bool empty() const { return len_ == 0; }
    [[nodiscard]] std::size_t capacity() const { return cap_; }
    [[nodiscard]] char operator[](std::size_t i) const { return i < len_ ? data_[i] : '\0'; }

    friend bool operator==(const TextBuffer &a, std::string_view b) { return a.view() == b; }

  protected:
    TextBuffer(char *data, std::size_t cap) : data_(data), cap_(cap) {}
    ~TextBuffer() = default;

  private:
    char *data_;
    std::size_t cap_;
    std::size_t len_ = 0;
};

namespace detail {
// A base of its own, so the bytes exist before TextBuffer takes their address.
template <std::size_t N> struct TextStorage { std::array<char, N> bytes_{}; };
} // namespace detail

template <std::size_t N> class FixedText : private detail::TextStorage<N>, public TextBuffer {
    static_assert(N >= 1, "a FixedText needs room for its NUL");

  public:
    static constexpr std::size_t kCapacity = N;

    FixedText() : TextBuffer(this->bytes_.data(), N) {}
    FixedText(std::string_view text) : FixedText() { assign(text); } // NOLINT: implicit by design
    FixedText(const FixedText &other) : FixedText() { assign(other.view()); }
    FixedText &operator=(const FixedText &other) {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    FixedText &operator=(std::string_view text) {
        assign(text);
        return *this;
    }
};

} // namespace qz
