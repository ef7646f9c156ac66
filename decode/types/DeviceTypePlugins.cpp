#include "disklens/Plugins.h"
#include "tables/OperationCodes.h"

namespace DatabaseEngine {

// The multimedia command set is not decoded yet: its table is empty, so every command falls
// through to the common decoder.
namespace {
constexpr OperationCodeEntry kNoOperationCodes[] = {kOperationCodeTableEnd};
} // namespace

int32_t CLSPluginType5::DecodeCommand(CLSFieldWndArray& fields, int, uint32_t) {
    return CoveredLength(fields);
}

const OperationCodeEntry* CLSPluginType5::OperationCodes() const {
    return kNoOperationCodes;
}

} // namespace DatabaseEngine
