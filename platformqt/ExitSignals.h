// ExitSignals: a logout, a closed terminal or Ctrl+C ends the program the orderly way, on the
// user-interface thread; a closed connection never kills it.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <functional>

namespace arvelon::platformqt {

// While it exists, SIGTERM, SIGINT and SIGHUP run `onSignal` on the thread that made it, from
// its event loop, and SIGPIPE is harmless: a write to a closed connection fails with EPIPE. The
// handlers write one byte to a pipe that a socket notifier watches; being handlers rather than
// ignored or blocked signals, they are reset for any program this one starts. A signal already
// ignored is left ignored, as shells leave it, also for the programs this one starts: started
// with nohup, the program outlives its terminal; started in a script's background, it ignores
// the terminal's Ctrl+C. One at a time.
class ExitSignals : public QObject {
  public:
    explicit ExitSignals(std::function<void()> onSignal);
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;
    // Puts back the actions these signals had before.
    ~ExitSignals() override;

  private:
    void Receive();

    std::function<void()> onSignal_;
    // The actions SIGTERM, SIGINT, SIGHUP and SIGPIPE had before, in that order.
    std::array<struct sigaction, 4> previous_{};
    int readEnd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace arvelon::platformqt
