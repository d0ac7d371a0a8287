// PrimeList: storage and the two operations of the counting run.
#include "core/PrimeList.h"

#include <limits>
#include <new>

namespace arvelon::core {

std::vector<std::uint64_t> PrimeList;
bool SaveList = false;

namespace {
std::size_t lengthLimit = std::numeric_limits<std::size_t>::max();
}

void AddPrime(std::uint64_t p) {
    if (!SaveList) {
        return;
    }
    if (PrimeList.size() >= lengthLimit) {
        throw std::bad_alloc();
    }
    PrimeList.push_back(p);
}

void SetPrimeListLimitForTesting(std::size_t maxLength) {
    lengthLimit = maxLength;
}

void ClearPrimes() {
    std::vector<std::uint64_t>().swap(PrimeList);
}

}  // namespace arvelon::core
