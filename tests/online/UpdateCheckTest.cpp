// The update check against a real server on loopback, with a real settings file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QUrlQuery>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "LoopbackServer.h"
#include "QtPath.h"
#include "RefusingPort.h"
#include "TemporaryFolder.h"
#include "online/MachineDescription.h"
#include "online/Md5Hex.h"
#include "online/Scrambler.h"
#include "online/SettingsFile.h"
#include "online/UpdateCheck.h"

namespace arvelon::online {
namespace {

using test::Listener;
using test::LoopbackServer;

// Runs the update check on a worker thread against a server on loopback, then compares the
// published result, the requests the server received and the settings left in the file. A fixture
// test starts with a new temporary folder and server, plants a reply or settings, calls Check and
// reads the outcome. Checks within one test share the settings file and the server, so table rows
// rewrite the keys they depend on. The last two tests do without the fixture: two processes count
// in one file, and the tag parser and error log are called directly.
const QString kDownload = "https://www.quindel.example/download/arvelon-tally/";

// Puts the version line first and the address line second, each ended by CR LF. Tests that need
// another shape, such as an error or a single line, pass their own text to Answer.
QString Reply(const QString& versionLine, const QString& urlLine = "<url>" + kDownload + "</url>") {
    return versionLine + "\r\n" + urlLine + "\r\n";
}

class UpdateCheckTest : public ::testing::Test {
  protected:
    // XDG_CONFIG_HOME has to point at the temporary folder before a settings path is built, or the
    // tests would work on the user's own settings. The default reply offers 2.3 against the
    // installed 2.2, so a check that nothing holds back ends with a notice.
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config.Path().c_str());
        WriteMachineId("0123456789abcdef0123456789abcdef\n");
        Answer(Reply("<version>2.3</version>"));
    }
    // Truncate replaces the ID that SetUp wrote. A failing ASSERT leaves only this helper, not the
    // test that called it.
    void WriteMachineId(const QByteArray& content) {
        QFile file(MachineIdFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    QString MachineIdFile() const { return test::QtPath(config / "machine-id"); }
    // Writes raw bytes past SettingsFile, so a test can plant lines that its writers would not
    // produce. QFile creates no folders, so callers make the parent folder first.
    static void WriteFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    void Answer(const QString& body) { server.SetReply(test::Reply::Text(body.toStdString())); }
    // Runs the check on its own thread, as the program does, with the maker's site on `port`:
    // the https listener's port answers the first attempt, the http listener's port only the
    // second. `result` is what the checker published.
    void Check(int port) {
        // Shared between this thread and the checker, so the outcome stays alive however long the
        // detached thread runs.
        auto outcome = std::make_shared<CheckOutcome>();
        platform::WorkerThread::StartDetached(std::make_unique<UpdateChecker>(
            product, server.SiteAt(port), outcome, MachineIdFile()));
        // Waiting comes before reading, since the checker fills the outcome on its own thread. On
        // a timeout the ASSERT leaves this helper, and `finished` and `result` keep the values
        // from before.
        ASSERT_TRUE(platform::WorkerThread::WaitForAll(std::chrono::seconds(30)));
        finished = outcome->CheckerFinished();
        result = outcome->Result();
    }
    void Check() { Check(server.HttpsPort()); }

    // Opens the file anew on every call, under a name made from the MD5 of the application title.
    // Tests that damage the file by hand build the same path.
    SettingsFile Store() const { return SettingsFile(SettingsFilePath(Md5Hex(product.AppTitle))); }
    // Decodes the newest request's form body into a map. With no request the map is empty, and a
    // test's `at` then throws instead of comparing against a made-up value.
    std::map<QString, QString> LastRequestFields() const {
        const auto requests = server.Requests();
        std::map<QString, QString> fields;
        if (requests.empty()) {
            return fields;
        }
        // QUrlQuery leaves '+' as it is, though form encoding uses it for a space. Replacing it
        // before the percent decoding keeps a real plus sign, sent as %2B, intact.
        QString body = QString::fromStdString(requests.back().body).replace('+', ' ');
        for (const auto& [name, value] : QUrlQuery(body).queryItems(QUrl::FullyDecoded)) {
            fields[name] = value;
        }
        return fields;
    }

    // The installed version 2.2 is what the tables measure stored and offered versions against.
    // The title with its spaces names the settings file and is sent as the appname field.
    const identity::Identity product{"QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2"};
    const test::TemporaryFolder config;
    LoopbackServer server;
    bool finished = false;
    CheckResult result;
};

TEST_F(UpdateCheckTest, AFirstRunCountsTheStartAsksTheServerAndAnnouncesAnotherRelease) {
    Check();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(result.CheckErrors.isEmpty()) << result.CheckErrors.toStdString();
    // An ASSERT, because the next line takes element 0, which an empty list does not have.
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto request = server.Requests()[0];
    EXPECT_EQ(request.listener, Listener::Https);
    EXPECT_EQ(request.path, "/php/check2.php");
    // Looks at the raw body, because the map from LastRequestFields keeps neither the order of the
    // fields nor their encoding.
    EXPECT_TRUE(
        request.body.starts_with("cmd=check&appname=QUINDEL+-+Arvelon+Tally&version=2.2&os="))
        << request.body;

    const auto fields = LastRequestFields();
    EXPECT_EQ(fields.at("howmany"), "1");
    EXPECT_EQ(fields.at("os"), OsDescription());
    EXPECT_EQ(fields.at("local"), LocaleCode());
    EXPECT_EQ(fields.at("guid"), MachineId(MachineIdFile()));
    // The identifier sent must differ from the content of the machine ID file.
    EXPECT_NE(fields.at("guid"), "0123456789abcdef0123456789abcdef");

    EXPECT_EQ(result.LaunchCount, 1);
    EXPECT_EQ(result.ShowUpdate, 1);
    EXPECT_TRUE(result.NewVersionAvailable);
    EXPECT_EQ(result.ServerVersion, "2.3");
    EXPECT_EQ(result.ServerUrl, kDownload);
    const SettingsFile store = Store();
    EXPECT_EQ(store.ReadString("HowMany"), "1");
    EXPECT_EQ(store.ReadString("InstalledVersion"), "2.2");
    EXPECT_EQ(store.ReadString("LastUpdateCheck"), TodayText());
    EXPECT_EQ(store.ReadString("LastUpdateCheckCount"), "1");
    EXPECT_EQ(store.ReadString("CurrentVersion"), "2.3");
    // The address is stored scrambled, while the version above it is stored as plain text.
    EXPECT_EQ(store.ReadString("CurrentURL"), ScrambleToHex(kDownload));
}

// A stored count goes on only when the stored version equals the running 2.2: 7 becomes 8. With
// 2.1 or no version stored it starts again at 1, and so does a count that is not a number. The
// largest int stays as it is, since one more would overflow.
TEST_F(UpdateCheckTest, TheStartCounterRestartsWithEachNewVersion) {
    const struct {
        const char* installed;
        const char* howMany;
        int launchCount;
    } cases[] = {{"2.2", "7", 8},
                 {"2.1", "7", 1},
                 {"", "7", 1},
                 {"2.2", "junk", 1},
                 {"2.2", "2147483647", 2147483647}};  // the largest count stays
    // The five rows use up the day's five answers exactly. A sixth would send no request, and
    // LastRequestFields would still show the fifth.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installed) + " " + c.howMany);
        // Both keys are written afresh because the check before stored 2.2 and its own count.
        Store().WriteString("InstalledVersion", c.installed);
        Store().WriteString("HowMany", c.howMany);
        Check();
        EXPECT_EQ(result.LaunchCount, c.launchCount);
        EXPECT_EQ(LastRequestFields().at("howmany"), QString::number(c.launchCount));
        EXPECT_EQ(Store().ReadInteger("HowMany", 0), c.launchCount);
    }
}

// Two checks show that the count is carried in the file: the second one reports 2 although neither
// sent a request.
TEST_F(UpdateCheckTest, SwitchedOffTheCheckAsksNothingButStillCountsTheStart) {
    Store().WriteString("ShowUpdate", "0");
    Check();
    Check();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(result.ShowUpdate, 0);
    EXPECT_EQ(result.LaunchCount, 2);
    EXPECT_FALSE(result.NewVersionAvailable);
    EXPECT_TRUE(finished);
}

// The stored count belongs to the stored date. Today with 3 asks, stores 4 and gives a notice;
// with 4 it still asks and stores 5, but gives none; from 5 on it does not ask and leaves the
// count alone. An old date makes even 9 start again at 1.
TEST_F(UpdateCheckTest, FiveGoodAnswersADayAndNoticesOnlyForTheFirstFour) {
    const struct {
        QString storedDate;
        int storedCount;
        bool asks;
        int countAfter;
        bool notice;
    } cases[] = {
        {TodayText(), 0, true, 1, true},
        {TodayText(), 3, true, 4, true},
        {TodayText(), 4, true, 5, false},
        {TodayText(), 5, false, 5, false},
        {TodayText(), 9, false, 9, false},
        {"01.01.2000", 9, true, 1, true},
        {"", 0, true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedDate.toStdString() + " " + std::to_string(c.storedCount));
        Store().WriteString("LastUpdateCheck", c.storedDate);
        Store().WriteInteger("LastUpdateCheckCount", c.storedCount);
        // The server keeps the requests of earlier rows, so a row is judged by the difference.
        const auto before = server.Requests().size();
        Check();
        EXPECT_EQ(server.Requests().size() - before, c.asks ? 1u : 0u);
        EXPECT_EQ(Store().ReadInteger("LastUpdateCheckCount", -1), c.countAfter);
        // Earlier rows have already stored 2.3 as the current version, so the rows that do not ask
        // also show that a stored version alone raises no notice.
        EXPECT_EQ(result.NewVersionAvailable, c.notice);
    }
}

// A notice needs a plain number that differs from 2.2, whether higher or lower. "2.3 beta" is
// published and stored but raises none. The tags must be in lower case and enclose the whole line,
// so a single space before or after them gives an empty version, which replaces the stored one.
TEST_F(UpdateCheckTest, OnlyAnotherPlainVersionNumberRaisesTheNotice) {
    const struct {
        const char* firstLine;
        const char* serverVersion;
        bool notice;
    } cases[] = {
        {"<version>2.3</version>", "2.3", true},
        {"<version>2.1</version>", "2.1", true},  // older counts as another release
        {"<version>3</version>", "3", true},
        {"<version>2.2</version>", "2.2", false},
        {"<version>2.3 beta</version>", "2.3 beta", false},
        {"<version></version>", "", false},
        {"<VERSION>2.3</VERSION>", "", false},
        {"<version>2.3</version> ", "", false},
        {" <version>2.3</version>", "", false},
        {"2.3", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        Store().WriteInteger("LastUpdateCheckCount", 0);  // keep clear of the daily limit
        // The address line stays good in each row, so the version line alone decides the outcome.
        Answer(Reply(c.firstLine));
        Check();
        EXPECT_EQ(result.ServerVersion, c.serverVersion);
        EXPECT_EQ(Store().ReadString("CurrentVersion"), c.serverVersion);
        EXPECT_EQ(result.NewVersionAvailable, c.notice);
    }
}

// The log gets a fixed word, not the server's text. Date and version stay unset, so the failed
// answer uses up none of the day's five; the start was counted before the server was asked.
TEST_F(UpdateCheckTest, AnErrorReplyIsLoggedAndChangesNothing) {
    Answer("ERROR: unknown product\r\n<url>x</url>");
    Check();
    EXPECT_EQ(result.CheckErrors, "INVALIDSERVERRESPONSE");
    EXPECT_TRUE(result.CheckFailed());
    EXPECT_FALSE(result.NewVersionAvailable);
    EXPECT_EQ(Store().ReadString("LastUpdateCheck"), "");
    EXPECT_EQ(Store().ReadString("CurrentVersion"), "");
    EXPECT_EQ(Store().ReadString("HowMany"), "1") << "the start is counted all the same";
}

// Without an address line the check falls back on the stored address and publishes it unscrambled,
// while the version still comes from the reply.
TEST_F(UpdateCheckTest, AOneLineReplyKeepsTheStoredAddress) {
    Store().WriteString("CurrentURL", ScrambleToHex("https://old.example/"));
    Answer("<version>2.3</version>\r\n");
    Check();
    EXPECT_EQ(result.ServerVersion, "2.3");
    EXPECT_EQ(result.ServerUrl, "https://old.example/");
    EXPECT_TRUE(result.NewVersionAvailable);
}

TEST_F(UpdateCheckTest, PlainHttpAnswersWhenTheSecureAttemptFailsAndTheLogIsEmptied) {
    Check(server.HttpPort());  // speaks plain HTTP, so the TLS handshake fails
    EXPECT_TRUE(result.CheckErrors.isEmpty()) << result.CheckErrors.toStdString();
    EXPECT_FALSE(result.CheckFailed());
    // `back` needs at least one request. The last one is enough here, because it shows which
    // listener gave the answer that counted.
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests().back().listener, Listener::Http);
    EXPECT_TRUE(result.NewVersionAvailable);
    EXPECT_EQ(Store().ReadString("LastUpdateCheckCount"), "1");
}

TEST_F(UpdateCheckTest, WithBothAttemptsFailingTheLogHoldsTwoLines) {
    const test::RefusingPort down;
    Check(down.Port());
    EXPECT_TRUE(result.CheckFailed());
    // Two carriage returns separate entries, and a single one separates the heading from the
    // reason within an entry.
    const QStringList lines = result.CheckErrors.split("\r\r");
    ASSERT_EQ(lines.size(), 2) << result.CheckErrors.toStdString();
    EXPECT_TRUE(lines[0].startsWith("HTTPS Response:\r")) << lines[0].toStdString();
    // Longer than the heading alone, so a reason must follow it.
    EXPECT_GT(lines[0].size(), QString("HTTPS Response:\r").size());
    EXPECT_TRUE(lines[1].startsWith("HTTP Response:\r")) << lines[1].toStdString();
    EXPECT_FALSE(result.NewVersionAvailable);
    EXPECT_TRUE(finished);
    EXPECT_EQ(Store().ReadString("LastUpdateCheck"), "");
}

// The endless body is the row that needs a bound in the checker itself: without one, the 30
// seconds in Check would run out. The date stays empty from row to row, so the daily limit never
// comes into play.
TEST_F(UpdateCheckTest, AServerThatMisbehavesStillLetsTheCheckFinish) {
    for (const auto kind : {test::Reply::Kind::CloseMidReply, test::Reply::Kind::EndlessBody,
                            test::Reply::Kind::CloseWithoutAnswer}) {
        SCOPED_TRACE(static_cast<int>(kind));
        server.SetReply(test::Reply::Failing(kind));
        Check();
        EXPECT_TRUE(finished);
        EXPECT_TRUE(result.CheckErrors.startsWith("HTTPS Response:\r"))
            << result.CheckErrors.toStdString();
        EXPECT_FALSE(result.NewVersionAvailable);
        EXPECT_EQ(Store().ReadString("LastUpdateCheck"), "");
    }
}

// The request still goes out, with an empty guid, but its good answer of 2.3 is dropped: no
// version or date is stored and no notice raised.
TEST_F(UpdateCheckTest, AnUnreadableMachineIdMakesTheReplyUnusable) {
    WriteMachineId("not a machine id\n");
    Check();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(LastRequestFields().at("guid"), "");
    EXPECT_EQ(result.CheckErrors, "Error: GUID generate problem!");
    EXPECT_FALSE(result.NewVersionAvailable);
    EXPECT_EQ(Store().ReadString("LastUpdateCheck"), "");
    EXPECT_EQ(Store().ReadString("CurrentVersion"), "");
}

TEST_F(UpdateCheckTest, ASettingsFileThatCannotCountTheStartEndsTheCheckWithItsReason) {
    const QString path = SettingsFilePath(Md5Hex(product.AppTitle));
    // WriteFile needs this folder, and no check has run yet that could have created it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const struct {
        const char* name;
        // Damages the settings file just before the check. The folder row comes last, because
        // WriteFile could not open a path that has become a folder.
        std::function<void()> spoil;
    } cases[] = {
        {"a typed value",
         [&] { WriteFile(path, "[Settings]\nHowMany=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\n"); }},
        {"a folder in its place",
         [&] {
             // The file from the row before has to go first, since mkpath cannot make a folder
             // where a file stands.
             QFile::remove(path);
             QDir().mkpath(path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        Check();
        EXPECT_TRUE(finished);
        EXPECT_TRUE(result.CheckErrors.startsWith("SettingsError Error:\r"))
            << result.CheckErrors.toStdString();
        // The start is counted before the server is asked, so a count that fails ends the check
        // with no request sent.
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_FALSE(result.NewVersionAvailable);
    }
}

// The check that ends early still reads the switch, and a file that can be written takes it.
TEST_F(UpdateCheckTest, AnEarlyEndStillReadsTheSwitchAsStored) {
    const QString path = SettingsFilePath(Md5Hex(product.AppTitle));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The doubled backslashes leave single ones in the file, where QSettings reads them as its own
    // escapes.
    const QByteArray typedCount = "HowMany=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\n";
    const struct {
        const char* name;
        std::function<void()> spoil;
        // The switch expected in the result: the stored value where there is one, otherwise 1.
        int showUpdate;
        bool writable;
    } cases[] = {
        {"switched off, typed count",
         [&] { WriteFile(path, "[Settings]\nShowUpdate=0\n" + typedCount); }, 0, true},
        {"no switch, typed count", [&] { WriteFile(path, "[Settings]\n" + typedCount); }, 1, true},
        {"a folder in its place",
         [&] {
             QFile::remove(path);
             QDir().mkpath(path);
         },
         1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        Check();
        ASSERT_TRUE(result.CheckErrors.startsWith("SettingsError Error:\r"))
            << result.CheckErrors.toStdString();
        EXPECT_EQ(result.ShowUpdate, c.showUpdate);
        if (c.writable) {
            // Writes the opposite of what was read, so the line below cannot pass on the old
            // value. The settings object comes from the result, which must carry a usable one even
            // after an early end.
            SetShowUpdate(result.Settings, c.showUpdate == 0);
            EXPECT_EQ(Store().ReadInteger("ShowUpdate", -1), c.showUpdate == 0 ? 1 : 0);
        } else {
            // With a folder in the file's place the write has to be reported by an exception, not
            // lost silently.
            EXPECT_THROW(SetShowUpdate(result.Settings, true), SettingsError);
        }
    }
}

// Another copy that keeps the file's count lock past the wait ends the check as a damaged file
// does; once the lock is free, the next check counts.
TEST_F(UpdateCheckTest, ACountLockHeldElsewhereEndsTheCheckWithItsReason) {
    // With the running version stored, the count can go on from 7. Without it the check after the
    // unlock would start again at 1 instead of reaching 8.
    Store().WriteString("InstalledVersion", "2.2");
    Store().WriteString("HowMany", "7");
    // The name has to match the lock file the counting uses, which is the settings path with this
    // suffix. A second QLockFile object is kept out even within the same process.
    QLockFile held(Store().Path() + ".count-lock");
    ASSERT_TRUE(held.tryLock(0));
    Check();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(result.CheckErrors.startsWith("SettingsError Error:\r"))
        << result.CheckErrors.toStdString();
    EXPECT_TRUE(result.CheckErrors.contains("count lock")) << result.CheckErrors.toStdString();
    EXPECT_TRUE(server.Requests().empty());
    // The blocked check must leave the count untouched, so the next one arrives at 8 and not 9.
    EXPECT_EQ(Store().ReadString("HowMany"), "7");

    held.unlock();
    Check();
    EXPECT_TRUE(result.CheckErrors.isEmpty()) << result.CheckErrors.toStdString();
    EXPECT_EQ(Store().ReadString("HowMany"), "8");
}

// QSettings reports the lines it cannot parse on every write, though the write goes through.
TEST_F(UpdateCheckTest, ALineThatCannotBeParsedDoesNotStopTheCount) {
    const QString path = SettingsFilePath(Md5Hex(product.AppTitle));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The switch is off, so no request is made and an entry in the log could come only from the
    // settings.
    WriteFile(path, "[Settings]\nShowUpdate=0\n[Notes]\na line without a value\n");
    Check();
    EXPECT_EQ(result.CheckErrors.toStdString(), "");
    EXPECT_EQ(result.LaunchCount, 1);
    EXPECT_EQ(Store().ReadString("HowMany"), "1");
    EXPECT_EQ(Store().ReadString("InstalledVersion"), "2.2");
    EXPECT_EQ(result.ShowUpdate, 0);
}

// Two copies of this test program count at once in one settings file; the copies find the
// file and the counter in their environment.
constexpr char kCopyFile[] = "ARVELON_COUNTING_COPY_FILE";
// Carries the `name` of one row of kSharedCounters, by which the copy finds its counter.
constexpr char kCopyCounter[] = "ARVELON_COUNTING_COPY_COUNTER";
// Enough rounds for the two copies to overlap; together they must reach 400.
constexpr int kCountsPerCopy = 200;

// Describes one counter for both sides of the test: the parent plants `before` and reads `setting`
// at the end, and the copy looks up `name` and calls `countOnce`.
struct SharedCounter {
    const char* name;
    const char* setting;
    // The values both copies find, with which the counter starts again at its first count.
    std::array<std::pair<const char*, const char*>, 2> before;
    // A plain function pointer, so a row can hold a function or a lambda without captures.
    int (*countOnce)(SettingsFile&);
};

// Both rows start from values that force a restart, with an older version or an old date. Just one
// of the 400 counts may restart: if both copies saw the old values, the second would set the
// counter back to 1 and lose counts.
const SharedCounter kSharedCounters[] = {
    {"starts",
     "HowMany",
     {{{"InstalledVersion", "2.1"}, {"HowMany", "7"}}},
     [](SettingsFile& store) { return CountThisStart(store, "2.2"); }},
    {"answers",
     "LastUpdateCheckCount",
     {{{"LastUpdateCheck", "01.01.2000"}, {"LastUpdateCheckCount", "4"}}},
     CountTodaysAnswer},
};

void CountAsACopy() {
    const QString counterName = qEnvironmentVariable(kCopyCounter);
    for (const SharedCounter& counter : kSharedCounters) {
        if (counterName == counter.name) {
            // One object serves all 200 rounds, so each round must pick up what the other copy has
            // written since.
            SettingsFile store(qEnvironmentVariable(kCopyFile));
            for (int i = 0; i < kCountsPerCopy; ++i) {
                ASSERT_NO_THROW(counter.countOnce(store)) << "count " << i;
            }
            return;
        }
    }
    // An unknown name must fail, or a copy that counted nothing would exit as a success.
    FAIL() << "no counter " << counterName.toStdString();
}

void StartCopy(QProcess& copy, const QString& file, const char* counter) {
    // Starts from the parent's environment, so the copy keeps what it needs to run, and adds the
    // two variables.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kCopyFile, file);
    environment.insert(kCopyCounter, counter);
    copy.setProcessEnvironment(environment);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    // Starts the running test binary again, with a filter that leaves just the counting test.
    copy.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=SharedCountTest.*"});
}

TEST(SharedCountTest, TwoCopiesCountingAtOnceLoseNoCount) {
    // Marks the process as a copy. Without this branch a copy would go on to start copies of its
    // own.
    if (qEnvironmentVariableIsSet(kCopyFile)) {
        CountAsACopy();
        return;
    }
    for (const SharedCounter& counter : kSharedCounters) {
        SCOPED_TRACE(counter.name);
        const QString day = TodayText();
        const test::TemporaryFolder folder;
        const QString file = test::QtPath(folder / "shared.ini");
        for (const auto& [name, value] : counter.before) {
            SettingsFile(file).WriteString(name, value);
        }
        std::array<QProcess, 2> copies;
        // Both copies are started before either is waited for; waiting inside this loop would make
        // them count one after the other.
        for (QProcess& copy : copies) {
            StartCopy(copy, file, counter.name);
        }
        for (QProcess& copy : copies) {
            ASSERT_TRUE(copy.waitForFinished(120000));
            EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(copy.exitCode(), 0) << copy.readAll().toStdString();
        }
        // The answer counter starts again on a new day, so after midnight its total could not be
        // 400.
        if (TodayText() != day) {
            GTEST_SKIP() << "the day changed while the copies counted its answers";
        }
        EXPECT_EQ(SettingsFile(file).ReadString(counter.setting).toStdString(),
                  std::to_string(2 * kCountsPerCopy));
    }
}

// The tag asked for may be in capitals, but the tags in the line must be in lower case. A missing
// end tag, an empty line and an empty tag name give an empty value.
TEST(UpdateCheckLogTest, TagValuesAndErrorLines) {
    const struct {
        const char* line;
        const char* tag;
        const char* value;
    } cases[] = {{"<url>http://a/</url>", "url", "http://a/"},
                 {"<url>http://a/</url>", "URL", "http://a/"},
                 {"<url></url>", "url", ""},
                 {"<url>", "url", ""},
                 {"<url>a</URL>", "url", ""},
                 {"", "url", ""},
                 {"<>a</>", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(TagValue(c.line, c.tag), c.value) << c.line;
    }

    CheckResult log;
    // Text of nothing but white space makes no entry, so the log does not count as failed.
    log.AppendCheckError(" \t\r\n");
    EXPECT_FALSE(log.CheckFailed());
    log.AppendCheckError("first ");
    log.AppendCheckError("second");
    EXPECT_TRUE(log.CheckFailed());
    // The separator goes between entries and not after the last. The space after "first" shows
    // that entries are kept untrimmed.
    EXPECT_EQ(log.CheckErrors, "first \r\rsecond");
    log.ClearCheckErrors();
    EXPECT_TRUE(log.CheckErrors.isEmpty());
    EXPECT_FALSE(log.CheckFailed());
}

}  // namespace
}  // namespace arvelon::online
