/*
 * Builds field records over a command's CDB and data buffers and turns their bytes into display
 * text. FitFieldToBuffer decides whether a field that runs past its buffer is dropped or cut to
 * the bytes that arrived. AddField applies that decision, appends the record and formats it
 * through FormatFieldValue, which chooses the text by format and size. GetFieldValue and
 * IsFieldNonZero read a whole field's bits. AttachError, AttachWarning and CheckAsciiField add
 * messages and raise the highlight when the report mask of the global decode options allows it.
 */
#include "disklens/FieldOps.h"

#include "disklens/Format.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

// The buffer holds every byte of the field, and the field is whole.
bool FieldFits(const CLSFieldWnd& field, const CLSDatabase& context, int isData) {
    return !field.m_bCutShort && field.m_nStartByte >= 0 && field.m_nStartByte <= field.m_nEndByte &&
           context.Holds(isData, field.m_nEndByte);
}

// The value texts are written straight into the field's own string: a page of thousands of
// parameters would otherwise build and free a temporary per field.
void AppendBinaryText(CFieldValue& out, uint32_t value, int32_t width) {
    // One digit per bit, most significant first; bits from 32 up print as 0. Width 4 with value 5
    // gives 0101b.
    for (int32_t bit = width - 1; bit >= 0; --bit)
        out.push_back(bit < 32 && ((value >> bit) & 1) ? '1' : '0');
    out.push_back('b');
}

// count must be positive, because the percentage below divides by it.
std::string AsciiFieldText(const uint8_t* bytes, int32_t count) {
    std::string text;
    // When AsciiConvert accepts the bytes its text is used, and an empty result is named rather
    // than left blank.
    if (AsciiConvert(bytes, count, text))
        return text.empty() ? "(empty string)" : text;
    int32_t printable = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (IsPrintableAscii(bytes[i]) || bytes[i] == 0)
            ++printable;
    }
    std::string out;
    // Over 80 percent printable or NUL shows the bytes as text with dots for the rest. For
    // example, 9 of 10 qualifies, while 8 of 10 does not and falls through to hex.
    if (100 * printable / count > 80) {
        for (int32_t i = 0; i < count; ++i)
            out.push_back(IsPrintableAscii(bytes[i]) ? static_cast<char>(bytes[i]) : '.');
        return out;
    }
    for (int32_t i = 0; i < count; ++i)
        out += HexDigits(bytes[i], 2);
    out.push_back('h');
    return out;
}

// Hex of every byte with an h suffix, followed by the converted text in parentheses when
// AsciiConvert accepts the bytes and yields something.
std::string HexAsciiText(const uint8_t* bytes, int32_t count) {
    std::string out;
    for (int32_t i = 0; i < count; ++i)
        out += HexDigits(bytes[i], 2);
    out.push_back('h');
    std::string text;
    if (AsciiConvert(bytes, count, text) && !text.empty())
        out += " (" + text + ")";
    return out;
}

// Fields of 5 or more bytes: one hex piece per byte, the first and last cut to the field's bits.
// Written in place: a page of thousands of 8-byte counters formats every one of them.
void AppendLongHexText(CFieldValue& out, const CLSFieldWnd& field, const uint8_t* bytes, int32_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The piece of byte i: its value and whether it takes one digit or two.
    const auto piece = [&field, bytes, count](int32_t i, unsigned& value) {
        value = bytes[i];
        // A first byte only partly in the field keeps its low startBit+1 bits, taking one digit
        // for up to 4 bits and two beyond that. Start bit 3 gives (3+4)/4 = 1 digit.
        if (i == 0 && field.m_nStartBit != 7) {
            value &= (1u << (field.m_nStartBit + 1)) - 1;
            return (field.m_nStartBit + 4) / 4;
        }
        // A last byte drops its bits below endBit. End bit 4 leaves 4 bits, so (11-4)/4 = 1 digit;
        // end bit 3 leaves 5 bits, so 2 digits.
        if (i == count - 1 && field.m_nEndBit != 0) {
            value >>= field.m_nEndBit;
            return (11 - field.m_nEndBit) / 4;
        }
        return 2;
    };
    unsigned value = 0;
    // The first pass sizes the text so Extend grows the string once, and the second fills the
    // unwritten space Extend returned. Start bit 3 over AB 11 22 33 44 with end bit 0 gives 1+8
    // digits plus h: B11223344h.
    size_t length = 1; // the suffix
    for (int32_t i = 0; i < count; ++i)
        length += static_cast<size_t>(piece(i, value));
    char* p = out.Extend(length);
    for (int32_t i = 0; i < count; ++i) {
        if (piece(i, value) == 2)
            *p++ = kDigits[(value >> 4) & 0xF];
        *p++ = kDigits[value & 0xF];
    }
    *p = 'h';
}

} // namespace

