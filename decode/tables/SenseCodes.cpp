#include "tables/SenseCodes.h"

#include "disklens/Format.h"

namespace DatabaseEngine {

const ValueName kSenseKeyNames[] = {kValueNameEnd};

std::string LookupSenseCodeText(uint32_t code, const std::string& /*vendorId*/,
                                const std::string& /*productId*/, int32_t /*deviceType*/) {
    return HexText(code & 0xFFFF, 4);
}

bool IsDlt7000Device(const std::string& /*vendorId*/, const std::string& /*productId*/) {
    return false;
}

} // namespace DatabaseEngine
