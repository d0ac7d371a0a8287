// TFastCounter: the worker of the Fast and Fastest methods.
#pragma once

#include "platform/Thread.h"

namespace arvelon::core {

class TFastCounter : public platform::TThread {
  protected:
    void Execute() override;
};

// Tests every odd integer from 3 with IsPrimeFast. With LiveDisplay the labels follow every
// step; without it the texts are kept on the worker and shown once at the end.
void FastCountNow();

}  // namespace arvelon::core
