// FastestCount: segments handed out in order, tested in parallel, handed over in order.
#include "core/FastestCount.h"

#include <algorithm>
#include <limits>
#include <new>

#include "core/CandidateLoop.h"
#include "core/RunFailure.h"
#include "platform/ThreadPriority.h"
#include "primality/Primality.h"

namespace arvelon::core {

namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

// a + b, or the largest number where that would wrap: an endless run's last segment ends there.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > kLargest - b ? kLargest : a + b;
}

// `text` holding `value` alone; the texts are written without allocating.
template <class Value>
void Put(FixedText& text, const Value& value) {
    text.Clear();
    text << value;
}

}  // namespace

FastestCount::FastestCount(CountSettings settings, FastestSharing sharing, Keeping keeping)
    : settings_(std::move(settings)),
      sharing_(std::move(sharing)),
      keeping_(keeping),
      frontier_(sharing_.firstCandidate),
      slots_(SlotsFor(sharing_.workers)),
      nextFirst_(sharing_.firstCandidate),
      segmentCandidates_(sharing_.segmentCandidates != 0 ? sharing_.segmentCandidates
                                                         : kFirstSegment),
      present_(sharing_.workers + 1) {
    Put(lastPrime_, kEvenPrime);
    Put(elapsed_, ElapsedText(0, settings_.decimalSeparator));
}

FastestCount::~FastestCount() {
    std::size_t held = 0;
    for (const Slot& slot : slots_) {
        held += slot.kept.capacity() * sizeof(std::uint64_t);
    }
    keeping_.bufferBytes.fetch_sub(held);
}

bool FastestCount::Work(unsigned worker) {
    platform::LowerThisThreadPriority();
    ElapsedMillisecondsReader elapsed(settings_.startTime);
    try {
        for (Segment segment; Take(segment);) {
            Slot& slot = slots_[segment.id % slots_.size()];
            const std::int64_t startMs = elapsed.Read();
            slot.end = segment.end;
            Test(segment, slot, elapsed);
            if (sharing_.segmentEnded) {
                sharing_.segmentEnded(worker, segment.id);
            }
            HandOver(slot, slot.elapsedMs - startMs);
        }
    } catch (const std::exception& error) {
        Fail(error);
    }
    return Leave();
}

bool FastestCount::Take(Segment& segment) {
    std::unique_lock lock(mutex_);
    if (!listStarted_) {
        BeginList();
    }
    slotFreed_.wait(
        lock, [this] { return Halted() || settled_ || nextId_ < committed_ + slots_.size(); });
    if (Halted() || settled_ || nextFirst_ >= settings_.countLimit) {
        return false;
    }
    const std::uint64_t next = SaturatingAdd(nextFirst_, 2 * segmentCandidates_);
    segment = {nextId_, nextFirst_, std::min(next, settings_.countLimit)};
    ++nextId_;
    nextFirst_ = next;
    return true;
}

// The first worker in empties the list and keeps 2, as a run starts its list.
void FastestCount::BeginList() {
    listStarted_ = true;
    try {
        core::StartList(keeping_.list, settings_.saveList);
    } catch (const std::bad_alloc&) {
        listFull_ = true;
        settled_ = true;
        halt_.store(true);
    }
    listBytes_.store(keeping_.list.AllocatedBytes());
}

// Every odd candidate of the segment, with the range test and then the stop test after each.
// Each prime's text, and the elapsed time's whenever its millisecond has changed, are written
// after every candidate on purpose: that is what the method costs on one worker, and the Fastest
// count keeps the method's cost while it spreads the candidates, so keep them in the loop.
void FastestCount::Test(const Segment& segment, Slot& slot, ElapsedMillisecondsReader& elapsed) {
    slot.primes = 0;
    slot.kept.clear();
    slot.refused = 0;
    const std::uint64_t next = TestCandidates(
        segment.first, segment.end, 2,
        [this](std::uint64_t candidate) {
            return primality::IsPrimeFast(candidate, settings_.set, keeping_.fastTable);
        },
        [&](std::uint64_t prime) { Found(slot, prime); },
        [&](std::uint64_t) {
            if (const std::int64_t ms = elapsed.Read(); ms != slot.elapsedMs) {
                slot.elapsedMs = ms;
                slot.elapsedText = ElapsedText(ms, settings_.decimalSeparator);
            }
        },
        [this] { return Halted(); });
    slot.complete = next >= segment.end;
}

