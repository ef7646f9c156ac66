#include "DecodeOutput.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace DiskLensCli {

using DatabaseEngine::CLSFieldWnd;

namespace {

// Appends `text` padded with spaces to `width` columns (counted in bytes, as escapes are ASCII),
// then one space.
void AppendPadded(std::string& line, std::string_view text, size_t width) {
    const size_t before = line.size();
    AppendTerminalText(line, text);
    const size_t written = line.size() - before;
    if (written < width)
        line.append(width - written, ' ');
    line += ' ';
}

// "start byte.bit-end byte.bit", padded to 13 columns, then one space: built in one small buffer
// and appended once, as it is written for every field.
void AppendRange(std::string& line, const CLSFieldWnd& field) {
    // Eleven characters hold any int32_t; bit numbers are a single digit but for a broken
    // external field.
    const auto number = [](char* at, int32_t value) {
        if (value >= 0 && value <= 9) {
            *at = static_cast<char>('0' + value);
            return at + 1;
        }
        return std::to_chars(at, at + 11, value).ptr;
    };
    char range[64];
    char* p = number(range, field.m_nStartByte);
    const auto startDigits = p - range;
    *p++ = '.';
    p = number(p, field.m_nStartBit);
    *p++ = '-';
    if (field.m_nEndByte == field.m_nStartByte) { // most fields lie within one byte
        std::memcpy(p, range, static_cast<size_t>(startDigits));
        p += startDigits;
    } else {
        p = number(p, field.m_nEndByte);
    }
    *p++ = '.';
    p = number(p, field.m_nEndBit);
    while (p < range + 13)
        *p++ = ' ';
    *p++ = ' ';
    line.append(range, static_cast<size_t>(p - range));
}

void AppendMessage(std::string& text, std::string_view message) {
    size_t start = 0;
    while (start <= message.size()) {
        const size_t end = message.find('\n', start);
        const size_t length = (end == std::string_view::npos ? message.size() : end) - start;
        if (length > 0)
            AppendTerminalText(text.append("      "), message.substr(start, length));
        text += '\n';
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
}

// The list is written in slices of about this size: the text of a 64 KiB page is megabytes.
constexpr size_t kSliceBytes = 64 * 1024;

void PrintList(std::ostream& out, const std::string& heading, const DecodedList& list) {
    std::string text;
    text.reserve(kSliceBytes + 1024);
    text.append(heading) += '\n';
    for (const CLSFieldWnd& field : list.fields) {
        text += "  ";
        AppendRange(text, field);
        AppendPadded(text, field.m_strName, 40);
        AppendTerminalText(text, field.m_strValue);
        text += '\n';
        if (!field.m_strMessage.empty())
            AppendMessage(text, field.m_strMessage);
        if (text.size() >= kSliceBytes) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace

namespace {

// Whether none of eight bytes is below 20h, 7Fh or C2h (the lead byte of the UTF-8 forms of
// U+0080..U+00BF): the text of a large page is megabytes of plain ASCII, checked a word at a time.
bool IsPlainWord(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    const auto hasZeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const uint64_t below20 = (word - kOnes * 0x20) & ~word & kHighs;
    return (below20 | hasZeroByte(word ^ (kOnes * 0x7F)) | hasZeroByte(word ^ (kOnes * 0xC2))) == 0;
}

bool IsPlainText(std::string_view text) {
    uint64_t word;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (!IsPlainWord(word))
            return false;
    }
    if (i == text.size())
        return true;
    if (text.size() >= 8) {
        // The last word again, overlapping the ones already checked.
        std::memcpy(&word, text.data() + text.size() - 8, sizeof word);
    } else {
        word = 0x2020202020202020u; // spaces are plain
        std::memcpy(&word, text.data(), text.size());
    }
    return IsPlainWord(word);
}

} // namespace

void AppendTerminalText(std::string& out, std::string_view text) {
    // Most texts need no escape at all.
    if (IsPlainText(text)) {
        out.append(text);
        return;
    }
    static constexpr char Digits[] = "0123456789ABCDEF";
    const auto escape = [&out](unsigned value) {
        out.append("\\x").push_back(Digits[(value >> 4) & 0xF]);
        out.push_back(Digits[value & 0xF]);
    };
    const auto plain = [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c != 0x7F && c != 0xC2;
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t run = i;
        while (run < text.size() && plain(text[run]))
            ++run;
        out.append(text.data() + i, run - i);
        if (run == text.size())
            break;
        i = run;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            escape(c);
        } else if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: 8-bit controls such as CSI (9Bh), which some terminals obey.
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            out.push_back(static_cast<char>(c));
        }
        ++i;
    }
}

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendTerminalText(out, text);
    return out;
}

void PrintText(std::ostream& out, const CommandDecode& decode) {
    PrintList(out, "CDB - " + TerminalText(decode.command), decode.cdb);
    PrintList(out, "Data - " + TerminalText(decode.command), decode.data);
    if (!decode.sense.bytes.empty())
        PrintList(out, kSenseHeading, decode.sense);
    out << decode.errors << " errors, " << decode.warnings << " warnings\n";
}

} // namespace DiskLensCli
