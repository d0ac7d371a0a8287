// PrimeStore: encoding an appended value, block allocation, and reading the blocks back.
#include "core/PrimeStore.h"

#include <algorithm>
#include <new>

namespace arvelon::core {

namespace {

// Appends values to fixed-size blocks, encoding each against last_, which must therefore stay the
// value stored most recently. The iterator undoes this by adding each half gap twice to its
// current value, and starts afresh from the full value at each block.
constexpr std::uint64_t kLargestHalfGap = 255;

}  // namespace

// At least 17 bytes, so that a new block's 8-byte opening value leaves room for one 9-byte escape.
PrimeStore::PrimeStore(BlockAllowance allowance, std::size_t blockBytes)
    : allowance_(std::move(allowance)), blockBytes_(std::max(blockBytes, kEscapedBytes + 8)) {}

void PrimeStore::push_back(std::uint64_t value) {
    // Wraps for a smaller value, hence the test against last_. From 3 to 5 the gap 2 becomes byte
    // 1; from 2 to 3 the odd gap takes 9 bytes.
    const std::uint64_t gap = value - last_;
    const bool small = value > last_ && gap % 2 == 0 && gap / 2 <= kLargestHalfGap;
    const std::size_t length = small ? 1 : kEscapedBytes;
    if (blocks_.empty() || blockBytes_ - blocks_.back().used < length) {
        StartBlock(value);
    } else {
        Block& block = blocks_.back();
        if (small) {
            block.bytes[block.used] = static_cast<std::uint8_t>(gap / 2);
        } else {
            block.bytes[block.used] = kEscape;
            std::memcpy(&block.bytes[block.used + 1], &value, sizeof value);
        }
        block.used += length;
    }
    last_ = value;
    ++size_;
}

// The block opens with `value` in full.
void PrimeStore::StartBlock(std::uint64_t value) {
    // Asked before any member changes, and push_back updates last_ and size_ only afterwards, so a
    // throw leaves the list intact.
    if (allowance_ && !allowance_(blockBytes_)) {
        throw std::bad_alloc();
    }
    Block block{std::make_unique_for_overwrite<std::uint8_t[]>(blockBytes_), sizeof value};
    std::memcpy(block.bytes.get(), &value, sizeof value);
    blocks_.push_back(std::move(block));
}

void PrimeStore::clear() {
    // Swapping frees the table too; the vector's own clear() would keep its capacity.
    std::vector<Block>().swap(blocks_);
    size_ = 0;
    last_ = 0;
}

std::size_t PrimeStore::AllocatedBytes() const {
    return blocks_.size() * blockBytes_ + blocks_.capacity() * sizeof(Block);
}

PrimeStore::const_iterator::const_iterator(const PrimeStore* store, std::size_t index)
    : store_(store), index_(index) {
    if (index_ < store_->size_) {
        EnterBlock(0);
    }
}

void PrimeStore::const_iterator::EnterBlock(std::size_t block) {
    const Block& entered = store_->blocks_[block];
    block_ = block;
    std::memcpy(&value_, entered.bytes.get(), sizeof value_);
    next_ = entered.bytes.get() + sizeof value_;
    blockEnd_ = entered.bytes.get() + entered.used;
}

}  // namespace arvelon::core
