#include "DeviceCommands.h"

#include "ByteInput.h"
#include "Cli.h"
#include "CommandTable.h"
#include "DemoDevices.h"
#include "DeviceGroups.h"
#include "FailureDetails.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/SenseCodes.h"
#include "disklens/device/AtaTemperature.h"
#include "disklens/device/CapturePlan.h"
#include "disklens/device/DeviceQuery.h"
#include "disklens/device/HexBytes.h"
#include "disklens/device/IscsiPlatform.h"
#include "disklens/device/OutputFile.h"
#include "disklens/device/PassThrough.h"
#include "disklens/device/Replay.h"
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/SystemPlatform.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <sstream>
#include <unistd.h>

namespace DiskLensCli {

using namespace DeviceAccess;
using DiskLensApp::CommandTableEntry;
using DiskLensApp::kCommandTable;
using nlohmann::ordered_json;

namespace {

constexpr const char* kAllSafe = "all-safe";

// The device list of the chosen source, with the iSCSI back-end when LUNs were named.
// With `notice`, a user who can open none of the machine's device nodes gets the kernel's cached
// copy of what the devices reported, and is told so there.
struct DeviceSource {
    std::unique_ptr<CSCSIDeviceArray> devices; // null when the source cannot be had
    std::shared_ptr<CIscsiPlatform> iscsi;
    bool partial = false;   // a named target could not be reached; each one was reported
    bool fromCache = false; // the answers are the kernel's cached copies, not the devices'
    int status = ExitUsage; // the exit status when `devices` is null
};

void ReportIscsiFailure(std::ostream& err, const IscsiFailure& failure) {
    err << "disklens-cli: " << TerminalText(failure.m_strUrl) << ": " << TerminalText(failure.m_strText)
        << " (error " << failure.m_nSystemError << ")\n";
}

// The LUNs that --iscsi names and --iscsi-discover finds; false (with the status) when none can be had.
bool IscsiLuns(const GlobalOptions& global, std::vector<IscsiLun>& luns, std::ostream& err,
               DeviceSource& source) {
    for (const std::string& url : global.iscsi) {
        IscsiLun lun;
        std::string error;
        if (!ParseIscsiUrl(url, lun, error)) {
            err << "disklens-cli: --iscsi: " << TerminalText(error) << '\n';
            source.status = ExitUsage;
            return false;
        }
        luns.push_back(std::move(lun));
    }
    if (!global.iscsiDiscover.empty()) {
        IscsiFailure failure;
        std::vector<IscsiFailure> failures;
        if (!DiscoverIscsiLuns(global.iscsiDiscover, global.iscsiTimeOut, luns, failure, failures)) {
            ReportIscsiFailure(err, failure);
            source.status = failure.m_nSystemError == ErrorInvalidParameter ? ExitUsage : ExitFailed;
            return false;
        }
        for (const IscsiFailure& each : failures)
            ReportIscsiFailure(err, each);
        source.partial = !failures.empty();
    }
    return true;
}

DeviceSource OpenDevices(const GlobalOptions& global, std::ostream& err, std::ostream* notice = nullptr) {
    DeviceSource source;
    std::string error;
    std::shared_ptr<CPlatform> platform;
    if (!global.iscsi.empty() || !global.iscsiDiscover.empty()) {
        std::vector<IscsiLun> luns;
        if (!IscsiLuns(global, luns, err, source))
            return source;
        // The LUNs alone: the command line names the source it wants.
        source.iscsi = CreateIscsiPlatform(nullptr, std::move(luns), global.iscsiTimeOut);
        if (!source.iscsi) {
            err << "disklens-cli: this build cannot reach iSCSI LUNs (libiscsi was not found)\n";
            source.status = ExitFailed;
            return source;
        }
        platform = source.iscsi;
    } else if (global.demo) {
        platform = ParseReplayPlatform(DiskLensApp::DemoReplayJson(), DiskLensApp::kDemoReplayName, error);
    } else if (!global.replay.empty()) {
        platform = LoadReplayPlatform(global.replay, error);
    } else {
        platform = CreateSystemPlatform();
        if (notice != nullptr && ::geteuid() != 0 && !platform->CanReachAnyDevice({})) {
            if (auto cached = CreateSystemCachedPlatform()) {
                platform = std::move(cached);
                source.fromCache = true;
                *notice << "disklens-cli: " << DiskLensApp::kKernelCacheNotice << '\n';
            }
        }
    }
    if (!platform) {
        err << "disklens-cli: " << error << '\n';
        return source;
    }
    source.devices = std::make_unique<CSCSIDeviceArray>(platform);
    source.devices->Enumerate();
    if (source.iscsi) {
        for (const IscsiFailure& failure : source.iscsi->Failures())
            ReportIscsiFailure(err, failure);
        source.partial = source.partial || !source.iscsi->Failures().empty();
    }
    return source;
}

// "no device" for a name that is not in the list: bad usage, unless a target that was named could
// not be reached, when the device may well be behind it.
int NoDevice(const DeviceSource& source, const char* command, const std::string& which, std::ostream& err) {
    // A target that could not be reached was reported already, which says why.
    if (source.partial)
        return ExitFailed;
    err << "disklens-cli: " << command << ": no device \"" << TerminalText(which)
        << "\" (see disklens-cli list)\n";
    return ExitUsage;
}

// A list index ("0", "3"), a device node path, or the H:C:T:L address of a unit reached through
// its host (several such units share their host's path).
int FindDevice(const CSCSIDeviceArray& devices, const std::string& which) {
    if (!which.empty() &&
        std::all_of(which.begin(), which.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        if (which.size() > 6)
            return -1;
        const int index = std::stoi(which);
        return index < devices.GetCount() ? index : -1;
    }
    for (int i = 0; i < devices.GetCount(); ++i) {
        const CSCSIDevice& device = *devices.GetAt(i);
        if (device.m_bAddressKnown &&
            which == std::to_string(device.m_nPortNumber) + ':' + std::to_string(device.m_nPathId) + ':' +
                         std::to_string(device.m_nTargetId) + ':' + std::to_string(device.m_nLun))
            return i;
    }
    for (int i = 0; i < devices.GetCount(); ++i) {
        if (devices.GetAt(i)->m_strDevicePath == which)
            return i;
    }
    // An iSCSI LUN by its URL, with or without credentials: its target's path and its LUN.
    IscsiLun lun;
    std::string error;
    if (which.starts_with("iscsi://") && ParseIscsiUrl(which, lun, error)) {
        for (int i = 0; i < devices.GetCount(); ++i) {
            const CSCSIDevice& device = *devices.GetAt(i);
            if (device.IsPortDevice() && device.m_strDevicePath == lun.TargetUrl() &&
                device.m_nLun == lun.m_nLun)
                return i;
        }
    }
    return -1;
}

const CommandTableEntry* FindCommand(const std::string& which) {
    for (int i = 0; kCommandTable[i].name != nullptr; ++i) {
        if (which == std::to_string(i + 1) || which == kCommandTable[i].key)
            return &kCommandTable[i];
    }
    return nullptr;
}

ScsiCommand ToScsiCommand(const CommandTableEntry& entry) {
    ScsiCommand command;
    command.m_nCdbLength = static_cast<uint8_t>(entry.cdbLength);
    std::memcpy(command.m_abCdb, entry.cdb, sizeof command.m_abCdb);
    command.m_nDataLength = static_cast<uint32_t>(entry.dataLength);
    return command;
}

ordered_json DeviceJson(const CSCSIDevice& device, int index) {
    ordered_json address = nullptr;
    if (device.m_bAddressKnown)
        address = {{"port", device.m_nPortNumber},
                   {"pathId", device.m_nPathId},
                   {"targetId", device.m_nTargetId},
                   {"lun", device.m_nLun}};
    return ordered_json{
        {"index", index},
        {"group", DiskLensApp::GroupText(DiskLensApp::GroupOf({device.m_nDeviceType, device.m_nBusType}))},
        {"displayName", device.GetDisplayName()},
        {"path", device.m_strDevicePath},
        {"deviceType", device.m_nDeviceType},
        {"busType", device.m_nBusType},
        {"vendor", device.m_strVendorId},
        {"product", device.m_strProductId},
        {"revision", device.m_strRevision},
        {"portDevice", device.IsPortDevice() == 1},
        {"address", std::move(address)},
    };
}

// The failure as the viewer words it, then what the device and the system said.
void PrintFailure(std::ostream& out, const CSCSIExchange& exchange, const std::string& failure,
                  const DeviceIdentity& device) {
    out << failure << '\n';
    if (exchange.m_bCallSucceeded) {
        const std::string name = DiskLensApp::ScsiStatusName(exchange.m_nScsiStatus);
        out << "  Status: " << DatabaseEngine::HexText(exchange.m_nScsiStatus, 2)
            << (name.empty() ? "" : " (" + name + ")") << '\n';
    }
    const DatabaseEngine::SenseSummary sense = exchange.Sense();
    if (sense.m_bKeyValid) {
        const char* keyName =
            DatabaseEngine::FindValueName(DatabaseEngine::kSenseKeyNames, sense.m_nSenseKey);
        out << "  Sense key: " << DatabaseEngine::HexText(sense.m_nSenseKey, 1)
            << (keyName != nullptr ? std::string(" (") + keyName + ")" : "") << '\n';
    }
    if (sense.m_bCodeValid)
        out << "  ASC/ASCQ: "
            << DatabaseEngine::LookupSenseCodeText(sense.AdditionalSenseCode(), device.vendor, device.product,
                                                   device.deviceType)
            << '\n';
    // The bytes themselves whatever they hold: sense that is no valid sense data is shown too.
    if (!exchange.m_abSense.empty())
        out << "  Sense: " << FormatHexBytes(exchange.m_abSense) << '\n';
    out << "  Error code: " << exchange.m_nSystemError << '\n';
}

int SendAndPrint(const DeviceSource& source, CSCSIDevice& device, const ScsiCommand& command, Engine engine,
                 OutputForm form, std::ostream& out, std::ostream& err, bool color);

// The devices in the viewer's groups, as text or as a JSON array.
int PrintDevices(const CSCSIDeviceArray& devices, bool json, std::ostream& out) {
    std::vector<DiskLensApp::GroupKey> keys;
    for (int i = 0; i < devices.GetCount(); ++i)
        keys.push_back({devices.GetAt(i)->m_nDeviceType, devices.GetAt(i)->m_nBusType});
    const auto groups = DiskLensApp::GroupDevices(keys);
    if (json) {
        ordered_json array = ordered_json::array();
        for (const auto& group : groups) {
            for (int index : group.devices)
                array.push_back(DeviceJson(*devices.GetAt(index), index));
        }
        out << array.dump(2, ' ', false, ordered_json::error_handler_t::replace) << '\n';
        return ExitDecoded;
    }
    if (groups.empty())
        out << "No Devices Found\n";
    for (const auto& group : groups) {
        out << DiskLensApp::GroupText(group.group) << '\n';
        for (int index : group.devices) {
            const CSCSIDevice& d = *devices.GetAt(index);
            out << "  [" << index << "] " << TerminalText(d.GetDisplayName()) << "  "
                << TerminalText(d.m_strDevicePath) << "  type "
                << DatabaseEngine::HexText(static_cast<uint32_t>(d.m_nDeviceType) & 0xFF, 2) << "  bus "
                << d.m_nBusType << "  rev " << TerminalText(DatabaseEngine::Trim(d.m_strRevision));
            if (d.m_bAddressKnown)
                out << "  " << d.m_nPortNumber << ':' << d.m_nPathId << ':' << d.m_nTargetId << ':'
                    << d.m_nLun;
            out << '\n';
        }
    }
    return ExitDecoded;
}

} // namespace

int RunList(const GlobalOptions& global, bool json, bool hold, std::ostream& out, std::ostream& err) {
    const DeviceSource source = OpenDevices(global, err, &err);
    if (!source.devices)
        return source.status;
    int status = PrintDevices(*source.devices, json, out);
    if (status == ExitDecoded && source.partial)
        status = ExitFailed;
    if (hold) {
        out.flush();
        std::cin.ignore(std::numeric_limits<std::streamsize>::max());
    }
    return status;
}

int RunSend(const GlobalOptions& global, const std::string& which, const std::string& commandName,
            OutputForm form, std::ostream& out, std::ostream& err, bool color) {
    const CommandTableEntry* entry = FindCommand(commandName);
    if (entry == nullptr) {
        err << "disklens-cli: send: unknown command \"" << commandName
            << "\" (use 1-4, inquiry, vpd-pages, log-pages or temperature)\n";
        return ExitUsage;
    }
    const DeviceSource source = OpenDevices(global, err, &err);
    if (!source.devices)
        return source.status;
    const int index = FindDevice(*source.devices, which);
    if (index < 0)
        return NoDevice(source, "send", which, err);
    return SendAndPrint(source, *source.devices->GetAt(index), ToScsiCommand(*entry), Engine::Common, form,
                        out, err, color);
}

int RunSendCdb(const GlobalOptions& global, const std::string& which, const std::string& cdbHex,
               OutputForm form, std::ostream& out, std::ostream& err, bool color) {
    std::vector<uint8_t> cdb;
    std::string error;
    if (!HexOption("--cdb", cdbHex, cdb, error)) {
        err << "disklens-cli: " << error << '\n';
        return ExitUsage;
    }
    if (!IsVettedCdb(cdb.data(), cdb.size(), AnyDeviceType, error)) {
        err << "disklens-cli: send: refused: " << error << '\n';
        return ExitUsage;
    }
    const DeviceSource source = OpenDevices(global, err, &err);
    if (!source.devices)
        return source.status;
    const int index = FindDevice(*source.devices, which);
    if (index < 0)
        return NoDevice(source, "send", which, err);
    CSCSIDevice& device = *source.devices->GetAt(index);
    if (!IsVettedCdb(cdb.data(), cdb.size(), device.m_nDeviceType, error)) {
        err << "disklens-cli: send: refused: " << error << '\n';
        return ExitUsage;
    }
    return SendAndPrint(source, device, MakeCommand(cdb), Engine::Full, form, out, err, color);
}

namespace {

int SendAndPrint(const DeviceSource& source, CSCSIDevice& device, const ScsiCommand& command, Engine engine,
                 OutputForm form, std::ostream& out, std::ostream& err, bool color) {
    const bool fromCache = source.fromCache;
    CPassThroughSession session;
    // A SATA disk's temperature page comes from its ATA statistics when the translation has none.
    std::string derivedFrom;
    const CSCSIExchange exchange = SendWithAtaTemperature(device, command, session, derivedFrom);
    const bool ok = exchange.Succeeded();
    // What the network did to a command that never completed, in one line.
    if (!exchange.m_bCallSucceeded && source.iscsi) {
        const IscsiFailure failure = source.iscsi->LastFailure(device.GetHandle());
        if (!failure.m_strUrl.empty())
            ReportIscsiFailure(err, failure);
    }

    DeviceIdentity identity{device.m_strVendorId, device.m_strProductId, device.m_nDeviceType,
                            device.m_nBusType};
    if (device.IsSafteDevice())
        identity.product += DiskLensApp::kSafteSuffix;
    const std::vector<uint8_t> cdb(command.m_abCdb, command.m_abCdb + command.m_nCdbLength);
    const std::vector<uint8_t> noData;
    // The answer came from a device that can still be asked: decoders may put their questions to it.
    CDeviceQuery query(device);
    // The sense and the system error go along, so that checks which hold only for a command that
    // completed without error stay quiet about one that failed.
    const CommandDecode decode =
        DecodeOneCommand(identity, cdb, ok ? exchange.m_abData : noData, exchange.m_abSense,
                         exchange.m_nSystemError, engine, &CDeviceQuery::Answer, &query, derivedFrom);
    const std::string failure =
        ok ? std::string()
        : fromCache && exchange.m_nSystemError == ErrorAccessDenied
            ? std::string(DiskLensApp::kNeedsAccessText)
            : DiskLensApp::FailureText(exchange.m_nSystemError, exchange.m_nScsiStatus,
                                       exchange.m_abSense.empty() ? nullptr : exchange.m_abSense.data(),
                                       static_cast<int32_t>(exchange.m_abSense.size()));
    if (form == OutputForm::Json) {
        ordered_json object = ToJson(decode);
        object["ok"] = ok;
        object["status"] = exchange.m_nScsiStatus;
        object["sense"] = FormatHexBytes(exchange.m_abSense);
        object["systemError"] = exchange.m_nSystemError;
        object["failure"] = failure;
        object["fromKernelCache"] = fromCache;
        if (!derivedFrom.empty())
            object["derivedFrom"] = derivedFrom;
        out << object.dump(2, ' ', false, ordered_json::error_handler_t::replace) << '\n';
    } else if (ok) {
        if (fromCache)
            out << DiskLensApp::kKernelCacheMark << '\n';
        Print(out, decode, form, color);
    } else {
        PrintFailure(out, exchange, failure, identity);
    }
    return ok ? ExitDecoded : ExitFailed;
}

} // namespace

int RunCapture(const GlobalOptions& global, const std::vector<std::string>& which, const std::string& file,
               const std::string& commands, bool force, std::ostream& out, std::ostream& err, bool progress) {
    std::string error;
    std::vector<ScsiCommand> listed;
    const bool wholeSet = commands == kAllSafe;
    if (!commands.empty() && !wholeSet) {
        std::ifstream in(commands);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in || in.bad())
            error = "cannot be read";
        if (!error.empty() || !ParseCommandList(text.str(), listed, error)) {
            err << "disklens-cli: capture: " << commands << ": " << error << '\n';
            return ExitUsage;
        }
    }
    // Learnt before anything is sent: an output that cannot be written would waste every command.
    COutputFile output;
    if (!output.Open(file, force, error)) {
        err << "disklens-cli: capture: " << error << '\n';
        return ExitUsage;
    }
    const DeviceSource source = OpenDevices(global, err);
    if (!source.devices)
        return source.status;
    const CSCSIDeviceArray* devices = source.devices.get();
    std::vector<int> chosen;
    for (const std::string& name : which) {
        const int index = FindDevice(*devices, name);
        if (index < 0)
            return NoDevice(source, "capture", name, err);
        chosen.push_back(index);
    }
    CReplayWriter writer;
    CPassThroughSession session;
    bool failed = false;
    for (int index : chosen) {
        CSCSIDevice& device = *devices->GetAt(index);
        const int recorded = writer.AddDevice(device);
        std::deque<ScsiCommand> queue;
        if (wholeSet) {
            for (const ScsiCommand& command : FirstRoundCommands(device.m_nDeviceType))
                queue.push_back(command);
        } else if (!commands.empty()) {
            for (const ScsiCommand& command : listed) {
                if (IsVettedCdb(command.m_abCdb, command.m_nCdbLength, device.m_nDeviceType, error))
                    queue.push_back(command);
                else
                    err << "disklens-cli: capture: [" << index << "] skipped: " << error << '\n';
            }
        } else {
            for (int i = 0; kCommandTable[i].name != nullptr; ++i) {
                if (DiskLensApp::IsOfferedFor(kCommandTable[i], device.m_nDeviceType))
                    queue.push_back(ToScsiCommand(kCommandTable[i]));
            }
        }
        // Each CDB once: follow-ups of different lists may name the same page.
        std::set<std::vector<uint8_t>> sent;
        int count = 0;
        while (!queue.empty()) {
            const ScsiCommand command = queue.front();
            queue.pop_front();
            std::vector<uint8_t> cdb(command.m_abCdb, command.m_abCdb + command.m_nCdbLength);
            if (!sent.insert(cdb).second)
                continue;
            ++count;
            if (progress)
                err << "\rcapture [" << index << "] " << count << "/" << count + queue.size() << ": "
                    << FormatHexBytes(cdb) << "\x1b[K" << std::flush;
            const CSCSIExchange exchange = SendCommand(device, command, session);
            // A LUN whose session broke or timed out answers nothing more: what it gave is kept,
            // and the capture ends in failure rather than recording the same fault many times over.
            if (!exchange.m_bCallSucceeded && source.iscsi) {
                const IscsiFailure failure = source.iscsi->LastFailure(device.GetHandle());
                if (!failure.m_strUrl.empty()) {
                    ReportIscsiFailure(err, failure);
                    failed = true;
                    break;
                }
            }
            writer.AddExchange(recorded, exchange);
            // What `send` would ask next to read an ATA disk's temperature another way.
            for (const ScsiCommand& next : AtaTemperatureCommands(command, exchange))
                queue.push_back(next);
            if (wholeSet) {
                for (const ScsiCommand& next : FollowUpCommands(command, exchange))
                    queue.push_back(next);
            }
        }
        if (progress)
            err << "\r\x1b[K" << std::flush;
        out << "captured [" << index << "] " << TerminalText(device.GetDisplayName()) << " (" << count
            << (count == 1 ? " command" : " commands") << ")\n";
    }
    if (!output.Commit(writer.ToJson(), error)) {
        err << "disklens-cli: " << error << '\n';
        return ExitFailed;
    }
    return failed || source.partial ? ExitFailed : ExitDecoded;
}

} // namespace DiskLensCli
