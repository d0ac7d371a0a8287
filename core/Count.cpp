// Count: the start every count's list shares.
#include "core/Count.h"

namespace arvelon::core {

void StartList(PrimeStore& list, bool keep) {
    list.clear();
    if (keep) {
        list.push_back(kEvenPrime);
    }
}

}  // namespace arvelon::core
