// maker-server: a development stand-in for the maker's site on 127.0.0.1, over http and https.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <csignal>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "tools/maker-server/DevHttpsServer.h"
#include "tools/maker-server/MakerSite.h"
#include "tools/maker-server/ServerThread.h"

namespace {

using namespace arvelon::devserver;

// Whether to serve HTTPS is a flag of its own because port 0 is a valid request for any free port
// and cannot also mean "off".
struct Options {
    int port = 8080;  // 0 here and in httpsPort: any free port
    bool https = false;
    int httpsPort = 0;
    QString caFile;  // empty: a file in a fresh temporary folder
    MakerReplies replies;
};

// toInt gives 0 for unreadable text, which would pass as "any free port", so its success flag is
// checked as well. "0" and "65535" are accepted; "", "http" and "70000" throw, which main reports
// before exiting with 1.
int PortNumber(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        throw std::invalid_argument("not a port number: " + text.toStdString());
    }
    return port;
}

Options ParseOptions(const QCoreApplication& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Answers the update check and the feedback form of Arvelon Tally on 127.0.0.1 and prints "
        "every form it receives.");
    parser.addHelpOption();
    const QCommandLineOption port("port", "HTTP port (default 8080; 0: any free port).", "port",
                                  "8080");
    const QCommandLineOption httpsPort("https-port", "Also serve HTTPS on this port (0: any).",
                                       "port");
    const QCommandLineOption caFile(
        "ca-file", "Where to write the HTTPS certificate authority (default: a temporary folder).",
        "path");
    // This name is free only because the parser's built-in version option is not added; the two
    // would clash.
    const QCommandLineOption version("version", "Version in the update reply (default 2.2).",
                                     "text", "2.2");
    const QCommandLineOption url("url", "Download address in the update reply.", "address",
                                 "https://www.quindel.example/download/");
    const QCommandLineOption checkReply(
        "check-reply", "Whole update reply, instead of one made of --version and --url.", "text");
    const QCommandLineOption feedback("feedback-answer", "Reply to feedback (default OK).", "text",
                                      "OK");
    parser.addOptions({port, httpsPort, caFile, version, url, checkReply, feedback});
    // For --help or an unknown option this call ends the program itself, so control does not come
    // back to main's error handling.
    parser.process(application);

    Options options;
    options.port = PortNumber(parser.value(port));
    // This option has no default value, so its mere presence switches HTTPS on.
    options.https = parser.isSet(httpsPort);
    options.httpsPort = options.https ? PortNumber(parser.value(httpsPort)) : 0;
    options.caFile = parser.value(caFile);
    options.replies.check =
        parser.isSet(checkReply)
            ? parser.value(checkReply).toStdString()
            : CheckReply(parser.value(version).toStdString(), parser.value(url).toStdString());
    options.replies.feedback = parser.value(feedback).toStdString();
    return options;
}

// Blocks the stop signals in this thread and, through inheritance, in the server threads, so
// that WaitForStopSignal receives them and the servers shut down in order.
sigset_t BlockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

// The signals must already be blocked. One that arrives during start-up stays pending and is taken
// here at once, so an early Ctrl+C is not lost.
void WaitForStopSignal(const sigset_t& stopSignals) {
    int received = 0;
    sigwait(&stopSignals, &received);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName("maker-server");
    // Has to run before the first ServerThread is made, since a thread inherits the signal mask in
    // force at its creation.
    const sigset_t stopSignals = BlockStopSignals();
    // Declared outside the try block so that it outlives both servers, whose handlers lock it.
    std::mutex logMutex;

    try {
        const Options options = ParseOptions(application);
        // Declaration order matters from here on: each server comes before its thread, so on
        // leaving the block the thread is stopped and joined while its server still exists.
        httplib::Server http;
        ServeMakerSite(http, options.replies, "http", std::cout, logMutex);
        const ServerThread httpThread(http, options.port);
        // Prints the port really bound, which the user cannot know otherwise when 0 was asked for.
        std::cout << "http://127.0.0.1:" << httpThread.Port() << "/" << std::endl;

        // The folder is deleted with this object, so a certificate file in it lasts only as long
        // as the run. A path given with --ca-file is left in place.
        const QTemporaryDir caFolder;
        const QString caFile =
            options.caFile.isEmpty() ? caFolder.filePath("ca.pem") : options.caFile;
        std::optional<DevHttpsServer> https;
        std::optional<ServerThread> httpsThread;
        if (options.https) {
            // Clients may use either name in the address, so the certificate covers both. The
            // authority's file is already written when the address is printed below.
            https.emplace(caFile.toStdString(), std::vector<std::string>{"127.0.0.1", "localhost"});
            // The pages are registered before the thread starts, so the first connection already
            // finds them.
            ServeMakerSite(https->Server(), options.replies, "https", std::cout, logMutex);
            httpsThread.emplace(https->Server(), options.httpsPort);
            std::cout << "https://127.0.0.1:" << httpsThread->Port() << "/ (trust "
                      << caFile.toStdString() << ")" << std::endl;
        }

        // After the signal, leaving the block stops the HTTPS server first and then the HTTP one,
        // each waiting for its thread.
        WaitForStopSignal(stopSignals);
    } catch (const std::exception& error) {
        // By now the unwinding has stopped whatever was running; a busy HTTPS port, for example,
        // also shuts down the HTTP server already started.
        std::cerr << "maker-server: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
