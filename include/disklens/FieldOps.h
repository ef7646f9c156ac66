// Creating fields, attaching findings, reading and formatting a field's bits.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <string>

namespace DatabaseEngine {

// Makes a field, formats its value from the buffer that isData selects and appends it. A field
// never ends past its buffer: a run of bytes (Ascii, HexAscii, or more than 4 bytes) that the
// buffer ends inside is cut at its last byte (m_bCutShort); any other field that the buffer does
// not hold whole is left out, and nullptr returned.
CLSFieldWnd* AddField(CLSFieldWndArray& fields, const CLSDatabase& context, int isData, CFieldName name,
                      int32_t format, int32_t startByte, int32_t startBit, int32_t endByte, int32_t endBit,
                      int32_t highlight = None);

// A name given as a literal (or a constant array) is pointed at, not copied.
template <size_t N>
CLSFieldWnd* AddField(CLSFieldWndArray& fields, const CLSDatabase& context, int isData, const char (&name)[N],
                      int32_t format, int32_t startByte, int32_t startBit, int32_t endByte, int32_t endBit,
                      int32_t highlight = None) {
    return AddField(fields, context, isData, CFieldName::Static(name), format, startByte, startBit, endByte,
                    endBit, highlight);
}

// Append a finding paragraph ("\n\n" between paragraphs) when the report mask allows it.
// An error sets highlight Error; a warning sets Warning unless the field is already Error or Warning.
void AttachError(CLSFieldWnd& field, const std::string& text);
void AttachWarning(CLSFieldWnd& field, const std::string& text);

// First field in list order that starts at (startByte, startBit) and is not cut short; nullptr
// when there is none.
CLSFieldWnd* FindField(CLSFieldWndArray& fields, int32_t startByte, int32_t startBit);

// Where a field of these bounds may lie in a buffer of `length` bytes: false when it cannot be
// shown; `endByte`/`endBit` moved to the last byte and `cutShort` set when a byte run is cut.
bool FitFieldToBuffer(int32_t length, int32_t format, int32_t startByte, int32_t& endByte, int32_t& endBit,
                      bool& cutShort);

// Value of a field of at most 4 bytes; 0 when it spans more or does not fit its buffer.
uint32_t GetFieldValue(const CLSFieldWnd& field, const CLSDatabase& context, int isData);
// Any set bit in the field. For a field over several bytes every bit of the spanned bytes counts.
bool IsFieldNonZero(const CLSFieldWnd& field, const CLSDatabase& context, int isData);
// Sets m_strValue from the bits. Returns false (and leaves the text empty) for Enumerated fields
// of up to 4 bytes and for fields without bytes.
bool FormatFieldValue(CLSFieldWnd& field, const CLSDatabase& context, int isData);

// ASCII rules for data fields.
enum AsciiRule : int {
    AsciiGraphicPadded = 0,    // 20h-7Eh only, padded with spaces
    AsciiGraphicNullEnded = 1, // 20h-7Eh, may end in 00h bytes
    AsciiGraphicNotEmpty = 2,  // rule 1, and not empty
    AsciiDataField = 3,        // SPC ASCII data field
    ReservedZero = 4,          // every byte 00h
};
// Attaches at most one ERROR finding when the field's data bytes break `rule`.
void CheckAsciiField(const CLSDatabase& context, CLSFieldWnd& field, int rule);

inline constexpr const char* kReservedFieldError =
    "ERROR:  This reserved field contains non-zero data.  Reserved fields should always be zero.";
inline constexpr const char* kFieldNotInMemory = "-- Field not in memory --";

} // namespace DatabaseEngine
