#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace DiskLensCli {

using DatabaseEngine::CLSFieldWnd;

namespace {

constexpr int kBitWidth = 10; // characters per bit column, separator excluded

const char* HighlightColor(int highlight) {
    switch (highlight) {
    case DatabaseEngine::Shade1:
        return "\x1b[48;5;153m\x1b[30m";
    case DatabaseEngine::Shade2:
        return "\x1b[48;5;194m\x1b[30m";
    case DatabaseEngine::Error:
        return "\x1b[41m\x1b[97m";
    case DatabaseEngine::Warning:
        return "\x1b[43m\x1b[30m";
    default:
        return "";
    }
}

// Whether the field holds bit `bit` of byte `byte`.
bool Covers(const CLSFieldWnd& f, int32_t byte, int bit) {
    if (byte < f.m_nStartByte || byte > f.m_nEndByte)
        return false;
    const int high = byte == f.m_nStartByte ? f.m_nStartBit : 7;
    const int low = byte == f.m_nEndByte ? f.m_nEndBit : 0;
    return bit <= high && bit >= low;
}

std::string Fit(const std::string& text, size_t width) {
    if (text.size() <= width)
        return text + std::string(width - text.size(), ' ');
    if (width <= 3)
        return text.substr(0, width);
    return text.substr(0, width - 3) + "...";
}

// What a field's cell says on one of its rows.
std::string CellText(const CLSFieldWnd& f, int32_t byte) {
    if (f.m_nStartByte == f.m_nEndByte)
        return f.m_strName + ": " + f.m_strValue;
    if (byte == f.m_nStartByte)
        return f.m_strName;
    if (byte == f.m_nEndByte)
        return f.m_strValue;
    return "";
}

void PrintRule(std::ostream& out) {
    out << "------+" << std::string(8 * (kBitWidth + 1), '-') << "+-----\n";
}

void PrintGridList(std::ostream& out, const char* heading, const std::string& command,
                   const DecodedList& list, bool color) {
    out << heading << " - " << TerminalText(command) << '\n';
    out << "Byte  |";
    for (int bit = 7; bit >= 0; --bit) {
        char label[16];
        std::snprintf(label, sizeof label, "%*d%*s|", kBitWidth / 2 + 1, bit, kBitWidth - kBitWidth / 2 - 1,
                      "");
        out << label;
    }
    out << " Hex\n";
    PrintRule(out);

    const int32_t rows = std::max(static_cast<int32_t>(list.bytes.size()), list.covered);
    // Fields touching each row, in list order; the first that covers a bit owns it.
    std::vector<std::vector<const CLSFieldWnd*>> touching(static_cast<size_t>(std::max(rows, 0)));
    for (const CLSFieldWnd& f : list.fields) {
        const int32_t first = std::max(f.m_nStartByte, 0);
        const int32_t last = std::min(f.m_nEndByte, rows - 1);
        for (int32_t byte = first; byte <= last; ++byte)
            touching[static_cast<size_t>(byte)].push_back(&f);
    }
    for (int32_t byte = 0; byte < rows; ++byte) {
        const CLSFieldWnd* owner[8] = {};
        for (const CLSFieldWnd* f : touching[static_cast<size_t>(byte)]) {
            for (int bit = 0; bit < 8; ++bit) {
                if (owner[bit] == nullptr && Covers(*f, byte, bit))
                    owner[bit] = f;
            }
        }
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%5d |", byte);
        out << prefix;
        for (int bit = 7; bit >= 0;) {
            int low = bit;
            while (low > 0 && owner[low - 1] == owner[bit])
                --low;
            const size_t width = static_cast<size_t>((bit - low + 1) * (kBitWidth + 1) - 1);
            const CLSFieldWnd* f = owner[bit];
            const std::string text = Fit(f != nullptr ? TerminalText(CellText(*f, byte)) : "", width);
            const char* paint = f != nullptr && color ? HighlightColor(f->m_nHighlight) : "";
            out << paint << text << (*paint != '\0' ? "\x1b[0m" : "") << '|';
            bit = low - 1;
        }
        if (byte < static_cast<int32_t>(list.bytes.size())) {
            char hex[8];
            std::snprintf(hex, sizeof hex, " %02Xh", list.bytes[static_cast<size_t>(byte)]);
            out << hex;
        } else {
            out << " --";
        }
        out << '\n';
    }
    PrintRule(out);
    for (const CLSFieldWnd& f : list.fields) {
        if (f.m_strMessage.empty())
            continue;
        out << "  " << f.m_nStartByte << '.' << f.m_nStartBit << ' ' << TerminalText(f.m_strName) << ":\n";
        size_t start = 0;
        while (start <= f.m_strMessage.size()) {
            const size_t end = f.m_strMessage.find('\n', start);
            out << "      "
                << TerminalText(f.m_strMessage.substr(start, end == std::string::npos ? end : end - start))
                << '\n';
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
}

} // namespace

void PrintGrid(std::ostream& out, const CommandDecode& decode, bool color) {
    PrintGridList(out, "CDB", decode.command, decode.cdb, color);
    out << '\n';
    PrintGridList(out, "Data", decode.command, decode.data, color);
    out << decode.errors << " errors, " << decode.warnings << " warnings\n";
}

} // namespace DiskLensCli
