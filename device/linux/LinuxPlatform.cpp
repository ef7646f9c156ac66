// The Linux platform: upper-level drivers sr, sd, st and ch stand for the interface classes,
// SCSI hosts for the ports, sysfs attributes for the storage descriptor, and SG_IO for
// pass-through.
#include "disklens/device/LinuxPlatform.h"

#include "../Text.h"
#include "SgIo.h"
#include "Sysfs.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/SystemPlatform.h"
#include "disklens/device/VettedCommands.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace DeviceAccess {

namespace {

using Linux::CSysfs;
using Linux::SysfsUnit;

bool IsBlockName(const std::string& name) {
    return !name.empty();
}
bool IsNonRewindingTape(const std::string& name) {
    static const std::regex pattern(R"(nst\d+)");
    return std::regex_match(name, pattern);
}
bool IsChangerName(const std::string& name) {
    static const std::regex pattern(R"(sch\d+)");
    return std::regex_match(name, pattern);
}
bool IsGenericName(const std::string& name) {
    static const std::regex pattern(R"(sg\d+)");
    return std::regex_match(name, pattern);
}
// st's rewinding nodes (stN, stNl, stNm, stNa) rewind the tape when closed.
bool IsRewindingTapeNode(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    static const std::regex pattern(R"(st\d+[lma]?)");
    return std::regex_match(name, pattern);
}

// The driver that claims a unit for each interface class, and where its node's name is found.
struct ClassDriver {
    InterfaceClass m_class;
    const char* m_szDriver;
    const char* m_szFolder;
    bool (*m_pfnAccept)(const std::string&);
};
constexpr ClassDriver ClassDrivers[] = {
    {InterfaceClass::CdRom, "sr", "block", IsBlockName},
    {InterfaceClass::Disk, "sd", "block", IsBlockName},
    {InterfaceClass::Tape, "st", "scsi_tape", IsNonRewindingTape},
    {InterfaceClass::MediumChanger, "ch", "scsi_changer", IsChangerName},
};

bool IsClaimingDriver(const std::string& driver) {
    for (const ClassDriver& item : ClassDrivers) {
        if (driver == item.m_szDriver)
            return true;
    }
    return false;
}

int OpenNode(const std::string& path, uint32_t& systemError) {
    // Read-only is enough for SG_IO INQUIRY and LOG SENSE; O_NONBLOCK keeps optical and tape
    // nodes from waiting for a medium.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        systemError = SystemErrorFromErrno(errno);
    return fd;
}

class CLinuxPlatform : public CPlatform {
public:
    CLinuxPlatform(std::string sysRoot, std::string devRoot)
        : m_sysfs(std::move(sysRoot)), m_strDevRoot(std::move(devRoot)) {}
    ~CLinuxPlatform() override {
        while (!m_mapNodes.empty())
            Close(m_mapNodes.begin()->first);
    }

    std::vector<std::string> ListInterfaces(InterfaceClass interfaceClass) override {
        std::vector<std::string> paths;
        for (const ClassDriver& item : ClassDrivers) {
            if (item.m_class != interfaceClass)
                continue;
            for (const SysfsUnit& unit : m_sysfs.ListUnits()) {
                if (unit.m_strDriver != item.m_szDriver)
                    continue;
                const std::string node = CSysfs::FindEntry(unit.m_strDir, item.m_szFolder, item.m_pfnAccept);
                if (node.empty())
                    continue;
                const std::string path = m_strDevRoot + "/" + node;
                m_mapNodeUnits[path] = unit.m_strDir;
                paths.push_back(path);
            }
        }
        return paths;
    }

    std::vector<std::string> ListConfiguredInterfaces(const std::string& entry) override {
        struct stat info {};
        if (entry.empty() || ::stat(entry.c_str(), &info) != 0)
            return {};
        return {entry};
    }

    DeviceHandle Open(const std::string& path, uint32_t& systemError) override {
        if (IsRewindingTapeNode(path)) {
            systemError = ErrorAccessDenied;
            return InvalidHandle;
        }
        Node node;
        node.m_fd = OpenNode(path, systemError);
        if (node.m_fd < 0)
            return InvalidHandle;
        node.m_strUnitDir = UnitDirOf(path);
        return Keep(std::move(node));
    }

