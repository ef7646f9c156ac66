#include "common/SenseData.h"
#include "common/SenseLayouts.h"

namespace DatabaseEngine {

namespace {

constexpr ValueName kCommandOrData[] = {{0, "Data"}, {1, "CDB"}, kValueNameEnd};

// SKSV clear, or a sense key that defines no sense-key-specific information.
constexpr FieldTableEntry kNotValid[] = {
    {0, 7, 0, 7, "SKSV", Binary, nullptr},
    {0, 6, 2, 0, "Sense Key Specific", Hex, nullptr},
    kFieldTableEnd,
};

// ILLEGAL REQUEST: where in the CDB or parameter data the device found the fault.
constexpr FieldTableEntry kFieldPointer[] = {
    {0, 7, 0, 7, "SKSV", Binary, nullptr},
    {0, 6, 0, 6, "C/D", Enumerated, kCommandOrData},
    {0, 5, 0, 4, "Reserved", Binary, nullptr},
    {0, 3, 0, 3, "BPV", Binary, nullptr},
    {0, 2, 0, 0, "Bit Pointer", Hex, nullptr},
    {1, 7, 2, 0, "Field Pointer", HexDecimal, nullptr},
    kFieldTableEnd,
};

// RECOVERED ERROR, MEDIUM ERROR, HARDWARE ERROR.
constexpr FieldTableEntry kActualRetryCount[] = {
    {0, 7, 0, 7, "SKSV", Binary, nullptr},
    {0, 6, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 2, 0, "Actual Retry Count", HexDecimal, nullptr},
    kFieldTableEnd,
};

// NO SENSE and NOT READY: how far a format, sanitize or self-test has come, in 65536ths.
constexpr FieldTableEntry kProgressIndication[] = {
    {0, 7, 0, 7, "SKSV", Binary, nullptr},
    {0, 6, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 2, 0, "Progress Indication", Hex, nullptr},
    kFieldTableEnd,
};

// COPY ABORTED: the segment descriptor and the byte in it that stopped the copy.
constexpr FieldTableEntry kSegmentPointer[] = {
    {0, 7, 0, 7, "SKSV", Binary, nullptr},
    {0, 6, 0, 6, "Reserved", Binary, nullptr},
    {0, 5, 0, 5, "SD", Binary, nullptr},
    {0, 4, 0, 4, "Reserved", Binary, nullptr},
    {0, 3, 0, 3, "BPV", Binary, nullptr},
    {0, 2, 0, 0, "Bit Pointer", Hex, nullptr},
    {1, 7, 2, 0, "Field Pointer", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry* LayoutFor(bool sksv, uint8_t senseKey) {
    if (!sksv)
        return kNotValid;
    switch (senseKey) {
    case 0x0:
    case 0x2:
        return kProgressIndication;
    case 0x1:
    case 0x3:
    case 0x4:
        return kActualRetryCount;
    case 0x5:
        return kFieldPointer;
    case 0xA:
        return kSegmentPointer;
    default:
        return kNotValid;
    }
}

} // namespace

void DecodeSenseKeySpecific(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset,
                            uint8_t senseKey, int32_t highlight) {
    const bool sksv = (context.ByteAt(1, offset) & 0x80) != 0;
    const FieldTableEntry* layout = LayoutFor(sksv, senseKey & 0x0F);
    DecodeFieldTable(context, fields, layout, 1, offset, highlight);
    if (layout == kProgressIndication)
        SetProgressText(context, fields, offset + 1);
}

} // namespace DatabaseEngine
