// Text helpers private to device access.
#pragma once

#include <cstdint>
#include <string>

namespace DeviceAccess {

// Identification strings are bytes with no encoding of their own; each byte is taken as the
// character of the same value (ISO 8859-1) and stored as UTF-8.
std::string Latin1ToUtf8(const uint8_t* bytes, size_t count);

} // namespace DeviceAccess
