// Hexadecimal byte text: parsing with comments and dump offsets, and the canonical form written.
#include "disklens/device/HexBytes.h"

#include <cstdio>

namespace DeviceAccess {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsHexText(const std::string& token) {
    for (char c : token) {
        if (!IsHexDigit(c))
            return false;
    }
    return !token.empty();
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == ',';
}

// C0 controls other than white space, and DEL: never part of hex text, not even of a comment.
bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') || c == 0x7F;
}

struct Token {
    std::string text;
    size_t column = 0; // 1-based, in characters
};

std::string Where(size_t line, size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The value of a dump's offset column when it counts the bytes before it, in hex (hexdump, xxd,
// od -A x) or in octal (od's default). Longer numbers than 16 digits never count anything here.
bool OffsetCountsBytes(const std::string& digits, size_t count) {
    if (digits.size() > 16)
        return false;
    const unsigned long long hex = std::stoull(digits, nullptr, 16);
    if (hex == count)
        return true;
    for (char c : digits) {
        if (c < '0' || c > '7')
            return false;
    }
    return std::stoull(digits, nullptr, 8) == count;
}

} // namespace

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes, std::string& error) {
    std::vector<uint8_t> parsed;
    // A byte order mark that an editor put in front of the text is no byte of the data.
    const size_t begin = text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
    size_t lineNumber = 0;
    for (size_t lineStart = begin; lineStart <= text.size();) {
        ++lineNumber;
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        // Tokens up to the comment; control characters are refused even inside the comment.
        std::vector<Token> tokens;
        Token token;
        bool comment = false;
        size_t column = 0; // of the character that byte i belongs to: UTF-8 continuations start none
        for (size_t i = lineStart; i <= lineEnd; ++i) {
            const char c = i < lineEnd ? text[i] : ' ';
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                ++column;
            if (IsControl(static_cast<unsigned char>(c))) {
                char code[8];
                std::snprintf(code, sizeof code, "%02Xh",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                error = "control character " + std::string(code) + " at " + Where(lineNumber, column);
                return false;
            }
            if (comment)
                continue;
            if (c == '#' || IsSeparator(c)) {
                if (!token.text.empty())
                    tokens.push_back(std::move(token));
                token = Token{};
                comment = c == '#';
                continue;
            }
            if (token.text.empty())
                token.column = column;
            token.text += c;
        }
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.text.size() <= 2 && IsHexText(t.text)) {
                parsed.push_back(static_cast<uint8_t>(std::stoul(t.text, nullptr, 16)));
                continue;
            }
            // The offset column of a dump: a number ending in ':' before the line's bytes (xxd,
            // sg3_utils), or a longer number that counts the bytes before it (hexdump, od).
            if (i == 0) {
                const bool colon = t.text.size() > 1 && t.text.back() == ':' &&
                                   IsHexText(t.text.substr(0, t.text.size() - 1)) && tokens.size() > 1;
                if (colon || (IsHexText(t.text) && OffsetCountsBytes(t.text, parsed.size())))
                    continue;
            }
            error = "\"" + t.text + "\" is not a hexadecimal byte at " + Where(lineNumber, t.column);
            if (IsHexText(t.text))
                error += i == 0 ? " (a byte has one or two digits; an offset column ends in ':' or counts "
                                  "the bytes before it)"
                                : " (a byte has one or two digits)";
            return false;
        }
        lineStart = lineEnd + 1;
    }
    bytes = std::move(parsed);
    return true;
}

std::string FormatHexBytes(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        if (i != 0)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace DeviceAccess
