// The maker's update and feedback pages, answering as told and logging each form.
#include "tools/maker-server/MakerSite.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <ostream>

namespace arvelon::devserver {

namespace {

// Plus signs must be replaced before percent-decoding, or an encoded plus would turn into a space
// too: "a+b%2Bc" becomes "a b+c".
std::string DecodeFormText(QByteArray text) {
    text.replace('+', ' ');
    return QByteArray::fromPercentEncoding(text).toStdString();
}

void LogForm(const httplib::Request& request, const std::string& scheme, std::ostream& log) {
    log << request.method << ' ' << request.path << " over " << scheme << '\n';
    const QByteArray body = QByteArray::fromStdString(request.body);
    // Splitting an empty body would still give one empty field and log a line for it, hence the
    // empty list. Only the first '=' separates: "url=a=b" is logged as "url = a=b", and a field
    // without one gets an empty value.
    for (const QByteArray& field : body.isEmpty() ? QList<QByteArray>() : body.split('&')) {
        const qsizetype equals = field.indexOf('=');
        log << "  " << DecodeFormText(field.left(equals < 0 ? field.size() : equals)) << " = "
            << (equals < 0 ? std::string() : DecodeFormText(field.mid(equals + 1))) << '\n';
    }
    log << std::flush;
}

}  // namespace

std::string CheckReply(const std::string& version, const std::string& url) {
    return "<version>" + version + "</version>\r\n<url>" + url + "</url>\r\n";
}

void ServeMakerSite(httplib::Server& server, const MakerReplies& replies, const std::string& scheme,
                    std::ostream& log, std::mutex& logMutex) {
    // Makes one handler per page. The reply and the scheme are copied into it, but the log and its
    // mutex are held by reference and must outlive the server.
    const auto page = [&log, &logMutex, scheme](std::string reply) {
        return [&log, &logMutex, scheme, reply](const httplib::Request& request,
                                                httplib::Response& response) {
            {
                // cpp-httplib handles requests on several threads, so the lock is held for a whole
                // form; otherwise the lines of two forms could mix.
                const std::lock_guard lock(logMutex);
                LogForm(request, scheme, log);
            }
            response.set_content(reply, "text/plain; charset=utf-8");
        };
    };
    server.Post("/php/check2.php", page(replies.check));
    server.Post("/php/feedback.php", page(replies.feedback));
}

}  // namespace arvelon::devserver