void FastestCount::Found(Slot& slot, std::uint64_t prime) {
    ++slot.primes;
    Put(slot.lastPrimeText, prime);
    if (!settings_.saveList) {
        return;
    }
    try {
        Keep(slot, prime);
    } catch (const std::bad_alloc&) {
        --slot.primes;
        slot.refused = prime;
        halt_.store(true);
    }
}

// A slot's buffer grows only as the memory budget allows, counting the list and every buffer.
void FastestCount::Keep(Slot& slot, std::uint64_t prime) {
    if (slot.kept.size() == slot.kept.capacity()) {
        const std::size_t grown = std::max<std::size_t>(64, 2 * slot.kept.capacity());
        const std::size_t bytes = (grown - slot.kept.capacity()) * sizeof(std::uint64_t);
        if (!keeping_.budget.Allows(bytes, listBytes_.load() + keeping_.bufferBytes.load())) {
            throw std::bad_alloc();
        }
        slot.kept.reserve(grown);
        keeping_.bufferBytes.fetch_add(bytes);
    }
    slot.kept.push_back(prime);
}

void FastestCount::HandOver(Slot& slot, std::int64_t tookMs) {
    std::lock_guard lock(mutex_);
    slot.ended = true;
    if (slot.refused != 0) {
        listFull_ = true;
    }
    ResizeSegments(tookMs);
    // The slot of the first segment not handed over holds that segment once it has ended.
    for (Slot* first = &slots_[committed_ % slots_.size()]; !settled_ && first->ended;
         first = &slots_[committed_ % slots_.size()]) {
        Commit(*first);
        first->ended = false;
        ++committed_;
    }
    if (!settled_ && committed_ == nextId_ && Halted()) {
        settled_ = true;
    }
    slotFreed_.notify_all();
}

// Timed segments double below half of kSegmentMilliseconds and halve above it, so that they
// settle between the two.
void FastestCount::ResizeSegments(std::int64_t tookMs) {
    if (sharing_.segmentCandidates != 0) {
        return;
    }
    if (tookMs < kSegmentMilliseconds / 2) {
        segmentCandidates_ = std::min(2 * segmentCandidates_, kLargestSegment);
    } else if (tookMs > kSegmentMilliseconds) {
        segmentCandidates_ = std::max(segmentCandidates_ / 2, kLeastSegment);
    }
}

// The segment joins the consecutive range: its primes go to the list in order, and its count,
// last prime and time become the run's. A segment that ended early settles the range.
void FastestCount::Commit(Slot& slot) {
    if (settings_.saveList) {
        for (const std::uint64_t prime : slot.kept) {
            ++count_;
            try {
                keeping_.list.push_back(prime);
            } catch (const std::bad_alloc&) {
                Put(lastPrime_, prime);
                listFull_ = true;
                settled_ = true;
                halt_.store(true);
                return;
            }
        }
        listBytes_.store(keeping_.list.AllocatedBytes());
    } else {
        count_ += slot.primes;
    }
    if (slot.primes > 0) {
        lastPrime_ = slot.lastPrimeText;
    }
    if (slot.elapsedMs > elapsedMs_) {
        elapsedMs_ = slot.elapsedMs;
        Put(elapsed_, slot.elapsedText);
    }
    if (slot.refused != 0) {
        ++count_;
        Put(lastPrime_, slot.refused);
    }
    // A refused prime is missing from the list, so nothing above it may join.
    settled_ = !slot.complete || slot.refused != 0;
    if (!settled_) {
        frontier_.store(slot.end, std::memory_order_relaxed);
    }
}

void FastestCount::Fail(const std::exception& error) {
    std::lock_guard lock(mutex_);
    if (failure_.empty()) {
        ComposeError(failure_, error);
    }
    halt_.store(true);
    slotFreed_.notify_all();
}

void FastestCount::Stop() {
    stop_.store(true);
    std::lock_guard lock(mutex_);
    slotFreed_.notify_all();
}

Count::Outcome FastestCount::Result() const {
    return {Texts{lastPrime_.View(), countText_.View(), elapsed_.View()}, failure_.View(),
            elapsedMs_};
}

bool FastestCount::Leave() {
    std::lock_guard lock(mutex_);
    if (--present_ != 0) {
        return false;
    }
    Settle();
    return true;
}

bool FastestCount::StartsEnded(unsigned started) {
    std::lock_guard lock(mutex_);
    present_ -= sharing_.workers - started + 1;
    if (present_ != 0) {
        return false;
    }
    Settle();
    return true;
}

// The run's texts once every worker has left.
void FastestCount::Settle() {
    Put(countText_, count_);
    if (listFull_ && failure_.empty()) {
        ComposeListFull(failure_, count_, keeping_.list);
    }
}

}  // namespace arvelon::core
