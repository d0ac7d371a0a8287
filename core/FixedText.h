// FixedText: a short message composed in place, for code that must not allocate.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace arvelon::core {

// Text beyond the capacity is cut off.
class FixedText {
  public:
    static constexpr std::size_t kCapacity = 512;

    FixedText& operator<<(std::string_view text) {
        const std::size_t taken = std::min(text.size(), kCapacity - length_);
        std::copy_n(text.data(), taken, text_.data() + length_);
        length_ += taken;
        return *this;
    }
    FixedText& operator<<(std::uint64_t number) {
        char digits[20];
        const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    void Clear() { length_ = 0; }
    bool empty() const { return length_ == 0; }
    std::string_view View() const { return {text_.data(), length_}; }

  private:
    std::array<char, kCapacity> text_;
    std::size_t length_ = 0;
};

}  // namespace arvelon::core
