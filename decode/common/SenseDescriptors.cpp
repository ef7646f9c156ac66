#include "common/SenseData.h"
#include "common/SenseLayouts.h"
#include "common/Vpd.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "tables/SenseCodes.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// The rest of bytes 4 to 6 is reserved; the coverage step turns it into "Reserved" fields.
constexpr FieldTableEntry kDescriptorHeader[] = {
    {0, 6, 0, 0, "Response Code", Enumerated, kSenseResponseCodes},
    {1, 3, 1, 0, "Sense Key", Enumerated, kSenseKeyNames},
    {2, 7, 3, 0, "Additional Sense Code / Qualifier", Hex, nullptr},
    {4, 7, 4, 7, "SDAT_OVFL", Binary, nullptr},
    {7, 7, 7, 0, "Additional Sense Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kDescriptorTypes[] = {
    {0x00, "Information"},
    {0x01, "Command Specific Information"},
    {0x02, "Sense Key Specific"},
    {0x03, "Field Replaceable Unit"},
    {0x04, "Stream Commands"},
    {0x05, "Block Commands"},
    {0x06, "OSD Object Identification"},
    {0x07, "OSD Response Integrity Check Value"},
    {0x08, "OSD attribute identification"},
    {0x09, "ATA Status Return"},
    {0x0A, "Another Progress Indication"},
    {0x0B, "User Data Segment Referral"},
    {0x0C, "Forwarded Sense Data"},
    {0x0D, "Direct-Access Block Device"},
    {0x0E, "Device Designation"},
    {0x0F, "Microcode Activation"},
    kValueNameEnd,
};

constexpr FieldTableEntry kSenseDescriptorHeader[] = {
    {0, 7, 0, 0, "Descriptor Type", Enumerated, kDescriptorTypes},
    {1, 7, 1, 0, "Additional Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kInformationDescriptor[] = {
    {2, 7, 2, 7, "Valid", Binary, nullptr},
    {2, 6, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 11, 0, "Information", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kCommandSpecificDescriptor[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 11, 0, "Command-Specific Information", Hex, nullptr},
    kFieldTableEnd,
};

// Bytes 4 to 6 hold the sense-key-specific information, decoded on their own.
constexpr FieldTableEntry kSenseKeySpecificDescriptor[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kFieldReplaceableUnitDescriptor[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Field Replaceable Unit Code", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kStreamCommandsDescriptor[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr}, {3, 7, 3, 7, "Filemark", Binary, nullptr},
    {3, 6, 3, 6, "EOM", Binary, nullptr},   {3, 5, 3, 5, "ILI", Binary, nullptr},
    {3, 4, 3, 0, "Reserved", Hex, nullptr}, kFieldTableEnd,
};

constexpr FieldTableEntry kBlockCommandsDescriptor[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 6, "Reserved", Hex, nullptr},
    {3, 5, 3, 5, "ILI", Binary, nullptr},
    {3, 4, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOsdObjectIdentificationDescriptor[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 11, 0, "PARTITION_ID", Hex, nullptr},
    {12, 7, 19, 0, "OBJECT_ID", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOsdResponseIntegrityDescriptor[] = {
    {2, 7, 13, 0, "Response Integrity Check Value", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOsdAttributeIdentificationDescriptor[] = {
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// SAT: the ATA registers at the end of the command, LBA bytes interleaved as SAT lays them out.
constexpr FieldTableEntry kAtaStatusReturnDescriptor[] = {
    {2, 7, 2, 1, "Reserved", Hex, nullptr},      {2, 0, 2, 0, "EXTEND", Binary, nullptr},
    {3, 7, 3, 0, "Error", Hex, nullptr},         {4, 7, 4, 0, "Count (15:8)", Hex, nullptr},
    {5, 7, 5, 0, "Count (7:0)", Hex, nullptr},   {6, 7, 6, 0, "LBA (31:24)", Hex, nullptr},
    {7, 7, 7, 0, "LBA (7:0)", Hex, nullptr},     {8, 7, 8, 0, "LBA (39:32)", Hex, nullptr},
    {9, 7, 9, 0, "LBA (15:8)", Hex, nullptr},    {10, 7, 10, 0, "LBA (47:40)", Hex, nullptr},
    {11, 7, 11, 0, "LBA (23:16)", Hex, nullptr}, {12, 7, 12, 0, "Device", Hex, nullptr},
    {13, 7, 13, 0, "Status", Hex, nullptr},      kFieldTableEnd,
};

constexpr FieldTableEntry kAnotherProgressIndicationDescriptor[] = {
    {2, 7, 2, 0, "Another Sense Key", Enumerated, kSenseKeyNames},
    {3, 7, 4, 0, "Another Additional Sense Code / Qualifier", Hex, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Another Progress Indication", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kUserDataSegmentReferralDescriptor[] = {
    {2, 7, 2, 1, "Reserved", Hex, nullptr},
    {2, 0, 2, 0, "NOT_ALL_R", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kSenseDataSourceNames[] = {
    {0x0, "Unknown"},
    {0x1, "EXTENDED COPY command source device"},
    {0x2, "EXTENDED COPY command destination device"},
    kValueNameEnd,
};

constexpr FieldTableEntry kForwardedSenseDataDescriptor[] = {
    {2, 7, 2, 7, "FSDT", Binary, nullptr},
    {2, 6, 2, 4, "Reserved", Hex, nullptr},
    {2, 3, 2, 0, "Sense Data Source", Enumerated, kSenseDataSourceNames},
    {3, 7, 3, 0, "Forwarded Status", Hex, nullptr},
    kFieldTableEnd,
};

// SBC-4: the fixed-format fields of a block device in one descriptor; bytes 4 to 6 are the
// sense-key-specific bytes, decoded on their own.
constexpr FieldTableEntry kDirectAccessBlockDeviceDescriptor[] = {
    {2, 7, 2, 7, "Valid", Binary, nullptr},
    {2, 6, 2, 6, "Reserved", Binary, nullptr},
    {2, 5, 2, 5, "ILI", Binary, nullptr},
    {2, 4, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Field Replaceable Unit Code", Hex, nullptr},
    {8, 7, 15, 0, "Information", Hex, nullptr},
    {16, 7, 23, 0, "Command-Specific Information", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kDeviceDesignationDescriptor[] = {
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kMicrocodeActivationDescriptor[] = {
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 5, 0, "Microcode Activation Time", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr uint8_t kSenseKeySpecificType = 0x02;
constexpr uint8_t kAnotherProgressIndicationType = 0x0A;
constexpr uint8_t kDirectAccessBlockDeviceType = 0x0D;
constexpr uint8_t kDeviceDesignationType = 0x0E;
// Descriptor types whose bytes after a short fixed part are a list or a nested structure shown
// as one field: OSD attribute identification, user data segment referral, forwarded sense data.
constexpr int32_t kTrailingBodyStart[16] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 0};
constexpr const char* kTrailingBodyNames[16] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Attribute Identification",
    nullptr,
    nullptr,
    "User Data Segment Referral Descriptors",
    "Forwarded Sense Data",
    nullptr,
    nullptr,
    nullptr,
};
constexpr uint8_t kFirstVendorDescriptorType = 0x80;
constexpr int32_t kDescriptorArea = 8; // first byte of the first descriptor
// A sense-key-specific descriptor carries its three bytes at offsets 4 to 6, in a descriptor of
// eight bytes.
constexpr int32_t kSenseKeySpecificOffset = 4;
constexpr int32_t kSenseKeySpecificLast = 7;

const FieldTableEntry* BodyLayout(uint8_t type) {
    switch (type) {
    case 0x00:
        return kInformationDescriptor;
    case 0x01:
        return kCommandSpecificDescriptor;
    case 0x02:
        return kSenseKeySpecificDescriptor;
    case 0x03:
        return kFieldReplaceableUnitDescriptor;
    case 0x04:
        return kStreamCommandsDescriptor;
    case 0x05:
        return kBlockCommandsDescriptor;
    case 0x06:
        return kOsdObjectIdentificationDescriptor;
    case 0x07:
        return kOsdResponseIntegrityDescriptor;
    case 0x08:
        return kOsdAttributeIdentificationDescriptor;
    case 0x09:
        return kAtaStatusReturnDescriptor;
    case 0x0A:
        return kAnotherProgressIndicationDescriptor;
    case 0x0B:
        return kUserDataSegmentReferralDescriptor;
    case 0x0C:
        return kForwardedSenseDataDescriptor;
    case 0x0D:
        return kDirectAccessBlockDeviceDescriptor;
    case 0x0E:
        return kDeviceDesignationDescriptor;
    case 0x0F:
        return kMicrocodeActivationDescriptor;
    default:
        return nullptr;
    }
}

// One descriptor at `start` with the given additional length. A device that reports a shorter
// descriptor than its type needs gets only the fields its length covers, so that no field
// reaches into the next descriptor.
void DecodeDescriptor(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t start, uint8_t type,
                      uint8_t additionalLength, uint8_t senseKey, bool senseKeySpecificInArea,
                      int32_t highlight) {
    const int32_t length = additionalLength + 2;
    const int32_t headerIndex = fields.GetCount();
    DecodeFieldTable(context, fields, kSenseDescriptorHeader, 1, start, highlight);
    if (type >= kFirstVendorDescriptorType && fields.GetCount() > headerIndex)
        fields[headerIndex].m_strValue = StringPrintf("%02Xh (%s)", type, "Vendor Specific");

    const FieldTableEntry* body = BodyLayout(type);
    if (body == nullptr) {
        // Descriptor types without a layout of their own: the whole body as one field.
        const int32_t last = start + length - 1;
        if (length > 2 && context.Holds(1, last))
            AddField(fields, context, 1, "Vendor Specific", Hex, start + 2, 7, last, 0, highlight);
        return;
    }
    DecodeFieldTable(context, fields, body, 1, start, highlight, length);
    const bool carriesSenseKeySpecific =
        type == kSenseKeySpecificType || type == kDirectAccessBlockDeviceType;
    if (carriesSenseKeySpecific && senseKeySpecificInArea && kSenseKeySpecificOffset + 2 < length &&
        context.Holds(1, start + kSenseKeySpecificLast))
        DecodeSenseKeySpecific(context, fields, start + kSenseKeySpecificOffset, senseKey, highlight);
    if (type == kAnotherProgressIndicationType && length >= 8)
        SetProgressText(context, fields, start + 6);
    if (type == kAnotherProgressIndicationType && length >= 5)
        SetSenseCodeText(context, FindField(fields, start + 3, 7));
    const int32_t last = std::min(start + length, context.m_nDataLength) - 1;
    if (type == kDeviceDesignationType && last >= start + 7) {
        // A designation descriptor as the device identification page has it.
        AddDesignationDescriptorHeader(fields, context, start + 4, highlight);
        DecodeDesignator(fields, context, start + 8,
                         std::min<int32_t>(context.ByteAt(1, start + 7), last - start - 7),
                         context.ByteAt(1, start + 5) & 0x0F, highlight);
    } else if (type < 16 && kTrailingBodyNames[type] != nullptr && last >= start + kTrailingBodyStart[type]) {
        AddField(fields, context, 1, kTrailingBodyNames[type], Hex, start + kTrailingBodyStart[type], 7, last,
                 0, highlight);
    }
}

} // namespace

void DecodeDescriptorSense(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kDescriptorHeader, 1, 0, None);
    SetSenseCodeText(context, FindField(fields, 2, 7));

    const int32_t areaLength = context.ByteAt(1, 7); // additional sense length
    if (context.m_nDataLength <= kDescriptorArea || areaLength < 2)
        return;
    const uint8_t senseKey = context.ByteAt(1, 1) & 0x0F;
    int32_t highlight = Shade1;
    int32_t e = 0; // offset of the descriptor within the descriptor area
    do {
        const int32_t start = kDescriptorArea + e;
        if (!context.Holds(1, start + 1))
            break;
        const uint8_t type = context.ByteAt(1, start);
        const uint8_t additionalLength = context.ByteAt(1, start + 1);
        // The whole of a sense-key-specific descriptor must lie inside the additional sense length.
        const bool senseKeySpecificInArea = e + kSenseKeySpecificLast < areaLength;
        DecodeDescriptor(context, fields, start, type, additionalLength, senseKey, senseKeySpecificInArea,
                         highlight);
        e += additionalLength + 2;
        highlight = highlight == Shade1 ? Shade2 : Shade1;
    } while (e + 1 < areaLength);
}

} // namespace DatabaseEngine
