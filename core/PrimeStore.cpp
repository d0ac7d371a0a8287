// PrimeStore: block allocation.
#include "core/PrimeStore.h"

namespace arvelon::core {

void PrimeStore::push_back(std::uint64_t prime) {
    if (size_ == blocks_.size() * kBlockLength) {
        auto block = std::make_unique_for_overwrite<std::uint64_t[]>(kBlockLength);
        blocks_.push_back(std::move(block));
    }
    blocks_[size_ / kBlockLength][size_ % kBlockLength] = prime;
    ++size_;
}

void PrimeStore::clear() {
    std::vector<std::unique_ptr<std::uint64_t[]>>().swap(blocks_);
    size_ = 0;
}

std::size_t PrimeStore::AllocatedBytes() const {
    return blocks_.size() * kBlockLength * sizeof(std::uint64_t) +
           blocks_.capacity() * sizeof(blocks_[0]);
}

}  // namespace arvelon::core
