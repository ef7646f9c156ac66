// Hexadecimal byte text: parsing with comments and dump offsets, and the canonical form written.
#include "disklens/device/HexBytes.h"

#include <cctype>

namespace DeviceAccess {

namespace {

bool IsHexText(const std::string& token) {
    for (char c : token) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return !token.empty();
}

std::vector<std::string> SplitLine(const std::string& line) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!token.empty())
                tokens.push_back(std::move(token));
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

} // namespace

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes, std::string& error) {
    std::vector<uint8_t> parsed;
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        const std::vector<std::string> tokens = SplitLine(line);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string& token = tokens[i];
            // The offset column of a hex dump: a longer first number, or one ending in ':' (xxd, od).
            if (i == 0 && tokens.size() > 1 &&
                ((token.size() > 2 && IsHexText(token)) ||
                 (token.size() > 1 && token.back() == ':' && IsHexText(token.substr(0, token.size() - 1)))))
                continue;
            if (token.size() > 2 || !IsHexText(token)) {
                error = "\"" + token + "\" is not a hexadecimal byte";
                return false;
            }
            parsed.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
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