bool FitFieldToBuffer(int32_t length, int32_t format, int32_t startByte, int32_t& endByte, int32_t& endBit,
                      bool& cutShort) {
    cutShort = false;
    if (startByte < 0 || endByte < startByte)
        return true; // no bytes at all: formatting shows nothing, and nothing is read
    if (endByte < length)
        return true;
    if (startByte >= length)
        return false;
    // Text and identifiers read sensibly as far as they came; a number cut short means nothing.
    const bool byteRun = format == Ascii || format == HexAscii || endByte - startByte + 1 > 4;
    if (!byteRun)
        return false;
    endByte = length - 1;
    endBit = 0;
    cutShort = true;
    return true;
}

// Returns null when the field is dropped, otherwise the new record, already formatted. A negative
// buffer length counts as empty, so every field with a valid byte range is dropped.
CLSFieldWnd* AddField(CLSFieldWndArray& fields, const CLSDatabase& context, int isData, CFieldName name,
                      int32_t format, int32_t startByte, int32_t startBit, int32_t endByte, int32_t endBit,
                      int32_t highlight) {
    bool cutShort = false;
    if (!FitFieldToBuffer(std::max(context.BufferLength(isData), 0), format, startByte, endByte, endBit,
                          cutShort))
        return nullptr;
    CLSFieldWnd& field = fields.AddNew();
    field.m_bCutShort = cutShort;
    field.m_strName = std::move(name);
    field.m_nFormat = format;
    field.m_nStartByte = startByte;
    field.m_nStartBit = startBit;
    field.m_nEndByte = endByte;
    field.m_nEndBit = endBit;
    field.m_nHighlight = highlight;
    FormatFieldValue(field, context, isData);
    return &field;
}

namespace {
// Messages accumulate: each new text becomes a paragraph after a blank line.
void AppendParagraph(CLSFieldWnd& field, const std::string& text) {
    if (!field.m_strMessage.empty())
        field.m_strMessage += "\n\n";
    field.m_strMessage += text;
}
} // namespace

// Bit 0 of the report mask enables errors. With it clear, the field is left untouched.
void AttachError(CLSFieldWnd& field, const std::string& text) {
    if ((CLSDecodeOptions::Get().m_nReportMask & 1) == 0)
        return;
    AppendParagraph(field, text);
    field.m_nHighlight = Error;
}

// Bit 1 enables warnings. The highlight is raised to Warning but never lowers an Error.
void AttachWarning(CLSFieldWnd& field, const std::string& text) {
    if ((CLSDecodeOptions::Get().m_nReportMask & 2) == 0)
        return;
    AppendParagraph(field, text);
    if (field.m_nHighlight != Error && field.m_nHighlight != Warning)
        field.m_nHighlight = Warning;
}

// Returns the first whole field starting at that byte and bit. Cut fields are skipped, so callers
// never read a trimmed value.
CLSFieldWnd* FindField(CLSFieldWndArray& fields, int32_t startByte, int32_t startBit) {
    for (CLSFieldWnd& field : fields) {
        if (field.m_nStartByte == startByte && field.m_nStartBit == startBit && !field.m_bCutShort)
            return &field;
    }
    return nullptr;
}

