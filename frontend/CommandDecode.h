// One command decoded for output: the engine run the way the caller asked, with copies of the
// bytes so the result outlives the buffers it came from.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DiskLensCli {

struct DeviceIdentity {
    std::string vendor;
    std::string product;
    int32_t deviceType = 0;
    int32_t busType = 0;
};

enum class Engine {
    Full,   // the dispatcher: every device-type decoder, reserved-field check, CDB padding
    Common, // the common decoder alone, as the viewer drives it for the commands it knows
};

// Whether a command name is the decoders' word for an operation code they do not know
// ("Unrecognized CDB - 25h", "Vendor Unique CDB - C1h").
bool IsUnknownCommandName(const std::string& name);

// The engine the viewer decodes a CDB with: the common decoder for the commands every device type
// shares, so that their decode stays what it always was; the dispatcher for the commands of one
// command set (READ CAPACITY, READ POSITION, GET CONFIGURATION, READ ELEMENT STATUS, ...), which
// the common decoder does not know.
Engine ViewerEngine(const DeviceIdentity& device, const uint8_t* cdb, int32_t cdbLength);

struct DecodedList {
    std::vector<uint8_t> bytes;
    int32_t covered = 0;
    DatabaseEngine::CLSFieldWndArray fields;
};

struct CommandDecode {
    std::string command;
    uint32_t decoderId = 0;
    int32_t direction = 3;
    int32_t expectedLength = -1;
    int32_t dataLength = 0;
    DeviceIdentity device;
    DecodedList cdb;
    DecodedList data;  // bytes: the data as far as the decoder keeps it
    DecodedList sense; // the sense given with the command, decoded as sense data; empty without
    int errors = 0;    // fields with highlight Error, in all three lists
    int warnings = 0;  // fields with highlight Warning, in all three lists
};

// `query` and `user`: the device-query hook, for answers of a device that can still be asked
// (the full engine only); none for offline decoding. `derivedFrom`: where the device layer took
// data from that are no answer of the device's own; the decode notes it.
CommandDecode DecodeOneCommand(const DeviceIdentity& device, const std::vector<uint8_t>& cdb,
                               const std::vector<uint8_t>& data, const std::vector<uint8_t>& sense,
                               uint32_t systemError, Engine engine,
                               DatabaseEngine::DeviceQueryFn query = nullptr, void* user = nullptr,
                               const std::string& derivedFrom = {});

} // namespace DiskLensCli
