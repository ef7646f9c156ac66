#include "tables/OperationCodes.h"

namespace DatabaseEngine {

const OperationCodeEntry kCommonOperationCodes[] = {
    {0x00, kAnyServiceAction, 2, "Test Unit Ready"},
    {0x03, kAnyServiceAction, 0, "Request Sense"},
    {0x12, kAnyServiceAction, 0, "Inquiry"},
    {0x4D, kAnyServiceAction, 0, "Log Sense"},
    {0, 0, 0, nullptr},
};

} // namespace DatabaseEngine
