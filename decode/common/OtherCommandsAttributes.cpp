// READ ATTRIBUTE (8Ch): attributes of the medium auxiliary memory.
#include "common/OtherCommands.h"
#include "common/OtherCommandsShared.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "tables/PageNames.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr ValueName kReadAttributeActions[] = {
    {0, "Attribute Values"}, {1, "Attribute List"},       {2, "Volume List"}, {3, "Partition List"},
    {4, "Restricted"},       {5, "Supported Attributes"}, kValueNameEnd,
};

constexpr ValueName kAttributeFormatNames[] = {
    {0, "Binary"},
    {1, "ASCII"},
    {2, "Text"},
    kValueNameEnd,
};

// MEDIUM TYPE attribute (0408h).
constexpr ValueName kMediumTypeNames[] = {
    {0x00, "Data Medium"},
    {0x01, "Cleaning Medium"},
    {0x80, "Write-once Medium"},
    kValueNameEnd,
};

constexpr FieldTableEntry kReadAttributeCdb[] = {
    {1, 4, 1, 0, "Service Action", Enumerated, kReadAttributeActions},
    {2, 7, 4, 0, "Restricted", Hex, nullptr},
    {5, 7, 5, 0, "Logical Volume Number", Hex, nullptr},
    {7, 7, 7, 0, "Partition Number", Hex, nullptr},
    {8, 7, 9, 0, "First Attribute Identifier", Hex, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    {14, 0, 14, 0, "CACHE", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAvailableData4[] = {
    {0, 7, 3, 0, "Available Data", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kAvailableData2[] = {
    {0, 7, 1, 0, "Available Data", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kAttributeHeader[] = {
    {0, 7, 1, 0, "Attribute Identifier", Hex, nullptr},
    {2, 7, 2, 7, "Read Only", Binary, nullptr},
    {2, 6, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 0, "Format", Enumerated, kAttributeFormatNames},
    {3, 7, 4, 0, "Attribute Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kMediumTypeValue[] = {
    {0, 7, 0, 0, "Attribute Value", Enumerated, kMediumTypeNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kVolumeList[] = {
    {2, 7, 2, 0, "First Volume Number", Hex, nullptr},
    {3, 7, 3, 0, "Number of Volumes Available", Hex, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kPartitionList[] = {
    {2, 7, 2, 0, "First Partition Number", Hex, nullptr},
    {3, 7, 3, 0, "Number of Partitions Available", Hex, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kAttributeHeaderLength = 5;
constexpr uint16_t kMediumTypeAttribute = 0x0408;
constexpr int32_t kAsciiFormat = 1;
// Longer ASCII values are cut into chunks so the grid stays readable.
constexpr int64_t kAsciiInOneField = 128;
constexpr int32_t kValueChunk = 8;

void NameAttribute(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset) {
    if (context.Holds(1, offset + 1))
        SetAttributeNameText(context, FindField(fields, offset, 7),
                             static_cast<uint16_t>(context.ReadAt(1, offset, 2)));
}

void DecodeAttributeValue(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t p, int64_t length,
                          int64_t end, int32_t highlight) {
    const int64_t first = int64_t{p} + kAttributeHeaderLength;
    const int64_t last = first + length - 1;
    const auto identifier = static_cast<uint16_t>(context.ReadAt(1, p, 2));
    if ((context.ByteAt(1, p + 2) & 0x03) == kAsciiFormat && length <= kAsciiInOneField)
        AddClippedRange(fields, context, "Attribute Value", Ascii, first, last, end, highlight);
    else if (identifier == kMediumTypeAttribute && length == 1)
        DecodeFieldTable(context, fields, kMediumTypeValue, 1, static_cast<int32_t>(first), highlight,
                         static_cast<int32_t>(std::min<int64_t>(end - first, 1)));
    else
        AddClippedChunks(fields, context, "Attribute Value", Hex, first, last, end, kValueChunk, highlight);
}

void DecodeAttributeValues(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kAvailableData4, 1);
    const int64_t end = ClippedEnd(context, 4 + int64_t(context.ReadAt(1, 0, 4)));
    int32_t highlight = Shade1;
    for (int64_t p = 4; p + kAttributeHeaderLength <= end;) {
        const auto base = static_cast<int32_t>(p);
        DecodeFieldTable(context, fields, kAttributeHeader, 1, base, highlight);
        NameAttribute(context, fields, base);
        const int64_t length = context.ReadAt(1, p + 3, 2);
        if (length != 0)
            DecodeAttributeValue(context, fields, base, length, end, highlight);
        p += kAttributeHeaderLength + length;
        highlight = NextShade(highlight);
    }
}

void DecodeAttributeList(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kAvailableData4, 1);
    const int64_t end = ClippedEnd(context, 4 + int64_t(context.ReadAt(1, 0, 4)));
    int32_t highlight = Shade1;
    for (int64_t p = 4; p + 2 <= end; p += 2) {
        const auto base = static_cast<int32_t>(p);
        AddField(fields, context, 1, "Attribute Identifier", Hex, base, 7, base + 1, 0, highlight);
        NameAttribute(context, fields, base);
        highlight = NextShade(highlight);
    }
}

void DecodeVolumeList(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kAvailableData2, 1);
    DecodeFieldTable(context, fields, kVolumeList, 1, 0, Shade1);
}

void DecodePartitionList(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kAvailableData2, 1);
    DecodeFieldTable(context, fields, kPartitionList, 1, 0, Shade1);
}

// SUPPORTED ATTRIBUTES returns its identifiers in the format of ATTRIBUTE LIST.
constexpr ServiceActionDecoder kAttributeServiceActions[] = {
    {0x00, kReadAttributeCdb, DecodeAttributeValues}, {0x01, kReadAttributeCdb, DecodeAttributeList},
    {0x02, kReadAttributeCdb, DecodeVolumeList},      {0x03, kReadAttributeCdb, DecodePartitionList},
    {0x05, kReadAttributeCdb, DecodeAttributeList},   {0x00, nullptr, nullptr},
};

} // namespace

void DecodeReadAttribute(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (context.m_nCdbLength < 2)
        return;
    DecodeByServiceAction(context, fields, isData, kAttributeServiceActions, context.m_pCdb[1] & 0x1F,
                          kReadAttributeCdb);
    if (isData == 0 && context.m_nCdbLength > 9)
        SetAttributeNameText(context, FindField(fields, 8, 7),
                             static_cast<uint16_t>(context.ReadAt(0, 8, 2)));
}

} // namespace DatabaseEngine
