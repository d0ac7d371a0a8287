// The machine description: system layouts, locale codes and the derived machine id.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <string>

#include "QtPath.h"
#include "TemporaryFolder.h"
#include "online/MachineDescription.h"

namespace arvelon::online {
namespace {

// The groups of 8, 4, 4, 4 and 12 digits make 32, as many as a raw machine id has, so a GUID
// without its hyphens can be compared with one directly.
const QRegularExpression kGuidText(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

// The tests below build their malformed ids from this one, so it has to stay 32 hexadecimal digits
// and keep at least one "a" for the row that replaces it with "g".
constexpr char kMachineId[] = "5f0c2a9e71d84b3c9a6e0d1f2b3c4d5e";
constexpr char kOtherMachineId[] = "0123456789abcdef0123456789abcdef";

TEST(OsDescriptionTest, NamesTheVersionBuildAndEdition) {
    const struct {
        OsVersion os;
        QString text;
    } cases[] = {
        {{"Debian GNU/Linux 12", 6, 1, 0, true},
         "Debian GNU/Linux 12 (Version 6.1, Build 0, 64-bit Edition)"},
        {{"Windows 10", 10, 0, 19045, false},
         "Windows 10 (Version 10.0, Build 19045, 32-bit Edition)"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(FormatOsDescription(row.os), row.text);
    }
}

TEST(OsDescriptionTest, ReadsOsReleaseKernelReleaseAndArchitecture) {
    const struct {
        const char* name;
        // The name comes from NAME and VERSION_ID, not PRETTY_NAME: the Debian row gives "Debian
        // GNU/Linux 12" without "(bookworm)". A missing VERSION_ID adds nothing, and a missing
        // NAME gives "Linux".
        QByteArray osRelease;
        QString kernelRelease;
        QString machine;
        QString text;
    } cases[] = {
        {"Debian",
         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
         "VERSION=\"12 (bookworm)\"\nVERSION_ID=\"12\"\n",
         "6.1.0-18-amd64", "x86_64", "Debian GNU/Linux 12 (Version 6.1, Build 0, 64-bit Edition)"},
        {"no VERSION_ID, unquoted", "# rolling release\nNAME=Arch\n", "6.8.9-arch1-1", "aarch64",
         "Arch (Version 6.8, Build 9, 64-bit Edition)"},
        {"single quotes, 32-bit", "NAME='Alpine Linux'\nVERSION_ID=3.19.1\n", "6.6.14-0-lts",
         "armv7l", "Alpine Linux 3.19.1 (Version 6.6, Build 14, 32-bit Edition)"},
        {"escapes in double quotes", "NAME=\"Say \\\"Hi\\\" \\\\o/\"\n", "5.15", "i686",
         "Say \"Hi\" \\o/ (Version 5.15, Build 0, 32-bit Edition)"},
        {"four-part kernel release", "NAME=Ubuntu\nVERSION_ID=\"22.04\"\n",
         "5.15.153.1-microsoft-standard-WSL2", "x86_64",
         "Ubuntu 22.04 (Version 5.15, Build 153, 64-bit Edition)"},
        {"nothing known", "", "", "", "Linux (Version 0.0, Build 0, 32-bit Edition)"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FormatOsDescription(ReadOsVersion(row.osRelease, row.kernelRelease, row.machine)),
                  row.text);
    }
}

TEST(OsDescriptionTest, DescribesThisMachineInTheFirstLayout) {
    // The numbers depend on the host, so only their places are checked; \S at the start demands a
    // name.
    static const QRegularExpression kLayout(
        QStringLiteral(R"(^\S.* \(Version \d+\.\d+, Build \d+, (64|32)-bit Edition\)$)"));
    EXPECT_TRUE(kLayout.match(OsDescription()).hasMatch()) << OsDescription().toStdString();
}

// The script is dropped, so zh_Hant_TW gives zh-TW. A language without a country takes 001, the
// code for the world, and the C locale gives xx.
TEST(LocaleCodeTest, JoinsLanguageAndCountry) {
    const struct {
        QLocale locale;
        QString code;
    } cases[] = {
        {QLocale("en_US"), "en-US"},   {QLocale("de_AT"), "de-AT"},
        {QLocale("pt_BR"), "pt-BR"},   {QLocale("zh_Hant_TW"), "zh-TW"},
        {QLocale("fil_PH"), "fil-PH"}, {QLocale("eo"), "eo-001"},
        {QLocale(QLocale::C), "xx"},   {QLocale("POSIX"), "xx"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(LocaleCodeFor(row.locale), row.code) << row.locale.name().toStdString();
    }
}

class MachineIdTest : public ::testing::Test {
  protected:
    // MachineId of a machine id file holding `content`.
    QString MachineIdOf(const QByteArray& content) {
        // The counter gives each call its own file, so a test can derive several ids without one
        // overwriting another.
        const QString path = test::QtPath(folder / ("machine-id-" + std::to_string(++files)));
        QFile file(path);
        // An ASSERT returns without a value, which a method returning QString cannot do, so this
        // is an EXPECT.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content to disk before MachineId opens the path for itself.
        file.close();
        return MachineId(path);
    }

    const test::TemporaryFolder folder;
    int files = 0;
};

TEST_F(MachineIdTest, DerivesAStableGuidThatHidesTheRawId) {
    const QString id = MachineIdOf(QByteArray(kMachineId) + '\n');
    EXPECT_TRUE(kGuidText.match(id).hasMatch()) << id.toStdString();
    // Without removing the hyphens this would hold even if the GUID were the raw id with hyphens
    // put in.
    EXPECT_NE(QString(id).remove(u'-'), QLatin1String(kMachineId));
    EXPECT_EQ(MachineIdOf(kMachineId), id);
    EXPECT_EQ(MachineIdOf(QByteArray(kMachineId).toUpper()), id);
    EXPECT_NE(MachineIdOf(kOtherMachineId), id);
}

// A missing file and one of zero bytes both mean that there is no id, which is an ordinary result
// and not an error.
TEST_F(MachineIdTest, IsEmptyWithoutAnId) {
    EXPECT_EQ(MachineId(test::QtPath(folder / "no-such-file")), QString());
    EXPECT_EQ(MachineIdOf(""), QString());
}

// One final line feed is the only addition accepted. A file holding just a line feed is not empty,
// so it raises too.
TEST_F(MachineIdTest, RaisesForAFileWithoutAValidId) {
    const QByteArray cases[] = {
        "uninitialized\n",
        QByteArray(kMachineId).left(31),
        QByteArray(kMachineId) + "0",
        QByteArray(kMachineId) + "\n\n",
        QByteArray(kMachineId) + " ",
        " " + QByteArray(kMachineId),
        QByteArray(kMachineId).replace('a', 'g'),
        "5f0c2a9e-71d8-4b3c-9a6e-0d1f2b3c4d5e",
        "\n",
    };
    for (const QByteArray& content : cases) {
        EXPECT_THROW(MachineIdOf(content), MachineIdError) << content.toStdString();
    }
    EXPECT_THROW(MachineId(test::QtPath(folder.Path())), MachineIdError) << "a folder, not a file";
}

TEST(MachineIdOfThisMachineTest, NeverShowsTheRawId) {
    QFile file(QStringLiteral("/etc/machine-id"));
    // An empty file gives an empty id, which would fail the GUID check below, so it is skipped
    // like a missing one.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        GTEST_SKIP() << "this machine has no machine id";
    }
    // The file's final line feed has to go: with it, the raw text could not occur in the GUID and
    // the last check would pass whatever the id was.
    const QString raw = QString::fromLatin1(file.readAll().trimmed());
    const QString id = MachineId();
    EXPECT_TRUE(kGuidText.match(id).hasMatch()) << id.toStdString();
    EXPECT_FALSE(QString(id).remove(u'-').contains(raw, Qt::CaseInsensitive));
}

}  // namespace
}  // namespace arvelon::online
