// The Linux platform: upper-level drivers sr, sd, st and ch stand for the interface classes,
// SCSI hosts for the ports, sysfs attributes for the storage descriptor, and SG_IO for
// pass-through.
#include "disklens/device/LinuxPlatform.h"

#include "../Text.h"
#include "Nodes.h"
#include "NvmeIo.h"
#include "SgIo.h"
#include "Sysfs.h"
#include "disklens/device/NvmeTranslation.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/SystemPlatform.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace DeviceAccess {

namespace {

using Linux::CSysfs;
using Linux::SysfsNvmeNamespace;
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

// Read access for this user's real identity, judged from the node's permissions.
bool IsReadable(const std::string& path) {
    return !path.empty() && ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

// The kernel's file for what a unit answered to INQUIRY with this CDB ("inquiry" for the
// standard data, "vpd_pg83" for page 83h); empty for a CDB no such file answers.
std::string CachedInquiryFile(const PassThroughRequest& request) {
    if (request.CdbLength < 6 || request.Cdb[0] != 0x12)
        return {};
    const bool evpd = (request.Cdb[1] & 0x01) != 0;
    // Reserved and obsolete (CMDDT) bits, or a page code without EVPD, would draw ILLEGAL
    // REQUEST from the device; the cached copy cannot tell what else it would say.
    if ((request.Cdb[1] & 0xFE) != 0 || (!evpd && request.Cdb[2] != 0))
        return {};
    if (!evpd)
        return "inquiry";
    static constexpr char digits[] = "0123456789abcdef";
    const uint8_t page = request.Cdb[2];
    std::string name = "vpd_pg";
    if (page >= 0x10)
        name += digits[page >> 4];
    name += digits[page & 0x0F];
    return name;
}

class CLinuxPlatform : public CPlatform {
public:
    CLinuxPlatform(std::string sysRoot, std::string devRoot, bool cachedOnly)
        : m_sysfs(std::move(sysRoot)), m_strDevRoot(std::move(devRoot)), m_bCachedOnly(cachedOnly) {}

    bool AnswersFromKernelCache() const override { return m_bCachedOnly; }

    std::vector<std::string> ListInterfaces(InterfaceClass interfaceClass) override {
        std::vector<std::string> paths;
        for (const ClassDriver& item : ClassDrivers) {
            if (item.m_class != interfaceClass)
                continue;
            for (const SysfsUnit& unit : Units()) {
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
        // NVMe namespaces have no SCSI unit; they are disks all the same, after the SCSI ones.
        if (interfaceClass == InterfaceClass::Disk) {
            for (const SysfsNvmeNamespace& ns : m_sysfs.ListNvmeNamespaces())
                paths.push_back(m_strDevRoot + "/" + ns.m_strNode);
        }
        return paths;
    }

    std::vector<std::string> ListConfiguredInterfaces(const std::string& entry) override {
        struct stat info {};
        if (entry.empty() || ::stat(entry.c_str(), &info) != 0)
            return {};
        return {entry};
    }

    // The node is opened once to learn that it can be, and closed again: a node held open for
    // the whole session would keep a tape drive (one opener at a time) from its backups.
    DeviceHandle Open(const std::string& path, uint32_t& systemError) override {
        Node node;
        node.m_strPath = path;
        // An NVMe namespace is reached through its controller's admin node.
        if (FindNvme(path, node)) {
            const Linux::CNodeFd opened(Linux::OpenNode(node.m_strNvmeAdminNode, systemError));
            return opened.Get() < 0 ? InvalidHandle : Keep(std::move(node));
        }
        node.m_strUnitDir = UnitDirOf(path);
        struct stat info {};
        node.m_bTape = ::stat(path.c_str(), &info) == 0 && Linux::IsTape(info);
        if (m_bCachedOnly) {
            // Nothing is opened: the unit's sysfs folder is all that answers.
            if (node.m_strUnitDir.empty()) {
                systemError = ErrorDeviceNotConnected;
                return InvalidHandle;
            }
            return Keep(std::move(node));
        }
        const Linux::CNodeFd opened(Linux::OpenNode(path, systemError));
        if (opened.Get() < 0) {
            // A tape this user may not open is still reachable through its sg node, unless the
            // node is one that must not be opened at all.
            if (!node.m_bTape || Linux::IsRewindingTape(info) || node.m_strUnitDir.empty())
                return InvalidHandle;
            const Linux::CNodeFd generic(OpenGeneric(node.m_strUnitDir, systemError));
            if (generic.Get() < 0)
                return InvalidHandle;
        }
        return Keep(std::move(node));
    }

    // bus/scsi/devices is read once an enumeration and its units handed out by class and by host:
    // one walk per host would make a machine of many hosts (every iSCSI session, USB disk and
    // libata port is one) quadratic to enumerate.
    void BeginEnumeration() override {
        m_bUnitsListed = false;
        m_sysfs.ForgetHosts();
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
        const auto [first, last] = std::equal_range(Units().begin(), Units().end(), port->m_nHost, ByHost{});
        for (auto at = first; at != last; ++at) {
            const SysfsUnit& unit = *at;
            // The request names a unit with one byte each for bus, target and LUN.
            if (unit.m_nChannel > 255 || unit.m_nTarget > 255 || unit.m_nLun > 255)
                continue;
            PortUnit item;
            item.m_nPathId = unit.m_nChannel;
            item.m_nTargetId = unit.m_nTarget;
            item.m_nLun = static_cast<int>(unit.m_nLun);
            item.m_bClaimed = IsClaimingDriver(unit.m_strDriver);
            // An unclaimed unit is reached through its sg node, opened now to learn that it can be:
            // a unit this user cannot open is not offered at all.
            uint32_t systemError = 0;
            if (!item.m_bClaimed && !m_bCachedOnly) {
                const Linux::CNodeFd fd(
                    OpenUnit(port->m_nHost, item.m_nPathId, item.m_nTargetId, item.m_nLun, systemError));
                if (fd.Get() < 0)
                    continue;
            }
            // A claimed unit is listed through its interface; its identity is not needed here.
            if (!item.m_bClaimed)
                item.m_abInquiry = CSysfs::ReadBinary(unit.m_strDir, "inquiry", 96);
            units.push_back(std::move(item));
        }
        return true;
    }

    void Close(DeviceHandle handle) override { m_mapNodes.erase(handle); }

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
        if (node != nullptr && !node->m_strNvmeController.empty()) {
            // The controller's Identify strings as the kernel keeps them; the vendor is the one
            // the namespace's INQUIRY data names.
            const std::string dir = m_sysfs.NvmeControllerDir(node->m_strNvmeController);
            descriptor.m_strVendorId = "NVMe";
            descriptor.m_strProductId = CSysfs::ReadAttribute(dir, "model").value_or("");
            descriptor.m_strRevision = CSysfs::ReadAttribute(dir, "firmware_rev").value_or("");
            descriptor.m_nDeviceType = 0x00;
            descriptor.m_nBusType = Linux::BusNvme;
            return true;
        }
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
        if (!node->m_strNvmeController.empty())
            return NvmePassThrough(*node, request, systemError);
        std::string unitDir = node->m_strUnitDir;
        if (node->m_nHost >= 0)
            unitDir = m_sysfs.UnitDir(node->m_nHost, request.PathId, request.TargetId, request.Lun);
        // A unit removed since it was listed: its node would only answer ENODEV.
        struct stat info {};
        if (!unitDir.empty() && ::stat(unitDir.c_str(), &info) != 0) {
            systemError = ErrorDeviceNotConnected;
            return 0;
        }
        if (m_bCachedOnly)
            return AnswerFromCache(unitDir, request, systemError);
        // The node is held for this command only. The same operation code is another command to
        // another type of unit, so the unit's type goes along.
        if (node->m_nHost >= 0) {
            const Linux::CNodeFd fd(
                OpenUnit(node->m_nHost, request.PathId, request.TargetId, request.Lun, systemError));
            return fd.Get() < 0 ? 0 : Linux::RunSgIo(fd.Get(), request, systemError, UnitType(unitDir));
        }
        int result = 0;
        {
            const Linux::CNodeFd fd(Linux::OpenNode(node->m_strPath, systemError));
            if (fd.Get() >= 0)
                result = Linux::RunSgIo(fd.Get(), request, systemError, UnitType(unitDir));
        }
        // st lets only a process with CAP_SYS_RAWIO use SG_IO; the same unit's sg node answers
        // whoever may read it.
        if (result == 0 && node->m_bTape && systemError == ErrorAccessDenied && !unitDir.empty()) {
            const Linux::CNodeFd fd(OpenGeneric(unitDir, systemError));
            if (fd.Get() >= 0)
                result = Linux::RunSgIo(fd.Get(), request, systemError, UnitType(unitDir));
        }
        return result;
    }

    bool CanReachAnyDevice(const std::vector<std::string>& extraInterfaces) override {
        BeginEnumeration();
        std::vector<std::string> nodes;
        for (InterfaceClass interfaceClass : EnumeratedClasses) {
            for (const std::string& path : ListInterfaces(interfaceClass))
                nodes.push_back(path);
        }
        for (const std::string& entry : extraInterfaces) {
            for (const std::string& path : ListConfiguredInterfaces(entry))
                nodes.push_back(path);
        }
        for (const std::string& path : nodes) {
            // An NVMe namespace is reached through its controller's admin node, a tape through
            // its sg node when st refuses SG_IO to this user.
            struct stat info {};
            Node nvme;
            if (FindNvme(path, nvme)) {
                if (IsReadable(nvme.m_strNvmeAdminNode))
                    return true;
            } else if (::stat(path.c_str(), &info) == 0 && Linux::IsTape(info)) {
                const std::string unitDir = UnitDirOf(path);
                if (!unitDir.empty() && IsReadable(GenericNode(unitDir)))
                    return true;
            } else if (IsReadable(path)) {
                return true;
            }
        }
        for (const SysfsUnit& unit : Units()) {
            if (!IsClaimingDriver(unit.m_strDriver) && IsReadable(GenericNode(unit.m_strDir)))
                return true;
        }
        return false;
    }

private:
    // INQUIRY answered from the unit's cached copy, cut to the allocation length as the device
    // would cut it; anything else needs the node.
    static int AnswerFromCache(const std::string& unitDir, PassThroughRequest& request,
                               uint32_t& systemError) {
        const std::string file = CachedInquiryFile(request);
        const std::vector<uint8_t> bytes = unitDir.empty() || file.empty()
                                               ? std::vector<uint8_t>()
                                               : CSysfs::ReadBinary(unitDir, file, 0xFFFF);
        if (bytes.empty()) {
            systemError = ErrorAccessDenied;
            return 0;
        }
        const size_t allocation = static_cast<size_t>(request.Cdb[3]) << 8 | request.Cdb[4];
        const size_t length =
            std::min({bytes.size(), allocation, static_cast<size_t>(request.DataTransferLength)});
        if (length > 0 && request.DataBuffer != nullptr)
            std::copy_n(bytes.begin(), length, request.DataBuffer);
        request.DataTransferLength = static_cast<uint32_t>(length);
        request.ScsiStatus = 0;
        request.SenseInfoLength = 0;
        return 1;
    }

    // What a handle names; no node stays open between commands.
    struct Node {
        std::string m_strPath;    // an interface's own node
        std::string m_strUnitDir; // its sysfs unit
        bool m_bTape = false;     // the node is st's
        int m_nHost = -1;         // a port: its host number
        // An NVMe namespace: its controller ("nvme0"), the controller's admin node, and the
        // namespace with its controller's namespaces.
        std::string m_strNvmeController;
        std::string m_strNvmeAdminNode;
        NvmeTarget m_nvme;
    };

    // Whether `path` is the block node of an NVMe namespace; fills the namespace's part of `node`.
    bool FindNvme(const std::string& path, Node& node) const {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (name.rfind("nvme", 0) != 0)
            return false;
        const std::vector<SysfsNvmeNamespace> namespaces = m_sysfs.ListNvmeNamespaces();
        const auto found =
            std::find_if(namespaces.begin(), namespaces.end(),
                         [&name](const SysfsNvmeNamespace& ns) { return ns.m_strNode == name; });
        if (found == namespaces.end())
            return false;
        node.m_strNvmeController = found->m_strController;
        node.m_strNvmeAdminNode = m_strDevRoot + "/" + found->m_strController;
        node.m_nvme.m_nNamespaceId = found->m_nNamespaceId;
        for (const SysfsNvmeNamespace& ns : namespaces) {
            if (ns.m_strController == found->m_strController)
                node.m_nvme.m_arrNamespaceIds.push_back(ns.m_nNamespaceId);
        }
        return true;
    }

    // A SCSI command to an NVMe namespace, answered by translation over the controller's admin
    // node, held for this command only.
    int NvmePassThrough(const Node& node, PassThroughRequest& request, uint32_t& systemError) {
        struct stat info {};
        if (::stat(m_sysfs.NvmeControllerDir(node.m_strNvmeController).c_str(), &info) != 0) {
            systemError = ErrorDeviceNotConnected;
            return 0;
        }
        const Linux::CNodeFd fd(Linux::OpenNode(node.m_strNvmeAdminNode, systemError));
        if (fd.Get() < 0)
            return 0;
        const int descriptor = fd.Get();
        return TranslateNvmeCommand(
            node.m_nvme, request,
            [descriptor](const NvmeAdminCommand& command, std::span<uint8_t> data) {
                return Linux::RunNvmeAdmin(descriptor, command, data);
            },
            systemError);
    }

    DeviceHandle Keep(Node node) {
        m_mapNodes.emplace(m_hNext, std::move(node));
        return m_hNext++;
    }
    Node* Find(DeviceHandle handle) {
        const auto found = m_mapNodes.find(handle);
        return found == m_mapNodes.end() ? nullptr : &found->second;
    }

    // The units of this enumeration, ordered by host first; read once unless none has begun.
    const std::vector<SysfsUnit>& Units() {
        if (!m_bUnitsListed) {
            m_arrUnits = m_sysfs.ListUnits();
            m_bUnitsListed = true;
        }
        return m_arrUnits;
    }
    struct ByHost {
        bool operator()(const SysfsUnit& unit, int host) const { return unit.m_nHost < host; }
        bool operator()(int host, const SysfsUnit& unit) const { return host < unit.m_nHost; }
    };

    std::string UnitDirOf(const std::string& path) const {
        const auto known = m_mapNodeUnits.find(path);
        return known != m_mapNodeUnits.end() ? known->second : m_sysfs.UnitDirOfNode(path);
    }
    static int HostOf(const std::string& unitDir) {
        const std::string name = unitDir.substr(unitDir.find_last_of('/') + 1);
        return std::stoi(name.substr(0, name.find(':')));
    }

    // The unit's sg node below /dev; empty when it has none.
    std::string GenericNode(const std::string& unitDir) const {
        const std::string generic = CSysfs::FindEntry(unitDir, "scsi_generic", IsGenericName);
        return generic.empty() ? std::string() : m_strDevRoot + "/" + generic;
    }
    int OpenGeneric(const std::string& unitDir, uint32_t& systemError) const {
        const std::string node = GenericNode(unitDir);
        if (node.empty()) {
            systemError = ErrorDeviceNotConnected;
            return -1;
        }
        const int fd = Linux::OpenNode(node, systemError);
        if (fd < 0 && systemError == ErrorFileNotFound)
            systemError = ErrorDeviceNotConnected;
        return fd;
    }
    // The sg node of a port's unit, opened for one command.
    int OpenUnit(int host, int pathId, int targetId, int lun, uint32_t& systemError) const {
        return OpenGeneric(m_sysfs.UnitDir(host, pathId, targetId, lun), systemError);
    }

    CSysfs m_sysfs;
    std::string m_strDevRoot;
    std::map<DeviceHandle, Node> m_mapNodes;
    std::map<std::string, std::string> m_mapNodeUnits; // node path -> sysfs unit, from ListInterfaces
    std::vector<SysfsUnit> m_arrUnits; // this enumeration's units, by host, channel, target, LUN
    bool m_bUnitsListed = false;
    bool m_bCachedOnly = false; // nothing is opened; INQUIRY is answered from sysfs
    DeviceHandle m_hNext = 1;
};

} // namespace

std::shared_ptr<CPlatform> CreateLinuxPlatform(const std::string& sysRoot, const std::string& devRoot) {
    return std::make_shared<CLinuxPlatform>(sysRoot, devRoot, false);
}

std::shared_ptr<CPlatform> CreateLinuxCachedPlatform(const std::string& sysRoot, const std::string& devRoot) {
    return std::make_shared<CLinuxPlatform>(sysRoot, devRoot, true);
}

std::shared_ptr<CPlatform> CreateSystemPlatform() {
    return CreateLinuxPlatform();
}

std::shared_ptr<CPlatform> CreateSystemCachedPlatform() {
    return CreateLinuxCachedPlatform();
}

} // namespace DeviceAccess
