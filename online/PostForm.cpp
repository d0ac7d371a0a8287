// PostForm: the secure and the plain path, each a fresh libcurl handle configured per call.
#include "online/PostForm.h"

#include <string>
#include <string_view>

#include "online/CurlTransfer.h"
#include "online/FormBody.h"
#include "online/ReplyText.h"

namespace arvelon::online {

namespace {

constexpr char kFormType[] = "Content-Type: application/x-www-form-urlencoded";

// The maker's replies are a few lines; a longer one is refused before it can fill the memory.
constexpr qsizetype kLongestReply = 1 << 20;

struct Reply {
    QByteArray body;
    std::string statusLine;
    bool tooLong = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* destination) {
    auto* reply = static_cast<Reply*>(destination);
    const auto length = static_cast<qsizetype>(size * count);
    if (reply->body.size() + length > kLongestReply) {
        reply->tooLong = true;
        return 0;  // ends the transfer
    }
    reply->body.append(data, length);
    return size * count;
}

// Keeps the last status line: an interim "100 Continue" comes before the final one.
size_t CollectStatusLine(char* data, size_t size, size_t count, void* reply) {
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        static_cast<Reply*>(reply)->statusLine = line.substr(0, line.find_last_not_of("\r\n") + 1);
    }
    return size * count;
}

CurlHeaderList RequestHeaders(bool secure) {
    CurlHeaderList headers;
    if (secure) {
        AppendHeader(headers, "Connection: close");
        AppendHeader(headers, (std::string(kFormType) + "; charset=utf-8").c_str());
    } else {
        AppendHeader(headers, kFormType);
    }
    return headers;
}

void SetTimeouts(CurlTransfer& transfer, int timeoutMs) {
    transfer.Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    // See PostForm.h: the whole transfer gets twice the time-out, so the reply always has at
    // least `timeoutMs` after the connection.
    transfer.Set(CURLOPT_TIMEOUT_MS, 2L * timeoutMs);
    // No signal-based time-outs: callers post from several threads.
    transfer.Set(CURLOPT_NOSIGNAL, 1L);
}

void SetTransport(CurlTransfer& transfer, const std::string& caBundlePath) {
    transfer.Set(CURLOPT_PROTOCOLS_STR, "http,https");
    // HTTP/1.1 on both paths, where "Connection: close" means what it says.
    transfer.Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    transfer.Set(CURLOPT_FOLLOWLOCATION, 0L);
    transfer.Set(CURLOPT_SSL_VERIFYPEER, 1L);
    transfer.Set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caBundlePath.empty()) {
        transfer.Set(CURLOPT_CAINFO, caBundlePath.c_str());
        transfer.Set(CURLOPT_NOPROXY, "127.0.0.1,localhost");
    }
}

}  // namespace

QString PostForm(const QString& url, const QStringList& fields, int timeoutMs,
                 const QString& caBundlePath) {
    const bool secure = url.startsWith(QLatin1String("https://"), Qt::CaseSensitive);
    const QByteArray address = url.toUtf8();
    const QByteArray body = EncodeFormBody(fields);
    const std::string caBundle = caBundlePath.toStdString();
    const CurlHeaderList headers = RequestHeaders(secure);
    Reply reply;

    CurlTransfer transfer;
    transfer.Set(CURLOPT_URL, address.constData());
    SetTransport(transfer, caBundle);
    SetTimeouts(transfer, timeoutMs);
    transfer.Set(CURLOPT_HTTPHEADER, headers.get());
    transfer.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    transfer.Set(CURLOPT_POSTFIELDS, body.constData());
    transfer.Set(CURLOPT_WRITEFUNCTION, &CollectBody);
    transfer.Set(CURLOPT_WRITEDATA, &reply);
    transfer.Set(CURLOPT_HEADERFUNCTION, &CollectStatusLine);
    transfer.Set(CURLOPT_HEADERDATA, &reply);
    try {
        transfer.Perform();
    } catch (const PostFormError&) {
        if (reply.tooLong) {
            throw PostFormError("The server's reply is longer than 1 MiB.");
        }
        throw;
    }

    if (!secure && transfer.Status() >= 400) {
        throw PostFormError(reply.statusLine);
    }
    return ReplyText(reply.body, transfer.ContentType());
}

QString PostSecureThenPlain(const QString& endpoint, const QStringList& fields, int timeoutMs,
                            const QString& caBundlePath,
                            const std::function<void(const std::exception&)>& secureFailed) {
    try {
        return PostForm("https://" + endpoint, fields, timeoutMs, caBundlePath);
    } catch (const std::exception& error) {
        secureFailed(error);
    }
    return PostForm("http://" + endpoint, fields, timeoutMs, caBundlePath);
}

}  // namespace arvelon::online
