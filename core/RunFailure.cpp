// The messages of a failed count.
#include "core/RunFailure.h"

namespace arvelon::core {

// Streams the parts of a failure's text into the caller's message. For a full list, the total
// counted and the size of the list are given apart, as they may differ.
void ComposeListFull(FixedText& message, std::uint64_t primeCount, const PrimeStore& list) {
    message << "There is not enough memory to keep every prime found, so the count stopped after "
            << primeCount << " primes. ";
    // back() may only be read when the list holds something.
    if (list.empty()) {
        message << "The list of primes is empty: there was no memory for it at all.";
    } else {
        message << "The list holds the first " << std::uint64_t{list.size()} << " of them, up to "
                << list.back() << ", and can be saved.";
    }
}

void ComposeError(FixedText& message, const std::exception& error) {
    message << "The count stopped because of an error: " << error.what();
}

}  // namespace arvelon::core
