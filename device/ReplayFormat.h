// Names shared by the replay reader and writer.
#pragma once

namespace DeviceAccess::ReplayFormat {

inline constexpr const char* FormatName = "disklens-replay";
inline constexpr int Version = 1;
inline constexpr unsigned MaxSenseLength = 252;

} // namespace DeviceAccess::ReplayFormat
