// What the Linux back-end reads from sysfs: SCSI units and their upper-level drivers, device
// nodes, identity attributes, the storage bus of a host, and dm-multipath membership.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DeviceAccess::Linux {

// One logical unit under <sys>/bus/scsi/devices, named H:C:T:L.
struct SysfsUnit {
    int m_nHost = 0;
    int m_nChannel = 0;
    int m_nTarget = 0;
    uint64_t m_nLun = 0;
    std::string m_strDir;    // <sys>/bus/scsi/devices/H:C:T:L
    std::string m_strDriver; // upper-level driver bound to the unit ("sd", "sr", "st", "ch", "ses"...)
};

// Storage bus type of an NVMe namespace, in the Windows numbering BusType() uses.
inline constexpr int BusNvme = 17;

// One NVMe namespace with a block node: nvmeXnY below its controller, or, under native
// multipath, the shared node nvmeSnY that the controller's path device nvmeScXnY stands for.
struct SysfsNvmeNamespace {
    std::string m_strController; // "nvme0": class/nvme/nvme0 and the admin node /dev/nvme0
    std::string m_strNode;       // "nvme0n1"
    uint32_t m_nNamespaceId = 0;
};

class CSysfs {
public:
    explicit CSysfs(std::string sysRoot) : m_strRoot(std::move(sysRoot)) {}

    // Every unit, ordered by host, channel, target and LUN.
    std::vector<SysfsUnit> ListUnits() const;
    // The unit a device node belongs to, found through its device number; empty when none.
    std::string UnitDirOfNode(const std::string& node) const;
    // Host numbers of <sys>/class/scsi_host, ascending.
    std::vector<int> ListHosts() const;
    std::string HostDir(int host) const;
    std::string UnitDir(int host, int channel, int target, uint64_t lun) const;

    // The namespaces of every controller under <sys>/class/nvme, by controller number and
    // namespace ID; a shared namespace reached through two controllers is listed once.
    std::vector<SysfsNvmeNamespace> ListNvmeNamespaces() const;
    // <sys>/class/nvme/<controller>
    std::string NvmeControllerDir(const std::string& controller) const;

    // An attribute's text without its trailing newline; nullopt when it cannot be read.
    static std::optional<std::string> ReadAttribute(const std::string& dir, const std::string& name);
    // Up to `limit` bytes of a binary attribute; empty when it cannot be read.
    static std::vector<uint8_t> ReadBinary(const std::string& dir, const std::string& name, size_t limit);
    // The one entry of a unit's sub-folder (block/, scsi_generic/, ...) whose name `accept` takes.
    static std::string FindEntry(const std::string& dir, const std::string& folder,
                                 bool (*accept)(const std::string& name));

    // Storage bus type in the Windows numbering, from the host's transport class, its driver
    // (proc_name) and the devices above it. `unitDir` may be empty for a host on its own;
    // `deviceType` -1 when unknown.
    int BusType(int host, const std::string& unitDir, int deviceType) const;
    // Whether a disk unit is one path of a dm-multipath map.
    bool IsMultiPathMember(const std::string& unitDir) const;
    // Drops what was learnt of the hosts: an enumeration begins.
    void ForgetHosts() {
        m_mapHostFacts.clear();
        m_bTransportsListed = false;
    }

private:
    // Folder names between the sysfs root and `path` once symbolic links are resolved.
    std::vector<std::string> DeviceChain(const std::string& path) const;
    // Host numbers of a class folder's "hostN" entries.
    std::set<int> ListClassHosts(const std::string& folder) const;

    // What a host's transport classes and driver say, asked for every unit on it.
    struct HostFacts {
        std::string m_strProcName;
        bool m_bIscsi = false, m_bFibre = false, m_bSas = false;
    };
    const HostFacts& FactsOf(int host) const;

    std::string m_strRoot;
    mutable std::string m_strCanonicalRoot;
    mutable std::map<int, HostFacts> m_mapHostFacts;
    // The hosts of the iSCSI, Fibre Channel and SAS transport classes, listed once per enumeration
    // rather than looked up host by host (every iSCSI session and USB disk is a host of its own).
    mutable bool m_bTransportsListed = false;
    mutable std::set<int> m_setIscsiHosts, m_setFibreHosts, m_setSasHosts;
};

} // namespace DeviceAccess::Linux
