// Encoding, decoding and path lookup of the version-information block, corrupt input included.
#include "identity/VersionBlock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace arvelon::identity {
namespace {

VersionBlock SampleBlock() {
    VersionBlock block;
    block.fixed = FixedVersion{{2, 10, 3, 7}, {2, 2, 0, 0}, VersionFileType::Application};
    // Each pair is a language and a code page; the table keys below spell the same pair as eight
    // hex digits, so 0x0409 and 0x04E4 become "040904E4". The first table has an empty
    // LegalTrademarks and no ProductName, which the lookup test uses to tell an empty string from
    // an absent one.
    block.translations = {{0x0409, 0x04E4}, {0x0407, 0x04B0}};
    block.stringTables = {
        {"040904E4", {{"CompanyName", "QUINDEL"}, {"LegalTrademarks", ""}}},
        {"040704B0", {{"CompanyName", "QUINDEL GmbH"}, {"ProductName", "Arvelon Z\xC3\xA4hler"}}},
    };
    return block;
}

VersionBlock WithoutFixedPart() {
    VersionBlock block = SampleBlock();
    // An absent fixed part is a state of its own, not a version of all zeros, and has to survive
    // the round trip as such.
    block.fixed.reset();
    return block;
}

TEST(VersionInfoBlock, DecodingReversesEncoding) {
    for (const VersionBlock& block : {SampleBlock(), WithoutFixedPart(), VersionBlock{}}) {
        // Decoding yields an optional, so a failed decode compares unequal to the block and fails
        // here too.
        EXPECT_EQ(DecodeVersionBlock(EncodeVersionBlock(block)), block);
    }
}

TEST(VersionInfoBlock, EncodingFollowsTheDocumentedLayout) {
    VersionBlock block;
    block.fixed = FixedVersion{{1, 2, 3, 0x0104}, {5, 6, 7, 8}, VersionFileType::Application};
    block.translations = {{0x0409, 0x04E4}};
    block.stringTables = {{"K", {{"N", "V"}}}};
    // Numbers are little-endian, which the minor part 0x0104 shows by coming out as 4, 1. The
    // translation count sits at offset 28, the table count at 30 and the first translation at 32.
    // Each text follows its own two-byte length, and the table's key is followed by the number of
    // its strings. The damage cases for whole files rely on these offsets.
    const std::vector<unsigned char> expected = {
        'A',  'V',  'I',  'B',  1, 0, 1, 0,  // magic, format version, flags
        1,    0,    2,    0,    3, 0, 4, 1,   5, 0, 6,
        0,    7,    0,    8,    0,                        // file and product versions
        1,    0,    0,    0,    1, 0, 1, 0,               // file type, counts
        0x09, 0x04, 0xE4, 0x04,                           // translation
        1,    0,    'K',  1,    0, 1, 0, 'N', 1, 0, 'V',  // string table
    };
    EXPECT_EQ(EncodeVersionBlock(block), expected);
}

// The match is case-sensitive and stays within the named table: ProductName exists under 040704B0,
// yet asking for it under 040904E4 finds nothing.
TEST(VersionInfoBlock, FindStringMatchesKeyAndNameExactly) {
    const VersionBlock block = SampleBlock();
    const struct {
        const char* path;
        const char* value;  // null when the lookup must fail
    } cases[] = {
        {"\\StringFileInfo\\040904E4\\CompanyName", "QUINDEL"},
        {"\\StringFileInfo\\040704B0\\CompanyName", "QUINDEL GmbH"},
        {"\\StringFileInfo\\040904E4\\LegalTrademarks", ""},
        {"\\StringFileInfo\\040904e4\\CompanyName", nullptr},
        {"\\StringFileInfo\\040904E4\\companyname", nullptr},
        {"\\StringFileInfo\\040904E4\\ProductName", nullptr},
        {"\\StringFileInfo\\040904E4\\", nullptr},
        {"\\StringFileInfo\\040904E4", nullptr},
        {"StringFileInfo\\040904E4\\CompanyName", nullptr},
        {"\\VarFileInfo\\Translation", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string* found = block.FindString(c.path);
        if (c.value == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            // An empty value must still come back as a pointer to an empty string; the assertion
            // ends the test before a null could be dereferenced.
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, c.value);
        }
    }
}

TEST(VersionInfoBlock, RejectsTruncatedBytes) {
    const std::vector<unsigned char> bytes = EncodeVersionBlock(SampleBlock());
    // Prefixes run from no bytes at all to one byte short, so every count and text in the block is
    // cut somewhere.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(DecodeVersionBlock(std::span(bytes).first(size))) << "prefix of " << size;
    }
}

TEST(VersionInfoBlock, AcceptsZeroPaddingButNoOtherTrailingBytes) {
    std::vector<unsigned char> bytes = EncodeVersionBlock(SampleBlock());
    bytes.insert(bytes.end(), 64, 0);
    EXPECT_EQ(DecodeVersionBlock(bytes), SampleBlock());
    // The 1 comes after 64 zeros, so the decoder has to look at the whole tail and not just at its
    // first byte.
    bytes.push_back(1);
    EXPECT_FALSE(DecodeVersionBlock(bytes));
}

TEST(VersionInfoBlock, RejectsUnknownHeader) {
    const struct {
        const char* what;
        std::size_t offset;
        unsigned char value;
    } cases[] = {{"magic", 0, 'a'}, {"format version", 4, 2}, {"unknown flag", 6, 3}};
    for (const auto& c : cases) {
        std::vector<unsigned char> bytes = EncodeVersionBlock(SampleBlock());
        bytes[c.offset] = c.value;
        EXPECT_FALSE(DecodeVersionBlock(bytes)) << c.what;
    }
}

// Whatever single byte is damaged, decoding either fails or yields exactly what the bytes say;
// run under the sanitizers this also checks that no read leaves the buffer.
TEST(VersionInfoBlock, SingleByteDamageDecodesSafely) {
    const std::vector<unsigned char> good = EncodeVersionBlock(SampleBlock());
    for (std::size_t offset = 0; offset < good.size(); ++offset) {
        // One of these values may equal the byte already there; the block is then undamaged and
        // must still encode to the same bytes.
        for (unsigned char value : {0x00, 0xFF, good[offset] ^ 0x01}) {
            std::vector<unsigned char> bytes = good;
            bytes[offset] = value;
            const auto block = DecodeVersionBlock(bytes);
            // Clearing the flag at offset 6 can give a block without a fixed part while the
            // version bytes are still in the input. The record has nowhere to keep them, so
            // encoding it again could not reproduce the input, and such blocks are not compared.
            if (block && block->fixed) {
                EXPECT_EQ(EncodeVersionBlock(*block), bytes) << "offset " << offset;
            }
        }
    }
}

TEST(VersionInfoBlock, EncodingRejectsTextTooLongForItsCount) {
    VersionBlock block = SampleBlock();
    // Lengths are stored in 16 bits, so 65535 is the longest text; 65536 would be written as a
    // length of 0.
    block.stringTables[0].strings[0].second.assign(65536, 'x');
    EXPECT_THROW(EncodeVersionBlock(block), std::length_error);
}

}  // namespace
}  // namespace arvelon::identity
