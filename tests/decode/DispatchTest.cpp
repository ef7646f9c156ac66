#include "DispatchChecks.h"
#include "disklens/FieldOps.h"
#include "disklens/Plugins.h"
#include "support/DecodeFixture.h"

#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using Lines = std::vector<std::string>;

namespace {

std::string Span(const CLSFieldWnd& f) {
    return std::to_string(f.m_nStartByte) + "." + std::to_string(f.m_nStartBit) + "-" +
           std::to_string(f.m_nEndByte) + "." + std::to_string(f.m_nEndBit);
}

Lines Describe(const CLSFieldWndArray& fields) {
    Lines out;
    for (const auto& f : fields)
        out.push_back(Span(f) + " " + f.m_strName + "=" + f.m_strValue);
    return out;
}

TEST(Dispatch, TestUnitReadyIsCoveredByReservedFields) {
    const Decoded d = DecodeWithMaster({}, Bytes(6, 0));
    EXPECT_EQ(d.name, "Test Unit Ready");
    EXPECT_EQ(d.id, static_cast<uint32_t>(IndexTypeAll));
    EXPECT_EQ(d.direction, NoData);
    EXPECT_EQ(Describe(d.cdbFields),
              (Lines{"0.7-0.0 Operation Code=00h", "5.7-5.6 Vendor Specific=00b", "5.5-5.3 Reserved=0h",
                     "5.2-5.2 NACA=0b", "5.1-5.1 FLAG=0b", "5.0-5.0 LINK=0b", "1.7-1.0 Reserved=00h",
                     "2.7-2.0 Reserved=00h", "3.7-3.0 Reserved=00h", "4.7-4.0 Reserved=00h"}));
    EXPECT_TRUE(d.dataFields.IsEmpty());
}

TEST(Dispatch, CdbPaddingAfterTheLastField) {
    struct Case {
        const char* cdb;
        int highlight;
    };
    for (const Case c : {Case{"00 00 00 00 00 00 00 00 00 00 00 00", Shade1},
                         Case{"00 00 00 00 00 00 00 00 00 01 00 00", Error}}) {
        const Decoded d = DecodeWithMaster({}, HexBytes(c.cdb));
        const CLSFieldWnd& last = d.cdbFields[d.cdbFields.GetCount() - 1];
        EXPECT_EQ(Span(last) + " " + last.m_strName, "6.7-11.0 CDB Padding");
        EXPECT_EQ(last.m_nHighlight, c.highlight);
        EXPECT_EQ(last.m_strMessage, "");
    }
    // The common decoder alone adds no padding.
    const Decoded alone = DecodeWithTypeAll({}, Bytes(12, 0));
    EXPECT_EQ(FieldNamed(alone.cdbFields, "CDB Padding"), nullptr);
}

TEST(Dispatch, ReservedFieldCheck) {
    Context context({}, HexBytes("00 10 00"));
    CLSFieldWndArray fields;
    AddField(fields, context, 1, "Reserved", Hex, 0, 7, 0, 0);
    AddField(fields, context, 1, "reserved ", Hex, 1, 7, 1, 0);
    CLSFieldWnd* noted = AddField(fields, context, 1, "RESERVED", Hex, 1, 7, 1, 0);
    noted->m_strMessage = "already said";
    AddField(fields, context, 1, "Reserved Bits", Hex, 1, 7, 1, 0);
    CheckReservedFields(fields, context, 1);
    EXPECT_EQ(fields[0].m_strMessage, "");
    EXPECT_EQ(fields[1].m_strMessage, kReservedFieldError);
    EXPECT_EQ(fields[1].m_nHighlight, Error);
    EXPECT_EQ(fields[2].m_strMessage, "already said");
    EXPECT_EQ(fields[3].m_strMessage, "");
}

TEST(Dispatch, NonZeroReservedCdbBitsAreErrors) {
    // LOG SELECT with a set bit in its reserved bytes 4-6.
    const Decoded d = DecodeWithMaster({}, HexBytes("4C 00 40 00 00 01 00 00 00 00"));
    const CLSFieldWnd* reserved = FindField(const_cast<CLSFieldWndArray&>(d.cdbFields), 4, 7);
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(reserved->m_strName, "Reserved");
    EXPECT_EQ(reserved->m_strMessage, kReservedFieldError);
}

TEST(Dispatch, UnrecognizedAndVendorUniqueCdbs) {
    struct Case {
        const char* cdb;
        int deviceType;
        const char* name;
        const char* messageStart;
    };
    const Case cases[] = {
        {"E5 01 02 03 04 05", 0, "Vendor Unique CDB - E5h", "VENDOR UNIQUE:  This is a vendor unique CDB"},
        {"5C 00 00 00 00 00 00 00 00 00", 6, "Unrecognized CDB - 5Ch",
         "UNRECOGNIZED CDB:  This CDB is not recog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeWithMaster({"ACME", "X", c.deviceType, 1}, HexBytes(c.cdb));
        EXPECT_EQ(d.name, c.name);
        ASSERT_EQ(d.cdbFields.GetCount(), static_cast<int32_t>(HexBytes(c.cdb).size()));
        EXPECT_EQ(d.cdbFields[0].m_strName, "Operation Code");
        EXPECT_EQ(d.cdbFields[3].m_strName, "Offset 3");
        for (const auto& f : d.cdbFields) {
            EXPECT_EQ(f.m_strMessage.rfind(c.messageStart, 0), 0u);
            EXPECT_EQ(f.m_nHighlight, None);
            EXPECT_NE(f.m_strMessage.find("please"), std::string::npos);
        }
        EXPECT_TRUE(d.dataFields.IsEmpty());
    }
}

TEST(Dispatch, ScannerCommandsNamedOnlyForScanners) {
    EXPECT_EQ(DecodeWithMaster({"ACME", "X", 6, 1}, HexBytes("1B 00 00 00 00 00")).name, "Scan");
    // A printer has no command set of its own here; a disk's 1Bh is START STOP UNIT.
    EXPECT_EQ(DecodeWithMaster({"ACME", "X", 2, 1}, HexBytes("1B 00 00 00 00 00")).name,
              "Unrecognized CDB - 1Bh");
    EXPECT_EQ(DecodeWithMaster({"ACME", "X", 0, 1}, HexBytes("1B 00 00 00 00 00")).name, "Start Stop Unit");
}

TEST(Dispatch, ShortCdbGetsFallbackNameAndNoFields) {
    const Decoded d = DecodeWithMaster({}, HexBytes("12 00 00 00 60"));
    EXPECT_EQ(d.name, "Unrecognized CDB - 12h");
    EXPECT_TRUE(d.cdbFields.IsEmpty());
}

TEST(Dispatch, NoCdbNoDecode) {
    const Decoded d = DecodeWithMaster({}, {});
    EXPECT_EQ(d.id, 0u);
    EXPECT_EQ(d.name, "");
}

struct FailureCase {
    const char* what;
    const char* cdb;
    const char* sense;
    uint32_t systemError;
    int32_t dataLength;
};

TEST(Prepare, FailedCommandRule) {
    const Bytes data(36, 0x20);
    const FailureCase cases[] = {
        {"illegal request drops the data", "12 00 00 00 24 00", "70 00 05 00 00 00 00 0A 00 00 00 00 24 00",
         0, 0},
        {"LUN not supported keeps it", "12 00 00 00 24 00", "70 00 05 00 00 00 00 0A 00 00 00 00 25 00", 0,
         36},
        {"medium not present drops it", "4D 00 40 00 00 00 00 00 24 00",
         "70 00 02 00 00 00 00 0A 00 00 00 00 3A 00", 0, 0},
        {"descriptor sense", "12 00 00 00 24 00", "72 05 24 00 00 00 00 00", 0, 0},
        {"short sense is ignored", "12 00 00 00 24 00", "70 00 05 00 00 00 00 0A 00 00 00 00 24", 0, 36},
        {"semaphore time-out without sense", "12 00 00 00 24 00", "", 121, 0},
        {"NTSTATUS error", "12 00 00 00 24 00", "", 0xC0000185u, 0},
        {"NTSTATUS warning keeps data", "12 00 00 00 24 00", "", 0x80000005u, 36},
        {"FFFFFFFFh is not an error", "12 00 00 00 24 00", "", 0xFFFFFFFFu, 36},
        {"other error codes keep data", "12 00 00 00 24 00", "", 5, 36},
        {"data-out keeps its parameter data", "4C 00 40 00 00 00 00 00 24 00",
         "70 00 05 00 00 00 00 0A 00 00 00 00 24 00", 0, 36},
        {"unknown command keeps data", "5C 00 00 00 00 00 00 00 00 00",
         "70 00 05 00 00 00 00 0A 00 00 00 00 24 00", 0, 36},
        // Response code 00h is no sense data at all, whatever byte 2 holds.
        {"response code 00h is not sense", "12 00 00 00 24 00", "00 00 05 00 00 00 00 0A 00 00 00 00 24 00",
         0, 36},
        // Fixed format: ASC and ASCQ count only within the additional sense length.
        {"additional sense length short of the ASC", "12 00 00 00 24 00",
         "70 00 05 00 00 00 00 04 00 00 00 00 24 00", 0, 36},
        {"descriptor sense needs only its first bytes", "12 00 00 00 24 00", "72 05 24 00", 0, 0},
        {"deferred descriptor sense", "12 00 00 00 24 00", "73 02 3A 00 00 00 00 00", 0, 0},
        {"vendor specific response code", "12 00 00 00 24 00", "7F 00 05 00 00 00 00 0A 00 00 00 00 24 00", 0,
         36},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = DecodeWithMaster({}, HexBytes(c.cdb), data, HexBytes(c.sense), c.systemError);
        EXPECT_EQ(d.dataLength, c.dataLength);
    }
}

TEST(Prepare, LengthRulesTrimTheData) {
    struct Case {
        const char* what;
        const char* cdb;
        const char* data;
        int32_t dataLength;
        int32_t expected;
    };
    const Case cases[] = {
        {"log sense: page length", "4D 00 40 00 00 00 00 01 00 00", "00 00 00 04 01 02 03 04 FF FF", 8, 8},
        {"log sense: allocation length", "4D 00 40 00 00 00 00 00 06 00", "00 00 00 04 01 02 03 04 FF FF", 6,
         6},
        {"request sense", "03 00 00 00 FC 00", "70 00 05 00 00 00 00 02 00 00 CC CC", 10, 10},
        {"mode sense (6)", "1A 00 3F 00 FF 00", "03 00 00 00 CC", 4, 4},
        {"mode sense (10)", "5A 00 3F 00 00 00 00 00 FF 00", "00 02 00 00 CC", 4, 4},
        {"report luns", "A0 00 00 00 00 00 00 00 00 FF 00 00",
         "00 00 00 08 00 00 00 00 00 01 00 00 00 00 00 00 CC", 16, 16},
        {"log select: parameter list length", "4C 00 40 00 00 00 00 00 03 00", "01 02 03 04 05", 3, -1},
        {"short data announces nothing", "4D 00 40 00 00 00 00 01 00 00", "00 00 00", 3, -1},
        {"maintenance in CCh fill", "A3 0A 00 00 00 00 00 00 01 00 00 00", "CC CC CC CC CC CC", 0, 0},
        {"maintenance in 0Dh", "A3 0D 00 00 00 00 00 00 01 00 00 00", "00 00 00 02 01 02 CC", 6, 6},
        {"security protocol list", "A2 00 00 00 00 00 00 00 01 00 00 00", "00 00 00 00 00 00 00 02 00 01 CC",
         10, 10},
        {"security protocol list too short to announce", "A2 00 00 00 00 00 00 00 01 00 00 00",
         "00 00 00 00 00 00", 6, -1},
        {"security certificate data", "A2 00 00 01 00 00 00 00 01 00 00 00", "00 00 00 02 30 82 CC", 6, 6},
        {"security protocol out list", "B5 00 00 00 00 00 00 00 01 00 00 00", "00 00 00 00 00", 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = DecodeWithTypeAll({}, HexBytes(c.cdb), HexBytes(c.data));
        EXPECT_EQ(d.dataLength, c.dataLength);
        EXPECT_EQ(d.expectedLength, c.expected);
    }
}

TEST(Prepare, NameSuffixes) {
    struct Case {
        Device device;
        const char* cdb;
        const char* name;
    };
    const Device disk{"ACME", "X", 0, 1};
    const Case cases[] = {
        {disk, "12 01 80 00 FF 00", "Inquiry - Unit Serial Number"},
        {disk, "12 01 8E 00 FF 00", "Inquiry"},
        {disk, "12 02 12 00 FF 00", "Inquiry - CmdDt"},
        {disk, "12 03 00 00 FF 00", "Inquiry"},
        {disk, "1A 00 08 00 FF 00", "Mode Sense (6) - Caching Page"},
        {disk, "5A 00 0A 01 00 00 00 00 FF 00", "Mode Sense (10) - Control Extension SubPage"},
        {disk, "5A 00 08 05 00 00 00 00 FF 00", "Mode Sense (10) - Caching Page"},
        {disk, "1A 00 00 00 FF 00", "Mode Sense (6)"},
        {disk, "4D 00 4D 00 00 00 00 00 FF 00", "Log Sense - Temperature"},
        {disk, "4D 00 40 00 00 00 00 00 FF 00", "Log Sense - Supported Log Pages"},
        {disk, "8C 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "Read Attribute - Attribute List"},
        {disk, "8C 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "Read Attribute"},
        {disk, "5E 02 00 00 00 00 00 00 00 00", "Persistent Reserve In - Report Capabilities"},
        {disk, "5E 05 00 00 00 00 00 00 00 00", "Unrecognized CDB - 5Eh"},
        {{"ACME", "X", 0x0C, 1}, "A3 0A 00 00 00 00 00 00 01 00 00 00", "Report Target Port Groups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cdb);
        EXPECT_EQ(DecodeWithMaster(c.device, HexBytes(c.cdb)).name, c.name);
    }
}

TEST(Identify, StorageArrayControllerCommandReachesTheCommonDecoder) {
    const Decoded d =
        DecodeWithMaster({"ACME", "X", 0x0C, 1}, HexBytes("A3 0A 00 00 00 00 00 00 01 00 00 00"));
    EXPECT_EQ(d.id & 0xFFFF, static_cast<uint32_t>(IndexTypeAll));
    EXPECT_EQ(d.direction, DataIn);
    EXPECT_FALSE(d.cdbFields.IsEmpty());
}

TEST(GetCommandName, NamesOperationCodesForTheDevice) {
    CLSDatabase context;
    context.m_nDeviceType = 0;
    EXPECT_EQ(CLSPluginMaster::GetCommandName(context, 0x12, 0), "Inquiry");
    EXPECT_EQ(CLSPluginMaster::GetCommandName(context, 0xA3, 0x0C), "Report Supported Operation Codes");
    EXPECT_EQ(CLSPluginMaster::GetCommandName(context, 0xE0, 0), "Vendor Unique CDB - E0h");
}

// A decoder whose fields leave chosen bits uncovered.
class PartialDecoder : public CLSDatabase {
public:
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t) override {
        AddField(fields, *this, isData, "Operation Code", Hex, 0, 7, 0, 0);
        AddField(fields, *this, isData, "High", Hex, 1, 7, 1, 5);
        AddField(fields, *this, isData, "Low", Hex, 1, 2, 1, 0);
        AddField(fields, *this, isData, "Bit 7", Binary, 2, 7, 2, 7);
        AddField(fields, *this, isData, "Low Five", Hex, 2, 5, 2, 1);
        AddField(fields, *this, isData, "Across", Hex, 3, 3, 4, 4);
        return CoveredLength(fields);
    }
};

TEST(Coverage, ReservedRunsFromTheLeastSignificantBitUp) {
    const Bytes cdb = HexBytes("00 18 40 00 00 00");
    PartialDecoder decoder;
    decoder.m_pCdb = cdb.data();
    decoder.m_nCdbLength = static_cast<int32_t>(cdb.size());
    CLSFieldWndArray fields;
    EXPECT_EQ(decoder.Decode(fields, 0, 1), 5);
    Lines reserved;
    for (const auto& f : fields) {
        if (f.m_strName == "Reserved")
            reserved.push_back(Span(f) + "=" + f.m_strValue);
    }
    EXPECT_EQ(reserved, (Lines{"1.4-1.3=3h", "2.0-2.0=0b", "2.6-2.6=1b", "3.7-3.4=0h", "4.3-4.0=0h"}));
}

} // namespace
