// The settings file, its name, and the scrambling of the stored address.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "QtPath.h"
#include "TemporaryFolder.h"
#include "online/Md5Hex.h"
#include "online/Scrambler.h"
#include "online/SettingsFile.h"

namespace arvelon::online {
namespace {

class SettingsFileTest : public ::testing::Test {
  protected:
    // SettingsFilePath builds on this variable, so the tests write below the temporary folder and
    // not in the user's own settings. It has to be set before a path is asked for.
    void SetUp() override { qputenv("XDG_CONFIG_HOME", config.Path().c_str()); }
    void WriteRaw(const QString& path, const QByteArray& content) {
        // QFile creates no folders, so the parent is made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const test::TemporaryFolder config;
};

TEST_F(SettingsFileTest, AFirstRunReadsDefaultsAndTheFirstWriteCreatesTheFile) {
    const QString digest = Md5Hex("QUINDEL - Arvelon Tally");
    const QString path = SettingsFilePath(digest);
    // The full path is written out because a changed folder or digest would make the program lose
    // sight of the settings already stored.
    EXPECT_EQ(path, test::QtPath(config / "ServiceModules/C3380BCDB01A3125F534F31DD84F8F1A.ini"));
    std::optional<SettingsFile> store(path);
    EXPECT_EQ(store->ReadInteger("ShowUpdate", 1), 1);
    EXPECT_EQ(store->ReadInteger("HowMany", 0), 0);
    EXPECT_EQ(store->ReadString("CurrentURL"), "");
    // Reading alone must leave no file behind, even after several defaults were asked for.
    EXPECT_FALSE(QFile::exists(path));

    SetShowUpdate(store, false);
    store->WriteString("LastUpdateCheck", "17.12.2026");
    // In an INI file a bare comma would split the value into a list, and quotes need escapes, so
    // this text tests that the writing protects them.
    store->WriteString("CurrentVersion", "2.3, beta = \"new\"");
    // A second object shows that the values can be read through the file and not just from the
    // memory of the first.
    const SettingsFile again(path);  // as the next start reads it
    EXPECT_EQ(again.ReadInteger("ShowUpdate", 1), 0);
    EXPECT_EQ(again.ReadString("LastUpdateCheck"), "17.12.2026");
    EXPECT_EQ(again.ReadString("CurrentVersion"), "2.3, beta = \"new\"");
    SetShowUpdate(store, true);
    // This object was made before the last write and still reads the new value, so a long-lived
    // reader does not stay on old content.
    EXPECT_EQ(again.ReadString("ShowUpdate"), "1");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.startsWith("[Settings]")) << content.constData();
    EXPECT_TRUE(content.contains("LastUpdateCheck=17.12.2026")) << content.constData();
}

TEST_F(SettingsFileTest, IntegersAreThirtyTwoBitDecimalsOrTheDefault) {
    const QString path = test::QtPath(config / "s.ini");
    // The doubled backslash puts the two characters \0 into the file, which QSettings reads as a
    // NUL. The value 7, NUL, blank, 8 is thus cut to "7" and gives 7, where the whole text would
    // give the default.
    WriteRaw(path,
             "[Settings]\n"
             "seven=7\nnegative=-5\nletters=abc\nempty=\nlarge=2147483648\nsmallest=-2147483648\n"
             "blank=\" 7\"\nplus=+7\nhex=$1F\nfraction=7.5\nnul=7\\0 8\n");
    const SettingsFile store(path);
    const struct {
        const char* name;
        // The smallest value is written as a subtraction because 2147483648 does not fit an int
        // before the minus sign applies. That same number without a sign is one above the largest
        // int, so "large" gives the default.
        int value;
    } cases[] = {{"seven", 7},     {"negative", -5}, {"letters", 42},
                 {"empty", 42},    {"large", 42},    {"smallest", -2147483647 - 1},
                 {"blank", 42},    {"plus", 42},     {"hex", 42},
                 {"fraction", 42}, {"missing", 42},  {"nul", 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(store.ReadInteger(c.name, 42), c.value) << c.name;
    }
}

// QSettings keeps a NUL in the file as the escape "\0"; a text is read up to it.
TEST_F(SettingsFileTest, TextEndsAtTheFirstNul) {
    const QString path = test::QtPath(config / "nul.ini");
    WriteRaw(path, "[Settings]\ncut=2.2\\0junk\nfirst=\\0junk\nquoted=\"a b\\0c\"\nnone=2.2\n");
    SettingsFile store(path);
    // QChar(0) puts the NUL in; inside a plain literal it would end the text at once.
    store.WriteString("written", QString("2.2") + QChar(0) + "junk");
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"cut", "2.2"}, {"first", ""}, {"quoted", "a b"}, {"none", "2.2"}, {"written", "2.2"}};
    for (const auto& c : cases) {
        EXPECT_EQ(store.ReadString(c.name), c.text) << c.name;
    }
}

TEST_F(SettingsFileTest, AValueThatIsNotPlainTextRaises) {
    const QString path = test::QtPath(config / "typed.ini");
    // QSettings returns neither value as a string: @Variant marks a serialised value, and the bare
    // comma makes a list. Both raise instead of giving the default, unlike the malformed numbers
    // above.
    WriteRaw(path, "[Settings]\nHowMany=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\nlist=1, 2\n");
    const SettingsFile store(path);
    EXPECT_THROW(store.ReadInteger("HowMany", 0), SettingsError);
    EXPECT_THROW(store.ReadString("list"), SettingsError);
}

TEST_F(SettingsFileTest, AWriteThatCannotReachTheFileRaises) {
    // A file under the folder's name keeps the folder from being created, whatever rights the user
    // running the test has.
    WriteRaw(test::QtPath(config / "ServiceModules"), "a file where the folder should be");
    std::optional<SettingsFile> store(SettingsFilePath("ABC"));
    EXPECT_THROW(SetShowUpdate(store, false), SettingsError);
    // The refused value must not linger in memory: the next read gives the default 1 and not the 0
    // that failed to reach the file.
    EXPECT_EQ(store->ReadInteger("ShowUpdate", 1), 1);
    std::optional<SettingsFile> none;
    EXPECT_THROW(SetShowUpdate(none, false), SettingsError) << "no settings opened yet";
}

// QSettings reads a file again only when its size or its time of change, in milliseconds, has
// changed. Another copy's step that rewrites the file right after this process's step, to the
// same size, is still what the next step here reads.
TEST_F(SettingsFileTest, AStepReadsWhatAnotherCopyWroteJustBefore) {
    const QString path = test::QtPath(config / "counts.ini");
    SettingsFile store(path);
    // Whether two writes fall into the same millisecond is a matter of chance, so the round is
    // repeated.
    for (int round = 0; round < 50; ++round) {
        // This leaves Digit=1 in the object's cache, which the next step makes out of date.
        store.ReadModifyWrite([](SettingsFile& file) { file.WriteString("Digit", "1"); });
        // The other copy's QSettings replaces the file as this one would, past this one's cache.
        store.ReadModifyWrite([&path](SettingsFile&) {
            // "Digit=2" is as long as "Digit=1", so the size cannot give the change away.
            // QSaveFile writes a temporary file and renames it over the old one on commit.
            QSaveFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[Settings]\nDigit=2\n");
            ASSERT_TRUE(file.commit());
        });
        QString seen;
        store.ReadModifyWrite([&seen](SettingsFile& file) { seen = file.ReadString("Digit"); });
        ASSERT_EQ(seen.toStdString(), "2") << "round " << round;
    }
}

// As the program ends, a write under way on another thread finishes whole, leaving nothing but
// the settings file, and no write starts after it.
TEST_F(SettingsFileTest, TheEndLetsAWriteUnderWayFinishAndRefusesLaterOnes) {
    // This runs in the child process of EXPECT_EXIT. The end of writing holds for the rest of the
    // process, so running it here directly would make later tests fail to write.
    const auto endWhileAStepWrites = [this] {
        const QString path = test::QtPath(config / "ending.ini");
        SettingsFile store(path);
        std::atomic<bool> inside{false};
        std::thread checker([&] {
            store.ReadModifyWrite([&](SettingsFile& file) {
                inside = true;
                // The pause keeps the step open long enough for the main thread to reach
                // FinishSettingsWrites before the value is written.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                file.WriteInteger("HowMany", 7);
            });
        });
        // Ending before the step has begun would refuse it, and the exception would then leave the
        // thread's function and terminate the process.
        while (!inside) {
            std::this_thread::yield();
        }
        FinishSettingsWrites();
        // The value is read before the join, so finding 7 shows that FinishSettingsWrites itself
        // waited for the step.
        const bool whole = store.ReadInteger("HowMany", 0) == 7;
        // Hidden files are listed too, so a leftover temporary or lock file with a leading dot is
        // noticed.
        const bool alone =
            QDir(test::QtPath(config.Path())).entryList(QDir::Files | QDir::Hidden) ==
            QStringList{"ending.ini"};
        bool refused = false;
        try {
            store.WriteInteger("HowMany", 8);
        } catch (const SettingsError&) {
            refused = true;
        }
        checker.join();
        // _Exit ends the child without running static destructors or exit handlers, and the status
        // carries all three results to the parent.
        std::_Exit(whole && alone && refused ? 0 : 1);
    };
    EXPECT_EXIT(endWhileAStepWrites(), ::testing::ExitedWithCode(0), "");
}

TEST(Md5HexTest, KnownDigests) {
    const struct {
        QString text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"QUINDEL - Arvelon Tally", "C3380BCDB01A3125F534F31DD84F8F1A"},
        {QString::fromUtf8("é"), "D1457B72C3FB323A2671125AEF3EAB5D"},  // as "?"
        {QString::fromUtf8("😀"), "EA03FCB8C47822BCE772CF6C07D0EBBB"},  // two units: "??"
    };
    for (const auto& c : cases) {
        // Characters replaced by "?" lose their identity, so texts differing only in those share a
        // digest.
        EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text.toStdString();
    }
}