    std::vector<int> ListPorts() override { return m_sysfs.ListHosts(); }

    std::string PortPath(int port) override { return m_sysfs.HostDir(port); }

    DeviceHandle OpenPort(int port, uint32_t& systemError) override {
        struct stat info {};
        if (::stat(m_sysfs.HostDir(port).c_str(), &info) != 0) {
            systemError = SystemErrorFromErrno(errno);
            return InvalidHandle;
        }
        Node node;
        node.m_nHost = port;
        return Keep(std::move(node));
    }

    bool GetPortUnits(DeviceHandle handle, std::vector<PortUnit>& units) override {
        Node* port = Find(handle);
        if (port == nullptr || port->m_nHost < 0)
            return false;
        units.clear();
        for (const SysfsUnit& unit : m_sysfs.ListUnits()) {
            if (unit.m_nHost != port->m_nHost)
                continue;
            // The request names a unit with one byte each for bus, target and LUN.
            if (unit.m_nChannel > 255 || unit.m_nTarget > 255 || unit.m_nLun > 255)
                continue;
            PortUnit item;
            item.m_nPathId = unit.m_nChannel;
            item.m_nTargetId = unit.m_nTarget;
            item.m_nLun = static_cast<int>(unit.m_nLun);
            item.m_bClaimed = IsClaimingDriver(unit.m_strDriver);
            // An unclaimed unit is reached through its sg node, opened now as a port handle would
            // be: a unit this user cannot open is not offered at all.
            uint32_t systemError = 0;
            if (!item.m_bClaimed &&
                OpenUnit(*port, item.m_nPathId, item.m_nTargetId, item.m_nLun, systemError) < 0)
                continue;
            item.m_abInquiry = CSysfs::ReadBinary(unit.m_strDir, "inquiry", 96);
            units.push_back(std::move(item));
        }
        return true;
    }

    void Close(DeviceHandle handle) override {
        const auto found = m_mapNodes.find(handle);
        if (found == m_mapNodes.end())
            return;
        if (found->second.m_fd >= 0)
            ::close(found->second.m_fd);
        for (const auto& [address, fd] : found->second.m_mapUnitFds)
            ::close(fd);
        m_mapNodes.erase(found);
    }

    // The peripheral device type sysfs gives a unit; -1 when it gives none.
    static int UnitType(const std::string& unitDir) {
        if (unitDir.empty())
            return -1;
        const auto type = CSysfs::ReadAttribute(unitDir, "type");
        try {
            const int deviceType = type ? std::stoi(*type) : -1;
            return deviceType >= 0 && deviceType <= 31 ? deviceType : -1;
        } catch (const std::exception&) {
            return -1;
        }
    }

