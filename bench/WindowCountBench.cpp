// Counts through the real main window against a straightforward port of the same flow: one
// blocking queued call and one label repaint for every display step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QWidget>

#include "core/CountingRun.h"
#include "identity/SiteHost.h"
#include "platform/WorkerThread.h"
#include "platformqt/QtDispatcher.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/VerbatimSpinBox.h"
#include "ui/MainWindow.h"

namespace {

using namespace arvelon;

// Every call is a blocking queued call into the event loop.
class QueuedCallDispatcher : public platform::Dispatcher {
  public:
    // Must be called from a worker: on the application's own thread a blocking queued call would
    // wait for itself and deadlock.
    void RunAndWait(const std::function<void()>& call) override {
        QMetaObject::invokeMethod(qApp, call, Qt::BlockingQueuedConnection);
    }
    bool IsUiThread() const override { return QThread::currentThread() == qApp->thread(); }
};

// Labels written and repainted at every step.
class RepaintingView : public core::RunView {
  public:
    RepaintingView() {
        window.resize(306, 343);
        // Made before the window is shown, so the labels appear with it; a child added to a
        // visible window stays hidden until shown itself.
        for (QLabel** label : {&lastPrime, &count, &elapsed}) {
            *label = new QLabel("0", &window);
            (*label)->setGeometry(192, 268, 106, 13);
        }
        window.show();
    }
    void ShowRunState(core::RunState) override {}
    void SetLastPrimeText(std::string_view text) override { Show(lastPrime, text); }
    void SetCountText(std::string_view text) override { Show(count, text); }
    void SetElapsedText(std::string_view text) override { Show(elapsed, text); }
    void SetSaveCommandsEnabled(bool) override {}
    // Nothing is left to do here, since Show has already repainted each label.
    void RepaintNow() override {}
    void ShowRunEnd(const core::RunEnd&) override {}
    void ShowRunFailure(std::string_view) override {}

  private:
    static void Show(QLabel* label, std::string_view text) {
        // The length is passed because a string_view need not end in a null character.
        label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        // repaint() paints before it returns, so every step pays for its own paint; update() would
        // let Qt merge several steps into one.
        label->repaint();
    }

    // Owns the three labels as its children and deletes them with itself.
    QWidget window;
    QLabel* lastPrime;
    QLabel* count;
    QLabel* elapsed;
};

// Serves the window's events until `ended` holds.
template <class Ended>
void WaitForTheEnd(const Ended& ended) {
    // Tested before the first wait, because a run that has already ended may post no further event
    // to wake the loop. The condition has to become true through work done on this thread.
    while (!ended()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void StraightforwardPort(benchmark::State& state, core::Method method) {
    QueuedCallDispatcher dispatcher;
    RepaintingView view;
    const auto run = core::CountingRun::Create(view, dispatcher, ".");
    for (auto _ : state) {
        // The limit 100000 gives an exclusive end of 100001. Each press needs an idle run: while
        // one is running, a press would stop it instead of starting another.
        run->PressCountButton(core::RunRequest{method, false, "100000", true});
        WaitForTheEnd([&run] { return run->State() == core::RunState::Idle; });
    }
    // The run turns Idle inside the worker's last hand-over, before that worker has left. Waiting
    // here keeps the dispatcher and view alive until it has.
    platform::WorkerThread::WaitForAll(std::chrono::seconds(10));
}

void MainWindow(benchmark::State& state, core::Method method) {
    // Declared before the window, so it is destroyed after it.
    platformqt::QtDispatcher dispatcher;
    ui::MainWindow window(identity::BuiltInSite(), dispatcher);
    window.show();
    // findChild matches both object name and type and returns null otherwise, so these names must
    // follow the window's own.
    const char* radio = method == core::Method::Slow ? "slowRadio" : "fastRadio";
    window.findChild<QRadioButton*>(radio)->setChecked(true);
    window.findChild<widgets::VerbatimSpinBox*>("limitField")->setValue(100000);
    auto* countButton = window.findChild<QPushButton*>("countButton");
    for (auto _ : state) {
        countButton->click();
        // The button offers a new count once the run is idle again, as a user sees it.
        WaitForTheEnd([countButton] {
            // click() does nothing on a disabled button, so the text alone would not be enough.
            // The text is compared with its mnemonic ampersand.
            return countButton->isEnabled() && countButton->text() == "&Count Prime Numbers";
        });
    }
    const auto text = [&window](const char* label) {
        return window.findChild<QLabel*>(label)->text();
    };
    // Shows the last count's result beside its time: up to 100000 there are 9592 primes, the last
    // being 99991.
    state.SetLabel((text("lastPrimeValue") + " / " + text("primeCountValue")).toStdString());
    dispatcher.Close();
    platform::WorkerThread::WaitForAll(std::chrono::seconds(10));
}

}  // namespace

BENCHMARK_CAPTURE(StraightforwardPort, Fast, core::Method::Fast)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(MainWindow, Fast, core::Method::Fast)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// Slow tests every integer from 3 to 100000, 99998 candidates, against Fast's 49999 odd ones.
BENCHMARK_CAPTURE(StraightforwardPort, Slow, core::Method::Slow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(MainWindow, Slow, core::Method::Slow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char** argv) {
    // Set before QApplication is constructed, which is when Qt chooses its platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Nobody is there to dismiss a message box, so requests for one are dropped.
    widgets::SetMessageBoxHandler([](const widgets::MessageBoxRequest&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
