// TCounter: the worker of the Slow method.
#pragma once

#include "platform/Thread.h"

namespace arvelon::core {

class TCounter : public platform::TThread {
  protected:
    void Execute() override;
};

// Tests every integer from 3 with IsPrimeSlow; shows each prime and the time after each one.
void CountNow();

}  // namespace arvelon::core
