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
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes{0xEE};
        std::string error;
        EXPECT_TRUE(ParseHexBytes(row.m_szText, bytes, error)) << row.m_szText << ": " << error;
        EXPECT_EQ(bytes, row.m_abWant) << row.m_szText;
    }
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
