#include "disklens/SenseCodes.h"

#include "tables/AdditionalSenseCodes.h"
#include "tables/DriveFamilies.h"

#include <cctype>
#include <gtest/gtest.h>
#include <sstream>

using namespace DatabaseEngine;

namespace {

TEST(SenseCodeLookup, TextsAndFallbacks) {
    struct Case {
        uint32_t code;
        std::string product;
        int32_t deviceType;
        std::string expected;
    };
    const Case cases[] = {
        {0x2400, "", 0, "2400h (Invalid field in CDB)"},
        {0x0000, "", 0, "0000h (No additional sense information)"},        // first record
        {0x7479, "", 0, "7479h (Security conflict in translated device)"}, // last record
        {0x3A00, "", 0, "3A00h (Medium not present)"},
        {0x3F12, "", 0, "3F12h (iSCSI IP address added)"},
        {0x4091, "", 0, "4091h (Diagnostic failure on component 91)"},
        // 40h with a component number beyond the table is not matched as a range.
        {0x4092, "", 0, "4092h (Unrecognized Sense Code)"},
        {0x4D07, "", 0, "4D07h (Tagged overlapped commands (07 = Queue Tag))"},
        {0x7003, "", 0, "7003h (Decompression exception short algorithm ID of 03)"},
        {0x7004, "", 0, "7004h (Unrecognized Sense Code)"},
        {0x7F00, "", 0, "7F00h (Unrecognized Sense Code)"},
        {0xFF00, "", 0, "FF00h (Vendor Specific Sense Code)"},
        {0x8000, "", 0, "8000h (Vendor Specific Sense Code)"},
        {0x8000, "  dlt7000  ", 1, "8000h (Calibration error (use cleaning tape))"},
        {0x8300, "DLT7000", 1, "8300h (Cannot retry read/write data transfer)"},
        {0x8400, "DLT7000", 1, "8400h (Vendor Specific Sense Code)"},
        {0x8000, "DLT7000", 0,
         "8000h (Vendor Specific Sense Code)"}, // vendor codes are for the tape drive only
        {0x8000, "DLT8000", 1, "8000h (Vendor Specific Sense Code)"},
        {0x2400, "DLT7000", 1, "2400h (Invalid field in CDB)"}, // the T10 table comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(LookupSenseCodeText(c.code, "QUANTUM", c.product, c.deviceType), c.expected);
    }
}

TEST(SenseCodeLookup, Dlt7000ProductPrefix) {
    EXPECT_TRUE(IsDlt7000Device("", "DLT7000"));
    EXPECT_TRUE(IsDlt7000Device("", " \tDlt7000 XT "));
    EXPECT_FALSE(IsDlt7000Device("DLT7000", "DLT700"));
    EXPECT_FALSE(IsDlt7000Device("", "XDLT7000"));
    EXPECT_FALSE(IsDlt7000Device("", ""));
}

TEST(AdditionalSenseCodeTable, RecordsWordedForThisDecoder) {
    const std::pair<uint16_t, const char*> records[] = {
        {0x0017, "Cleaning requested"},
        {0x2200, "Illegal function (use 20 00, 24 00, or 26 00)"},
        {0x4000, "RAM failure (should use 40 nn)"},
        {0x4080, "Diagnostic failure on component 80"},
        {0x4100, "Data path failure (should use 40 nn)"},
        {0x4200, "Power-on or self-test failure (should use 40 nn)"},
        {0x4471, "ATA device failed set features"},
        {0x4700, "SCSI parity error"},
        {0x477F, "Some commands cleared by iSCSI protocol event"},
        {0x4D00, "Tagged overlapped commands (00 = Queue Tag)"},
        {0x5DFF, "Failure prediction threshold exceeded (false)"},
        {0x7000, "Decompression exception short algorithm ID of 00"},
    };
    for (const auto& [code, text] : records) {
        const char* found = FindSenseCodeText(AdditionalSenseCodes(), code);
        ASSERT_NE(found, nullptr) << std::hex << code;
        EXPECT_STREQ(found, text);
    }
}

// Every code of the SPC-4 era list, by ASC with its ASCQ values, must still be in the table.
TEST(AdditionalSenseCodeTable, HoldsEverySpc4Code) {
    const char* ranges =
        "00:00-07,11-20 01:00 02:00 03:00-02 04:00-0D,10-1D 05:00 06:00 07:00 08:00-04 09:00-04 0A:00 "
        "0B:00-09 0C:00-0F 0D:00-05 0E:00-03 10:00-05 11:00-15 12:00 13:00 14:00-07 15:00-02 16:00-04 "
        "17:00-09 18:00-08 19:00-03 1A:00 1B:00 1C:00-02 1D:00-01 1E:00 1F:00 20:00-0C 21:00-03 22:00 "
        "23:00-0A 24:00-08 25:00 26:00-12 27:00-07 28:00-03 29:00-07 2A:00-0D,10-15 2B:00 2C:00-0C 2D:00 "
        "2E:00 2F:00-03 30:00-0A,0C-0D,10-13 31:00-03 32:00-01 33:00 34:00 35:00-05 36:00 37:00 "
        "38:00,02,04,06-07 39:00 3A:00-04 3B:00-0F,11-1C 3D:00 3E:00-04 3F:00-15 40:00,80-91 41:00 42:00 "
        "43:00 44:00-01,71 45:00 46:00 47:00-06,7F 48:00 49:00 4A:00 4B:00-15 4C:00 4D:00-07 4E:00 "
        "50:00-02 51:00-01 52:00 53:00-08 54:00 55:00-0D 57:00 58:00 59:00 5A:00-03 5B:00-03 5C:00-02 "
        "5D:00-03,10-1C,20-2C,30-3C,40-4C,50-5C,60-6C,FF 5E:00-0A,41-43,45,47 60:00 61:00-02 62:00 "
        "63:00-01 64:00-01 65:00 66:00-03 67:00-0B 68:00-01 69:00-02 6A:00 6B:00-02 6C:00 6D:00 6E:00 "
        "6F:00-08 70:00-03 71:00 72:00-07 73:00-06,10-11,17 "
        "74:00-0D,10-12,21,30,40,61-64,6E-6F,71,79";
    std::istringstream groups(ranges);
    std::string group;
    int count = 0;
    while (groups >> group) {
        const unsigned asc = std::stoul(group.substr(0, 2), nullptr, 16);
        std::istringstream parts(group.substr(3));
        std::string part;
        while (std::getline(parts, part, ',')) {
            const unsigned first = std::stoul(part.substr(0, 2), nullptr, 16);
            const unsigned last = part.size() > 2 ? std::stoul(part.substr(3, 2), nullptr, 16) : first;
            for (unsigned q = first; q <= last; ++q, ++count)
                EXPECT_NE(FindSenseCodeText(AdditionalSenseCodes(), static_cast<uint16_t>(asc << 8 | q)),
                          nullptr)
                    << std::hex << asc << "/" << q;
        }
    }
    EXPECT_EQ(count, 714); // the parse itself covered the whole list
}

// Mixed case throughout: an initial capital (or a name such as iSCSI), never T10's all-capitals.
TEST(AdditionalSenseCodeTable, TextsAreMixedCase) {
    for (const SenseCodeText& entry : AdditionalSenseCodes()) {
        const std::string text = entry.text;
        SCOPED_TRACE(text);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text[0])) || text.rfind("iSCSI", 0) == 0);
        int lower = 0;
        for (char ch : text)
            lower += std::islower(static_cast<unsigned char>(ch)) ? 1 : 0;
        EXPECT_GT(lower, 0);
    }
}

} // namespace
