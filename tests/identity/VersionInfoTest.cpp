// Reading version information from real executables, the identity step, and damaged files.
#include "identity/VersionInfo.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "QtPath.h"
#include "TemporaryFolder.h"
#include "identity/Identity.h"
#include "identity/VersionBlock.h"
#include "platform/OsError.h"

namespace arvelon::identity {
namespace {

// The fixture executables carry blocks generated from
// tests/fixtures/versioninfo/<name>.versioninfo; "program" carries the program's own block and
// "bare" has no version section.
QString Fixture(const char* name) {
    return QStringLiteral(VERSIONINFO_FIXTURE_DIR "/") + QLatin1String(name);
}

// Each test starts from identity texts that a failed step must leave alone.
class VersionInfoIdentity : public ::testing::Test {
  protected:
    void ExpectIdentity(const char* company, const char* product, const char* title,
                        const char* version) const {
        EXPECT_EQ(identity.CompanyName, QString::fromUtf8(company));
        EXPECT_EQ(identity.ProductName, QString::fromUtf8(product));
        EXPECT_EQ(identity.AppTitle, QString::fromUtf8(title));
        EXPECT_EQ(identity.AppVersion, QString::fromUtf8(version));
    }

    // These values are in no fixture, so a text that still reads "unset" shows that nothing was
    // assigned.
    Identity identity{"unset", "unset", "unset", "unset"};
};

struct IdentityCase {
    const char* fixture;
    const char* company;
    const char* product;
    const char* title;
    const char* version;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// type. Failures then show the fixture's name instead of raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* out) {
    *out << c.fixture;
}

// The title is company, " - " and product even when either is empty, hence the bare " - " row. The
// version joins the major and minor numbers in decimal, so minor 10 reads "2.10". Without a fixed
// part the version is all ones, 0xFFFFFFFF, and its two halves print as 65535.65535.
const IdentityCase kIdentityCases[] = {
    {"program", "QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2"},
    {"minor-10", "QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.10"},
    {"other-key", "", "", " - ", "2.2"},
    {"two-tables", "QUINDEL GmbH", "Arvelon Z\xC3\xA4hler", "QUINDEL GmbH - Arvelon Z\xC3\xA4hler",
     "2.2"},
    {"key-format", "Upper", "Padded", "Upper - Padded", "2.2"},
    {"no-company", "", "Arvelon Tally", " - Arvelon Tally", "2.2"},
    {"no-fixed", "QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "65535.65535"},
};

class VersionInfoIdentityTable : public VersionInfoIdentity,
                                 public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(VersionInfoIdentityTable, SetsTheFourTexts) {
    const IdentityCase& c = GetParam();
    identity = ReadProductIdentity(Fixture(c.fixture));
    ExpectIdentity(c.company, c.product, c.title, c.version);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VersionInfoIdentityTable, ::testing::ValuesIn(kIdentityCases),
                         [](const auto& info) {
                             std::string name = info.param.fixture;
                             // GoogleTest allows only letters, digits and underscores in
                             // parameterised test names, so "minor-10" becomes "minor_10".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// This holds only while the test executable itself is linked with a version block that has the
// same texts as the "program" fixture.
TEST_F(VersionInfoIdentity, RunningProgramReadsItself) {
    identity = ReadProductIdentity(OwnExecutablePath());
    ExpectIdentity("QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2");
}

// Stripping drops symbols and may rewrite the section table, while the reader depends on finding
// the version section there by name.
TEST_F(VersionInfoIdentity, SurvivesStripping) {
    if (QStringLiteral(VERSIONINFO_STRIP).isEmpty()) {
        GTEST_SKIP() << "no strip tool configured";
    }
    const test::TemporaryFolder folder;
    const QString copy = test::QtPath(folder / "stripped");
    // The strip tool changes the file in place, so it works on a copy and leaves the shared
    // fixture as it is for the other tests.
    ASSERT_TRUE(QFile::copy(Fixture("program"), copy));
    ASSERT_EQ(QProcess::execute(QStringLiteral(VERSIONINFO_STRIP), {"--strip-all", copy}), 0);
    identity = ReadProductIdentity(copy);
    ExpectIdentity("QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2");
}

struct FailureCase {
    const char* name;
    QString path;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class VersionInfoFailure : public VersionInfoIdentity,
                           public ::testing::WithParamInterface<FailureCase> {};

// On failure neither the record nor the identity texts change.
TEST_P(VersionInfoFailure, RaisesTheSystemErrorAndSetsNothing) {
    VersionStrings data;
    // One field is filled and the other left null, so the checks after the failure catch both an
    // overwritten value and a newly assigned one.
    data.CompanyName = QStringLiteral("before");
    try {
        ReadVersionData(GetParam().path, data);
        FAIL() << "no error raised";
    } catch (const platform::OsError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(data.CompanyName, QStringLiteral("before"));
    // A null QString differs from an empty one: even assigning "" would make this fail.
    EXPECT_TRUE(data.ProductName.isNull());

    // The right side throws before the assignment happens, so the old identity stays whole.
    EXPECT_THROW(identity = ReadProductIdentity(GetParam().path), platform::OsError);
    ExpectIdentity("unset", "unset", "unset", "unset");
}

// The codes are Linux errno values: 2 is ENOENT, 8 ENOEXEC, 21 EISDIR and 61 ENODATA. A missing
// section and a missing translation table both report ENODATA. The message text has to match
// exactly, with its two spaces and its CR LF.
INSTANTIATE_TEST_SUITE_P(
    Files, VersionInfoFailure,
    ::testing::Values(FailureCase{"missing_file", Fixture("does-not-exist"),
                                  "System Error.  Code: 2.\r\nNo such file or directory"},
                      FailureCase{"no_version_section", Fixture("bare"),
                                  "System Error.  Code: 61.\r\nNo data available"},
                      FailureCase{"no_translation_table", Fixture("no-translation"),
                                  "System Error.  Code: 61.\r\nNo data available"},
                      FailureCase{
                          "not_an_executable",
                          QStringLiteral(ARVELON_TEST_FIXTURES "/versioninfo/no-fixed.versioninfo"),
                          "System Error.  Code: 8.\r\nExec format error"},
                      FailureCase{"directory", QStringLiteral(VERSIONINFO_FIXTURE_DIR),
                                  "System Error.  Code: 21.\r\nIs a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionInfoError, CodeZeroHasItsOwnMessage) {
    EXPECT_STREQ(platform::OsError(0).what(), "A call to an OS function failed");
}

TEST(VersionInfoRead, FillsTheFieldsTheBlockHolds) {
    VersionStrings data{QStringLiteral("old"), QStringLiteral("old")};
    ReadVersionData(Fixture("program"), data);

    EXPECT_EQ(data.CompanyName, "QUINDEL");
    EXPECT_EQ(data.ProductName, "Arvelon Tally");
}

// A string missing from the block is not an error. The caller's value stands, so a caller that
// wants a default sets it before the call.
TEST(VersionInfoRead, MissingStringKeepsThePrefilledValue) {
    VersionStrings data;
    data.CompanyName = QStringLiteral("kept");
    ReadVersionData(Fixture("no-company"), data);
    EXPECT_EQ(data.CompanyName, "kept");
    EXPECT_EQ(data.ProductName, "Arvelon Tally");
}

// The major number fills the upper 16 bits and the minor the lower, so 2.10 is 0x0002000A. Unlike
// ReadVersionData, this call reports failure as 0xFFFFFFFF instead of throwing. It also needs no
// translation table: "no-translation" fails there but still gives its version here.
TEST(VersionInfoRead, FileVersionIsMajorAndMinorOrAllOnes) {
    const struct {
        const char* fixture;
        quint32 version;
    } cases[] = {
        {"program", 0x00020002},  {"minor-10", 0x0002000A}, {"no-translation", 0x00020002},
        {"no-fixed", 0xFFFFFFFF}, {"bare", 0xFFFFFFFF},     {"does-not-exist", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadFileVersion(Fixture(c.fixture)), c.version) << c.fixture;
    }
}

// Where the interesting parts of the "program" fixture sit, for the damage cases below.
struct ElfLayout {
    qsizetype versionHeader = 0;  // offset of the version section's header
    qsizetype versionData = 0;    // offset of its contents
};

// Callers name T explicitly because its size decides how many bytes are overwritten; a deduced int
// would write four bytes over a two-byte ELF field. There is no bounds check, so the offset plus
// the size of T must lie within the array.
template <typename T>
void Put(QByteArray& bytes, qsizetype offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Walks the section table at e_shoff and looks up each name in the section that e_shstrndx points
// to. It trusts every offset it reads, so it may only be given the intact fixture.
ElfLayout FindVersionSection(const QByteArray& bytes) {
    Elf64_Ehdr header;
    // Copying out avoids reading the structures through pointers that may not be aligned for them.
    std::memcpy(&header, bytes.constData(), sizeof header);
    const auto sectionAt = [&](std::uint64_t index) {
        Elf64_Shdr section;
        std::memcpy(&section, bytes.constData() + header.e_shoff + index * sizeof section,
                    sizeof section);
        return section;
    };
    const Elf64_Shdr names = sectionAt(header.e_shstrndx);
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr section = sectionAt(i);
        if (kVersionSectionName == bytes.constData() + names.sh_offset + section.sh_name) {
            return {static_cast<qsizetype>(header.e_shoff + i * sizeof section),
                    static_cast<qsizetype>(section.sh_offset)};
        }
    }
    // The fatal assertions of GoogleTest need a function returning void, so this records the
    // failure and carries on with zero offsets.
    ADD_FAILURE() << "fixture has no version section";
    return {};
}

struct DamageCase {
    const char* name;
    std::function<void(QByteArray&, const ElfLayout&)> damage;
    int code;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

// This is where the sh_size field lies within a section header, not the size of the header itself.
constexpr auto kShdrSize = offsetof(Elf64_Shdr, sh_size);
constexpr auto kShdrOffset = offsetof(Elf64_Shdr, sh_offset);

// The code tells how far reading got: ENOEXEC for a broken ELF structure, ENODATA when the file is
// readable but yields no version contents, and EBADMSG when the contents are found but do not
// decode. The cut to 63 bytes is one short of the 64-byte file header.
const DamageCase kDamageCases[] = {
    {"empty_file", [](QByteArray& b, const ElfLayout&) { b.clear(); }, ENOEXEC},
    {"cut_in_file_header", [](QByteArray& b, const ElfLayout&) { b.resize(63); }, ENOEXEC},
    {"cut_in_half", [](QByteArray& b, const ElfLayout&) { b.resize(b.size() / 2); }, ENOEXEC},
    {"cut_last_byte", [](QByteArray& b, const ElfLayout&) { b.chop(1); }, ENOEXEC},
    {"class_32_bit", [](QByteArray& b, const ElfLayout&) { b[EI_CLASS] = ELFCLASS32; }, ENOEXEC},
    {"foreign_byte_order", [](QByteArray& b, const ElfLayout&) { b[EI_DATA] = ELFDATA2MSB; },
     ENOEXEC},
    {"section_headers_past_end",
     [](QByteArray& b, const ElfLayout&) {
         // The offset becomes 2^64 - 9. Adding even one 64-byte header wraps round to 55, so a
         // bounds check that simply adds would accept it.
         Put<Elf64_Off>(b, offsetof(Elf64_Ehdr, e_shoff), ~Elf64_Off{0} - 8);
     },
     ENOEXEC},
    {"too_many_sections",
     [](QByteArray& b, const ElfLayout&) {
         // A table of 65,535 headers of 64 bytes needs 4,194,240 bytes, more than the small
         // fixture holds.
         Put<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_shnum), 0xFFFF);
     },
     ENOEXEC},
    {"huge_extended_section_count",
     [](QByteArray& b, const ElfLayout&) {
         // In ELF a section count of 0 means that the real count is in sh_size of section 0. The
         // case therefore puts 2^40 there, which asks for a table of 2^46 bytes.
         Put<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_shnum), 0);
         Elf64_Off table;
         // The layout only knows the version section's header, so the start of the table is read
         // from the file header.
         std::memcpy(&table, b.constData() + offsetof(Elf64_Ehdr, e_shoff), sizeof table);
         Put<Elf64_Xword>(b, static_cast<qsizetype>(table + kShdrSize), Elf64_Xword{1} << 40);
     },
     ENOEXEC},
    {"wrong_section_header_size",
     [](QByteArray& b, const ElfLayout&) {
         // 40 bytes is the size of a 32-bit section header; the 64-bit one takes 64.
         Put<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_shentsize), 40);
     },
     ENOEXEC},
    {"names_section_out_of_range",
     [](QByteArray& b, const ElfLayout&) {
         // 0xFFFE rather than 0xFFFF, because ELF reserves 0xFFFF to say that the index is stored
         // elsewhere.
         Put<Elf64_Half>(b, offsetof(Elf64_Ehdr, e_shstrndx), 0xFFFE);
     },
     ENOEXEC},
    {"section_data_past_end",
     [](QByteArray& b, const ElfLayout& l) {
         // Only two bytes remain after this offset, so the contents start inside the file and end
         // outside it.
         Put<Elf64_Off>(b, l.versionHeader + kShdrOffset, static_cast<Elf64_Off>(b.size() - 2));
     },
     ENOEXEC},
    {"section_size_huge",
     [](QByteArray& b, const ElfLayout& l) {
         // With a size of 2^64 - 1, offset plus size wraps to offset - 1 and looks as if it fits.
         Put<Elf64_Xword>(b, l.versionHeader + kShdrSize, ~Elf64_Xword{0});
     },
     ENOEXEC},
    {"section_without_file_bytes",
     [](QByteArray& b, const ElfLayout& l) {
         // A SHT_NOBITS section takes up no space in the file, so its offset leads to no contents
         // of its own.
         Put<Elf64_Word>(b, l.versionHeader + offsetof(Elf64_Shdr, sh_type), SHT_NOBITS);
     },
     ENOEXEC},
    {"section_empty",
     [](QByteArray& b, const ElfLayout& l) { Put<Elf64_Xword>(b, l.versionHeader + kShdrSize, 0); },
     ENODATA},
    {"section_name_out_of_range",
     [](QByteArray& b, const ElfLayout& l) {
         // The name now lies far beyond the name table. Such a section counts as one that does not
         // match, so the result is ENODATA as for a file without the section, not ENOEXEC.
         Put<Elf64_Word>(b, l.versionHeader + offsetof(Elf64_Shdr, sh_name), 0xFFFFFFF0);
     },
     ENODATA},
    {"block_magic_broken", [](QByteArray& b, const ElfLayout& l) { b[l.versionData] = 'x'; },
     EBADMSG},
    {"block_cut_in_translations",
     [](QByteArray& b, const ElfLayout& l) {
         // The first translation starts at offset 32 and takes four bytes, so a size of 34 ends
         // halfway through it. The next case overwrites the translation count, at offset 28.
         Put<Elf64_Xword>(b, l.versionHeader + kShdrSize, 34);
     },
     EBADMSG},
    {"block_translation_count_inflated",
     [](QByteArray& b, const ElfLayout& l) { Put<quint16>(b, l.versionData + 28, 0xFFFF); },
     EBADMSG},
};

class VersionInfoDamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(VersionInfoDamagedFile, FailsCleanly) {
    QFile source(Fixture("program"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The layout is worked out before the damage runs, while the bytes are still intact; the
    // damage then changes the same array in place.
    GetParam().damage(bytes, FindVersionSection(bytes));

    const test::TemporaryFolder folder;
    QFile damaged(test::QtPath(folder / "damaged"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    ASSERT_EQ(damaged.write(bytes), bytes.size());
    // Closing flushes what QFile has buffered. Without it the reader could see a shorter file and
    // fail for the wrong reason.
    damaged.close();

    VersionStrings data;
    try {
        ReadVersionData(damaged.fileName(), data);
        FAIL() << "no error raised";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.Code(), GetParam().code) << error.what();
    }
    // The same damage must not make the version lookup throw.
    EXPECT_EQ(ReadFileVersion(damaged.fileName()), 0xFFFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(Damage, VersionInfoDamagedFile, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace arvelon::identity
