#include "tables/PageNames.h"

#include "tables/OperationCodes.h"

#include <gtest/gtest.h>

using namespace DatabaseEngine;

namespace {

CLSDatabase Device(const char* vendor, const char* product, int32_t type) {
    CLSDatabase context;
    context.m_strVendorId = vendor;
    context.m_strProductId = product;
    context.m_nDeviceType = type;
    return context;
}

const CLSDatabase kDisk = Device("ACME", "DISK", 0);
const CLSDatabase kTape = Device("ACME", "TAPE", 1);
const CLSDatabase kOptical = Device("ACME", "DVD", 5);
const CLSDatabase kChanger = Device("ACME", "LIBRARY", 8);
const CLSDatabase kHpUltrium = Device("HP", "Ultrium 5-SCSI", 1);
const CLSDatabase kTandberg = Device("TANDBERG", "LTO-6", 1);
const CLSDatabase kPlasmon = Device("PLASMON", "G-SERIES", 7);
const CLSDatabase kHitachi = Device("hitachi   ", "HUS156030VLS600", 0);

TEST(PageNames, LogPages) {
    struct Case {
        const CLSDatabase* device;
        int page, subpage;
        std::string name;
    };
    const Case cases[] = {
        {&kDisk, 0x19, 0x05, "Group Statistics and Performance 5"},
        {&kDisk, 0x19, 0x20, "Cache Memory Statistics"},
        {&kDisk, 0x19, 0x00, "General Statistics and Performance"},
        {&kDisk, 0x0D, 0xFF, "Supported Subpages"},
        {&kDisk, 0x00, 0xFF, "Supported Log Pages and Subpages"},
        {&kDisk, 0x18, 0x03, "Protocol Specific Port"},
        {&kDisk, 0x15, 0x00, "Background Scan Results"},
        {&kTape, 0x15, 0x00, "Service Buffers Information"},
        {&kChanger, 0x2E, 0x00, "TapeAlert"},
        {&kOptical, 0x15, 0x00, ""},
        {&kHpUltrium, 0x31, 0x00, "HP Ultrium Tape Capacity"},
        {&kTandberg, 0x31, 0x00, "Tandberg Tape Capacity"},
        {&kTandberg, 0x34, 0x00, "Vendor Specific Log Page"},
        {&kHitachi, 0x37, 0x00, "Hitachi Counters"},
        {&kDisk, 0x31, 0x00, "Vendor Specific Log Page"},
        {&kDisk, 0x31, 0x02, "Vendor Specific Log Page"},
        {&kDisk, 0x3F, 0x00, "Reserved"},
        {&kDisk, 0x3F, 0x01, ""},
        {&kDisk, 0x09, 0x00, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetLogPageName(*c.device, static_cast<uint8_t>(c.page), static_cast<uint8_t>(c.subpage)),
                  c.name);
    }
}

TEST(PageNames, ModePages) {
    struct Case {
        const CLSDatabase* device;
        int page, subpage;
        std::string name;
    };
    const CLSDatabase anyType = Device("ACME", "X", -1);
    const Case cases[] = {
        {&kDisk, 0x05, 0x00, "Flexible Disk Page"},
        {&kOptical, 0x05, 0x00, "Write Parameters Page"},
        {&kTape, 0x05, 0x00, ""},
        {&kChanger, 0x1D, 0x00, "Element Address Assignment Page"},
        {&kPlasmon, 0x1D, 0x00, "Transport Geometry Parameters Mode Page"},
        {&kPlasmon, 0x23, 0x00, "Front Panel Display Page"},
        {&kHpUltrium, 0x3C, 0x00, "HP Ultrium Device Time Page"},
        {&kTape, 0x3C, 0x00, "Vendor Specific"},
        {&kOptical, 0x18, 0x00, "Feature Set Support & Version Page"},
        {&kDisk, 0x18, 0x00, "Protocol Specific LUN Page"},
        {&anyType, 0x03, 0x00, "Format Device Page"},
        {&kDisk, 0x3F, 0xFF, "Return All Pages and Subpages"},
        {&kDisk, 0x1C, 0x02, "Logical Block Provisioning Page"},
        {&kDisk, 0x17, 0x00, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetModePageName(*c.device, static_cast<uint8_t>(c.page), static_cast<uint8_t>(c.subpage)),
                  c.name);
    }
}

TEST(PageNames, VpdPages) {
    struct Case {
        const CLSDatabase* device;
        int page;
        std::string name;
    };
    const Case cases[] = {
        {&kDisk, 0xB2, "Logical Block Provisioning"},
        {&kTape, 0xB2, "TapeAlert Supported Flags"},
        {&kChanger, 0xB2, ""},
        {&kHitachi, 0xD2, "Hitachi Ultrastar Page D2h"},
        {&kHitachi, 0xB0, "Block Limits"},
        {&kDisk, 0x05, "ASCII Information"},
        {&kDisk, 0x8E, ""},
        {&kDisk, 0x89, "ATA Information"},
        {&kHpUltrium, 0xC3, "HP Ultrium Mechanism Revision Levels"},
        {&kHpUltrium, 0xC8, "Vendor Specific VPD Page"},
        {&kTandberg, 0xF0, "Tandberg ADC Code Page"},
        {&kDisk, 0xC0, "Vendor Specific VPD Page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetVpdPageName(*c.device, static_cast<uint8_t>(c.page)), c.name);
    }
}

TEST(PageNames, DiagnosticPagesAndAttributes) {
    EXPECT_EQ(GetDiagnosticPageName(kDisk, 0x40, 0), "Translate Address Input");
    EXPECT_EQ(GetDiagnosticPageName(kDisk, 0x40, 1), "Translate Address Output");
    EXPECT_EQ(GetDiagnosticPageName(kTape, 0x40, 0), "");
    EXPECT_EQ(GetDiagnosticPageName(kTandberg, 0x98, 0), "Tandberg Stand Alone Diagnostic Result Page");
    EXPECT_EQ(GetDiagnosticPageName(kTape, 0x98, 0), "Vendor Specific");
    EXPECT_EQ(GetDiagnosticPageName(kTape, 0x3F, 0), "Protocol Specific Diagnostic Page");
    EXPECT_EQ(GetAttributeName(kTandberg, 0x1000), "Unique Cartridge Identity");
    EXPECT_EQ(GetAttributeName(kHpUltrium, 0x1000), "Unique Cartridge Identity");
    EXPECT_EQ(GetAttributeName(kDisk, 0x1000), "");
    EXPECT_EQ(GetAttributeName(kDisk, 0x0225),
              "Logical position of first unencrypted block after the first encrypted block");
}

TEST(PageNames, NameTexts) {
    CLSFieldWnd field;
    SetLogPageNameText(kDisk, &field, 0x0D, 0x00);
    EXPECT_EQ(field.m_strValue, "0Dh (Temperature)");
    SetVpdPageNameText(kDisk, &field, 0x8E);
    EXPECT_EQ(field.m_strValue, "8Eh");
    SetAttributeNameText(kDisk, &field, 0x0401);
    EXPECT_EQ(field.m_strValue, "0401h (Medium serial number)");
    SetDiagnosticPageNameText(kDisk, nullptr, 0x00, 0); // no field, nothing to do
}

TEST(OperationCodes, CommonTableLookup) {
    EXPECT_EQ(kCommonOperationCodeCount, 72u);
    const OperationCodeEntry* entry = FindOperationCode(kCommonOperationCodes, 0x5F, 0x07);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "Persistent Reserve Out - Register and Move");
    EXPECT_EQ(entry->direction, DataOut);
    EXPECT_EQ(FindOperationCode(kCommonOperationCodes, 0x5F, 0x08), nullptr);
    EXPECT_STREQ(FindOperationCode(kCommonOperationCodes, 0x12, 0x1F)->name, "Inquiry");
}

} // namespace
