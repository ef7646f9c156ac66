#include "common/TapeAlertFlags.h"

#include "disklens/FieldOps.h"
#include "disklens/Format.h"

namespace DatabaseEngine {

void AddTapeAlertFlagBits(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t firstByte,
                          int32_t highlight) {
    for (int32_t flag = 1; flag <= kTapeAlertFlagCount; ++flag) {
        const int32_t byte = firstByte + (flag - 1) / 8;
        if (!context.Holds(1, byte))
            break;
        const int32_t bit = 7 - (flag - 1) % 8;
        AddField(fields, context, 1, StringPrintf("Flag %02Xh", flag), Binary, byte, bit, byte, bit,
                 highlight);
    }
}

} // namespace DatabaseEngine
