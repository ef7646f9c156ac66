// Bytes written as hexadecimal text, the form replay files and the command line use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DeviceAccess {

// Reads bytes as whitespace- or comma-separated hex pairs (one or two digits each). "#" starts a
// comment that runs to the end of its line; a first token of more than two hex digits on a line
// is a hex dump's offset and skipped. Returns false and a reason in `error` on anything else.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes, std::string& error);

// "12 00 00 00 60 00": upper-case pairs separated by one space; "" for no bytes.
std::string FormatHexBytes(const uint8_t* bytes, size_t count);
inline std::string FormatHexBytes(const std::vector<uint8_t>& bytes) {
    return FormatHexBytes(bytes.data(), bytes.size());
}

} // namespace DeviceAccess
