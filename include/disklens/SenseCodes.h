// Sense keys and additional sense codes.
#pragma once

#include "disklens/FieldTable.h"

#include <cstdint>
#include <string>

namespace DatabaseEngine {

// Value list of every "Sense Key" field: 0h "No Sense" ... Fh "Reserved".
extern const ValueName kSenseKeyNames[];

// "%04Xh (description)" for code = ASC << 8 | ASCQ.
std::string LookupSenseCodeText(uint32_t code, const std::string& vendorId, const std::string& productId,
                                int32_t deviceType);

} // namespace DatabaseEngine
