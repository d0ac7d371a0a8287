// PrimeList: storage and the two operations of the counting run.
#include "core/PrimeList.h"

#include <limits>
#include <new>

namespace arvelon::core {

PrimeStore PrimeList;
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
    PrimeList.clear();
}

}  // namespace arvelon::core
