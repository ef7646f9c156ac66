#include "common/BufferCommands.h"

#include "common/OtherCommandsShared.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr ValueName kWriteModeNames[] = {
    {0x00, "Write combined header and data"},
    {0x01, "Vendor Specific"},
    {0x02, "Write data"},
    {0x04, "Download microcode"},
    {0x05, "Download microcode and save"},
    {0x06, "Download microcode with offsets"},
    {0x07, "Download microcode with offsets and save"},
    {0x0A, "Echo buffer"},
    {0x0D, "Download microcode with offsets, select activation events, save and defer activate"}, // SPC-4
    {0x0E, "Download microcode with offsets, save and defer activate"},                           // SPC-4
    {0x0F, "Activate deferred microcode"},                                                        // SPC-4
    {0x1A, "Enable expander communications protocol and Echo buffer"},
    {0x1B, "Disable expander communications protocol"},
    {0x1C, "Download application log"},
    kValueNameEnd,
};

constexpr ValueName kReadModeNames[] = {
    {0x00, "Combined header and data"},
    {0x01, "Vendor Specific"},
    {0x02, "Data"},
    {0x03, "Descriptor"},
    {0x0A, "Echo buffer"},
    {0x0B, "Echo buffer descriptor"},
    {0x1A, "Enable expander communications protocol and Echo buffer"},
    {0x1C, "Error history"}, // SPC-4
    kValueNameEnd,
};

