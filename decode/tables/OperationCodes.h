// Operation-code tables: one row per command of a decoder class, with its name, data direction,
// the device types it belongs to, and what the class does with it (name suffix, length rule,
// decoder).
#pragma once

#include "disklens/Plugins.h"
#include "tables/DeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace DatabaseEngine {

// The text appended to the command name after " - " (a page name, a service action); empty: none.
using CommandNameSuffixFn = std::string (*)(const CLSDatabase& context);
// m (allocation length), l (announced length) and the data length to trim to.
using CommandLengthFn = CLSPluginBase::Lengths (*)(const CLSPluginBase& context);
// Decodes the CDB (isData 0) or the data (isData 1) of the command.
using CommandDecodeFn = void (*)(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

// One row of an operation-code table. serviceAction kAnyServiceAction matches any service action.
// A row without a name routes the commands the table does not name (a decoder for them, or
// nothing at all); a row with direction DirectionNotGiven names a command whose data the
// failed-command rule knows nothing of. A table ends with kOperationCodeTableEnd.
struct OperationCodeEntry {
    uint8_t operationCode;
    uint16_t serviceAction;
    uint8_t direction; // DataDirection
    const char* name;
    uint32_t deviceTypes = kAllDeviceTypes;
    CommandNameSuffixFn nameSuffix = nullptr;
    CommandLengthFn lengths = nullptr;
    CommandDecodeFn decode = nullptr; // nullptr: no fields
};

inline constexpr uint16_t kAnyServiceAction = 0xFFFF;
inline constexpr uint8_t kEndOfTable = 0xFF;
inline constexpr OperationCodeEntry kOperationCodeTableEnd = {0, 0, kEndOfTable, nullptr, 0};

// The operation code of the variable-length CDBs (SPC-4): service action in bytes 8-9, CONTROL in
// byte 1.
inline constexpr uint8_t kVariableLengthCdb = 0x7F;

// Commands common to all device types; kCommonOperationCodeCount counts the named ones that
// every device type shares.
extern const OperationCodeEntry kCommonOperationCodes[];
extern const size_t kCommonOperationCodeCount;

// The service action a table compares: CDB byte 1 bits 4..0, or bytes 8-9 of a variable-length CDB.
uint16_t ServiceActionOf(const CLSDatabase& context);

// First named row of `table` for this operation code whose service action is any or equal and
// whose device types hold `deviceType`; nullptr when the table names no such command.
const OperationCodeEntry* FindOperationCode(const OperationCodeEntry* table, uint8_t operationCode,
                                            uint16_t serviceAction, int32_t deviceType = -1);
// First row, named or not, that routes the command: its length rule and its decoder.
const OperationCodeEntry* FindCommandRow(const OperationCodeEntry* table, uint8_t operationCode,
                                         uint16_t serviceAction, int32_t deviceType);

} // namespace DatabaseEngine
