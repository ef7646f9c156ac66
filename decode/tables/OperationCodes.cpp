#include "tables/OperationCodes.h"

namespace DatabaseEngine {

namespace {

bool Matches(const OperationCodeEntry& row, uint8_t operationCode, uint16_t serviceAction,
             int32_t deviceType) {
    return row.operationCode == operationCode &&
           (row.serviceAction == kAnyServiceAction || row.serviceAction == serviceAction) &&
           HasDeviceType(row.deviceTypes, deviceType);
}

} // namespace

uint16_t ServiceActionOf(const CLSDatabase& context) {
    if (context.ByteAt(0, 0) == kVariableLengthCdb)
        return static_cast<uint16_t>(context.ReadAt(0, 8, 2));
    return static_cast<uint16_t>(context.ByteAt(0, 1) & 0x1F);
}

const OperationCodeEntry* FindOperationCode(const OperationCodeEntry* table, uint8_t operationCode,
                                            uint16_t serviceAction, int32_t deviceType) {
    if (table == nullptr)
        return nullptr;
    for (; table->direction != kEndOfTable; ++table) {
        if (table->name != nullptr && Matches(*table, operationCode, serviceAction, deviceType))
            return table;
    }
    return nullptr;
}

const OperationCodeEntry* FindCommandRow(const OperationCodeEntry* table, uint8_t operationCode,
                                         uint16_t serviceAction, int32_t deviceType) {
    if (table == nullptr)
        return nullptr;
    for (; table->direction != kEndOfTable; ++table) {
        if (Matches(*table, operationCode, serviceAction, deviceType))
            return table;
    }
    return nullptr;
}

} // namespace DatabaseEngine