    bool QueryDeviceDescriptor(DeviceHandle handle, StorageDeviceDescriptor& descriptor) override {
        const Node* node = Find(handle);
        if (node == nullptr || node->m_strUnitDir.empty())
            return false;
        const int deviceType = UnitType(node->m_strUnitDir);
        if (deviceType < 0)
            return false;
        const auto text = [&](const char* name) {
            const std::string raw = CSysfs::ReadAttribute(node->m_strUnitDir, name).value_or("");
            return Latin1ToUtf8(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
        };
        descriptor.m_strVendorId = text("vendor");
        descriptor.m_strProductId = text("model");
        descriptor.m_strRevision = text("rev");
        descriptor.m_nDeviceType = deviceType;
        descriptor.m_nBusType = m_sysfs.BusType(HostOf(node->m_strUnitDir), node->m_strUnitDir, deviceType);
        return true;
    }

    bool QueryAdapterBusType(DeviceHandle handle, int& busType) override {
        const Node* port = Find(handle);
        if (port == nullptr || port->m_nHost < 0)
            return false;
        busType = m_sysfs.BusType(port->m_nHost, "", -1);
        return true;
    }

    bool IsMultiPathMember(const std::string& path) override {
        const std::string unitDir = UnitDirOf(path);
        return !unitDir.empty() && m_sysfs.IsMultiPathMember(unitDir);
    }

    int PassThrough(DeviceHandle handle, PassThroughRequest& request, uint32_t& systemError) override {
        // Nothing that would carry data to the unit, and nothing outside the read-only command
        // set, goes further, whatever the node.
        if (const uint32_t refusal = RefusalOf(request, AnyDeviceType); refusal != ErrorSuccess) {
            systemError = refusal;
            return 0;
        }
        Node* node = Find(handle);
        if (node == nullptr) {
            systemError = ErrorInvalidHandle;
            return 0;
        }
        int fd = node->m_fd;
        std::string unitDir = node->m_strUnitDir;
        if (node->m_nHost >= 0) {
            unitDir = m_sysfs.UnitDir(node->m_nHost, request.PathId, request.TargetId, request.Lun);
            if ((fd = OpenUnit(*node, request.PathId, request.TargetId, request.Lun, systemError)) < 0)
                return 0;
        }
        // A unit removed since it was listed: the open node would only answer ENODEV.
        struct stat info {};
        if (!unitDir.empty() && ::stat(unitDir.c_str(), &info) != 0) {
            systemError = ErrorDeviceNotConnected;
            return 0;
        }
        // The same operation code is another command to another type of unit.
        return Linux::RunSgIo(fd, request, systemError, UnitType(unitDir));
    }

private:
    struct Node {
        int m_fd = -1;                                         // an interface's own node
        std::string m_strUnitDir;                              // its sysfs unit
        int m_nHost = -1;                                      // a port: its host number
        std::map<std::tuple<int, int, int>, int> m_mapUnitFds; // a port: its units' sg nodes
    };

    DeviceHandle Keep(Node node) {
        m_mapNodes.emplace(m_hNext, std::move(node));
        return m_hNext++;
    }
    Node* Find(DeviceHandle handle) {
        const auto found = m_mapNodes.find(handle);
        return found == m_mapNodes.end() ? nullptr : &found->second;
    }

    std::string UnitDirOf(const std::string& path) const {
        const auto known = m_mapNodeUnits.find(path);
        return known != m_mapNodeUnits.end() ? known->second : m_sysfs.UnitDirOfNode(path);
    }
    static int HostOf(const std::string& unitDir) {
        const std::string name = unitDir.substr(unitDir.find_last_of('/') + 1);
        return std::stoi(name.substr(0, name.find(':')));
    }

    // The sg node of a port's unit, opened once and kept with the port.
    int OpenUnit(Node& port, int pathId, int targetId, int lun, uint32_t& systemError) {
        const auto address = std::make_tuple(pathId, targetId, lun);
        if (const auto open = port.m_mapUnitFds.find(address); open != port.m_mapUnitFds.end())
            return open->second;
        const std::string unitDir = m_sysfs.UnitDir(port.m_nHost, pathId, targetId, lun);
        const std::string generic = CSysfs::FindEntry(unitDir, "scsi_generic", IsGenericName);
        if (generic.empty()) {
            systemError = ErrorDeviceNotConnected;
            return -1;
        }
        const int fd = OpenNode(m_strDevRoot + "/" + generic, systemError);
        if (fd < 0) {
            if (systemError == ErrorFileNotFound)
                systemError = ErrorDeviceNotConnected;
            return -1;
        }
        port.m_mapUnitFds[address] = fd;
        return fd;
    }

    CSysfs m_sysfs;
    std::string m_strDevRoot;
    std::map<DeviceHandle, Node> m_mapNodes;
    std::map<std::string, std::string> m_mapNodeUnits; // node path -> sysfs unit, from ListInterfaces
    DeviceHandle m_hNext = 1;
};

} // namespace

std::shared_ptr<CPlatform> CreateLinuxPlatform(const std::string& sysRoot, const std::string& devRoot) {
    return std::make_shared<CLinuxPlatform>(sysRoot, devRoot);
}

std::shared_ptr<CPlatform> CreateSystemPlatform() {
    return CreateLinuxPlatform();
}

} // namespace DeviceAccess
