// CommandLine: QCommandLineParser's options and texts, without an application object, so that
// no display is needed.
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "identity/Identity.h"
#include "platformqt/Translate.h"

namespace arvelon::app {

namespace {

void Print(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// "Arvelon Tally 2.2", as the executable's version information says.
QString VersionLine() {
    try {
        const identity::Identity identity =
            identity::ReadProductIdentity(identity::OwnExecutablePath());
        return identity.ProductName + " " + identity.AppVersion + "\n";
    } catch (const std::exception&) {
        return QCoreApplication::applicationName() + "\n";
    }
}

}  // namespace

std::optional<int> AnswerCommandLine(int& argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(platformqt::Translate(
        "Counts prime numbers in a window: choose a method and a range, then press Count Prime "
        "Numbers."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(arguments);  // other arguments, Qt's own among them, are not this parser's
    if (parser.isSet(help)) {
        // The usage line names the program as an application object gives it; one of Qt Core
        // needs no display.
        const QCoreApplication application(argc, argv);
        Print(parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        Print(VersionLine());
        return 0;
    }
    return std::nullopt;
}

}  // namespace arvelon::app
