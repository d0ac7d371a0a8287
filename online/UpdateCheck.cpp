// TChecker: the steps of the update check and its error log.
#include "online/UpdateCheck.h"

#include <cxxabi.h>

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <typeinfo>

#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "online/MachineDescription.h"
#include "online/Md5Hex.h"
#include "online/PostForm.h"
#include "online/ReplyLines.h"
#include "online/Scrambler.h"
#include "online/SettingValue.h"
#include "online/SettingsStore.h"

namespace arvelon::online {

std::atomic<bool> CheckerFinished{false};
bool NewVersionAvailable = false;
QString ServerVersion;
QString ServerUrl;
int ShowUpdate = 0;
int LaunchCount = 0;
QString CheckErrors;
bool CheckFailed = false;

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kAnswersPerDay = 5;

// The dynamic type of an error, without its namespaces: "PostFormError".
QString TypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    const QString name = QString::fromLatin1(status == 0 ? demangled.get() : mangled);
    return name.mid(name.lastIndexOf("::") + (name.contains("::") ? 2 : 0));
}

QString Message(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// One more start or answer; a count stored at the largest 32-bit number stays there.
int CountedOnce(int count) {
    return count < std::numeric_limits<int>::max() ? count + 1 : count;
}

// Reads a stored value, or gives `fallback` when the store fails.
template <typename Read, typename Value>
Value ReadOr(Read read, Value fallback) {
    try {
        return read();
    } catch (const std::exception&) {
        return fallback;
    }
}

bool IsBlank(const QString& line) {
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= ' '; });
}

SettingsFile& Store() {
    if (!SettingsStore) {
        throw SettingsError("The settings could not be opened.");
    }
    return *SettingsStore;
}

QStringList RequestFields(const QString& guid) {
    QStringList fields{"cmd=check", "appname=" + identity::AppTitle,
                       "version=" + identity::AppVersion, "os=" + OsDescription()};
    try {
        fields.append("local=" + LocaleCode());
    } catch (const std::exception&) {
        AppendCheckError("Error: LocaleName2 problem!");
    }
    fields.append("guid=" + guid);
    fields.append("howmany=" + QString::number(LaunchCount));
    return fields;
}

QString AskServer(const QStringList& fields) {
    try {
        return PostForm("https://" + UpdateEndpoint(), fields, kTimeoutMs);
    } catch (const std::exception& error) {
        AppendCheckError("HTTPS Response:\r" + Message(error));
    }
    try {
        QString reply = PostForm("http://" + UpdateEndpoint(), fields, kTimeoutMs);
        ClearCheckErrors();
        return reply;
    } catch (const std::exception& error) {
        AppendCheckError("HTTP Response:\r" + Message(error));
        return {};
    }
}

// Step 18: a good reply updates the day's counter, the stored version and address, and
// decides on the notice.
void TakeGoodReply(const QStringList& lines, const QString& lastCheckDate, int& dayCheckCount) {
    try {
        dayCheckCount = lastCheckDate != TodayText() ? 1 : CountedOnce(dayCheckCount);
        Store().WriteString("LastUpdateCheck", TodayText());
        Store().WriteInteger("LastUpdateCheckCount", dayCheckCount);
    } catch (const std::exception&) {
    }
    try {
        if (!lines.isEmpty()) {
            ServerVersion = TagValue(lines[0], "version");
            Store().WriteString("CurrentVersion", ServerVersion);
        }
    } catch (const std::exception&) {
    }
    try {
        if (lines.size() >= 2) {
            ServerUrl = TagValue(lines[1], "url");
            Store().WriteString("CurrentURL", ScrambleToHex(ServerUrl));
        }
    } catch (const std::exception&) {
    }
    if (ServerVersion != identity::AppVersion &&
        ParseSettingInteger(QString(ServerVersion).remove('.')).has_value() &&
        (lastCheckDate != TodayText() || dayCheckCount < kAnswersPerDay)) {
        NewVersionAvailable = true;
    }
}

