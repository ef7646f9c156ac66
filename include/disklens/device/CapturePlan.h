// What a capture of the whole read-only command set sends to one unit: a first round of commands
// chosen by the unit's peripheral device type, then the commands made from what the lists among
// their answers name (VPD pages, log pages and subpages, mode pages, diagnostic pages, features,
// disc structures).
#pragma once

#include "disklens/device/PassThrough.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace DeviceAccess {

// A vetted CDB with the data-in length its allocation length asks for.
ScsiCommand MakeCommand(std::initializer_list<uint8_t> cdb);
ScsiCommand MakeCommand(const std::vector<uint8_t>& cdb);

// GET CONFIGURATION for one feature (RT 10b), as the device-query hook asks and a capture
// records it, so that a replay can answer the hook.
ScsiCommand FeatureQueryCommand(uint16_t feature);

// The first round for a unit of `deviceType`: the commands every type shares, then those of its
// family.
std::vector<ScsiCommand> FirstRoundCommands(int deviceType);

// The commands that the answer to `sent` calls for: one per page, subpage, feature or structure
// it lists, or a fallback when it failed. Nothing for an answer that lists nothing.
std::vector<ScsiCommand> FollowUpCommands(const ScsiCommand& sent, const CSCSIExchange& answer);

// A command list file: one CDB in hex per line, "#" comments. Every CDB must be in the read-only
// set; false and `error` naming the line otherwise.
bool ParseCommandList(const std::string& text, std::vector<ScsiCommand>& commands, std::string& error);

} // namespace DeviceAccess
