#include "Output.h"

#include <cstdio>

namespace DiskLensCli {

using DatabaseEngine::CLSFieldWnd;

namespace {

std::string Range(const CLSFieldWnd& field) {
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d-%d.%d", field.m_nStartByte, field.m_nStartBit, field.m_nEndByte,
                  field.m_nEndBit);
    return text;
}

void PrintMessage(std::ostream& out, const std::string& message) {
    size_t start = 0;
    while (start <= message.size()) {
        const size_t end = message.find('\n', start);
        const std::string line =
            message.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out << (line.empty() ? "" : "      ") << line << '\n';
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void PrintList(std::ostream& out, const char* heading, const std::string& command, const DecodedList& list) {
    out << heading << " - " << command << '\n';
    for (const CLSFieldWnd& field : list.fields) {
        char line[160];
        std::snprintf(line, sizeof line, "  %-13s %-40s ", Range(field).c_str(), field.m_strName.c_str());
        out << line << field.m_strValue << '\n';
        if (!field.m_strMessage.empty())
            PrintMessage(out, field.m_strMessage);
    }
}

} // namespace

void PrintText(std::ostream& out, const CommandDecode& decode) {
    PrintList(out, "CDB", decode.command, decode.cdb);
    PrintList(out, "Data", decode.command, decode.data);
    out << decode.errors << " errors, " << decode.warnings << " warnings\n";
}

} // namespace DiskLensCli