TEST(ScramblerTest, EveryTextComesBackAndTheHexIsTwoUpperCaseDigitsPerByte) {
    const QString texts[] = {"", "h", "https://www.quindel.example/download/arvelon-tally/",
                             QString::fromUtf8("Grüße, 世界 😀"), QString(300, 'a')};
    for (const QString& text : texts) {
        const QString hex = ScrambleToHex(text);
        // The length counts UTF-8 bytes, not characters: "ü" takes two bytes and thus four digits.
        EXPECT_EQ(hex.size(), 2 * text.toUtf8().size());
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]*$").match(hex).hasMatch()) << hex.toStdString();
        EXPECT_EQ(UnscrambleFromHex(hex), text);
        EXPECT_EQ(UnscrambleFromHex(hex.toLower()), text);
    }
    // The running key depends on every earlier byte, so equal letters scramble differently.
    const QString hex = ScrambleToHex("aaaa");
    EXPECT_NE(hex.mid(0, 2), hex.mid(2, 2));
}

TEST(ScramblerTest, MalformedInputGivesTheEmptyTextAndAnOddLastDigitIsIgnored) {
    const QString hex = ScrambleToHex("abc");
    EXPECT_EQ(UnscrambleFromHex(hex + "F"), "abc");
    // One bad digit voids the whole text; the sound pair before it is not returned as "a".
    EXPECT_EQ(UnscrambleFromHex(hex.left(2) + "G1" + hex.mid(4)), "");
    // The blank is not skipped but taken as the first digit of a pair.
    EXPECT_EQ(UnscrambleFromHex(" " + hex), "");
    EXPECT_EQ(UnscrambleFromHex("0x12"), "");
    // Letters whose capitals are hexadecimal digits ("ﬀ" becomes "FF") are not digits.
    EXPECT_EQ(UnscrambleFromHex(QString::fromUtf8("\uFB00") + hex), "");
    // The last character has no partner and is dropped unread, so it need not even be a digit.
    EXPECT_EQ(UnscrambleFromHex(hex + QString::fromUtf8("\u00DF")), "abc") << "an odd last letter";
}

}  // namespace
}  // namespace arvelon::online
