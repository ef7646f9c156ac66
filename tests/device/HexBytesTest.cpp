#include "disklens/device/HexBytes.h"

#include <gtest/gtest.h>

using namespace DeviceAccess;

namespace {

TEST(HexBytes, ParsesTheFormsCaptureFilesUse) {
    struct Row {
        const char* m_szText;
        std::vector<uint8_t> m_abWant;
    };
    const Row rows[] = {
        {"12 00 00 00 60 00", {0x12, 0, 0, 0, 0x60, 0}},
        {"12,0,0 , 0,f0,0", {0x12, 0, 0, 0, 0xF0, 0}},
        {"# INQUIRY\n12 01 80 # unit serial\n00 fc 00\n", {0x12, 1, 0x80, 0, 0xFC, 0}},
        {"00000000  00 00 05 02\n00000004  5b 00 00 02", {0, 0, 5, 2, 0x5B, 0, 0, 2}},
        {"0000: 12 01\n10: 80 00", {0x12, 0x01, 0x80, 0x00}},
        {"", {}},
        // hexdump and od -A x: the offset counts the bytes before it, and a last line holds the total.
        {"0000000 12 01\n0000002 80 00\n0000004\n", {0x12, 0x01, 0x80, 0x00}},
        // od's default octal offsets: 0000020 is byte 16.
        {"0000000 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n0000020 10\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        // A byte order mark in front is no byte; a comment may hold any text but control characters.
        {"\xEF\xBB\xBF"
         "12 00\n# Gr\xC3\xB6\xC3\x9F"
         "e: 96 Bytes\n00 00 60 00",
         {0x12, 0, 0, 0, 0x60, 0}},
        {"12 00 # \xE9t\xE9 Latin-1 in a comment\n", {0x12, 0}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes{0xEE};
        std::string error;
        EXPECT_TRUE(ParseHexBytes(row.m_szText, bytes, error)) << row.m_szText << ": " << error;
        EXPECT_EQ(bytes, row.m_abWant) << row.m_szText;
    }
}

TEST(HexBytes, AMistypedFirstByteIsRefusedNotTakenForAnOffset) {
    struct Row {
        const char* m_szText;
        const char* m_szWant; // in the reason
    };
    const Row rows[] = {
        {"120 00", "\"120\" is not a hexadecimal byte at line 1, column 1"},
        {"1200 00 00 60 00", "\"1200\" is not a hexadecimal byte at line 1, column 1"},
        {"12 00\n0003 00 60",
         "\"0003\" is not a hexadecimal byte at line 2, column 1"}, // two bytes came before, not three
        {"12 00\n00 600", "\"600\" is not a hexadecimal byte at line 2, column 4"},
        {"\xEF\xBB\xBF"
         "12 0G",
         "\"0G\" is not a hexadecimal byte at line 1, column 4"},
        {"12 00 \xC3\xB6", "line 1, column 7"},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes{0xEE};
        std::string error;
        EXPECT_FALSE(ParseHexBytes(row.m_szText, bytes, error)) << row.m_szText;
        EXPECT_NE(error.find(row.m_szWant), std::string::npos) << error;
        EXPECT_EQ(bytes, std::vector<uint8_t>{0xEE}) << row.m_szText;
    }
}

TEST(HexBytes, ControlCharactersAreRefusedWithTheirPosition) {
    struct Row {
        const char* m_szText;
        const char* m_szWant;
    };
    const Row rows[] = {
        {"12 00\n00 \x1B[2J 00", "control character 1Bh at line 2, column 4"},
        {"12 00 # bell \x07\n", "control character 07h at line 1, column 14"},
        {"12\x7F"
         "00",
         "control character 7Fh at line 1, column 3"},
        {"# \xC3\xA9\x01", "control character 01h at line 1, column 4"}, // columns count characters
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(ParseHexBytes(row.m_szText, bytes, error));
        EXPECT_NE(error.find(row.m_szWant), std::string::npos) << error;
    }
    // White space of every kind separates bytes.
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ParseHexBytes("12\t00\r\n00\f00\v60 00", bytes, error)) << error;
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x12, 0, 0, 0, 0x60, 0}));
}

TEST(HexBytes, RefusesWhatIsNotAByteAndKeepsTheOutputUntouched) {
    for (const char* text : {"12 0G", "123", "12 345", "0x12", "12 -1", "12 0G:", "0000:"}) {
        std::vector<uint8_t> bytes{0xEE};
        std::string error;
        EXPECT_FALSE(ParseHexBytes(text, bytes, error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(bytes, std::vector<uint8_t>{0xEE}) << text;
    }
}

TEST(HexBytes, FormatsUpperCasePairs) {
    const std::vector<uint8_t> bytes{0x12, 0x0A, 0xFF};
    EXPECT_EQ(FormatHexBytes(bytes), "12 0A FF");
    EXPECT_EQ(FormatHexBytes({}), "");
}

} // namespace
