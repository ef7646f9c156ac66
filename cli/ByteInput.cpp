#include "ByteInput.h"

#include "disklens/Format.h"
#include "disklens/device/HexBytes.h"

#include <fstream>
#include <iterator>

namespace DiskLensCli {

namespace {
constexpr size_t kMaxFileBytes = 16u << 20; // far beyond any transfer this tool sends

// Binary beyond doubt: a NUL byte, or control characters and bytes that are no UTF-8 making up
// more than a quarter of the file. Anything else is meant as text, and the hex parser says where
// it goes wrong (a stray control character, a character that is no hex digit outside a comment).
bool IsClearlyBinary(const std::string& content) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
    size_t odd = 0;
    for (size_t i = 0; i < content.size();) {
        const uint8_t c = bytes[i];
        if (c == 0)
            return true;
        const size_t length = DatabaseEngine::Utf8SequenceLength(bytes + i, content.size() - i);
        if (length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') ||
            c == 0x7F)
            ++odd;
        i += length == 0 ? 1 : length;
    }
    return odd * 4 > content.size();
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
    if (IsClearlyBinary(content)) {
        bytes.assign(content.begin(), content.end());
        return true;
    }
    return HexOption(path, content, bytes, error);
}

} // namespace DiskLensCli
