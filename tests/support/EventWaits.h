// EventWaits: let the event loop run while a test waits for the program to get somewhere.
#pragma once

#include <functional>

namespace arvelon::test {

// Processes events until `done` holds or `timeoutMs` have passed; returns whether it holds.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 120000);

// Processes events for `ms` milliseconds, for animations and timers to play out.
void ProcessEventsFor(int ms);

}  // namespace arvelon::test
