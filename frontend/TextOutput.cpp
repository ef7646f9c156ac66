#include "DecodeOutput.h"

namespace DiskLensCli {

using DatabaseEngine::CLSFieldWnd;

namespace {

void AppendPadded(std::string& line, const std::string& text, size_t width) {
    line += text;
    if (text.size() < width)
        line.append(width - text.size(), ' ');
    line += ' ';
}

std::string Range(const CLSFieldWnd& field) {
    return std::to_string(field.m_nStartByte) + '.' + std::to_string(field.m_nStartBit) + '-' +
           std::to_string(field.m_nEndByte) + '.' + std::to_string(field.m_nEndBit);
}

void AppendMessage(std::string& text, const std::string& message) {
    size_t start = 0;
    while (start <= message.size()) {
        const size_t end = message.find('\n', start);
        const size_t length = (end == std::string::npos ? message.size() : end) - start;
        if (length > 0)
            text.append("      ").append(TerminalText(message.substr(start, length)));
        text += '\n';
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void PrintList(std::ostream& out, const std::string& heading, const DecodedList& list) {
    std::string text;
    text.reserve(static_cast<size_t>(list.fields.GetCount()) * 80 + 64);
    text.append(heading) += '\n';
    for (const CLSFieldWnd& field : list.fields) {
        text += "  ";
        AppendPadded(text, Range(field), 13);
        AppendPadded(text, TerminalText(field.m_strName), 40);
        text.append(TerminalText(field.m_strValue)) += '\n';
        if (!field.m_strMessage.empty())
            AppendMessage(text, field.m_strMessage);
    }
    out << text;
}

} // namespace

std::string TerminalText(const std::string& text) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    const auto escape = [](std::string& out, unsigned value) {
        out.append("\\x").push_back(Digits[(value >> 4) & 0xF]);
        out.push_back(Digits[value & 0xF]);
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            escape(out, c);
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: 8-bit controls such as CSI (9Bh), which some terminals obey.
            escape(out, static_cast<unsigned char>(text[++i]));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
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
