#include "ByteInput.h"

#include "disklens/device/HexBytes.h"

#include <fstream>
#include <iterator>

namespace DiskLensCli {

namespace {
constexpr size_t kMaxFileBytes = 16u << 20; // far beyond any transfer this tool sends

bool LooksLikeText(const std::string& content) {
    for (unsigned char c : content) {
        if (!(c == '\n' || c == '\r' || c == '\t' || (c >= 0x20 && c <= 0x7E)))
            return false;
    }
    return true;
}
} // namespace

bool HexOption(const std::string& what, const std::string& text, std::vector<uint8_t>& bytes,
               std::string& error) {
    std::string reason;
    if (!DeviceAccess::ParseHexBytes(text, bytes, reason)) {
        error = what + ": " + reason;
        return false;
    }
    return true;
}

bool ReadBytesFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string content;
    content.reserve(4096);
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<size_t>(in.gcount()));
        if (content.size() > kMaxFileBytes) {
            error = path + ": larger than 16 MiB";
            return false;
        }
    }
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    if (!LooksLikeText(content)) {
        bytes.assign(content.begin(), content.end());
        return true;
    }
    return HexOption(path, content, bytes, error);
}

} // namespace DiskLensCli
