// The entry sequence: instance marker, application, style, main window, message loop, and an
// orderly end, also on a logout or Ctrl+C, that lets no worker reach the window after it is gone.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/CommandLine.h"
#include "app/NoDisplay.h"
#include "app/SessionPlatform.h"
#include "core/PrimeListFile.h"
#include "identity/SiteHost.h"
#include "online/MachineDescription.h"
#include "online/SettingsFile.h"
#include "platform/AllocationArenas.h"
#include "platform/WorkerThread.h"
#include "platformqt/ApplicationTitle.h"
#include "platformqt/ExitSignals.h"
#include "platformqt/InstanceMarker.h"
#include "platformqt/QtDispatcher.h"
#include "platformwidgets/Application.h"
#include "platformwidgets/DesktopEntryName.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/Fonts.h"
#include "platformwidgets/VisualStyle.h"
#include "ui/MainWindow.h"

namespace {

using namespace std::chrono_literals;

// A stopped worker may be deep inside one long candidate; the program does not wait for it.
constexpr auto kWorkerGrace = 100ms;

}  // namespace

int main(int argc, char* argv[]) {
    if (const auto answered = arvelon::app::AnswerCommandLine(argc, argv)) {
        return *answered;
    }
    // Before any thread: Qt's own threads and the workers share the allocator's one arena.
    arvelon::platform::BoundAllocationArenas();
    const arvelon::platformqt::InstanceMarker marker("QUINDEL_Arvelon_Tally");

    arvelon::app::ApplyPreferredPlatform();
    auto noDisplay = std::make_unique<arvelon::app::NoDisplayMessage>();
    arvelon::widgets::Application application(argc, argv);
    noDisplay.reset();
    QGuiApplication::setDesktopFileName("example.quindel.ArvelonTally");
    QGuiApplication::setWindowIcon(QIcon(":/images/example.quindel.ArvelonTally.svg"));
    arvelon::widgets::SetUpFonts();
    arvelon::online::LocaleCode();  // the locale as it is at start, for the whole run
    // Carries every worker's steps to this thread; it outlives the window and every worker.
    arvelon::platformqt::QtDispatcher dispatcher;

    // The application title captions error boxes, the style's among them.
    arvelon::platformqt::SetApplicationTitle("Arvelon Tally");
    arvelon::widgets::ApplyVisualStyle("Aqua Graphite", true);

    int exitCode = 0;
    // The signals' handlers stay until the settings writes below are done, so that a second
    // signal cannot cut one short; a signal ends the window only while the loop runs.
    arvelon::ui::MainWindow* windowToEnd = nullptr;
    const arvelon::platformqt::ExitSignals exitSignals([&windowToEnd] {
        if (windowToEnd != nullptr) {
            windowToEnd->ExitProgram();
        }
    });
    {
        arvelon::ui::MainWindow mainWindow(arvelon::identity::BuiltInSite(), dispatcher);
        windowToEnd = &mainWindow;
        arvelon::widgets::NameDesktopEntry(mainWindow);
        mainWindow.show();
        QTimer::singleShot(0, &mainWindow, [&mainWindow] {
            for (const std::string& message : arvelon::core::TakeCutShortSaveMessages()) {
                arvelon::widgets::ShowErrorBox(&mainWindow, QString::fromStdString(message));
            }
        });
        exitCode = QApplication::exec();
        windowToEnd = nullptr;

        mainWindow.StopCount();
        // No step reaches the window from here; its end waits for a save under way to leave the
        // older file whole, through a sync the kernel cannot interrupt if need be.
        dispatcher.Close();
    }
    arvelon::online::FinishSettingsWrites();
    if (!arvelon::platform::WorkerThread::WaitForAll(kWorkerGrace)) {
        // The worker touches shared state until its candidate ends; leave without running
        // the destructors it could still be using.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