// The update-notification switch as stored, 1 when it cannot be read.
int StoredShowUpdate() {
    return ReadOr([] { return Store().ReadInteger("ShowUpdate", 1); }, 1);
}

void CountTheStart(const QString& installed) {
    LaunchCount = Store().ReadInteger("HowMany", 0);
    if (installed != identity::AppVersion) {
        LaunchCount = 0;
    }
    LaunchCount = CountedOnce(LaunchCount);
    Store().WriteInteger("HowMany", LaunchCount);
    Store().WriteString("InstalledVersion", identity::AppVersion);
}

void Check(const QString& machineIdFile) {
    ClearCheckErrors();
    QString digest;
    try {
        digest = Md5Hex(identity::AppTitle);
    } catch (const std::exception&) {
        AppendCheckError("Error: MD5 generate problem!");
    }
    QString guid;
    try {
        guid = MachineId(machineIdFile);
    } catch (const std::exception&) {
        AppendCheckError("Error: GUID generate problem!");
    }
    try {
        OpenSettingsStore(digest);
    } catch (const std::exception&) {
        AppendCheckError("Error: Registry open problem!");
    }
    const QString lastCheckDate =
        ReadOr([] { return Store().ReadString("LastUpdateCheck"); }, QString());
    int dayCheckCount = ReadOr([] { return Store().ReadInteger("LastUpdateCheckCount", 0); }, 0);
    const QString installed =
        ReadOr([] { return Store().ReadString("InstalledVersion"); }, QString());

    // A settings file that cannot count the start ends the check early, but finished and with
    // its reason in the log, so that the main window does not wait for it forever. The switch
    // is still read, so that the window shows it as stored.
    try {
        CountTheStart(installed);
    } catch (const std::exception& error) {
        AppendCheckError(TypeName(error) + " Error:\r" + Message(error));
        ShowUpdate = StoredShowUpdate();
        return;
    }

    ServerUrl =
        UnscrambleFromHex(ReadOr([] { return Store().ReadString("CurrentURL"); }, QString()));
    ShowUpdate = StoredShowUpdate();
    if (ShowUpdate == 0 || (lastCheckDate == TodayText() && dayCheckCount >= kAnswersPerDay)) {
        return;
    }
    try {
        const QString reply = AskServer(RequestFields(guid));
        if (reply.startsWith("ERROR")) {
            AppendCheckError("INVALIDSERVERRESPONSE");
        }
        if (!CheckFailed) {
            TakeGoodReply(SplitReplyLines(reply), lastCheckDate, dayCheckCount);
        }
    } catch (const std::exception& error) {
        AppendCheckError(TypeName(error) + " Error:\r" + Message(error));
    }
}

}  // namespace

void TChecker::Execute() {
    RunUpdateCheck();
}

void RunUpdateCheck(const QString& machineIdFile) {
    CheckerFinished.store(false, std::memory_order_relaxed);
    Check(machineIdFile);
    CheckerFinished.store(true, std::memory_order_release);
}

QString UpdateEndpoint() {
    return identity::SiteHost() + "/php/check2.php";
}

void AppendCheckError(const QString& line) {
    if (IsBlank(line)) {
        return;
    }
    CheckFailed = true;
    CheckErrors = CheckErrors.isEmpty() ? line : CheckErrors + "\r\r" + line;
}

void ClearCheckErrors() {
    CheckErrors.clear();
    CheckFailed = false;
}

QString TagValue(const QString& line, const QString& tag) {
    if (line.isEmpty() || tag.isEmpty()) {
        return {};
    }
    QString lowerTag = tag;
    for (QChar& c : lowerTag) {
        if (c >= 'A' && c <= 'Z') {
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    const QString open = "<" + lowerTag + ">";
    const QString close = "</" + lowerTag + ">";
    if (line.size() >= open.size() + close.size() && line.startsWith(open) &&
        line.endsWith(close)) {
        return line.mid(open.size(), line.size() - open.size() - close.size());
    }
    return {};
}

QString TodayText() {
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

}  // namespace arvelon::online
