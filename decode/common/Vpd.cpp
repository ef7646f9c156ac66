#include "common/Vpd.h"

namespace DatabaseEngine {

void DecodeVpdPage(CLSFieldWndArray& /*fields*/, CLSDatabase& /*context*/) {}

void AddVpdPageName(CLSFieldWndArray& /*fields*/, const CLSDatabase& /*context*/, int32_t /*byte*/,
                    uint8_t /*page*/) {}

} // namespace DatabaseEngine
