// The check every paged response shares (VPD, log, mode and diagnostic pages): the page that came
// back is the page the CDB asked for.
#pragma once

#include "disklens/FieldOps.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

inline constexpr const char* kPageCodeMismatchError =
    "ERROR:  Firmware bug detected.  The returned \"Page Code\" does not match the requested \"Page Code.\"";

// Attaches the mismatch error to `pageCodeField` (when there is one) if the codes differ.
inline void CheckReturnedPageCode(CLSFieldWnd* pageCodeField, uint8_t requested, uint8_t returned) {
    if (pageCodeField != nullptr && requested != returned)
        AttachError(*pageCodeField, kPageCodeMismatchError);
}

} // namespace DatabaseEngine
