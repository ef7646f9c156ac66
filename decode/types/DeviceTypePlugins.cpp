#include "disklens/Plugins.h"
#include "tables/OperationCodes.h"

namespace DatabaseEngine {

// The device-type command sets are not decoded yet: their tables are empty, so every command
// falls through to the common decoder.
namespace {
constexpr OperationCodeEntry kNoOperationCodes[] = {kOperationCodeTableEnd};
} // namespace

#define DISKLENS_DEVICE_TYPE_PLUGIN(ClassName)                                                               \
    int32_t ClassName::DecodeCommand(CLSFieldWndArray& fields, int, uint32_t) {                              \
        return CoveredLength(fields);                                                                        \
    }                                                                                                        \
    const OperationCodeEntry* ClassName::OperationCodes() const {                                            \
        return kNoOperationCodes;                                                                            \
    }

DISKLENS_DEVICE_TYPE_PLUGIN(CLSPluginType3)
DISKLENS_DEVICE_TYPE_PLUGIN(CLSPluginType8)
DISKLENS_DEVICE_TYPE_PLUGIN(CLSPluginType1F)
DISKLENS_DEVICE_TYPE_PLUGIN(CLSPluginTypeSCC)

#undef DISKLENS_DEVICE_TYPE_PLUGIN

} // namespace DatabaseEngine
