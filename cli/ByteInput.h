// Bytes from the command line and from files: hex text as sg3_utils' --inhex takes it, or raw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DiskLensCli {

// Hex text of an option; false and a one-line reason naming `what` on bad input.
bool HexOption(const std::string& what, const std::string& text, std::vector<uint8_t>& bytes,
               std::string& error);

// A file of binary bytes, or of hex text when every byte is printable ASCII or white space.
bool ReadBytesFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

} // namespace DiskLensCli
