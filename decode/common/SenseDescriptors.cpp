#include "common/SenseData.h"
#include "common/SenseLayouts.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "disklens/SenseCodes.h"

namespace DatabaseEngine {

namespace {

// Bytes 4 to 6 are reserved; the coverage step turns them into "Reserved" fields.
constexpr FieldTableEntry kDescriptorHeader[] = {
    {0, 6, 0, 0, "Response Code", Enumerated, kSenseResponseCodes},
    {1, 3, 1, 0, "Sense Key", Enumerated, kSenseKeyNames},
    {2, 7, 3, 0, "Additional Sense Code / Qualifier", Hex, nullptr},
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

constexpr uint8_t kSenseKeySpecificType = 0x02;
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
    if (type == kSenseKeySpecificType && senseKeySpecificInArea && kSenseKeySpecificOffset + 2 < length &&
        context.Holds(1, start + kSenseKeySpecificLast))
        DecodeSenseKeySpecific(context, fields, start + kSenseKeySpecificOffset, senseKey, highlight);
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
