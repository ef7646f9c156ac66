// A sysfs tree and a /dev folder in a temporary directory, shaped like the kernel's: units live
// under their host's device path and are reached through bus/scsi/devices and class/scsi_host
// links, so the back-end resolves them exactly as it does on a machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFakeSysfs {
public:
    struct Unit {
        std::string m_strAddress;   // "H:C:T:L"
        std::string m_strBelowHost; // folders between hostN and targetH:C:T ("port-2:0/end_device-2:0")
        std::string m_strDriver;    // bound driver, "" for none
        std::string m_strVendor, m_strModel, m_strRev;
        int m_nType = -1;                 // -1: no type attribute
        std::string m_strBlock;           // block/<name>
        std::string m_strTape;            // st index: scsi_tape/{st,nst}N{,l,m,a}
        std::string m_strChanger;         // scsi_changer/<name>
        std::string m_strGeneric;         // scsi_generic/<name>
        std::vector<uint8_t> m_abInquiry; // the binary inquiry attribute; none when empty
        bool m_bCreateNodes = true;       // the /dev entries exist (as plain files)
    };

    CFakeSysfs();
    ~CFakeSysfs();
    CFakeSysfs(const CFakeSysfs&) = delete;
    CFakeSysfs& operator=(const CFakeSysfs&) = delete;

    // `parent` is the host's parent device path below devices/ ("pci0000:00/0000:00:1f.2/ata1");
    // `transport` a transport class the host belongs to ("sas_host", "iscsi_host", "fc_host" or "").
    void AddHost(int host, const std::string& parent, const std::string& procName,
                 const std::string& transport = "");
    // Returns the unit's real folder.
    std::string AddUnit(const Unit& unit);
    // Makes a disk's block device one path of a dm-multipath map.
    void AddMultiPathHolder(const std::string& unitDir, const std::string& dmName);
    // An NVMe controller nvme<number> below `parent` (a PCI function), with the Identify strings
    // the kernel shows and its namespaces: each a folder below the controller named as the kernel
    // names it ("nvme0n1", or under native multipath the path device "nvme2c1n1") with its nsid,
    // and a block node for it ("nvme0n1", "nvme2n1"). `adminNode` makes /dev/nvme<number>.
    struct NvmeNamespace {
        std::string m_strFolder;
        std::string m_strNode;
        uint32_t m_nNamespaceId;
    };
    void AddNvmeController(int number, const std::string& parent, const std::string& model,
                           const std::string& serial, const std::string& firmware,
                           const std::vector<NvmeNamespace>& namespaces, bool adminNode = true);
    // Removes the controller from class/nvme, as hot removal does.
    void RemoveNvmeController(int number);

    // Removes the unit from bus/scsi/devices, as hot removal does.
    void RemoveUnit(const std::string& address);

    std::string Sys() const { return m_strRoot + "/sys"; }
    std::string Dev() const { return m_strRoot + "/dev"; }

private:
    std::string HostDir(int host) const;
    std::string m_strRoot;
    std::vector<std::pair<int, std::string>> m_arrHosts; // number, parent
};

// A unit in the order of Unit's first members: address, folders below the host, driver, vendor,
// model, revision, type, block node, tape index, changer node, sg node.
CFakeSysfs::Unit UnitOf(std::string address, std::string belowHost, std::string driver, std::string vendor,
                        std::string model, std::string rev, int type, std::string block, std::string tape,
                        std::string changer, std::string generic);

// Standard INQUIRY data: type, vendor, product and revision padded with spaces, `length` bytes,
// with optional text from byte 36 on.
std::vector<uint8_t> MakeInquiry(int type, const std::string& vendor, const std::string& product,
                                 const std::string& revision, size_t length, const std::string& from36 = "");
