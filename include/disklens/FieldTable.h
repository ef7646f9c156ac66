// Layout tables: constant arrays of field entries that one walker turns into fields.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// One value of an enumerated field. A list ends with a pair whose name is null.
struct ValueName {
    int32_t value;
    const char* name;
};

// One field of a layout, positions relative to the table's base. A table ends with an entry
// whose start bit is -1 (kFieldTableEnd).
struct FieldTableEntry {
    int32_t startByte;
    int32_t startBit;
    int32_t endByte;
    int32_t endBit;
    const char* name;
    int32_t format;
    const ValueName* valueNames;
};

inline constexpr FieldTableEntry kFieldTableEnd = {-1, -1, -1, -1, nullptr, 1, nullptr};
inline constexpr ValueName kValueNameEnd = {0, nullptr};

// Appends one field per entry that the buffer holds: an Ascii or HexAscii entry that the data
// ends inside is cut short (m_bCutShort), any other entry the buffer does not hold whole is left
// out; entries whose own end byte is at or beyond endLimit (unless -1) are skipped as well. Enumerated
// entries get "%0*Xh (name)" with two digits per byte spanned.
void DecodeFieldTable(const CLSDatabase& context, CLSFieldWndArray& fields, const FieldTableEntry* table,
                      int isData, int32_t baseOffset = 0, int32_t highlight = None, int32_t endLimit = -1);

// "Operation Code" and the CONTROL byte fields at the position the operation code's group gives.
void AddOperationCodeFields(const CLSDatabase& context, CLSFieldWndArray& fields);

// The CONTROL byte fields (SAM) with the CONTROL byte at `controlByte` of the CDB.
void AddControlByteFields(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t controlByte);

// Hex fields named `name`, chunkLength bytes each, over data bytes firstByte..lastByte; the last
// chunk is cut short by the data rather than left out.
void AddRepeatedFields(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t firstByte,
                       int32_t lastByte, const char* name, int32_t chunkLength, int32_t highlight = None);

// Name of `value` in a value-name list, nullptr when absent.
const char* FindValueName(const ValueName* list, int32_t value);

} // namespace DatabaseEngine
