// The one family of devices without a device type whose commands are known: the DIFA IM-SCSI
// measurement instrument. Its eight commands lie in the vendor-specific operation code group.
#include "common/OtherCommandsShared.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Plugins.h"
#include "tables/DeviceTypes.h"
#include "tables/OperationCodes.h"

namespace DatabaseEngine {

namespace {

// The vendor-specific group has no CONTROL byte by itself; this instrument keeps it in byte 5.
constexpr int32_t kControlByte = 5;
constexpr int32_t kChunkLength = 16;

constexpr FieldTableEntry kTransferLength34[] = {
    {3, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kAllocationLength34[] = {
    {3, 7, 4, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kTransferLength4[] = {
    {4, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kAllocationLength4[] = {
    {4, 7, 4, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
// SET SERIAL COMMUNICATIONS: no CDB fields of its own, no data layout.
constexpr FieldTableEntry kNoCdbFields[] = {kFieldTableEnd};

constexpr FieldTableEntry kCtlSettings[] = {
    {0, 7, 0, 2, "Reserved", Hex, nullptr},
    {0, 1, 0, 1, "ADC Start", Binary, nullptr},
    {0, 0, 0, 0, "DAC Start", Binary, nullptr},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kStiSettings[] = {
    {0, 7, 0, 2, "Reserved", Hex, nullptr},
    {0, 1, 0, 1, "Reserved", Binary, nullptr},
    {0, 0, 0, 0, "FIFO Overflow", Binary, nullptr},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kTimeout[] = {
    {0, 7, 3, 0, "Timeout (msec)", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Sixteen-byte chunks over the whole data, shaded in turn.
void AddChunks(const CLSDatabase& c, CLSFieldWndArray& fields, const char* name, int32_t format) {
    const int64_t n = c.m_pData != nullptr ? c.m_nDataLength : 0;
    int32_t shade = Shade1;
    for (int64_t first = 0; first < n; first += kChunkLength) {
        AddClippedRange(fields, c, name, format, first, first + kChunkLength - 1, n, shade);
        shade = NextShade(shade);
    }
}

// The CDB: operation code, the command's layout, then the CONTROL byte.
template <const FieldTableEntry* Cdb>
void DecodeDifaCdb(CLSDatabase& context, CLSFieldWndArray& fields) {
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, Cdb, 0);
    AddControlByteFields(context, fields, kControlByte);
}

template <const FieldTableEntry* Cdb, const FieldTableEntry* Data>
void DecodeDifaCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        DecodeDifaCdb<Cdb>(context, fields);
    else
        DecodeFieldTable(context, fields, Data, 1);
}

template <const FieldTableEntry* Cdb, int32_t Format>
void DecodeDifaChunks(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        DecodeDifaCdb<Cdb>(context, fields);
    else
        AddChunks(context, fields, Format == Ascii ? "Command" : "GPIO Data", Format);
}

// The transfer follows the length the CDB gives: bytes 3-4, or byte 4 alone.
CLSPluginBase::Lengths Length(const CLSPluginBase& c, int32_t index, int count) {
    CLSPluginBase::Lengths lengths;
    if (c.m_pData != nullptr && c.m_nDataLength != 0)
        lengths.hasNewLength = c.CdbValue(index, count, lengths.newLength);
    return lengths;
}
CLSPluginBase::Lengths LengthInBytes3To4(const CLSPluginBase& c) {
    return Length(c, 3, 2);
}
// SEND CTL SETTINGS carries its transfer length in byte 4 like the other one-byte commands.
CLSPluginBase::Lengths LengthInByte4(const CLSPluginBase& c) {
    return Length(c, 4, 1);
}

constexpr uint32_t kNoDeviceType = DeviceTypes({0x1F});

// clang-format off
constexpr OperationCodeEntry kDifaOperationCodes[] = {
    {0xC0, kAnyServiceAction, DirectionNotGiven, "Send Scadas II Command", kNoDeviceType, nullptr, LengthInBytes3To4, DecodeDifaChunks<kTransferLength34, Ascii>},
    {0xC1, kAnyServiceAction, DirectionNotGiven, "Read Scadas II Command", kNoDeviceType, nullptr, LengthInBytes3To4, DecodeDifaChunks<kAllocationLength34, Ascii>},
    {0xC2, kAnyServiceAction, DirectionNotGiven, "Send GPIO Data", kNoDeviceType, nullptr, LengthInBytes3To4, DecodeDifaChunks<kTransferLength34, Hex>},
    {0xC3, kAnyServiceAction, DirectionNotGiven, "Read GPIO Data", kNoDeviceType, nullptr, LengthInBytes3To4, DecodeDifaChunks<kAllocationLength34, Hex>},
    {0xC4, kAnyServiceAction, DirectionNotGiven, "Send CTL Settings", kNoDeviceType, nullptr, LengthInByte4, DecodeDifaCommand<kTransferLength4, kCtlSettings>},
    {0xC7, kAnyServiceAction, DirectionNotGiven, "Read STI Settings", kNoDeviceType, nullptr, LengthInByte4, DecodeDifaCommand<kAllocationLength4, kStiSettings>},
    {0xC8, kAnyServiceAction, DirectionNotGiven, "Set Timeout", kNoDeviceType, nullptr, LengthInByte4, DecodeDifaCommand<kTransferLength4, kTimeout>},
    {0xC9, kAnyServiceAction, DirectionNotGiven, "Set Serial Communications", kNoDeviceType, nullptr, nullptr, DecodeDifaCommand<kNoCdbFields, kNoCdbFields>},
    kOperationCodeTableEnd,
};
// clang-format on

constexpr OperationCodeEntry kNoOperationCodes[] = {kOperationCodeTableEnd};

} // namespace

// Other instruments may use the same vendor-specific codes for anything else.
const OperationCodeEntry* CLSPluginType1F::OperationCodes() const {
    return IsDifaImScsiDevice() ? kDifaOperationCodes : kNoOperationCodes;
}

int32_t CLSPluginType1F::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    return DecodeByTable(fields, isData);
}

} // namespace DatabaseEngine
