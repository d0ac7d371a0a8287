// UpdateChecker: the steps of the update check and its error log.
#include "online/UpdateCheck.h"

#include <cxxabi.h>

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <cstdlib>
#include <limits>
#include <typeinfo>
#include <utility>

#include "online/MachineDescription.h"
#include "online/Md5Hex.h"
#include "online/PostForm.h"
#include "online/ReplyLines.h"
#include "online/Scrambler.h"
#include "online/SettingValue.h"
#include "online/WireFormat.h"
#include "platform/DeleteWith.h"
#include "platformqt/AsciiText.h"

namespace arvelon::online {

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kAnswersPerDay = 5;

// The dynamic type of an error, without its namespaces: "PostFormError".
QString TypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, platform::DeleteWith<std::free>> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status));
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

// The day's answers with one more; the first answer of another day is the first.
int AnswersWithOneMore(const QString& storedDate, int storedCount) {
    return storedDate != TodayText() ? 1 : CountedOnce(storedCount);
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

// One run of the check, writing its result as it goes.
class Check {
  public:
    Check(const identity::Identity& identity, const identity::Site& site)
        : identity_(identity), site_(site) {}

    CheckResult Run(const QString& machineIdFile);

  private:
    // Runs one step; a step that raises adds `failure` to the log (a blank one adds nothing),
    // and the check goes on.
    template <typename Step>
    void Try(const QString& failure, Step step) {
        try {
            step();
        } catch (const std::exception&) {
            result_.AppendCheckError(failure);
        }
    }
    void LogFailure(const std::exception& error) {
        result_.AppendCheckError(TypeName(error) + wire::kErrorSuffix + Message(error));
    }
    SettingsFile& Store();
    QStringList RequestFields(const QString& guid);
    QString AskServer(const QStringList& fields);
    void TakeGoodReply(const QStringList& lines, const QString& lastCheckDate, int& dayCheckCount);
    int StoredShowUpdate();

    const identity::Identity& identity_;
    const identity::Site& site_;
    CheckResult result_;
};

SettingsFile& Check::Store() {
    if (!result_.Settings) {
        throw SettingsError("The settings could not be opened.");
    }
    return *result_.Settings;
}

QStringList Check::RequestFields(const QString& guid) {
    QStringList fields{wire::kCheckCommand, wire::kAppNameField + identity_.AppTitle,
                       wire::kVersionField + identity_.AppVersion,
                       wire::kOsField + OsDescription()};
    Try(wire::kLocaleError, [&] { fields.append(wire::kLocaleField + LocaleCode()); });
    fields.append(wire::kGuidField + guid);
    fields.append(wire::kStartsField + QString::number(result_.LaunchCount));
    return fields;
}

// An answer over http empties the log, the failed https attempt's line included.
QString Check::AskServer(const QStringList& fields) {
    bool plain = false;
    try {
        QString reply = PostSecureThenPlain(
            site_.Host + wire::kCheckPage, fields, kTimeoutMs, site_.CaBundlePath,
            [this, &plain](const std::exception& error) {
                plain = true;
                result_.AppendCheckError(wire::kSecureResponse + Message(error));
            });
        if (plain) {
            result_.ClearCheckErrors();
        }
        return reply;
    } catch (const std::exception& error) {
        result_.AppendCheckError(wire::kPlainResponse + Message(error));
        return {};
    }
}

// A good reply updates the day's counter, the stored version and address, and decides on the
// notice.
void Check::TakeGoodReply(const QStringList& lines, const QString& lastCheckDate,
                          int& dayCheckCount) {
    // As far as known before the request, for a file that does not take the count.
    dayCheckCount = AnswersWithOneMore(lastCheckDate, dayCheckCount);
    Try({}, [&] { dayCheckCount = CountTodaysAnswer(Store()); });
    Try({}, [&] {
        if (!lines.isEmpty()) {
            result_.ServerVersion = TagValue(lines[0], wire::kVersionTag);
            Store().WriteString(wire::kServerVersionKey, result_.ServerVersion);
        }
    });
    Try({}, [&] {
        if (lines.size() >= 2) {
            result_.ServerUrl = TagValue(lines[1], wire::kUrlTag);
            Store().WriteString(wire::kServerUrlKey, ScrambleToHex(result_.ServerUrl));
        }
    });
    if (result_.ServerVersion != identity_.AppVersion &&
        ParseSettingInteger(QString(result_.ServerVersion).remove('.')).has_value() &&
        (lastCheckDate != TodayText() || dayCheckCount < kAnswersPerDay)) {
        result_.NewVersionAvailable = true;
    }
}

// The update-notification switch as stored, 1 when it cannot be read.
int Check::StoredShowUpdate() {
    return ReadOr([this] { return Store().ReadInteger(wire::kShowUpdateKey, 1); }, 1);
}

CheckResult Check::Run(const QString& machineIdFile) {
    QString digest;
    Try(wire::kDigestError, [&] { digest = Md5Hex(identity_.AppTitle); });
    QString guid;
    Try(wire::kGuidError, [&] { guid = MachineId(machineIdFile); });
    Try(wire::kSettingsError, [&] { result_.Settings.emplace(SettingsFilePath(digest)); });
    const QString lastCheckDate =
        ReadOr([this] { return Store().ReadString(wire::kLastCheckKey); }, QString());
    int dayCheckCount =
        ReadOr([this] { return Store().ReadInteger(wire::kLastCheckCountKey, 0); }, 0);

    // A settings file that cannot count the start ends the check early, but finished and with
    // its reason in the log, so that the main window does not wait for it forever. The switch
    // is still read, so that the window shows it as stored.
    try {
        result_.LaunchCount = CountThisStart(Store(), identity_.AppVersion);
    } catch (const std::exception& error) {
        LogFailure(error);
        result_.ShowUpdate = StoredShowUpdate();
        return std::move(result_);
    }

    result_.ServerUrl = UnscrambleFromHex(
        ReadOr([this] { return Store().ReadString(wire::kServerUrlKey); }, QString()));
    result_.ShowUpdate = StoredShowUpdate();
    if (result_.ShowUpdate == 0 ||
        (lastCheckDate == TodayText() && dayCheckCount >= kAnswersPerDay)) {
        return std::move(result_);
    }
    try {
        const QString reply = AskServer(RequestFields(guid));
        if (reply.startsWith(wire::kRefusal)) {
            result_.AppendCheckError(wire::kInvalidResponse);
        }
        if (!result_.CheckFailed()) {
            TakeGoodReply(SplitReplyLines(reply), lastCheckDate, dayCheckCount);
        }
    } catch (const std::exception& error) {
        LogFailure(error);
    }
    return std::move(result_);
}

}  // namespace

