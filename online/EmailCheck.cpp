// IsValidEmail: one PCRE2 pattern, compiled once, matched against the text's UTF-8 bytes.
#include "online/EmailCheck.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QByteArray>
#include <array>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/FreeWith.h"

namespace arvelon::online {

namespace {

// Compiled without UTF and caseless options: classes hold exactly the ASCII characters written,
// so each byte of a non-ASCII letter's UTF-8 form falls outside all of them.
constexpr char kPattern[] = R"(^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$)";

using PatternPtr = std::unique_ptr<pcre2_code, platform::FreeWith<pcre2_code_free>>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, platform::FreeWith<pcre2_match_data_free>>;

PatternPtr Compile() {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    PatternPtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kPattern), PCRE2_ZERO_TERMINATED, 0,
                                  &error, &errorOffset, nullptr));
    if (!code) {
        std::array<PCRE2_UCHAR, 256> message{};
        pcre2_get_error_message(error, message.data(), message.size());
        throw std::logic_error("The e-mail pattern does not compile: " +
                               std::string(reinterpret_cast<const char*>(message.data())));
    }
    return code;
}

const pcre2_code* Pattern() {
    static const PatternPtr pattern = Compile();
    return pattern.get();
}

}  // namespace

bool IsValidEmail(const QString& text) {
    const pcre2_code* pattern = Pattern();
    // Match data of its own for each call, so that any thread may test at any time.
    const MatchDataPtr matchData(pcre2_match_data_create_from_pattern(pattern, nullptr));
    if (!matchData) {
        throw std::bad_alloc();
    }
    const QByteArray bytes = text.toUtf8();
    return pcre2_match(pattern, reinterpret_cast<PCRE2_SPTR>(bytes.constData()),
                       static_cast<PCRE2_SIZE>(bytes.size()), 0, PCRE2_NOTEMPTY, matchData.get(),
                       nullptr) >= 0;
}

}  // namespace arvelon::online
