// Operation-code tables: names and data directions of commands.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DatabaseEngine {

// One command of an operation-code table. serviceAction 0xFFFF matches any service action.
// A table ends with an entry whose name is null.
struct OperationCodeEntry {
    uint8_t operationCode;
    uint16_t serviceAction;
    uint8_t direction; // DataDirection
    const char* name;
};

inline constexpr uint16_t kAnyServiceAction = 0xFFFF;

// Commands common to all device types.
extern const OperationCodeEntry kCommonOperationCodes[];
extern const size_t kCommonOperationCodeCount;

// First entry of `table` for this operation code whose service action is any or equal.
const OperationCodeEntry* FindOperationCode(const OperationCodeEntry* table, uint8_t operationCode,
                                            uint16_t serviceAction);

} // namespace DatabaseEngine
