// PrimeStore: the found primes, kept as the halves of their gaps in about a byte each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace arvelon::core {

// Values are stored in fixed blocks that never move. Each block opens with its first value in
// full (8 bytes), so that a block reads on its own. Every later value is one byte, half its gap
// to the value before, when that gap is even and between 2 and 510: every gap between
// consecutive odd primes below 304,599,508,537. Any other value (the step from 2 to 3, a larger
// gap, an equal, smaller or odd step) takes an escape: a zero byte and the value in full.
class PrimeStore {
  public:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

    // Asked before each new block with its size; returning false refuses the block, and the
    // append then fails with std::bad_alloc as it would if memory ran out.
    using BlockAllowance = std::function<bool(std::size_t bytes)>;

    // A forward iterator that hands out values: the store holds no element to refer to.
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::uint64_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::uint64_t;

        const_iterator() = default;
        std::uint64_t operator*() const { return value_; }
        const_iterator& operator++() {
            Advance();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            Advance();
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

      private:
        friend class PrimeStore;
        const_iterator(const PrimeStore* store, std::size_t index);
        void EnterBlock(std::size_t block);
        void Advance() {
            if (++index_ == store_->size_) {
                return;
            }
            if (next_ == blockEnd_) {
                EnterBlock(block_ + 1);
            } else if (const std::uint8_t half = *next_; half != kEscape) {
                value_ += 2 * std::uint64_t{half};
                ++next_;
            } else {
                std::memcpy(&value_, next_ + 1, sizeof value_);
                next_ += kEscapedBytes;
            }
        }

        const PrimeStore* store_ = nullptr;
        std::size_t index_ = 0;
        std::size_t block_ = 0;
        const std::uint8_t* next_ = nullptr;
        const std::uint8_t* blockEnd_ = nullptr;
        std::uint64_t value_ = 0;
    };

    explicit PrimeStore(BlockAllowance allowance = {}, std::size_t blockBytes = kBlockBytes);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The last value; only for a list that is not empty.
    std::uint64_t back() const { return last_; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Strong guarantee: on std::bad_alloc the list is as it was.
    void push_back(std::uint64_t value);
    // Empties the list and releases every block.
    void clear();
    // Bytes held for the list: its blocks and the table of blocks.
    std::size_t AllocatedBytes() const;

  private:
    static constexpr std::uint8_t kEscape = 0;
    static constexpr std::size_t kEscapedBytes = 1 + sizeof(std::uint64_t);

    struct Block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t used = 0;
    };

    void StartBlock(std::uint64_t value);

    BlockAllowance allowance_;
    std::size_t blockBytes_;
    std::vector<Block> blocks_;
    std::size_t size_ = 0;
    std::uint64_t last_ = 0;
};

}  // namespace arvelon::core
