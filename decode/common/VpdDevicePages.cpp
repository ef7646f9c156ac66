// Pages B0h-BFh, whose meaning the command set of the device type gives: SBC-5 and ZBC-2 for
// direct-access and host managed zoned block devices (block limits, block device characteristics,
// logical block provisioning, referrals, supported block lengths, characteristics extension, zoned
// block device characteristics, block limits extension, format presets, concurrent positioning
// ranges), SSC for sequential-access devices (capabilities, serial numbers, TapeAlert flags, element
// address).
#include "common/Vpd.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr FieldTableEntry kBlockLimits[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "WSNZ", Binary, nullptr},
    {5, 7, 5, 0, "Maximum Compare and Write Length", Hex, nullptr},
    {6, 7, 7, 0, "Optimal Transfer Length Granularity", Hex, nullptr},
    {8, 7, 11, 0, "Maximum Transfer Length", Hex, nullptr},
    {12, 7, 15, 0, "Optimal Transfer Length", Hex, nullptr},
    {16, 7, 19, 0, "Maximum Prefetch Length", Hex, nullptr},
    {20, 7, 23, 0, "Maximum Unmap LBA Count", Hex, nullptr},
    {24, 7, 27, 0, "Maximum Unmap Block Descriptor Count", Hex, nullptr},
    {28, 7, 31, 0, "Optimal Unmap Granularity", Hex, nullptr},
    {32, 7, 32, 7, "UGAValid", Binary, nullptr},
    {32, 6, 35, 0, "Unmap Granularity Alignment", Hex, nullptr},
    {36, 7, 43, 0, "Maximum Write Same Length", Hex, nullptr},
    {44, 7, 47, 0, "Maximum Atomic Transfer Length", HexDecimal, nullptr},
    {48, 7, 51, 0, "Atomic Alignment", HexDecimal, nullptr},
    {52, 7, 55, 0, "Atomic Transfer Length Granularity", HexDecimal, nullptr},
    {56, 7, 59, 0, "Maximum Atomic Transfer Length With Atomic Boundary", HexDecimal, nullptr},
    {60, 7, 63, 0, "Maximum Atomic Boundary Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kNominalFormFactorNames[] = {
    {0, "Nominal form factor is not reported"},
    {1, "5.25 inch"},
    {2, "3.5 inch"},
    {3, "2.5 inch"},
    {4, "1.8 inch"},
    {5, "Less than 1.8 inch"},
    kValueNameEnd,
};

// ZONED (SBC-4): a host managed zoned block device reports 00b, since its device type says it.
constexpr ValueName kZonedNames[] = {
    {0, "Not reported"},
    {1, "Host aware zoned block device model"},
    {2, "Device managed zoned block device model"},
    kValueNameEnd,
};