void CheckResult::AppendCheckError(const QString& line) {
    if (platformqt::TrimBlanks(line).isEmpty()) {
        return;
    }
    CheckErrors = CheckErrors.isEmpty() ? line : CheckErrors + "\r\r" + line;
}

void CheckResult::ClearCheckErrors() {
    CheckErrors.clear();
}

void CheckOutcome::Publish(CheckResult result) {
    result_ = std::move(result);
    checkerFinished_.store(true, std::memory_order_release);
}

UpdateChecker::UpdateChecker(identity::Identity identity, identity::Site site,
                             std::shared_ptr<CheckOutcome> outcome, QString machineIdFile)
    : identity_(std::move(identity)),
      site_(std::move(site)),
      outcome_(std::move(outcome)),
      machineIdFile_(std::move(machineIdFile)) {}

void UpdateChecker::Run() {
    outcome_->Publish(RunUpdateCheck(identity_, site_, machineIdFile_));
}

CheckResult RunUpdateCheck(const identity::Identity& identity, const identity::Site& site,
                           const QString& machineIdFile) {
    return Check(identity, site).Run(machineIdFile);
}

int CountThisStart(SettingsFile& store, const QString& version) {
    int count = 0;
    store.ReadModifyWrite([&](SettingsFile& file) {
        const QString installed =
            ReadOr([&file] { return file.ReadString(wire::kInstalledVersionKey); }, QString());
        const int stored = file.ReadInteger(wire::kStartsKey, 0);
        count = CountedOnce(installed == version ? stored : 0);
        file.WriteInteger(wire::kStartsKey, count);
        file.WriteString(wire::kInstalledVersionKey, version);
    });
    return count;
}

int CountTodaysAnswer(SettingsFile& store) {
    int count = 0;
    store.ReadModifyWrite([&count](SettingsFile& file) {
        count = AnswersWithOneMore(
            ReadOr([&file] { return file.ReadString(wire::kLastCheckKey); }, QString()),
            ReadOr([&file] { return file.ReadInteger(wire::kLastCheckCountKey, 0); }, 0));
        file.WriteString(wire::kLastCheckKey, TodayText());
        file.WriteInteger(wire::kLastCheckCountKey, count);
    });
    return count;
}

QString TagValue(const QString& line, const QString& tag) {
    if (line.isEmpty() || tag.isEmpty()) {
        return {};
    }
    const QString lowerTag = platformqt::AsciiLower(tag);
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
