// PrimeStore: the found primes in fixed blocks, so that the list never copies itself to grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace arvelon::core {

// Appending takes one block at a time and never moves what is stored: at any moment the list
// holds at most one partly filled block beyond its 8 bytes per prime, plus one pointer a block.
class PrimeStore {
  public:
    static constexpr std::size_t kBlockLength = std::size_t{1} << 13;  // 64 KiB a block

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::uint64_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::uint64_t*;
        using reference = const std::uint64_t&;

        const_iterator() = default;
        const_iterator(const PrimeStore* store, std::size_t index) : store_(store), index_(index) {}
        reference operator*() const { return store_->At(index_); }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

      private:
        const PrimeStore* store_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint64_t& back() const { return At(size_ - 1); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Strong guarantee: on std::bad_alloc the list is as it was.
    void push_back(std::uint64_t prime);
    // Empties the list and releases every block.
    void clear();
    // Bytes held for the list: its blocks and the table of blocks.
    std::size_t AllocatedBytes() const;

  private:
    const std::uint64_t& At(std::size_t index) const {
        return blocks_[index / kBlockLength][index % kBlockLength];
    }

    std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace arvelon::core