constexpr FieldTableEntry kBlockDeviceCharacteristics[] = {
    {4, 7, 5, 0, "Medium Rotation Rate", HexDecimal, nullptr},
    {6, 7, 6, 0, "Product Type", Hex, nullptr},
    {7, 7, 7, 6, "WABEREQ", Binary, nullptr},
    {7, 5, 7, 4, "WACEREQ", Binary, nullptr},
    {7, 3, 7, 0, "Nominal Form Factor", Enumerated, kNominalFormFactorNames},
    {8, 7, 8, 6, "Reserved", Hex, nullptr},
    {8, 5, 8, 4, "ZONED", Enumerated, kZonedNames},
    {8, 3, 8, 3, "RBWZ", Binary, nullptr},
    {8, 2, 8, 2, "BOCS", Binary, nullptr},
    {8, 1, 8, 1, "FUAB", Binary, nullptr},
    {8, 0, 8, 0, "VBULS", Binary, nullptr},
    {9, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 15, 0, "Depopulation Time", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kProvisioningTypeNames[] = {
    {0, "The device server does not report a provisioning type"},
    {1, "The logical unit is resource provisioned"},
    {2, "The logical unit is thin provisioned"},
    kValueNameEnd,
};

// SBC-4 widened LBPRZ to three bits; its low bit keeps the SBC-3 meaning.
constexpr ValueName kLbprzNames[] = {
    {0, "Unmapped LBAs may return any data"},
    {1, "Unmapped LBAs return zeros"},
    {2, "Unmapped LBAs return the provisioning initialization pattern"},
    kValueNameEnd,
};

constexpr FieldTableEntry kLogicalBlockProvisioning[] = {
    {4, 7, 4, 0, "Threshold Exponent", Hex, nullptr},
    {5, 7, 5, 7, "LBPU", Binary, nullptr},
    {5, 6, 5, 6, "LBPWS", Binary, nullptr},
    {5, 5, 5, 5, "LBPWS10", Binary, nullptr},
    {5, 4, 5, 2, "LBPRZ", Enumerated, kLbprzNames},
    {5, 1, 5, 1, "ANC_SUP", Binary, nullptr},
    {5, 0, 5, 0, "DP", Binary, nullptr},
    {6, 7, 6, 3, "Minimum Percentage", HexDecimal, nullptr},
    {6, 2, 6, 0, "Provisioning Type", Enumerated, kProvisioningTypeNames},
    {7, 7, 7, 0, "Threshold Percentage", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReferrals[] = {
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 11, 0, "User Data Segment Size", HexDecimal, nullptr},
    {12, 7, 15, 0, "User Data Segment Multiplier", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Supported block lengths and protection types (B4h): one descriptor per logical block length.
constexpr FieldTableEntry kBlockLengthDescriptor[] = {
    {0, 7, 3, 0, "Logical Block Length", HexDecimal, nullptr},
    {4, 7, 4, 7, "Reserved", Binary, nullptr},
    {4, 6, 4, 6, "P_I_I_SUP", Binary, nullptr},
    {4, 5, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 3, "NO_PI_CHK", Binary, nullptr},
    {4, 2, 4, 2, "GRD_CHK", Binary, nullptr},
    {4, 1, 4, 1, "APP_CHK", Binary, nullptr},
    {4, 0, 4, 0, "REF_CHK", Binary, nullptr},
    {5, 7, 5, 4, "Reserved", Hex, nullptr},
    {5, 3, 5, 3, "T3PS", Binary, nullptr},
    {5, 2, 5, 2, "T2PS", Binary, nullptr},
    {5, 1, 5, 1, "T1PS", Binary, nullptr},
    {5, 0, 5, 0, "T0PS", Binary, nullptr},
    {6, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBlockDeviceCharacteristicsExtension[] = {
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 0, "Utilization Type", Hex, nullptr},
    {6, 7, 6, 0, "Utilization Units", Hex, nullptr},
    {7, 7, 7, 0, "Utilization Interval", Hex, nullptr},
    {8, 7, 11, 0, "Utilization B", HexDecimal, nullptr},
    {12, 7, 15, 0, "Utilization A", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kZonedExtensionNames[] = {
    {0, "Not reported"},
    {1, "Host aware zoned block device model"},
    {2, "Domains and realms zoned block device model"},
    kValueNameEnd,
};

// Zoned block device characteristics (B6h, ZBC-2).
constexpr FieldTableEntry kZonedBlockDeviceCharacteristics[] = {
    {4, 7, 4, 4, "Zoned Block Device Extension", Enumerated, kZonedExtensionNames},
    {4, 3, 4, 2, "Reserved", Hex, nullptr},
    {4, 1, 4, 1, "AAORB", Binary, nullptr},
    {4, 0, 4, 0, "URSWRZ", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 11, 0, "Optimal Number of Open Sequential Write Preferred Zones", HexDecimal, nullptr},
    {12, 7, 15, 0, "Optimal Number of Non-sequentially Written Sequential Write Preferred Zones", HexDecimal,
     nullptr},
    {16, 7, 19, 0, "Maximum Number of Open Sequential Write Required Zones", HexDecimal, nullptr},
    {20, 7, 22, 0, "Reserved", Hex, nullptr},
    {23, 7, 23, 4, "Reserved", Hex, nullptr},
    {23, 3, 23, 0, "Zone Alignment Method", Hex, nullptr},
    {24, 7, 31, 0, "Zone Starting LBA Granularity", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBlockLimitsExtension[] = {
    {4, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Maximum Number of Streams", HexDecimal, nullptr},
    {8, 7, 9, 0, "Optimal Stream Write Size", HexDecimal, nullptr},
    {10, 7, 13, 0, "Stream Granularity Size", HexDecimal, nullptr},
    {14, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 19, 0, "Maximum Scattered LBA Range Transfer Length", HexDecimal, nullptr},
    {20, 7, 21, 0, "Reserved", Hex, nullptr},
    {22, 7, 23, 0, "Maximum Scattered LBA Range Descriptor Count", HexDecimal, nullptr},
    {24, 7, 27, 0, "Maximum Scattered Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Format presets (B8h): 64-byte descriptors; bytes 40-63 depend on the schema type.
constexpr FieldTableEntry kFormatPresetDescriptor[] = {
    {0, 7, 3, 0, "Preset Identifier", Hex, nullptr},
    {4, 7, 4, 0, "Schema Type", Hex, nullptr},
    {5, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 4, "Reserved", Hex, nullptr},
    {7, 3, 7, 0, "Logical Blocks Per Physical Block Exponent", Hex, nullptr},
    {8, 7, 11, 0, "Logical Block Length", HexDecimal, nullptr},
    {12, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 23, 0, "Designed Last LBA", HexDecimal, nullptr},
    {24, 7, 37, 0, "Reserved", Hex, nullptr},
    {38, 7, 38, 6, "FMPT_INFO", Binary, nullptr},
    {38, 5, 38, 3, "Reserved", Hex, nullptr},
    {38, 2, 38, 0, "Protection Field Usage", Hex, nullptr},
    {39, 7, 39, 4, "Reserved", Hex, nullptr},
    {39, 3, 39, 0, "Protection Interval Exponent", Hex, nullptr},
    {40, 7, 63, 0, "Schema Type Specific Information", Hex, nullptr},
    kFieldTableEnd,
};

// Concurrent positioning ranges (B9h): 32-byte descriptors from byte 64.
constexpr FieldTableEntry kPositioningRangeDescriptor[] = {
    {0, 7, 0, 0, "LBA Range Number", HexDecimal, nullptr},
    {1, 7, 1, 0, "Number of Storage Elements", HexDecimal, nullptr},
    {2, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 15, 0, "Starting LBA", HexDecimal, nullptr},
    {16, 7, 23, 0, "Number of LBAs", HexDecimal, nullptr},
    {24, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kBlockLengthDescriptorSize = 8;
constexpr int32_t kFormatPresetDescriptorSize = 64;
constexpr int32_t kPositioningRangesFirst = 64;
constexpr int32_t kPositioningRangeDescriptorSize = 32;

// The page's bytes from `first` to the end of the page as "Reserved" chunks of eight.
void AddReservedTail(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t first) {
    AddRepeatedFields(fields, context, first, VpdLastPageByte(context), "Reserved", 8, Shade1);
}

constexpr FieldTableEntry kSequentialAccessCapabilities[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "WORM", Binary, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kTapeAlertFlagCount = 64;

void DecodeDirectAccessPage(CLSFieldWndArray& fields, const CLSDatabase& context, uint8_t page) {
    switch (page) {
    case 0xB0:
        DecodeFieldTable(context, fields, kBlockLimits, 1, 0, Shade1);
        break;
    case 0xB1:
        DecodeFieldTable(context, fields, kBlockDeviceCharacteristics, 1, 0, Shade1);
        AddRepeatedFields(fields, context, 16, 63, "Reserved", 8, Shade1);
        break;
    case 0xB2:
        DecodeFieldTable(context, fields, kLogicalBlockProvisioning, 1, 0, Shade1);
        // With DP set, the provisioning group descriptor: a designation descriptor.
        if ((context.ByteAt(1, 5) & 0x01) != 0 && context.Holds(1, 11)) {
            AddDesignationDescriptorHeader(fields, context, 8, Shade2);
            DecodeDesignator(fields, context, 12, context.ByteAt(1, 11), context.ByteAt(1, 9) & 0x0F, Shade2);
        }
        break;
    case 0xB3:
        DecodeFieldTable(context, fields, kReferrals, 1, 0, Shade1);
        break;
    case 0xB4:
        AddRepeatedFields(fields, context, 4, std::min(7, VpdLastPageByte(context)), "Reserved", 4, Shade1);
        AddFixedDescriptors(fields, context, kBlockLengthDescriptor, kBlockLengthDescriptorSize, 8,
                            VpdLastPageByte(context));
        break;
    case 0xB5:
        DecodeFieldTable(context, fields, kBlockDeviceCharacteristicsExtension, 1, 0, Shade1);
        break;
    case 0xB6:
        DecodeFieldTable(context, fields, kZonedBlockDeviceCharacteristics, 1, 0, Shade1);
        AddReservedTail(fields, context, 32);
        break;
    case 0xB7:
        DecodeFieldTable(context, fields, kBlockLimitsExtension, 1, 0, Shade1);
        AddReservedTail(fields, context, 28);
        break;
    case 0xB8:
        AddFixedDescriptors(fields, context, kFormatPresetDescriptor, kFormatPresetDescriptorSize, 4,
                            VpdLastPageByte(context));
        break;
    case 0xB9:
        AddRepeatedFields(fields, context, 4, std::min(kPositioningRangesFirst - 1, VpdLastPageByte(context)),
                          "Reserved", 8, Shade1);
        AddFixedDescriptors(fields, context, kPositioningRangeDescriptor, kPositioningRangeDescriptorSize,
                            kPositioningRangesFirst, VpdLastPageByte(context));
        break;
    default:
        break;
    }
}

// Text pages of SSC whose length is byte 3 (the automation device serial number and the data
// transfer device element address).
void AddTapeTextField(CLSFieldWndArray& fields, const CLSDatabase& context, const char* name) {
    if (context.m_nDataLength < 5)
        return;
    AddByteRange(fields, context, name, Ascii, 4, context.m_pData[3] + 3, Shade1);
}

void DecodeSequentialAccessPage(CLSFieldWndArray& fields, const CLSDatabase& context, uint8_t page) {
    const int32_t length = context.m_nDataLength;
    switch (page) {
    case 0xB0:
        DecodeFieldTable(context, fields, kSequentialAccessCapabilities, 1, 0, Shade1);
        if (length > 5)
            AddRepeatedFields(fields, context, 5, length - 1, "Reserved", 1, Shade1);
        break;
    case 0xB1: {
        const auto serialLength = static_cast<int32_t>(VpdPageLength(context));
        if (length <= 4 || serialLength <= 0)
            break;
        CLSFieldWnd* serial = AddByteRange(fields, context, "Manufacturer Assigned Serial Number", Ascii, 4,
                                           serialLength + 3, Shade1);
        CheckAsciiField(context, *serial, AsciiDataField);
        if (serialLength + 3 < length && serialLength > 1)
            CheckUniqueSerialNumber(context, *serial);
        break;
    }
    case 0xB2:
        // One bit per TapeAlert flag, flag 01h in the most significant bit of byte 4.
        for (int32_t n = 1; n <= kTapeAlertFlagCount; ++n) {
            const int32_t byte = 4 + (n - 1) / 8;
            if (!context.Holds(1, byte))
                break;
            const int32_t bit = 7 - (n - 1) % 8;
            AddField(fields, context, 1, StringPrintf("Flag %02Xh", n), Binary, byte, bit, byte, bit, Shade1);
        }
        break;
    case 0xB3:
        AddTapeTextField(fields, context, "Automation Device Serial Number");
        break;
    case 0xB4:
        AddTapeTextField(fields, context, "Data Transfer Device Element");
        break;
    default:
        break;
    }
}

} // namespace

void DecodeDeviceTypeVpdPage(CLSFieldWndArray& fields, const CLSDatabase& context, uint8_t page) {
    if (context.UsesBlockCommands())
        DecodeDirectAccessPage(fields, context, page);
    else if (context.m_nDeviceType == 1)
        DecodeSequentialAccessPage(fields, context, page);
}

} // namespace DatabaseEngine
