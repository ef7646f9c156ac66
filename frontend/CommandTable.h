// The four read-only commands the viewer and the command line send, and how a failed one is told.
#pragma once

#include "disklens/Database.h"

#include <cstdint>
#include <string>

namespace DiskLensApp {

struct CommandTableEntry {
    const char* name;        // shown in the command list
    uint32_t deviceTypeMask; // bit t: offered for peripheral device type t
    int32_t cdbLength;
    uint8_t cdb[16];
    int32_t dataLength; // data-in bytes requested
    const char* key;    // short name for the command line
};

// Ends with an entry whose name is null.
extern const CommandTableEntry kCommandTable[];
inline constexpr int kCommandCount = 4;

// Further read-only commands the viewer offers after the four, each to the device types the
// read-only command set allows it for (READ CAPACITY to block devices, READ POSITION to tape, GET
// CONFIGURATION to multimedia drives, ...). The mask is all ones: the command set decides. Ends
// with an entry whose name is null.
extern const CommandTableEntry kExtendedCommandTable[];

// True when the command is offered for a device of this peripheral device type.
bool IsOfferedFor(const CommandTableEntry& entry, int32_t deviceType);

// What the display area says about a command that did not succeed: errorCode 1 (invalid
// function) or CHECK CONDITION with sense key ILLEGAL REQUEST means the device does not support it.
std::string FailureText(uint32_t errorCode, uint8_t scsiStatus, const uint8_t* sense, int32_t senseLength);

// Appended to the product identification given to the decoders for a SAF-TE enclosure processor;
// the engine owns the text, since its decoders look for it.
inline constexpr const char* kSafteSuffix = DatabaseEngine::kSafteProductSuffix;

inline constexpr const char* kNotSupportedText = "The selected device does not support the request.";
inline constexpr const char* kNotSuccessfulText =
    "The command sent was not successful.  Detailed analysis is only available in linkSCAN.";

// Said once when neither root nor read access to any device node is there, and the devices are
// shown from what the kernel keeps of them instead.
inline constexpr const char* kKernelCacheNotice =
    "This user can open none of the device nodes, so nothing is sent to the devices: shown instead "
    "are the standard INQUIRY data and the VPD pages the kernel read when it attached each unit "
    "(its cached copy in sysfs). Log pages and the temperature need root or the group that owns "
    "the nodes.";
// The mark on an answer taken from that copy.
inline constexpr const char* kKernelCacheMark =
    "From the kernel's cached copy (sysfs), not sent to the device.";
// A command that copy cannot answer.
inline constexpr const char* kNeedsAccessText =
    "This command needs access to the device node (root, or the group that owns it); without it "
    "only the standard INQUIRY data and the VPD pages the kernel keeps can be shown.";

} // namespace DiskLensApp
