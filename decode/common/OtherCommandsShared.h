// What the decoders of the other primary commands share: clipped byte ranges, the TransportID
// and the service action rows through which a command picks its CDB layout and data decoder.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// One service action of a command: its CDB layout and the decoder of its data (null: the data
// gets no fields).
struct ServiceActionDecoder {
    uint8_t serviceAction;
    const FieldTableEntry* cdbLayout;
    void (*decodeData)(const CLSDatabase& context, CLSFieldWndArray& fields);
};

// The row for `serviceAction` in a list ended by a row without CDB layout, or nullptr.
const ServiceActionDecoder* FindServiceAction(const ServiceActionDecoder* rows, uint8_t serviceAction);

// CDB: operation code fields and the row's layout. Data: the row's decoder. A service action without
// a row gets `otherCdbLayout` for its CDB (nothing when that is null) and no data fields.
void DecodeByServiceAction(const CLSDatabase& context, CLSFieldWndArray& fields, int isData,
                           const ServiceActionDecoder* rows, uint8_t serviceAction,
                           const FieldTableEntry* otherCdbLayout = nullptr);

// The smaller of the data length and `announcedEnd` (an end offset a length field gives), never
// below 0. Lengths from the data are never trusted past the bytes that arrived.
int32_t ClippedEnd(const CLSDatabase& context, int64_t announcedEnd);

// An endLimit for DecodeFieldTable at `base` that keeps a layout's fields before byte `end`.
int32_t LimitFrom(int64_t end, int64_t base);

// A data field over bytes first..last cut short at byte end - 1; nothing (nullptr) when no byte of
// it lies before `end`.
CLSFieldWnd* AddClippedRange(CLSFieldWndArray& fields, const CLSDatabase& context, const char* name,
                             int32_t format, int64_t first, int64_t last, int64_t end, int32_t highlight);

// Fields named `name` of chunkLength bytes over first..last, the last chunk cut short at byte
// end - 1 (and at the data's end).
void AddClippedChunks(CLSFieldWndArray& fields, const CLSDatabase& context, const char* name, int32_t format,
                      int64_t first, int64_t last, int64_t end, int32_t chunkLength, int32_t highlight);

// A TransportID of `length` bytes at data byte `offset`: its header, then the SAS layout for a SAS
// TransportID of format 0, otherwise one "TransportID" field over the rest. Fields stay inside
// `length` and the data.
void DecodeTransportId(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t offset, int32_t length,
                       int32_t highlight);

} // namespace DatabaseEngine
