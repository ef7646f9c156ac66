// The 64 TapeAlert flags as a bitmap (SSC): flag 01h in the most significant bit of the first
// byte. The TapeAlert supported flags VPD page and the TapeAlert response log parameter carry it.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

inline constexpr int32_t kTapeAlertFlagCount = 64;

// One Binary field "Flag %02Xh" per flag from data byte `firstByte` on, as far as the data goes.
void AddTapeAlertFlagBits(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t firstByte,
                          int32_t highlight);

} // namespace DatabaseEngine
