#include "common/OtherCommands.h"

#include "common/OtherCommandsShared.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr FieldTableEntry kReportLunsCdb[] = {
    {2, 7, 2, 0, "Select Report", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportLunsHeader[] = {
    {0, 7, 3, 0, "LUN List Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadMediaSerialNumberCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {6, 7, 9, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReadMediaSerialNumberHeader[] = {
    {0, 7, 3, 0, "Media Serial Number Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// A serial number up to this length reads best as one field; a longer one is cut into pieces.
constexpr int64_t kSerialNumberInOneField = 32;
constexpr int32_t kSerialNumberChunk = 4;

// Scanner commands (device type 6): CDB only.
constexpr FieldTableEntry kScan[] = {
    {4, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kSetWindow[] = {
    {6, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kGetWindow[] = {
    {1, 0, 1, 0, "Single", Binary, nullptr},
    {5, 7, 5, 0, "Window Identifier", Hex, nullptr},
    {6, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kScannerReadSend[] = {
    {2, 7, 2, 0, "Data Type Code", Hex, nullptr},
    {4, 7, 5, 0, "Data Type Qualifier", Hex, nullptr},
    {6, 7, 8, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kObjectPosition[] = {
    {1, 2, 1, 0, "Position Function", Hex, nullptr},
    {2, 7, 4, 0, "Count", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kGetDataBufferStatus[] = {
    {1, 0, 1, 0, "Wait", Binary, nullptr},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

struct ScannerLayout {
    uint8_t operationCode;
    const FieldTableEntry* layout;
};

constexpr ScannerLayout kScannerLayouts[] = {
    {0x1B, kScan},
    {0x24, kSetWindow},
    {0x25, kGetWindow},
    {0x28, kScannerReadSend},
    {0x2A, kScannerReadSend},
    {0x31, kObjectPosition},
    {0x34, kGetDataBufferStatus},
};

} // namespace

void DecodeReportLuns(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kReportLunsCdb, 0);
        return;
    }
    const int32_t n = context.m_nDataLength;
    if (context.m_pData == nullptr || n <= 0)
        return;
    DecodeFieldTable(context, fields, kReportLunsHeader, 1);
    if (n <= 8)
        return;
    const int64_t listLength = std::min<int64_t>(context.ReadAt(1, 0, 4), n - 8);
    int32_t highlight = Shade1;
    for (int64_t i = 0; i < listLength / 8; ++i) {
        const auto first = static_cast<int32_t>(8 + 8 * i);
        AddField(fields, context, 1, StringPrintf("LUN #%d", static_cast<int>(i)), Hex, first, 7, first + 7,
                 0, highlight);
        highlight = NextShade(highlight);
    }
}

void DecodeReadMediaSerialNumber(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kReadMediaSerialNumberCdb, 0);
        return;
    }
    const int32_t n = context.m_nDataLength;
    if (context.m_pData == nullptr || n <= 0)
        return;
    DecodeFieldTable(context, fields, kReadMediaSerialNumberHeader, 1);
    if (n < 5)
        return;
    const int64_t length = std::min<int64_t>(context.ReadAt(1, 0, 4), n - 4);
    if (length <= kSerialNumberInOneField)
        AddClippedRange(fields, context, "Media Serial Number", HexAscii, 4, length + 3, n, Shade1);
    else
        AddClippedChunks(fields, context, "Media Serial Number", HexAscii, 4, length + 3, n,
                         kSerialNumberChunk, Shade1);
}

void DecodeScannerCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0 || context.m_nCdbLength < 1)
        return;
    const uint8_t operationCode = context.m_pCdb[0];
    for (const ScannerLayout& row : kScannerLayouts) {
        if (row.operationCode == operationCode) {
            AddOperationCodeFields(context, fields);
            DecodeFieldTable(context, fields, row.layout, 0);
            return;
        }
    }
}

} // namespace DatabaseEngine
