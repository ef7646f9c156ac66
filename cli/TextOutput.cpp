#include "Output.h"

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
            text.append("      ").append(message, start, length);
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
        AppendPadded(text, field.m_strName, 40);
        text.append(field.m_strValue) += '\n';
        if (!field.m_strMessage.empty())
            AppendMessage(text, field.m_strMessage);
    }
    out << text;
}

} // namespace

void PrintText(std::ostream& out, const CommandDecode& decode) {
    PrintList(out, "CDB - " + decode.command, decode.cdb);
    PrintList(out, "Data - " + decode.command, decode.data);
    if (!decode.sense.bytes.empty())
        PrintList(out, kSenseHeading, decode.sense);
    out << decode.errors << " errors, " << decode.warnings << " warnings\n";
}

} // namespace DiskLensCli
