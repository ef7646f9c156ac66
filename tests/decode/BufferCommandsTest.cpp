// WRITE BUFFER and READ BUFFER: the SPC CDBs and data by mode, and the SAF-TE protocol that a
// SAF-TE enclosure processor speaks over the vendor specific mode.
#include "DiagnosticTestSupport.h"
#include "support/DiagnosticSamples.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::IsSupersetOf;

namespace {

namespace S = DiagnosticSamples;

const Device kSafte{S::kSafteVendor, S::kSafteProduct, S::kSafteDeviceType};
const Device kPlainProcessor{S::kSafteVendor, "SCA HSBP M18", S::kSafteDeviceType};
const Device kDisk{"SEAGATE", "ST4000NM0023", 0};

size_t CountNamed(const CLSFieldWndArray& fields, const std::string& name) {
    size_t count = 0;
    for (const auto& field : fields)
        count += field.m_strName == name ? 1 : 0;
    return count;
}

} // namespace

TEST(BufferCdb, SpcLayouts) {
    const Decoded download = DecodeWithMaster(kDisk, HexBytes(S::kDownloadMicrocodeCdb));
    ExpectSound(download);
    EXPECT_EQ(download.name, "Write Buffer");
    EXPECT_THAT(NameValues(download.cdbFields),
                IsSupersetOf({"Mode=07h (Download microcode with offsets and save)", "Buffer ID=00h (0)",
                              "Buffer Offset=008000h (32,768)", "Parameter List Length=008000h (32,768)"}));

    // SPC-4 activation events in MODE SPECIFIC of a deferred download are not reserved bits.
    const Decoded deferred = DecodeWithMaster(kDisk, HexBytes("3B ED 00 00 00 00 00 10 00 00"));
    ExpectSound(deferred);
    EXPECT_THAT(NameValues(deferred.cdbFields),
                IsSupersetOf({"Mode Specific=7h",
                              "Mode=0Dh (Download microcode with offsets, select activation events, save and "
                              "defer activate)"}));

    const Decoded read = DecodeWithMaster(kDisk, HexBytes("3C 03 00 00 00 00 00 00 04 00"));
    EXPECT_EQ(read.name, "Read Buffer");
    EXPECT_THAT(NameValues(read.cdbFields),
                IsSupersetOf({"Mode=03h (Descriptor)", "Allocation Length=000004h (4)"}));
}

TEST(ReadBufferData, LayoutByMode) {
    struct Case {
        const char* what;
        const char* cdb;
        const char* data;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"combined header and data",
         "3C 00 00 00 00 00 00 00 10 00",
         "00 00 10 00 DE AD BE EF",
         {"Reserved=00h", "Buffer Capacity=001000h (4,096)"}},
        {"descriptor",
         "3C 03 00 00 00 00 00 00 04 00",
         "09 01 00 00",
         {"Offset Boundary=09h (9)", "Buffer Capacity=010000h (65,536)"}},
        {"echo buffer descriptor",
         "3C 0B 00 00 00 00 00 00 04 00",
         "01 00 10 00",
         {"EBOS=1b", "Buffer Capacity=1000h"}},
        {"data mode: nothing to lay out", "3C 02 00 00 00 00 00 00 04 00", "11 22 33 44", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(kDisk, HexBytes(c.cdb), HexBytes(c.data));
        ExpectSound(decoded);
        if (c.fields.empty())
            EXPECT_TRUE(decoded.dataFields.IsEmpty());
        else
            EXPECT_THAT(NameValues(decoded.dataFields), IsSupersetOf(c.fields));
    }
}

TEST(Safte, SampleReadBuffersDecodeWithoutFindings) {
    const Decoded configuration =
        DecodeWithMaster(kSafte, HexBytes(S::kSafteConfigurationCdb), HexBytes(S::kSafteConfiguration));
    ExpectSound(configuration);
    EXPECT_THAT(
        NameValues(configuration.cdbFields),
        IsSupersetOf({"Mode=01h (Vendor Specific)", "SAF-TE Buffer ID=00h (Read Enclosure Configuration)",
                      "Allocation Length=0040h (64)"}));
    EXPECT_THAT(NameValues(configuration.dataFields),
                IsSupersetOf({"Number of Device Slots=06h", "Number of Temperature Sensors=01h", "Celsius=1b",
                              "Number of Thermostats=0h", "Number of Vendor Specific Bytes=00h"}));
    EXPECT_EQ(CountNamed(configuration.dataFields, "Reserved"), 15u);

    const Decoded slots =
        DecodeWithMaster(kSafte, HexBytes(S::kSafteSlotStatusCdb), HexBytes(S::kSafteSlotStatus));
    ExpectSound(slots);
    EXPECT_EQ(CountNamed(slots.dataFields, "Device Inserted"), 6u);
    const CLSFieldWnd* spare = nullptr;
    for (const auto& field : slots.dataFields) {
        if (field.m_strName == "Hot Spare" && field.m_strValue == "1b")
            spare = &field;
    }
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->m_nStartByte, 13); // the fourth slot
    EXPECT_EQ(spare->m_nHighlight, Shade2);
}