// Cut fields, fields beyond the buffer, fields over 4 bytes and fields of non-positive width all
// read as 0.
uint32_t GetFieldValue(const CLSFieldWnd& field, const CLSDatabase& context, int isData) {
    if (!FieldFits(field, context, isData))
        return 0;
    const int32_t count = field.ByteCount();
    if (count > 4)
        return 0;
    const uint8_t* bytes = context.Buffer(isData) + field.m_nStartByte;
    // Bytes are read big-endian, then bits below the end bit are dropped and the rest masked to
    // the width. Bytes 12h 34h from start bit 3 to end bit 4 give 1234h >> 4 = 123h, and an 8-bit
    // width leaves 23h.
    uint64_t v = 0;
    for (int32_t i = 0; i < count; ++i)
        v = (v << 8) | bytes[i];
    if (field.m_nEndBit > 0 && field.m_nEndBit < 8)
        v >>= field.m_nEndBit;
    const int32_t width = field.BitWidth();
    if (width <= 0)
        return 0;
    if (width < 32)
        v &= (uint64_t{1} << width) - 1;
    return static_cast<uint32_t>(v);
}

// A one-byte field is tested by its own bits alone. A longer field is non-zero when any of its
// bytes is, each byte tested whole.
bool IsFieldNonZero(const CLSFieldWnd& field, const CLSDatabase& context, int isData) {
    if (!FieldFits(field, context, isData))
        return false;
    if (field.m_nStartByte == field.m_nEndByte)
        return GetFieldValue(field, context, isData) != 0;
    const uint8_t* buffer = context.Buffer(isData);
    for (int32_t i = field.m_nStartByte; i <= field.m_nEndByte; ++i) {
        if (buffer[i] != 0)
            return true;
    }
    return false;
}

// Returns false when the value stays empty: when the field has no bytes, or when its format is
// Enumerated, whose text the caller builds. Cut fields are handled first because FieldFits rejects
// them.
bool FormatFieldValue(CLSFieldWnd& field, const CLSDatabase& context, int isData) {
    field.m_strValue.clear();
    const int32_t count = field.ByteCount();
    if (count <= 0)
        return false;
    if (field.m_bCutShort && field.m_nStartByte >= 0 && context.Holds(isData, field.m_nEndByte)) {
        // The bytes that arrived, as bytes: a cut field's value is never read as a number.
        const uint8_t* bytes = context.Buffer(isData) + field.m_nStartByte;
        // Non-text formats use the per-byte hex text even when the cut leaves fewer than five
        // bytes.
        if (field.m_nFormat == Ascii)
            field.m_strValue = AsciiFieldText(bytes, count);
        else if (field.m_nFormat == HexAscii)
            field.m_strValue = HexAsciiText(bytes, count);
        else
            AppendLongHexText(field.m_strValue, field, bytes, count);
        return true;
    }
    // Fields outside the buffer get the not-in-memory text rather than an empty value.
    if (!FieldFits(field, context, isData)) {
        field.m_strValue = kFieldNotInMemory;
        return true;
    }
    const uint8_t* bytes = context.Buffer(isData) + field.m_nStartByte;
    if (field.m_nFormat == Ascii) {
        field.m_strValue = AsciiFieldText(bytes, count);
        return true;
    }
    if (field.m_nFormat == HexAscii) {
        field.m_strValue = HexAsciiText(bytes, count);
        return true;
    }
    // Five or more bytes exceed the 32-bit reader, so they are shown as hex bytes whatever the
    // format.
    if (count >= 5) {
        AppendLongHexText(field.m_strValue, field, bytes, count);
        return true;
    }
    const uint32_t v = GetFieldValue(field, context, isData);
    const int32_t width = field.BitWidth();
    // Hex digits come from the bit width: 12 bits give 3 and 13 give 4. A non-positive width still
    // prints one digit.
    const int digits = width > 0 ? (width + 3) / 4 : 1;
    switch (field.m_nFormat) {
    case Binary:
        AppendBinaryText(field.m_strValue, v, width);
        break;
    case YesNo:
        field.m_strValue = v != 0 ? "Yes" : "No";
        break;
    case OnOff:
        field.m_strValue = v != 0 ? "On" : "Off";
        break;
    case EnabledDisabled:
        field.m_strValue = v != 0 ? "Enabled" : "Disabled";
        break;
    case Decimal:
        AppendDecimal(field.m_strValue, v);
        break;
    case HexDecimal:
        AppendHexDigits(field.m_strValue, v, digits);
        field.m_strValue += "h (";
        AppendDecimal(field.m_strValue, v);
        field.m_strValue += ')';
        break;
    case Enumerated:
        return false;
    // Hex, and any other format number, falls back to hex with an h suffix.
    default:
        AppendHexDigits(field.m_strValue, v, digits);
        field.m_strValue += 'h';
        break;
    }
    return true;
}

