/*
 * Turns static layout tables into field records and adds the fields every CDB shares.
 * DecodeFieldTable walks a table up to its end marker and shifts each entry by a base offset. It
 * then adds, trims or skips the entry against the CDB or data buffer before formatting it.
 * AddOperationCodeFields uses the operation code's group to find the CONTROL byte and decodes it
 * with the same table code, and AddRepeatedFields splits a data range into hex chunks.
 */
#include "disklens/FieldTable.h"

#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "tables/OperationCodes.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// SAM CONTROL byte, offsets relative to the CONTROL byte itself.
constexpr FieldTableEntry kControlByte[] = {
    {0, 7, 0, 6, "Vendor Specific", Binary, nullptr},
    {0, 5, 0, 3, "Reserved", Hex, nullptr},
    {0, 2, 0, 2, "NACA", Binary, nullptr},
    {0, 1, 0, 1, "FLAG", Binary, nullptr},
    {0, 0, 0, 0, "LINK", Binary, nullptr},
    kFieldTableEnd,
};

// Position of the CONTROL byte by the operation code's group; -1 for the reserved and vendor
// specific groups, which have none.
int32_t ControlByteOffset(uint8_t operationCode) {
    // The top three bits select the group. 28h is group 1, so its CONTROL byte is at 9; 88h is
    // group 4, at 15. Group 3 codes other than the variable-length one get -1.
    if (operationCode == kVariableLengthCdb)
        return 1;
    switch (operationCode >> 5) {
    case 0:
        return 5;
    case 1:
    case 2:
        return 9;
    case 4:
        return 15;
    case 5:
        return 11;
    default:
        return -1;
    }
}

} // namespace

// Lists end with a null name. The first matching value wins, and a missing list or value gives
// null.
const char* FindValueName(const ValueName* list, int32_t value) {
    if (list == nullptr)
        return nullptr;
    for (; list->name != nullptr; ++list) {
        if (list->value == value)
            return list->name;
    }
    return nullptr;
}

void DecodeFieldTable(const CLSDatabase& context, CLSFieldWndArray& fields, const FieldTableEntry* table,
                      int isData, int32_t baseOffset, int32_t highlight, int32_t endLimit) {
    if (table == nullptr)
        return;
    // isData 1 selects the data buffer; every other value selects the CDB.
    const int buffer = isData == 1 ? 1 : 0;
    const auto length = static_cast<uint32_t>(std::max(context.BufferLength(buffer), 0));
    for (const FieldTableEntry* entry = table; entry->startBit != -1; ++entry) {
        // endLimit is compared with the table's own end byte, before the base offset is added.
        if (endLimit != -1 && entry->endByte >= endLimit)
            continue;
        int32_t endByte = entry->endByte + baseOffset;
        int32_t endBit = entry->endBit;
        bool cutShort = false;
        // A layout's numbers, flags and identifiers stand whole or not at all; only its text is
        // shown as far as the data goes.
        const bool text = entry->format == Ascii || entry->format == HexAscii;
        // Non-text entries must end inside the buffer, while text entries go on to
        // FitFieldToBuffer and may be cut. With base 9, the entry at byte 0 lands on byte 9 and
        // needs at least 10 CDB bytes.
        if (baseOffset + entry->startByte < 0 || entry->endByte < entry->startByte ||
            (!text && static_cast<uint32_t>(endByte) >= length) ||
            !FitFieldToBuffer(static_cast<int32_t>(length), entry->format, entry->startByte + baseOffset,
                              endByte, endBit, cutShort))
            continue;
        CLSFieldWnd& field = fields.AddNew();
        field.m_strName = CFieldName::Static(entry->name);
        field.m_nFormat = entry->format;
        field.m_nStartByte = entry->startByte + baseOffset;
        field.m_nStartBit = entry->startBit;
        field.m_nEndByte = endByte;
        field.m_nEndBit = endBit;
        field.m_nHighlight = highlight;
        field.m_bCutShort = cutShort;
        // Enumerated fields show the value as two hex digits per table byte, plus its name when
        // one is found. Without a name list their value text stays empty.
        if (entry->format != Enumerated) {
            FormatFieldValue(field, context, buffer);
        } else if (entry->valueNames != nullptr) {
            const uint32_t v = GetFieldValue(field, context, buffer);
            const int digits = 2 * (entry->endByte - entry->startByte + 1);
            const char* name = FindValueName(entry->valueNames, static_cast<int32_t>(v));
            AppendHexDigits(field.m_strValue, v, digits);
            field.m_strValue += 'h';
            if (name != nullptr && *name != '\0')
                field.m_strValue.append(" (").append(name) += ')';
        }
    }
}

void AddOperationCodeFields(const CLSDatabase& context, CLSFieldWndArray& fields) {
    // Tried even for an empty CDB, in which case AddField drops it. The CONTROL byte needs the
    // operation code to be present.
    AddField(fields, context, 0, "Operation Code", Hex, 0, 7, 0, 0, None);
    if (!context.Holds(0, 0))
        return;
    const int32_t control = ControlByteOffset(context.m_pCdb[0]);
    if (control < 0)
        return;
    AddControlByteFields(context, fields, control);
}

void AddControlByteFields(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t controlByte) {
    DecodeFieldTable(context, fields, kControlByte, 0, controlByte, None, -1);
}

void AddRepeatedFields(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t firstByte,
                       int32_t lastByte, const char* name, int32_t chunkLength, int32_t highlight) {
    if (chunkLength <= 0 || firstByte < 0)
        return;
    if (lastByte >= context.m_nDataLength)
        lastByte = context.m_nDataLength - 1;
    // The 64-bit counter keeps a + chunkLength from overflowing near the int32 limit. First 4,
    // last 13 and chunk 4 give 4..7, 8..11 and 12..13, and an empty data buffer gives none.
    for (int64_t a = firstByte; a <= lastByte; a += chunkLength) {
        const auto start = static_cast<int32_t>(a);
        const auto end = static_cast<int32_t>(std::min<int64_t>(a + chunkLength - 1, lastByte));
        AddField(fields, context, 1, name, Hex, start, 7, end, 0, highlight);
    }
}

} // namespace DatabaseEngine
