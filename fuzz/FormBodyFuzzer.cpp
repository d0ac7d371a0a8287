// Fuzzes the form body encoder: its output alphabet and its round trip through a plain decoder.
//
// Input: up to 16 fields as UTF-8 strings of up to 128 bytes, each ended by a lone backslash
// (FuzzedDataProvider's strings; a doubled backslash stands for one).
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/FuzzCheck.h"
#include "online/FormBody.h"

namespace {

using arvelon::fuzz::Check;

// Each string read reserves room for this many bytes, and every field costs allocations: without
// bounds, long inputs run slowly, while no rule of the encoder depends on a field's length or on
// how many fields there are beyond a few.
constexpr std::size_t kMaxFieldBytes = 128;
constexpr qsizetype kMaxFields = 16;

bool IsUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The bytes that go out as they are.
bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

bool IsPlainByte(char c) {
    return IsUnreserved(c) || c == '+' || c == '=' || c == '&';
}

// The "%" at `i` starts "%XX" with upper-case digits, for a byte that could not go as it is.
bool IsEscapeAt(const QByteArray& body, qsizetype i) {
    if (i + 2 >= body.size() || !IsUpperHexDigit(body[i + 1]) || !IsUpperHexDigit(body[i + 2])) {
        return false;
    }
    const auto byte = static_cast<char>(HexValue(body[i + 1]) * 16 + HexValue(body[i + 2]));
    return !IsUnreserved(byte) && byte != ' ';
}

void CheckAlphabet(const QByteArray& body) {
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == '%') {
            Check(IsEscapeAt(body, i), "only bytes that must be escaped are, as %XX in upper case");
            i += 2;
        } else {
            Check(IsPlainByte(body[i]), "the body holds only allowed bytes");
        }
    }
}

// "+" as a space and "%XX" as the byte XX, then UTF-8.
QString DecodeComponent(const QByteArray& encoded) {
    QByteArray bytes;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '+') {
            bytes.append(' ');
        } else if (encoded[i] == '%' && i + 2 < encoded.size()) {
            bytes.append(
                static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2])));
            i += 2;
        } else {
            bytes.append(encoded[i]);
        }
    }
    return QString::fromUtf8(bytes);
}

// The fields as "name=value" texts; empty when a field lacks its "=".
std::optional<QStringList> DecodeBody(const QByteArray& body) {
    QStringList fields;
    if (body.isEmpty()) {
        return fields;
    }
    for (const QByteArray& field : body.split('&')) {
        const qsizetype separator = field.indexOf('=');
        if (separator < 0) {
            return std::nullopt;
        }
        fields.append(DecodeComponent(field.left(separator)) + "=" +
                      DecodeComponent(field.mid(separator + 1)));
    }
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    QStringList fields;
    QStringList expected;  // a field without "=" is a name with an empty value
    while (provider.remaining_bytes() > 0 && fields.size() < kMaxFields) {
        const std::string bytes = provider.ConsumeRandomLengthString(kMaxFieldBytes);
        fields.append(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
        expected.append(fields.constLast().contains(u'=') ? fields.constLast()
                                                          : fields.constLast() + "=");
    }
    const QByteArray body = arvelon::online::EncodeFormBody(fields);
    CheckAlphabet(body);
    Check(DecodeBody(body) == expected, "decoding the body gives the fields back");
    return 0;
}
