#include "disklens/FieldTable.h"

#include "common/CdbOnlyTables.h"
#include "disklens/FieldOps.h"
#include "support/DecodeFixture.h"

#include <gtest/gtest.h>

using namespace DatabaseEngine;
using DiskLensTest::Bytes;
using DiskLensTest::Context;
using DiskLensTest::HexBytes;
using DiskLensTest::NameValues;
using Lines = std::vector<std::string>;

namespace {

std::string Span(const CLSFieldWnd& f) {
    return std::to_string(f.m_nStartByte) + "." + std::to_string(f.m_nStartBit) + "-" +
           std::to_string(f.m_nEndByte) + "." + std::to_string(f.m_nEndBit);
}

Lines Spans(const CLSFieldWndArray& fields) {
    Lines out;
    for (const auto& f : fields)
        out.push_back(Span(f));
    return out;
}

TEST(CdbOnlyTable, PreventAllowMediumRemoval) {
    Context context(HexBytes("1E 00 00 00 01 00"));
    CLSFieldWndArray fields;
    ASSERT_TRUE(DecodeCdbOnly(context, fields));
    EXPECT_EQ(NameValues(fields),
              (Lines{"Operation Code=1Eh", "Vendor Specific=00b", "Reserved=0h", "NACA=0b", "FLAG=0b",
                     "LINK=0b", "Reserved=00h", "Prevent=01h (Medium removal not allowed - 01b)"}));
    EXPECT_EQ(Spans(fields), (Lines{"0.7-0.0", "5.7-5.6", "5.5-5.3", "5.2-5.2", "5.1-5.1", "5.0-5.0",
                                    "4.7-4.2", "4.1-4.0"}));
}

TEST(CdbOnlyTable, ShortCdbLosesControlByte) {
    Context context(HexBytes("1E 00 00 00 01"));
    CLSFieldWndArray fields;
    ASSERT_TRUE(DecodeCdbOnly(context, fields));
    EXPECT_EQ(NameValues(fields), (Lines{"Operation Code=1Eh", "Reserved=00h",
                                         "Prevent=01h (Medium removal not allowed - 01b)"}));
}

TEST(OperationCodeFields, ControlBytePlacementByGroup) {
    struct Case {
        uint8_t opcode;
        int length;
        int controlByte; // -1: none
    };
    for (const Case c :
         {Case{0x00, 6, 5}, Case{0x28, 10, 9}, Case{0x5A, 10, 9}, Case{0x88, 16, 15}, Case{0xA8, 12, 11},
          Case{0x7F, 32, 1}, Case{0x7E, 16, -1}, Case{0xC0, 16, -1}, Case{0xE5, 16, -1}, Case{0x28, 9, -1}}) {
        Context context(Bytes(static_cast<size_t>(c.length), 0));
        context.cdb[0] = c.opcode;
        CLSFieldWndArray fields;
        AddOperationCodeFields(context, fields);
        SCOPED_TRACE(std::to_string(c.opcode) + "/" + std::to_string(c.length));
        if (c.controlByte < 0) {
            EXPECT_EQ(fields.GetCount(), 1);
        } else {
            ASSERT_EQ(fields.GetCount(), 6);
            EXPECT_EQ(fields[1].m_strName, "Vendor Specific");
            EXPECT_EQ(fields[1].m_nStartByte, c.controlByte);
            EXPECT_EQ(fields[5].m_strName, "LINK");
            EXPECT_EQ(fields[5].m_nEndByte, c.controlByte);
        }
    }
}

constexpr ValueName kNames[] = {{1, "one"}, {2, ""}, {1, "shadowed"}, kValueNameEnd};
constexpr FieldTableEntry kTable[] = {
    {0, 7, 1, 0, "Word", Hex, nullptr},
    {2, 1, 2, 0, "Two Bits", Enumerated, kNames},
    {3, 7, 4, 0, "Up To Four", HexDecimal, nullptr},
    {4, 7, 4, 0, "Enum No List", Enumerated, nullptr},
    kFieldTableEnd,
};

TEST(DecodeFieldTable, EnumeratedTexts) {
    struct Case {
        const char* byte2;
        const char* expected;
    };
    for (const Case c : {Case{"01", "01h (one)"}, Case{"02", "02h"}, Case{"03", "03h"}}) {
        Context context({}, HexBytes(std::string("00 00 ") + c.byte2 + " 00 00"));
        CLSFieldWndArray fields;
        DecodeFieldTable(context, fields, kTable, 1);
        ASSERT_EQ(fields.GetCount(), 4);
        EXPECT_EQ(fields[1].m_strValue, c.expected);
        EXPECT_EQ(fields[3].m_strValue, "");
    }
}

TEST(DecodeFieldTable, BaseOffsetEndLimitAndShortBuffers) {
    struct Case {
        const char* what;
        size_t dataLength;
        int base;
        int endLimit;
        Lines spans;
    };
    const Case cases[] = {
        {"no limit", 5, 0, -1, {"0.7-1.0", "2.1-2.0", "3.7-4.0", "4.7-4.0"}},
        {"limit 4 skips entries ending at byte 4", 5, 0, 4, {"0.7-1.0", "2.1-2.0"}},
        {"short buffer", 4, 0, -1, {"0.7-1.0", "2.1-2.0"}},
        {"base 8", 13, 8, -1, {"8.7-9.0", "10.1-10.0", "11.7-12.0", "12.7-12.0"}},
        {"base 8 on 9 bytes", 9, 8, -1, {}},
        {"limit applies before base", 13, 8, 2, {"8.7-9.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Context context({}, Bytes(c.dataLength, 0));
        CLSFieldWndArray fields;
        DecodeFieldTable(context, fields, kTable, 1, c.base, Shade2, c.endLimit);
        EXPECT_EQ(Spans(fields), c.spans);
        for (const auto& f : fields)
            EXPECT_EQ(f.m_nHighlight, Shade2);
    }
}

TEST(AddRepeatedFields, LastChunkCutByData) {
    struct Case {
        size_t dataLength;
        Lines spans;
    };
    for (const Case& c :
         {Case{14, {"4.7-7.0", "8.7-11.0", "12.7-13.0"}}, Case{12, {"4.7-7.0", "8.7-11.0"}}, Case{3, {}}}) {
        Context context({}, Bytes(c.dataLength, 0xAB));
        CLSFieldWndArray fields;
        AddRepeatedFields(fields, context, 4, 13, "Item", 4, Shade1);
        EXPECT_EQ(Spans(fields), c.spans);
    }
}

} // namespace
