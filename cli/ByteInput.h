// Bytes from the command line and from files: hex text as sg3_utils' --inhex takes it, or raw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DiskLensCli {

// Hex text of an option; false and a one-line reason naming `what` on bad input.
bool HexOption(const std::string& what, const std::string& text, std::vector<uint8_t>& bytes,
               std::string& error);

// A file of binary bytes, or of hex text: text that is UTF-8 (a leading byte order mark is
// skipped) without NUL bytes and without a run of control characters. Text with a character
// that hex text cannot hold is refused with its line and column, never taken for binary.
bool ReadBytesFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

} // namespace DiskLensCli
