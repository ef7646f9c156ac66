#include "common/OtherCommandsShared.h"

#include "disklens/FieldOps.h"
#include "tables/ProtocolIdentifiers.h"

#include <algorithm>
#include <climits>

namespace DatabaseEngine {

namespace {

constexpr int32_t kSasProtocol = 6;

constexpr FieldTableEntry kTransportIdHeader[] = {
    {0, 7, 0, 6, "Format Code", Binary, nullptr},
    {0, 5, 0, 4, "Reserved", Hex, nullptr},
    {0, 3, 0, 0, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSasTransportId[] = {
    {1, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 11, 0, "SAS Address", Hex, nullptr},
    {12, 7, 23, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

} // namespace

const ServiceActionDecoder* FindServiceAction(const ServiceActionDecoder* rows, uint8_t serviceAction) {
    for (; rows->cdbLayout != nullptr; ++rows) {
        if (rows->serviceAction == serviceAction)
            return rows;
    }
    return nullptr;
}

void DecodeByServiceAction(const CLSDatabase& context, CLSFieldWndArray& fields, int isData,
                           const ServiceActionDecoder* rows, uint8_t serviceAction,
                           const FieldTableEntry* otherCdbLayout) {
    const ServiceActionDecoder* row = FindServiceAction(rows, serviceAction);
    const FieldTableEntry* cdbLayout = row != nullptr ? row->cdbLayout : otherCdbLayout;
    if (cdbLayout == nullptr)
        return;
    if (isData == 0) {
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, cdbLayout, 0);
    } else if (row != nullptr && row->decodeData != nullptr && context.m_pData != nullptr &&
               context.m_nDataLength > 0) {
        row->decodeData(context, fields);
    }
}

int32_t ClippedEnd(const CLSDatabase& context, int64_t announcedEnd) {
    const int64_t end = std::min<int64_t>(announcedEnd, context.m_nDataLength);
    return static_cast<int32_t>(std::max<int64_t>(end, 0));
}

int32_t LimitFrom(int64_t end, int64_t base) {
    return static_cast<int32_t>(std::clamp<int64_t>(end - base, 0, INT32_MAX));
}

CLSFieldWnd* AddClippedRange(CLSFieldWndArray& fields, const CLSDatabase& context, const char* name,
                             int32_t format, int64_t first, int64_t last, int64_t end, int32_t highlight) {
    last = std::min({last, end - 1, int64_t{context.m_nDataLength} - 1});
    if (first < 0 || last < first)
        return nullptr;
    return AddField(fields, context, 1, name, format, static_cast<int32_t>(first), 7,
                    static_cast<int32_t>(last), 0, highlight);
}

void AddClippedChunks(CLSFieldWndArray& fields, const CLSDatabase& context, const char* name, int32_t format,
                      int64_t first, int64_t last, int64_t end, int32_t chunkLength, int32_t highlight) {
    if (chunkLength <= 0)
        return;
    last = std::min({last, end - 1, int64_t{context.m_nDataLength} - 1});
    for (int64_t a = first; a >= 0 && a <= last; a += chunkLength)
        AddClippedRange(fields, context, name, format, a, a + chunkLength - 1, last + 1, highlight);
}

void DecodeTransportId(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t offset, int32_t length,
                       int32_t highlight) {
    if (length <= 0 || !context.Holds(1, offset))
        return;
    DecodeFieldTable(context, fields, kTransportIdHeader, 1, offset, highlight, length);
    const uint8_t header = context.ByteAt(1, offset);
    // Format code 00b of a SAS TransportID: the SAS address of the initiator port.
    if (header < 0x40 && (header & 0x0F) == kSasProtocol) {
        DecodeFieldTable(context, fields, kSasTransportId, 1, offset, highlight, length);
        return;
    }
    AddClippedRange(fields, context, "TransportID", Hex, int64_t{offset} + 1, int64_t{offset} + length - 1,
                    int64_t{offset} + length, highlight);
}

} // namespace DatabaseEngine
