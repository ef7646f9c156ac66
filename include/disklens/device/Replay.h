// Replay device sets: devices and their recorded answers in a JSON file, so that enumeration and
// commands run with no hardware. The format:
//
//   { "format": "disklens-replay", "version": 1,
//     "devices": [ { "path": "/dev/sda", "vendor": "ATA", "product": "...", "revision": "...",
//                    "deviceType": 0, "busType": 11,
//                    "responses": [ { "cdb": "12 00 00 00 F0 00", "status": 0,
//                                     "data": "00 00 05 02 ...", "sense": "", "systemError": 0 } ] } ] }
//
// A device may also carry "multiPath" (boolean) and, for a unit reached through a port, "port",
// "pathId", "targetId" and "lun". A response may also carry "direction" (1 data-in, 2 no data),
// "requested" and "transferred" lengths, as the writer stores them.
#pragma once

#include "disklens/device/PassThrough.h"
#include "disklens/device/Platform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DeviceAccess {

class CSCSIDevice;

// Limits of what a replay file may hold, checked while it is read, so that a hostile or broken
// file ends in a message rather than in exhausted memory. A capture of 64 KiB answers from
// hundreds of commands fits many times over.
namespace ReplayLimits {
inline constexpr uint64_t MaxFileBytes = 64ull << 20; // the file, checked before it is read
inline constexpr size_t MaxStringBytes = 1u << 20;    // one string (a hex dump of 64 KiB is ~200 KiB)
inline constexpr size_t MaxElements = 65536;          // entries of one array or one object
inline constexpr size_t MaxValues = 2u << 20;         // values in the whole file
inline constexpr int MaxDepth = 8;                    // nesting of arrays and objects
} // namespace ReplayLimits

// Loads a replay file as a platform. A malformed file loads nothing: null is returned and `error`
// names the file and the fault ("demo.json: devices[1].responses[0].cdb: ...").
std::shared_ptr<CPlatform> LoadReplayPlatform(const std::string& file, std::string& error);
// The same from text already read; `name` stands for the file in messages.
std::shared_ptr<CPlatform> ParseReplayPlatform(const std::string& text, const std::string& name,
                                               std::string& error);

// Collects devices and their exchanges and writes them in the replay format. A command whose CDB
// was recorded twice for one device keeps its last answer.
class CReplayWriter {
public:
    // Returns the device's index for AddExchange.
    int AddDevice(const CSCSIDevice& device);
    void AddExchange(int deviceIndex, const CSCSIExchange& exchange);

    std::string ToJson() const;
    // Writes the file whole or not at all (see COutputFile); an existing file is replaced only
    // when `replace`. False and `error` (naming the file) when it cannot be written.
    bool Save(const std::string& file, std::string& error, bool replace = false) const;

private:
    struct Device {
        std::string m_strPath, m_strVendorId, m_strProductId, m_strRevision;
        int m_nDeviceType = -1, m_nBusType = 0;
        bool m_bMultiPath = false;
        bool m_bPortDevice = false;
        int m_nPortNumber = -1, m_nPathId = -1, m_nTargetId = -1, m_nLun = -1;
        std::vector<CSCSIExchange> m_arrExchanges;
    };
    std::vector<Device> m_arrDevices;
};

} // namespace DeviceAccess
