// The table behind the reduced odd-part kernels: each odd o up to the Fast test's last divisor of
// the numbers a count reaches, with its inverse modulo 2^32 and 2^30 mod o, built at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace arvelon::primality {

// The reduced kernels take the numbers below 2^40: write m = a * 2^30 + b with b < 2^30 and
// c = 2^30 mod o; then t = a * c + b = m modulo o, and t < 2^31 wherever a * (o - 1) <= 2^30,
// which holds for every m < 2^40 and odd o up to its root, below 2^20 (a < 2^10). So o divides m
// exactly when it divides t, which the 32-bit inverse decides (OddDivisorTable.h): t * inverse
// <= (2^32 - 1) / o modulo 2^32, and as t < 2^31, a block of odd numbers shares the threshold
// (2^31 - 1) / oMin wherever it is at most (2^32 - 1) / oMax, which the table's construction
// checks for every block from the second; the first block's odd numbers are decided by their own
// limits. Thresholds are stored in signed order, as in the 32-bit table.
inline constexpr std::uint64_t kReducedNumberBound = std::uint64_t{1} << 40;
inline constexpr int kReducedLowBits = 30;

class ReducedDivisorTable {
  public:
    // Consecutive entries, one a odd number at index (o - 1) / 2, that share one threshold; the
    // kernels load whole vectors of them.
    static constexpr std::uint32_t kBlockEntries = 64;
    struct alignas(64) Block {
        std::uint32_t inverse[kBlockEntries];
        std::uint32_t residue[kBlockEntries];
    };

    // The bytes of the table for the numbers below numberBound.
    static std::size_t BytesFor(std::uint64_t numberBound);

    // Every odd o up to the Fast test's last divisor of numberBound - 1, for 2^32 < numberBound <=
    // kReducedNumberBound; checked as it is made. Throws std::invalid_argument for another
    // bound, std::bad_alloc when memory runs out.
    explicit ReducedDivisorTable(std::uint64_t numberBound);
    ReducedDivisorTable(const ReducedDivisorTable&) = delete;
    ReducedDivisorTable& operator=(const ReducedDivisorTable&) = delete;

    // The kernels take the numbers below this one.
    std::uint64_t NumberBound() const { return numberBound_; }
    std::size_t Bytes() const { return BytesFor(numberBound_); }

    // Read by the vector kernels, which call no library code: plain pointers alone.
    const std::uint32_t* InversesAt(std::uint32_t index) const {
        return &blockData_[index / kBlockEntries].inverse[index % kBlockEntries];
    }
    const std::uint32_t* ResiduesAt(std::uint32_t index) const {
        return &blockData_[index / kBlockEntries].residue[index % kBlockEntries];
    }
    std::uint32_t Threshold(std::uint32_t block) const { return thresholdData_[block]; }

  private:
    std::uint64_t numberBound_;
    std::vector<Block> blocks_;
    std::vector<std::uint32_t> thresholds_;
    const Block* blockData_ = nullptr;
    const std::uint32_t* thresholdData_ = nullptr;
};

}  // namespace arvelon::primality
