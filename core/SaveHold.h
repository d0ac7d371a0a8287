// SaveHold: the kept list lent to one save, from the engine's yes to the save's end.
#pragma once

#include <functional>
#include <memory>

#include "core/PrimeStore.h"

namespace arvelon::core {

// While a hold lends its list, the list stays as it is and its engine starts no count and no other
// save; its destruction ends the save, whichever way the save went. Move-only; make, move and
// destroy it on the user-interface thread.
class SaveHold {
  public:
    // Lends nothing.
    SaveHold() = default;
    // Lends `list`; `end` runs once, as the hold ends.
    SaveHold(std::shared_ptr<const PrimeStore> list, std::function<void()> end);
    SaveHold(SaveHold&& other) noexcept;
    SaveHold& operator=(SaveHold&& other) noexcept;
    ~SaveHold();

    // Null when the hold lends nothing.
    const PrimeStore* List() const { return list_.get(); }

  private:
    void End();

    std::shared_ptr<const PrimeStore> list_;
    std::function<void()> end_;
};

}  // namespace arvelon::core