namespace {

constexpr const char* kAsciiGraphicPaddedError =
    "ERROR:  Firmware bug detected.  This field shall be ASCII graphic codes (i.e. codes 20h - 7Eh).  Any\n"
    "unused bytes shall be padded with spaces (20h).";
constexpr const char* kAsciiGraphicError =
    "ERROR:  Firmware bug detected.  This field shall be ASCII graphic codes (i.e. codes 20h - 7Eh)";
constexpr const char* kAsciiEmptyError = "ERROR:  Firmware bug detected.  This field contains an empty ASCII "
                                         "field.  The field should not be empty.";
constexpr const char* kAsciiDataFieldError =
    "ERROR:  Firmware bug detected.  ASCII data fields shall contain only ASCII printable characters \n"
    "(i.e., code values 20h through 7Eh) and may be terminated with one or more ASCII null (00h) "
    "characters.\n"
    "ASCII data fields described as being right-aligned shall have any unused bytes at the start of the "
    "field \n"
    "(i.e., lowest offset) and the unused bytes shall be filled with ASCII space characters (20h).";

// Bytes must be printable up to the first NUL, and after it only NUL or space may follow. For
// example, AB, NUL, space passes, while AB, NUL, C fails.
bool PassesGraphicNullEnded(const uint8_t* bytes, int32_t count) {
    bool afterNull = false;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        if (afterNull) {
            if (c != 0x00 && c != 0x20)
                return false;
        } else if (c == 0x00) {
            afterNull = true;
        } else if (!IsPrintableAscii(c)) {
            return false;
        }
    }
    return true;
}

// Printable bytes must be followed only by NULs to the end, and the last printable byte must not
// be a space. AB NUL NUL passes; AB space NUL and AB followed by two spaces fail; an all-NUL field
// passes.
bool PassesDataField(const uint8_t* bytes, int32_t count) {
    int32_t firstNull = count;
    for (int32_t i = 0; i < count; ++i) {
        if (bytes[i] == 0) {
            firstNull = i;
            break;
        }
        if (!IsPrintableAscii(bytes[i]))
            return false;
    }
    for (int32_t i = firstNull; i < count; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return firstNull == 0 || bytes[firstNull - 1] != ' ';
}

} // namespace

// Applies one rule to a field of the data buffer. Nothing happens when error reporting is off,
// when the rule is outside 0..4, or when the field is cut or not wholly present.
void CheckAsciiField(const CLSDatabase& context, CLSFieldWnd& field, int rule) {
    if ((CLSDecodeOptions::Get().m_nReportMask & 1) == 0 || rule < 0 || rule > 4)
        return;
    if (!FieldFits(field, context, 1))
        return;
    const uint8_t* bytes = context.m_pData + field.m_nStartByte;
    const int32_t count = field.ByteCount();
    switch (rule) {
    // Every byte must pass IsPrintableAscii, with no allowance for NUL.
    case AsciiGraphicPadded:
        for (int32_t i = 0; i < count; ++i) {
            if (!IsPrintableAscii(bytes[i])) {
                AttachError(field, kAsciiGraphicPaddedError);
                return;
            }
        }
        return;
    case AsciiGraphicNullEnded:
        if (!PassesGraphicNullEnded(bytes, count))
            AttachError(field, kAsciiGraphicError);
        return;
    // Also fails when the text before the first NUL is blank after Trim.
    case AsciiGraphicNotEmpty: {
        if (!PassesGraphicNullEnded(bytes, count)) {
            AttachError(field, kAsciiGraphicError);
            return;
        }
        std::string text;
        for (int32_t i = 0; i < count && bytes[i] != 0; ++i)
            text.push_back(static_cast<char>(bytes[i]));
        if (Trim(text).empty())
            AttachError(field, kAsciiEmptyError);
        return;
    }
    case AsciiDataField:
        if (!PassesDataField(bytes, count))
            AttachError(field, kAsciiDataFieldError);
        return;
    // Any non-zero byte of the field raises the reserved-field error.
    case ReservedZero:
        for (int32_t i = 0; i < count; ++i) {
            if (bytes[i] != 0) {
                AttachError(field, kReservedFieldError);
                return;
            }
        }
        return;
    default:
        return;
    }
}

} // namespace DatabaseEngine