TEST(Safte, SlotEntriesByAllocationLengthDataAndZeroEnd) {
    struct Case {
        const char* what;
        const char* cdb;
        const char* data;
        size_t slots;
    };
    const std::string eightSlots = "01 00 00 01 01 00 00 01 01 00 00 01 01 00 00 01 "
                                   "01 00 00 01 01 00 00 01 01 00 00 01 01 00 00 01";
    const Case cases[] = {
        {"allocation length 25 allows six", "3C 01 04 00 00 00 00 00 19 00", eightSlots.c_str(), 6},
        {"allocation length 24 asks for six whole slots", "3C 01 04 00 00 00 00 00 18 00", eightSlots.c_str(),
         6},
        {"allocation length 23 holds five", "3C 01 04 00 00 00 00 00 17 00", eightSlots.c_str(), 5},
        {"allocation length 33 allows eight", "3C 01 04 00 00 00 00 00 21 00", eightSlots.c_str(), 8},
        {"the data holds three", "3C 01 04 00 00 00 00 00 40 00", "01 00 00 01 01 00 00 01 01 00 00 01 01 00",
         3},
        {"a zero first byte ends the list", "3C 01 04 00 00 00 00 00 40 00",
         "01 00 00 01 01 00 00 01 00 00 00 00 01 00 00 01", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(kSafte, HexBytes(c.cdb), HexBytes(c.data));
        EXPECT_EQ(CountNamed(decoded.dataFields, "Device Inserted"), c.slots);
        EXPECT_TRUE(FieldsInside(decoded.dataFields, decoded.dataLength));
    }
}

TEST(Safte, WriteBufferCommands) {
    // Write Device Slot Status: three bytes per slot after the command byte.
    const Decoded slots = DecodeWithMaster(kSafte, HexBytes("3B 01 00 00 00 00 00 00 0A 00"),
                                           HexBytes("10 01 00 00 01 01 00 40 00 00"));
    ExpectSound(slots);
    EXPECT_THAT(NameValues(slots.cdbFields),
                IsSupersetOf({"Mode=01h (Vendor Specific)", "Parameter List Length=000Ah (10)"}));
    EXPECT_EQ(slots.dataFields[0].m_strValue, "10h (Write Device Slot Status)");
    EXPECT_EQ(CountNamed(slots.dataFields, "No Error"), 3u);
    EXPECT_EQ(CountNamed(slots.dataFields, "Device Inserted"), 0u);
    EXPECT_EQ(CountNamed(slots.dataFields, "Hot Spare"), 3u);

    // A zero first byte ends the slots, and the parameter list length bounds them.
    const Decoded ended = DecodeWithMaster(kSafte, HexBytes("3B 01 00 00 00 00 00 00 0A 00"),
                                           HexBytes("10 01 00 00 00 00 00 01 00 00"));
    EXPECT_EQ(CountNamed(ended.dataFields, "No Error"), 1u);
    const Decoded bounded = DecodeWithMaster(kSafte, HexBytes("3B 01 00 00 00 00 00 00 04 00"),
                                             HexBytes("10 01 00 00 01 00 00 01 00 00"));
    EXPECT_EQ(CountNamed(bounded.dataFields, "No Error"), 1u);

    const Decoded identify = DecodeWithMaster(kSafte, HexBytes("3B 01 00 00 00 00 00 00 40 00"),
                                              HexBytes("12 03 04 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    ExpectSound(identify);
    EXPECT_THAT(NameValues(identify.dataFields),
                IsSupersetOf({"Operation Code=12h (Perform Slot Operation)", "Slot Number=03h", "Identify=1b",
                              "Prepare For Insertion Or Removal=0b", "Prepare For Operation=0b"}));
}

// The suffix, the processor type and the vendor specific mode together make SAF-TE; the same
// bytes otherwise decode as SPC READ BUFFER.
TEST(Safte, OnlyASafteProcessorInTheVendorSpecificMode) {
    struct Case {
        const char* what;
        Device device;
        const char* cdb;
        bool safte;
    };
    const Case cases[] = {
        {"SAF-TE processor, mode 01h", kSafte, S::kSafteSlotStatusCdb, true},
        {"mode 11h has the same low bits", kSafte, "3C 11 04 00 00 00 00 00 18 00", true},
        {"no suffix", kPlainProcessor, S::kSafteSlotStatusCdb, false},
        {"suffix on a disk", {S::kSafteVendor, S::kSafteProduct, 0}, S::kSafteSlotStatusCdb, false},
        {"data mode", kSafte, "3C 02 04 00 00 00 00 00 18 00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster(c.device, HexBytes(c.cdb), HexBytes(S::kSafteSlotStatus));
        EXPECT_EQ(FieldNamed(decoded.cdbFields, "SAF-TE Buffer ID") != nullptr, c.safte);
        EXPECT_EQ(FieldNamed(decoded.cdbFields, "Buffer Offset") == nullptr, c.safte);
        EXPECT_EQ(CountNamed(decoded.dataFields, "Device Inserted"), c.safte ? 6u : 0u);
    }
}

TEST(Safte, VendorSpecificConfigurationBytes) {
    Bytes data = HexBytes(S::kSafteConfiguration);
    data[63] = 4;
    for (uint8_t b : {0x41, 0x42, 0x43, 0x44, 0x45})
        data.push_back(b);
    const Decoded decoded = DecodeWithMaster(kSafte, HexBytes("3C 01 00 00 00 00 00 00 50 00"), data);
    ExpectSound(decoded);
    const CLSFieldWnd* vendor = FieldNamed(decoded.dataFields, "Vendor Specific");
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(vendor->m_nStartByte, 64);
    EXPECT_EQ(vendor->m_nEndByte, 67);
    EXPECT_EQ(vendor->m_strValue, "41424344h (ABCD)");
}
