// Small numeric and text helpers shared by every decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace DatabaseEngine {

// The characters of the templates below, written to the start of `out`; they return the count.
size_t FormatDecimalTo(char (&out)[32], uint64_t value, bool isSigned);
size_t FormatHexTo(char (&out)[16], uint64_t value); // no leading zeros

// Decimal with "," between groups of three digits: 1234567 -> "1,234,567", -1234 -> "-1,234".
std::string FormatDecimal(uint32_t value, bool isSigned = false);
std::string FormatDecimal64(uint64_t value, bool isSigned = false);
// The same, appended to `out` (a std::string or a field's value); a signed value is the 64-bit
// two's complement of `value`.
template <typename Text>
void AppendDecimal(Text& out, uint64_t value, bool isSigned = false) {
    char digits[32];
    out.append(digits, FormatDecimalTo(digits, value, isSigned));
}

// Upper-case hexadecimal, zero-padded to `digits`, without a suffix ("%0*X").
std::string HexDigits(uint64_t value, int digits);
template <typename Text>
void AppendHexDigits(Text& out, uint64_t value, int digits) {
    char text[16];
    const size_t n = FormatHexTo(text, value);
    if (digits > static_cast<int>(n))
        out.append(static_cast<size_t>(digits) - n, '0');
    out.append(text, n);
}
// "%0*Xh".
std::string HexText(uint64_t value, int digits);

// printf into a std::string.
std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A 32-bit count of seconds, taken as signed: "Days: 1, Hours: 01, Mins: 01, Secs: 01" for 90061.
std::string FormatDuration(uint32_t seconds);

// Common logarithm of a positive finite x, to within a few units in the last place. The engine's
// only logarithm (a CD audio port's attenuation): computing it here keeps the command-line program
// from loading the whole maths library at every start.
double Log10(double x);

// Big-endian 32-bit value of four bytes; 0 for a null pointer.
uint32_t ReadBE32(const uint8_t* p);

// The ASCII conversion used by the Ascii and HexAscii formats: trailing 00h, then 0Ah, then 0Dh
// bytes dropped; invalid (empty result, false) when a byte is neither printable nor 00h; 00h
// shown as a space and trailing white space removed.
bool AsciiConvert(const uint8_t* bytes, int32_t count, std::string& text);

inline bool IsPrintableAscii(uint8_t c) {
    return c >= 0x20 && c <= 0x7E;
}

// Length of the well-formed UTF-8 sequence (RFC 3629: no overlong form, no surrogate, nothing
// above U+10FFFF) that begins at bytes[0] of the `count` given; 0 when none begins there.
size_t Utf8SequenceLength(const uint8_t* bytes, size_t count);

// White space trimmed at both ends / at the end.
std::string Trim(const std::string& text);
std::string TrimRight(const std::string& text);

// Shell-style wildcard match of the whole text: "?" one character, "*" any run, "[a-z]" one of a
// set ("!" or "^" first negates it, "]" first is a member), and a backslash makes the next
// character literal. An unclosed "[" stands for itself. Case-sensitive.
bool GlobMatch(std::string_view pattern, std::string_view text);

} // namespace DatabaseEngine
