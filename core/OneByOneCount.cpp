// OneByOneCount: the worker's loop and its display steps.
#include "core/OneByOneCount.h"

#include <new>
#include <string>

#include "core/CandidateLoop.h"
#include "core/RunFailure.h"
#include "primality/Primality.h"

namespace arvelon::core {

OneByOneCount::OneByOneCount(CountSettings settings, PrimeStore& list, RunView& view,
                             platform::Dispatcher& dispatcher)
    : settings_(std::move(settings)), list_(list), view_(view), dispatcher_(dispatcher) {}

bool OneByOneCount::Work(unsigned) {
    // Lives outside the try block so that the out-of-memory handler can still report the count
    // TestAll had reached through its reference.
    std::uint64_t primes = kPrimesBeforeTheCandidates;
    try {
        StartList(list_, settings_.saveList);
        TestAll(primes);
    } catch (const platform::DispatcherClosed&) {
        throw;  // the program is ending; no window is left to report to
    } catch (const std::bad_alloc&) {
        // This handler stands before the one for std::exception, the base of std::bad_alloc, which
        // would otherwise take the failure and drop the count.
        ComposeListFull(failure_, primes, list_);
    } catch (const std::exception& error) {
        ComposeError(failure_, error);
    }
    return true;
}

void OneByOneCount::TestAll(std::uint64_t& primes) {
    TestCandidates(
        kFirstCandidate, settings_.countLimit, settings_.method == Method::Slow ? 1 : 2,
        [this](std::uint64_t candidate) { return IsPrime(candidate); },
        [&](std::uint64_t prime) {
            ++primes;
            dispatcher_.RunOnUiThreadAndWait(
                [this, prime, count = primes] { ShowLastPrime(prime, count); });
            // Comes after the display, so when the append runs out of memory this prime is already
            // counted and shown but not in the list.
            Keep(prime);
        },
        [this](std::uint64_t next) {
            dispatcher_.RunOnUiThreadAndWait([this] { ShowElapsed(); });
            // Relaxed order suffices for a lone number; a reader must not conclude from it that
            // other data written by the worker is visible.
            reached_.store(next, std::memory_order_relaxed);
        },
        [this] { return StopRequested(); });
}

// Any method but Slow gets the Fast test, matching the step of 2 in TestAll; change both choices
// together.
bool OneByOneCount::IsPrime(std::uint64_t candidate) const {
    return settings_.method == Method::Slow
               ? primality::IsPrimeSlow(candidate, settings_.set)
               : primality::IsPrimeFast(candidate, settings_.set, nullptr);
}

void OneByOneCount::Keep(std::uint64_t p) {
    if (settings_.saveList) {
        list_.push_back(p);
    }
}

void OneByOneCount::ShowLastPrime(std::uint64_t prime, std::uint64_t count) {
    view_.SetLastPrimeText(std::to_string(prime));
    view_.SetCountText(std::to_string(count));
}

void OneByOneCount::ShowElapsed() {
    // Stored so that Result() reports the very time the window showed last, not a later reading.
    shownMs_ = ElapsedMilliseconds(settings_.startTime);
    view_.SetElapsedText(ElapsedText(shownMs_, settings_.decimalSeparator));
}

}  // namespace arvelon::core
