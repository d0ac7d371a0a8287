// ExitSignals: the self-pipe from the signal handlers to the event loop.
#include "platformqt/ExitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "platform/OsError.h"

namespace arvelon::platformqt {

namespace {

// The write end, for the handler; -1 while no ExitSignals exists.
volatile sig_atomic_t writeEnd = -1;

void OnExitSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already holds a wake-up.
    [[maybe_unused]] const auto written = ::write(writeEnd, &byte, 1);
    errno = savedErrno;
}

void OnBrokenPipe(int) {}

struct HandledSignal {
    int signal;
    void (*handler)(int);
};

// In the order of ExitSignals::previous_.
constexpr std::array<HandledSignal, 4> kHandledSignals = {{{SIGTERM, OnExitSignal},
                                                           {SIGINT, OnExitSignal},
                                                           {SIGHUP, OnExitSignal},
                                                           {SIGPIPE, OnBrokenPipe}}};

// Sets the handler unless the signal is ignored; returns the action it had.
struct sigaction SetHandlerUnlessIgnored(const HandledSignal& handled) {
    struct sigaction previous {};
    ::sigaction(handled.signal, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) {
        struct sigaction action {};
        action.sa_handler = handled.handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(handled.signal, &action, nullptr);
    }
    return previous;
}

}  // namespace

ExitSignals::ExitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw platform::OsError(errno);
    }
    readEnd_ = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Receive(); });
    static_assert(kHandledSignals.size() == std::tuple_size_v<decltype(previous_)>);
    for (std::size_t index = 0; index < kHandledSignals.size(); ++index) {
        previous_[index] = SetHandlerUnlessIgnored(kHandledSignals[index]);
    }
}

ExitSignals::~ExitSignals() {
    for (std::size_t index = 0; index < kHandledSignals.size(); ++index) {
        ::sigaction(kHandledSignals[index].signal, &previous_[index], nullptr);
    }
    delete notifier_;
    ::close(writeEnd);
    writeEnd = -1;
    ::close(readEnd_);
}

// Empties the pipe first: a signal that arrives meanwhile writes it again.
void ExitSignals::Receive() {
    char bytes[64];
    while (::read(readEnd_, bytes, sizeof bytes) > 0) {
    }
    onSignal_();
}

}  // namespace arvelon::platformqt
