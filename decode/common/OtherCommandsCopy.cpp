// Third-party copy: EXTENDED COPY (LID1) parameter lists and RECEIVE ROD TOKEN INFORMATION data.
#include "common/InquiryData.h"
#include "common/OtherCommands.h"
#include "common/OtherCommandsShared.h"
#include "common/SenseData.h"
#include "common/Vpd.h"
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "tables/CodeSets.h"

#include <algorithm>
#include <memory>

namespace DatabaseEngine {

namespace {

constexpr FieldTableEntry kExtendedCopyCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 13, 0, "Parameter List Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kExtendedCopyHeader[] = {
    {0, 7, 0, 0, "List Identifier", Hex, nullptr},
    {1, 7, 1, 6, "Reserved", Hex, nullptr},
    {1, 5, 1, 5, "STR", Binary, nullptr},
    {1, 4, 1, 3, "List ID Usage", Binary, nullptr},
    {1, 2, 1, 0, "Priority", Hex, nullptr},
    {2, 7, 3, 0, "CSCD Descriptor List Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 11, 0, "Segment Descriptor List Length", HexDecimal, nullptr},
    {12, 7, 15, 0, "Inline Data Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr ValueName kCscdTypeNames[] = {
    {0xE0, "Fibre Channel N_Port_Name CSCD descriptor"},
    {0xE1, "Fibre Channel N_Port_ID CSCD descriptor"},
    {0xE2, "Fibre Channel N_Port_ID With N_Port_Name"},
    {0xE3, "Parallel Interface T_L CSCD descriptor"},
    {0xE4, "Identification Descriptor CSCD descriptor"},
    {0xE5, "IPv4 CSCD descriptor"},
    {0xE6, "Alias CSCD descriptor"},
    {0xE7, "RDMA CSCD descriptor"},
    {0xE8, "IEEE 1394 EUI-64 CSCD descriptor"},
    {0xE9, "SAS Serial SCSI Protocol CSCD descriptor"},
    {0xEA, "IPv6 CSCD descriptor"},
    {0xEB, "IP Copy Service CSCD descriptor"},
    {0xFE, "ROD CSCD descriptor"},
    kValueNameEnd,
};

constexpr ValueName kLuIdTypeNames[] = {
    {0, "SAM-5"},
    {1, "Proxy Token"},
    kValueNameEnd,
};

constexpr FieldTableEntry kCscdDescriptor[] = {
    {0, 7, 0, 0, "Descriptor Type Code", Enumerated, kCscdTypeNames},
    {1, 7, 1, 6, "LU ID Type", Enumerated, kLuIdTypeNames},
    {1, 5, 1, 5, "Obsolete", Binary, nullptr},
    {1, 4, 1, 0, "Peripheral Device Type", Enumerated, kPeripheralDeviceTypeNames},
    {2, 7, 3, 0, "Relative Initiator Port Identifier", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kIdentificationCscd[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 0, "Code Set", Enumerated, kCodeSetNames},
    {5, 7, 5, 6, "Reserved", Hex, nullptr},
    {5, 5, 5, 4, "Association", Enumerated, kAssociationNames},
    {5, 3, 5, 0, "Designator Type", Enumerated, kDesignatorTypeNames},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Designator Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Device type specific parameters: their layout follows the CSCD's own peripheral device type.
constexpr FieldTableEntry kBlockDeviceParameters[] = {
    {28, 7, 28, 3, "Reserved", Hex, nullptr},
    {28, 2, 28, 2, "Pad", Binary, nullptr},
    {28, 1, 28, 0, "Reserved", Hex, nullptr},
    {29, 7, 31, 0, "Disk Block Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kStreamDeviceParameters[] = {
    {28, 7, 28, 3, "Reserved", Hex, nullptr},
    {28, 2, 28, 2, "Pad", Binary, nullptr},
    {28, 1, 28, 1, "Reserved", Binary, nullptr},
    {28, 0, 28, 0, "Fixed", Binary, nullptr},
    {29, 7, 31, 0, "Stream Block Length", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr FieldTableEntry kProcessorDeviceParameters[] = {
    {28, 7, 28, 3, "Reserved", Hex, nullptr},
    {28, 2, 28, 2, "Pad", Binary, nullptr},
    {28, 1, 28, 0, "Reserved", Hex, nullptr},
    {29, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

struct DeviceTypeParameters {
    uint8_t peripheralDeviceType;
    const FieldTableEntry* layout;
};

constexpr DeviceTypeParameters kDeviceTypeParameters[] = {
    {0x00, kBlockDeviceParameters}, {0x01, kStreamDeviceParameters}, {0x03, kProcessorDeviceParameters},
    {0x04, kBlockDeviceParameters}, {0x05, kBlockDeviceParameters},  {0x07, kBlockDeviceParameters},
    {0x0E, kBlockDeviceParameters},
};

constexpr ValueName kSegmentTypeNames[] = {
    {0x00, "block->stream"},
    {0x01, "stream->block"},
    {0x02, "block->block"},
    {0x03, "stream->stream"},
    {0x04, "inline->stream"},
    {0x05, "embedded->stream"},
    {0x06, "stream->discard"},
    {0x07, "Verify CSCD"},
    {0x08, "block<o>->stream"},
    {0x09, "stream->block<o>"},
    {0x0A, "block<o>->block<o>"},
    {0x0B, "block->stream+application client"},
    {0x0C, "stream->block+application client"},
    {0x0D, "block->block+application client"},
    {0x0E, "stream->stream+application client"},
    {0x0F, "stream->discard+application client"},
    {0x10, "filemark->tape"},
    {0x11, "space->tape"},
    {0x12, "locate->tape"},
    {0x13, "<i>tape-><i>tape"},
    {0x14, "Register persistent reservation key"},
    {0x15, "Third party persistent reservations source I_T nexus"},
    {0x16, "<i>block-><i>block"},
    {0xBE, "ROD<-block ranges(n)"},
    {0xBF, "ROD<-block range(1)"},
    kValueNameEnd,
};

constexpr FieldTableEntry kSegmentHeader[] = {
    {0, 7, 0, 0, "Descriptor Type Code", Enumerated, kSegmentTypeNames},
    {1, 7, 1, 2, "Reserved", Hex, nullptr},
    {1, 1, 1, 1, "DC", Binary, nullptr},
    {1, 0, 1, 0, "CAT", Binary, nullptr},
    {2, 7, 3, 0, "Descriptor Length", HexDecimal, nullptr},
    {4, 7, 5, 0, "Source CSCD Descriptor ID", Hex, nullptr},
    {6, 7, 7, 0, "Destination CSCD Descriptor ID", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kBlockToBlockSegment[] = {
    {8, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 11, 0, "Block Device Number of Blocks", HexDecimal, nullptr},
    {12, 7, 19, 0, "Source Block Device Logical Block Address", Hex, nullptr},
    {20, 7, 27, 0, "Destination Block Device Logical Block Address", Hex, nullptr},
    kFieldTableEnd,
};

constexpr uint8_t kIdentificationCscdType = 0xE4;
constexpr uint8_t kBlockToBlock = 0x02;
constexpr uint8_t kBlockToBlockWithClient = 0x0D;
constexpr int32_t kParameterListHeader = 16;
constexpr int32_t kCscdLength = 32;
constexpr int32_t kCscdDesignator = 8;
constexpr int32_t kCscdDesignatorRoom = 20; // designator bytes 8-27, zero padded
constexpr int32_t kCscdDeviceParameters = 28;
constexpr int32_t kChunk = 4;

constexpr FieldTableEntry kRodTokenInformationCdb[] = {
    {1, 4, 1, 0, "Service Action", Hex, nullptr},
    {2, 7, 5, 0, "List Identifier", Hex, nullptr},
    {10, 7, 13, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRodTokenInformationFixed[] = {
    {0, 7, 3, 0, "Available Data", HexDecimal, nullptr},
    {4, 7, 4, 5, "Reserved", Hex, nullptr},
    {4, 4, 4, 0, "Response to Service Action", Hex, nullptr},
    {5, 7, 5, 7, "Reserved", Binary, nullptr},
    {5, 6, 5, 0, "Copy Operation Status", Hex, nullptr},
    {6, 7, 7, 0, "Operation Counter", Hex, nullptr},
    {8, 7, 11, 0, "Estimated Status Update Delay", Hex, nullptr},
    {12, 7, 12, 0, "Extended Copy Completion Status", Hex, nullptr},
    {13, 7, 13, 0, "Length of the Sense Data Field", HexDecimal, nullptr},
    {14, 7, 14, 0, "Sense Data Length", HexDecimal, nullptr},
    {15, 7, 15, 0, "Transfer Count Units", HexDecimal, nullptr},
    {16, 7, 23, 0, "Transfer Count", Hex, nullptr},
    {24, 7, 25, 0, "Segments Processed", Hex, nullptr},
    {26, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kRodTokenDescriptorsLength[] = {
    {0, 7, 3, 0, "ROD Token Descriptors Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// A ROD token, from its first byte.
constexpr FieldTableEntry kRodToken[] = {
    {0, 7, 3, 0, "ROD Type", Hex, nullptr},
    {4, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "ROD Token Length", HexDecimal, nullptr},
    {8, 7, 15, 0, "Copy Manager ROD Token Identifier", Hex, nullptr},
    {16, 7, 47, 0, "Creator Logical Unit Descriptor", Hex, nullptr},
    {48, 7, 63, 0, "Number of Bytes Represented", Hex, nullptr},
    {64, 7, 95, 0, "ROD Token Type Specific Data", Hex, nullptr},
    {96, 7, 127, 0, "Device Type Specific Data", Hex, nullptr},
    kFieldTableEnd,
};

constexpr int32_t kRodTokenInformationHeader = 32;
constexpr int32_t kRodTokenFixedPart = 130; // descriptor ID and the ROD token up to byte 127
constexpr int32_t kRodTokenChunk = 8;

void DecodeDeviceTypeParameters(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t p,
                                int32_t highlight) {
    const uint8_t deviceType = context.ByteAt(1, p + 1) & 0x1F;
    for (const DeviceTypeParameters& row : kDeviceTypeParameters) {
        if (row.peripheralDeviceType == deviceType) {
            DecodeFieldTable(context, fields, row.layout, 1, p, highlight);
            return;
        }
    }
    AddClippedChunks(fields, context, "Device Type Specific Parameters", Hex,
                     int64_t{p} + kCscdDeviceParameters, int64_t{p} + kCscdLength - 1, context.m_nDataLength,
                     kChunk, highlight);
}

void DecodeCscdDescriptor(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t p,
                          int32_t highlight) {
    DecodeFieldTable(context, fields, kCscdDescriptor, 1, p, highlight);
    const int64_t parametersEnd = int64_t{p} + kCscdDeviceParameters;
    if (context.ByteAt(1, p) == kIdentificationCscdType) {
        DecodeFieldTable(context, fields, kIdentificationCscd, 1, p, highlight);
        if (!context.Holds(1, p + 7))
            return;
        const int32_t designatorStart = p + kCscdDesignator;
        const int32_t length = std::min({int32_t{context.ByteAt(1, p + 7)}, kCscdDesignatorRoom,
                                         std::max(context.m_nDataLength - designatorStart, 0)});
        DecodeDesignator(fields, context, designatorStart, length, context.ByteAt(1, p + 5) & 0x0F,
                         highlight);
        AddClippedChunks(fields, context, "Reserved", Hex, designatorStart + length, parametersEnd - 1,
                         parametersEnd, kChunk, highlight);
    } else {
        AddClippedChunks(fields, context, "CSCD Descriptor Parameters", Hex, int64_t{p} + 4,
                         parametersEnd - 1, parametersEnd, kChunk, highlight);
    }
    DecodeDeviceTypeParameters(context, fields, p, highlight);
}

void DecodeExtendedCopyParameters(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kExtendedCopyHeader, 1);
    const int32_t n = context.m_nDataLength;
    if (n < kParameterListHeader)
        return;
    const int64_t cscdListLength = context.ReadAt(1, 2, 2);
    int64_t segmentListLength = context.ReadAt(1, 8, 4);
    int64_t p = kParameterListHeader;
    int32_t highlight = Shade1;
    for (int64_t i = 0; i < cscdListLength / kCscdLength; ++i, p += kCscdLength) {
        if (p >= n)
            return;
        DecodeCscdDescriptor(context, fields, static_cast<int32_t>(p), highlight);
        highlight = NextShade(highlight);
    }
    while (segmentListLength > 0 && p < n) {
        const auto base = static_cast<int32_t>(p);
        const int64_t length = context.ReadAt(1, p + 2, 2);
        DecodeFieldTable(context, fields, kSegmentHeader, 1, base, highlight, LimitFrom(length + 4, 0));
        if (!context.Holds(1, p + 3))
            return;
        const uint8_t type = context.ByteAt(1, p);
        if (length != 0) {
            if (type == kBlockToBlock || type == kBlockToBlockWithClient)
                DecodeFieldTable(context, fields, kBlockToBlockSegment, 1, base, highlight,
                                 LimitFrom(length + 4, 0));
            else
                AddClippedChunks(fields, context, "Segment Descriptor Parameters", Hex, p + 8, p + length + 3,
                                 p + length + 4, kChunk, highlight);
        }
        p += length + 4;
        segmentListLength -= length + 4;
        highlight = NextShade(highlight);
    }
}

// Sense data of the copy operation, decoded on its own and moved to where it sits in the data.
void DecodeEmbeddedSense(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset,
                         int32_t length) {
    CLSDatabase sense = context;
    sense.m_pData = context.m_pData + offset;
    sense.m_nDataLength = length;
    CLSFieldWndArray senseFields;
    DecodeSenseData(sense, senseFields, false);
    for (const CLSFieldWnd& field : senseFields) {
        CLSFieldWnd& moved = *fields.Add(field);
        moved.m_nStartByte += offset;
        moved.m_nEndByte += offset;
        // A finding keeps its colour; everything else shows as one block of sense data.
        if (moved.m_nHighlight != Error && moved.m_nHighlight != Warning)
            moved.m_nHighlight = Shade1;
    }
}

void DecodeRodTokenInformationData(const CLSDatabase& context, CLSFieldWndArray& fields) {
    DecodeFieldTable(context, fields, kRodTokenInformationFixed, 1);
    const int32_t n = context.m_nDataLength;
    if (n <= kRodTokenInformationHeader)
        return;
    const int32_t senseLength = context.ByteAt(1, 13);
    if (senseLength != 0)
        DecodeEmbeddedSense(context, fields, kRodTokenInformationHeader,
                            std::min(senseLength, n - kRodTokenInformationHeader));
    const int32_t lengthField = kRodTokenInformationHeader + senseLength;
    DecodeFieldTable(context, fields, kRodTokenDescriptorsLength, 1, lengthField, Shade2);
    const int64_t end =
        ClippedEnd(context, int64_t{lengthField} + 4 + int64_t(context.ReadAt(1, lengthField, 4)));
    int32_t highlight = Shade1;
    for (int64_t p = lengthField + 4; p < end;) {
        const auto base = static_cast<int32_t>(p);
        AddClippedRange(fields, context, "ID for Creating ROD CSCD Descriptor", Hex, p, p + 1, end,
                        highlight);
        DecodeFieldTable(context, fields, kRodToken, 1, base + 2, highlight, LimitFrom(end, base + 2));
        if (p + kRodTokenFixedPart > end)
            return;
        const int64_t tokenLength = context.ReadAt(1, p + 8, 2);
        AddClippedChunks(fields, context, "ROD Token Type and Copy Manager Specific Data", Hex,
                         p + kRodTokenFixedPart, p + tokenLength + 9, end, kRodTokenChunk, highlight);
        p += tokenLength + 10;
        highlight = NextShade(highlight);
    }
}

const ServiceActionDecoder kExtendedCopy[] = {
    {0x00, kExtendedCopyCdb, DecodeExtendedCopyParameters},
    {0x00, nullptr, nullptr},
};

const ServiceActionDecoder kRodTokenInformation[] = {
    {0x07, kRodTokenInformationCdb, DecodeRodTokenInformationData},
    {0x00, nullptr, nullptr},
};

} // namespace

void DecodeExtendedCopy(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeByServiceAction(context, fields, isData, kExtendedCopy, context.ByteAt(0, 1) & 0x1F);
}

void DecodeRodTokenInformation(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    DecodeByServiceAction(context, fields, isData, kRodTokenInformation, context.ByteAt(0, 1) & 0x1F);
}

} // namespace DatabaseEngine
