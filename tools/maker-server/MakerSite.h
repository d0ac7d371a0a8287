// MakerSite: the two pages of the maker's site that the program posts its forms to.
#pragma once

#include <httplib.h>

#include <iosfwd>
#include <mutex>
#include <string>

namespace arvelon::devserver {

struct MakerReplies {
    std::string check;     // the whole reply of "/php/check2.php"
    std::string feedback;  // the whole reply of "/php/feedback.php"
};

// The update check's reply for `version` and the download address `url`.
std::string CheckReply(const std::string& version, const std::string& url);

// Answers POST "/php/check2.php" and "/php/feedback.php" on `server` with `replies`, and writes
// every form received, its fields decoded one a line, to `log` (shared by several servers, so
// guarded by `logMutex`). `scheme` names the server in the log.
void ServeMakerSite(httplib::Server& server, const MakerReplies& replies, const std::string& scheme,
                    std::ostream& log, std::mutex& logMutex);

}  // namespace arvelon::devserver