// SPC-4 gave bits 7-5 of byte 1 to the MODE SPECIFIC field (the activation events of mode 0Dh,
// for one).
constexpr FieldTableEntry kWriteBufferCdb[] = {
    {1, 7, 1, 5, "Mode Specific", Hex, nullptr},
    {1, 4, 1, 0, "Mode", Enumerated, kWriteModeNames},
    {2, 7, 2, 0, "Buffer ID", HexDecimal, nullptr},
    {3, 7, 5, 0, "Buffer Offset", HexDecimal, nullptr},
    {6, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadBufferCdb[] = {
    {1, 7, 1, 5, "Mode Specific", Hex, nullptr},
    {1, 4, 1, 0, "Mode", Enumerated, kReadModeNames},
    {2, 7, 2, 0, "Buffer ID", HexDecimal, nullptr},
    {3, 7, 5, 0, "Buffer Offset", HexDecimal, nullptr},
    {6, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// READ BUFFER data by mode.
constexpr FieldTableEntry kCombinedHeader[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 3, 0, "Buffer Capacity", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBufferDescriptor[] = {
    {0, 7, 0, 0, "Offset Boundary", HexDecimal, nullptr},
    {1, 7, 3, 0, "Buffer Capacity", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kEchoBufferDescriptor[] = {
    {0, 7, 0, 1, "Reserved", Hex, nullptr},        {0, 0, 0, 0, "EBOS", Binary, nullptr},
    {1, 7, 1, 7, "Reserved", Hex, nullptr},        {2, 7, 2, 5, "Reserved", Hex, nullptr},
    {2, 4, 3, 0, "Buffer Capacity", Hex, nullptr}, kFieldTableEnd,
};

const FieldTableEntry* ReadBufferDataLayout(uint8_t mode) {
    switch (mode) {
    case 0x00:
        return kCombinedHeader;
    case 0x03:
        return kBufferDescriptor;
    case 0x0B:
        return kEchoBufferDescriptor;
    default:
        return nullptr;
    }
}

// ---- SAF-TE ----

constexpr ValueName kSafteCommandNames[] = {
    {0x00, "Read Enclosure Configuration"},
    {0x01, "Read Enclosure Status"},
    {0x02, "Read Usage Statistics"},
    {0x03, "Read Device Insertions"},
    {0x04, "Read Device Slot Status"},
    {0x05, "Read Global Flags"},
    {0x10, "Write Device Slot Status"},
    {0x11, "Set SCSI ID"},
    {0x12, "Perform Slot Operation"},
    {0x13, "Set Fan Speed"},
    {0x14, "Activate Power Supply"},
    {0x15, "Send Global Flags"},
    kValueNameEnd,
};

constexpr FieldTableEntry kSafteWriteBufferCdb[] = {
    {1, 4, 1, 0, "Mode", Enumerated, kWriteModeNames},
    {7, 7, 8, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSafteReadBufferCdb[] = {
    {1, 4, 1, 0, "Mode", Enumerated, kReadModeNames},
    {2, 7, 2, 0, "SAF-TE Buffer ID", Enumerated, kSafteCommandNames},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSafteWriteHeader[] = {
    {0, 7, 0, 0, "Operation Code", Enumerated, kSafteCommandNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSaftePerformSlotOperation[] = {
    {1, 7, 1, 0, "Slot Number", Hex, nullptr},
    {2, 7, 2, 3, "Reserved", Hex, nullptr},
    {2, 2, 2, 2, "Identify", Binary, nullptr},
    {2, 1, 2, 1, "Prepare For Insertion Or Removal", Binary, nullptr},
    {2, 0, 2, 0, "Prepare For Operation", Binary, nullptr},
    kFieldTableEnd,
};

// The read form (buffer 04h) has all four bytes; the write form (command 10h) the first three.
constexpr FieldTableEntry kSafteSlotStatus[] = {
    {0, 7, 0, 7, "Unconfigured", Binary, nullptr},
    {0, 6, 0, 6, "Predicted Fault", Binary, nullptr},
    {0, 5, 0, 5, "Parity Check", Binary, nullptr},
    {0, 4, 0, 4, "In Critical Array", Binary, nullptr},
    {0, 3, 0, 3, "In Failed Array", Binary, nullptr},
    {0, 2, 0, 2, "Device Rebuilding", Binary, nullptr},
    {0, 1, 0, 1, "Device Fault", Binary, nullptr},
    {0, 0, 0, 0, "No Error", Binary, nullptr},
    {1, 7, 1, 2, "Reserved", Hex, nullptr},
    {1, 1, 1, 1, "Rebuild Stopped", Binary, nullptr},
    {1, 0, 1, 0, "Hot Spare", Binary, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 3, "Reserved", Hex, nullptr},
    {3, 2, 3, 2, "Prepared For Operation", Binary, nullptr},
    {3, 1, 3, 1, "Ready for Insertion/Removal", Binary, nullptr},
    {3, 0, 3, 0, "Device Inserted", Binary, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kWriteSlotEntryLength = 3;
constexpr int32_t kReadSlotEntryLength = 4;

constexpr FieldTableEntry kSafteEnclosureConfiguration[] = {
    {0, 7, 0, 0, "Number of Fans", Hex, nullptr},
    {1, 7, 1, 0, "Number of Power Supplies", Hex, nullptr},
    {2, 7, 2, 0, "Number of Device Slots", Hex, nullptr},
    {3, 7, 3, 0, "Door Lock Installed", Hex, nullptr},
    {4, 7, 4, 0, "Number of Temperature Sensors", Hex, nullptr},
    {5, 7, 5, 0, "Audible Alarm Installed", Hex, nullptr},
    {6, 7, 6, 7, "Celsius", Binary, nullptr},
    {6, 6, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 0, "Number of Thermostats", Hex, nullptr},
    {7, 7, 10, 0, "Reserved", Hex, nullptr},
    {11, 7, 14, 0, "Reserved", Hex, nullptr},
    {15, 7, 18, 0, "Reserved", Hex, nullptr},
    {19, 7, 22, 0, "Reserved", Hex, nullptr},
    {23, 7, 26, 0, "Reserved", Hex, nullptr},
    {27, 7, 30, 0, "Reserved", Hex, nullptr},
    {31, 7, 34, 0, "Reserved", Hex, nullptr},
    {35, 7, 38, 0, "Reserved", Hex, nullptr},
    {39, 7, 42, 0, "Reserved", Hex, nullptr},
    {43, 7, 46, 0, "Reserved", Hex, nullptr},
    {47, 7, 50, 0, "Reserved", Hex, nullptr},
    {51, 7, 54, 0, "Reserved", Hex, nullptr},
    {55, 7, 58, 0, "Reserved", Hex, nullptr},
    {59, 7, 62, 0, "Reserved", Hex, nullptr},
    {63, 7, 63, 0, "Number of Vendor Specific Bytes", Hex, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kSafteVendorSpecificStart = 64;

// SAF-TE runs over the vendor specific buffer mode; the device layer marks a SAF-TE processor.
bool UsesSafte(const CLSDatabase& context) {
    return context.IsSafteProcessor() && (context.ByteAt(0, 1) & 0x0F) == 0x01;
}

// Slot status entries from `first`, `entryLength` apart, at most `count` of them. A slot whose
// first byte is zero ends the list: the device fills the rest of the buffer with zeros.
void AddSlotStatusEntries(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t first,
                          int32_t entryLength, int32_t count) {
    int32_t shade = Shade1;
    for (int32_t i = 0, offset = first; i < count; ++i, offset += entryLength) {
        if (context.Holds(1, offset) && context.m_pData[offset] == 0)
            break;
        DecodeFieldTable(context, fields, kSafteSlotStatus, 1, offset, shade, entryLength);
        shade = NextShade(shade);
    }
}

int32_t SafteTransferLength(const CLSDatabase& context) {
    return static_cast<int32_t>(context.ReadAt(0, 7, 2));
}

void DecodeSafteWriteData(const CLSDatabase& context, CLSFieldWndArray& fields) {
    const int32_t length = context.m_nDataLength;
    DecodeFieldTable(context, fields, kSafteWriteHeader, 1);
    switch (context.m_pData[0]) {
    case 0x10: { // byte 0 is the command; the slots follow
        const int32_t count = std::min((SafteTransferLength(context) - 1) / kWriteSlotEntryLength,
                                       (length - 1) / kWriteSlotEntryLength);
        AddSlotStatusEntries(context, fields, 1, kWriteSlotEntryLength, count);
        break;
    }
    case 0x12:
        DecodeFieldTable(context, fields, kSaftePerformSlotOperation, 1, 0, Shade1);
        break;
    default:
        break;
    }
}

void DecodeSafteReadData(const CLSDatabase& context, CLSFieldWndArray& fields) {
    const int32_t length = context.m_nDataLength;
    switch (context.ByteAt(0, 2)) {
    case 0x00: {
        DecodeFieldTable(context, fields, kSafteEnclosureConfiguration, 1);
        if (context.Holds(1, kSafteVendorSpecificStart - 1)) {
            const int32_t vendorBytes = context.ByteAt(1, kSafteVendorSpecificStart - 1);
            AddClippedRange(fields, context, "Vendor Specific", HexAscii, kSafteVendorSpecificStart,
                            kSafteVendorSpecificStart + vendorBytes - 1, length, None);
        }
        break;
    }
    case 0x04: {
        // The slots start at byte 0, so the allocation length counts them whole.
        const int32_t count =
            std::min(SafteTransferLength(context) / kReadSlotEntryLength, length / kReadSlotEntryLength);
        AddSlotStatusEntries(context, fields, 0, kReadSlotEntryLength, count);
        break;
    }
    default:
        break;
    }
}

} // namespace

void DecodeWriteBuffer(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const bool safte = UsesSafte(context);
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, safte ? kSafteWriteBufferCdb : kWriteBufferCdb, 0);
        return;
    }
    // Outside SAF-TE the parameter data is microcode or buffer contents: nothing to lay out.
    if (safte && context.m_pData != nullptr && context.m_nDataLength > 0)
        DecodeSafteWriteData(context, fields);
}

void DecodeReadBuffer(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    const bool safte = UsesSafte(context);
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, safte ? kSafteReadBufferCdb : kReadBufferCdb, 0);
        return;
    }
    if (context.m_pData == nullptr || context.m_nDataLength <= 0)
        return;
    if (const FieldTableEntry* layout = ReadBufferDataLayout(context.ByteAt(0, 1) & 0x1F))
        DecodeFieldTable(context, fields, layout, 1);
    if (safte)
        DecodeSafteReadData(context, fields);
}

} // namespace DatabaseEngine
