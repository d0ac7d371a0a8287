// SaveHold: the end of a save, run once.
#include "core/SaveHold.h"

#include <utility>

namespace arvelon::core {

SaveHold::SaveHold(std::shared_ptr<const PrimeStore> list, std::function<void()> end)
    : list_(std::move(list)), end_(std::move(end)) {}

// A moved-from std::function may still hold its target, so the exchange empties the source;
// otherwise both holds could run the same end.
SaveHold::SaveHold(SaveHold&& other) noexcept
    : list_(std::move(other.list_)), end_(std::exchange(other.end_, nullptr)) {}

SaveHold& SaveHold::operator=(SaveHold&& other) noexcept {
    if (this != &other) {
        // Ends the save this hold already carries, before its end is overwritten and lost.
        End();
        list_ = std::move(other.list_);
        end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
}

SaveHold::~SaveHold() {
    End();
}

void SaveHold::End() {
    if (end_) {
        // Empties end_ before the call, so a nested End() finds nothing to run.
        std::exchange(end_, nullptr)();
    }
    list_.reset();
}

}  // namespace arvelon::core
