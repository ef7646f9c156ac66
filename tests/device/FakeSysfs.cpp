#include "FakeSysfs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

std::vector<uint8_t> MakeInquiry(int type, const std::string& vendor, const std::string& product,
                                 const std::string& revision, size_t length, const std::string& from36) {
    std::vector<uint8_t> data(std::max<size_t>(length, 36), ' ');
    data[0] = static_cast<uint8_t>(type);
    data[1] = data[2] = data[3] = data[5] = data[6] = data[7] = 0;
    data[2] = 0x05;
    data[4] = static_cast<uint8_t>(data.size() - 5);
    const auto put = [&data](const std::string& text, size_t at, size_t width) {
        for (size_t i = 0; i < width && i < text.size() && at + i < data.size(); ++i)
            data[at + i] = static_cast<uint8_t>(text[i]);
    };
    put(vendor, 8, 8);
    put(product, 16, 16);
    put(revision, 32, 4);
    put(from36, 36, from36.size());
    data.resize(length);
    return data;
}

CFakeSysfs::Unit UnitOf(std::string address, std::string belowHost, std::string driver, std::string vendor,
                        std::string model, std::string rev, int type, std::string block, std::string tape,
                        std::string changer, std::string generic) {
    CFakeSysfs::Unit unit;
    unit.m_strAddress = std::move(address);
    unit.m_strBelowHost = std::move(belowHost);
    unit.m_strDriver = std::move(driver);
    unit.m_strVendor = std::move(vendor);
    unit.m_strModel = std::move(model);
    unit.m_strRev = std::move(rev);
    unit.m_nType = type;
    unit.m_strBlock = std::move(block);
    unit.m_strTape = std::move(tape);
    unit.m_strChanger = std::move(changer);
    unit.m_strGeneric = std::move(generic);
    return unit;
}

CFakeSysfs::CFakeSysfs() {
    std::string pattern = (fs::temp_directory_path() / "disklens-sysfs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_strRoot = pattern;
    fs::create_directories(Sys() + "/bus/scsi/devices");
    fs::create_directories(Sys() + "/class/scsi_host");
    fs::create_directories(Dev());
}

CFakeSysfs::~CFakeSysfs() {
    std::error_code ec;
    fs::remove_all(m_strRoot, ec);
}

std::string CFakeSysfs::HostDir(int host) const {
    for (const auto& [number, parent] : m_arrHosts) {
        if (number == host)
            return Sys() + "/devices/" + parent + "/host" + std::to_string(host);
    }
    throw std::logic_error("unknown host");
}

void CFakeSysfs::AddHost(int host, const std::string& parent, const std::string& procName,
                         const std::string& transport) {
    m_arrHosts.emplace_back(host, parent);
    const std::string name = "host" + std::to_string(host);
    const fs::path classDir = HostDir(host) + "/scsi_host/" + name;
    WriteFile(classDir / "proc_name", procName + "\n");
    fs::create_symlink(classDir, Sys() + "/class/scsi_host/" + name);
    if (!transport.empty()) {
        const fs::path transportDir = HostDir(host) + "/" + transport + "/" + name;
        fs::create_directories(transportDir);
        fs::create_directories(Sys() + "/class/" + transport);
        fs::create_symlink(transportDir, Sys() + "/class/" + transport + "/" + name);
    }
}

std::string CFakeSysfs::AddUnit(const Unit& unit) {
    const std::string& address = unit.m_strAddress;
    const int host = std::stoi(address.substr(0, address.find(':')));
    const std::string target = "target" + address.substr(0, address.rfind(':'));
    std::string dir = HostDir(host);
    if (!unit.m_strBelowHost.empty())
        dir += "/" + unit.m_strBelowHost;
    dir += "/" + target + "/" + address;
    fs::create_directories(dir);
    fs::create_symlink(dir, Sys() + "/bus/scsi/devices/" + address);

    // The kernel's driver link is relative; a unit no driver claims has none at all.
    if (!unit.m_strDriver.empty())
        fs::create_symlink(fs::path(Sys() + "/bus/scsi/drivers/" + unit.m_strDriver).lexically_relative(dir),
                           dir + "/driver");
    WriteFile(dir + "/vendor", unit.m_strVendor + "\n");
    WriteFile(dir + "/model", unit.m_strModel + "\n");
    WriteFile(dir + "/rev", unit.m_strRev + "\n");
    if (unit.m_nType >= 0)
        WriteFile(dir + "/type", std::to_string(unit.m_nType) + "\n");
    if (!unit.m_abInquiry.empty())
        WriteFile(dir + "/inquiry", std::string(unit.m_abInquiry.begin(), unit.m_abInquiry.end()));

    std::vector<std::string> nodes;
    const auto addEntry = [&](const std::string& folder, const std::string& name) {
        fs::create_directories(dir + "/" + folder + "/" + name);
        nodes.push_back(name);
    };
    if (!unit.m_strBlock.empty()) {
        addEntry("block", unit.m_strBlock);
        WriteFile(dir + "/block/" + unit.m_strBlock + "/dev", "8:0\n");
    }
    if (!unit.m_strChanger.empty())
        addEntry("scsi_changer", unit.m_strChanger);
    if (!unit.m_strGeneric.empty()) {
        addEntry("scsi_generic", unit.m_strGeneric);
        fs::create_symlink("scsi_generic/" + unit.m_strGeneric, dir + "/generic");
    }
    if (!unit.m_strTape.empty()) {
        for (const char* prefix : {"st", "nst"}) {
            for (const char* mode : {"", "l", "m", "a"})
                addEntry("scsi_tape", prefix + unit.m_strTape + mode);
        }
        // st's own "tape" link names the rewinding node, which must never be used.
        fs::create_symlink("scsi_tape/st" + unit.m_strTape, dir + "/tape");
    }
    if (unit.m_bCreateNodes) {
        for (const std::string& node : nodes)
            WriteFile(Dev() + "/" + node, "");
    }
    return dir;
}

void CFakeSysfs::AddMultiPathHolder(const std::string& unitDir, const std::string& dmName) {
    const fs::path dm = Sys() + "/devices/virtual/block/" + dmName;
    WriteFile(dm / "dm" / "uuid", "mpath-3600508b400105e210000900000490000\n");
    for (const auto& block : fs::directory_iterator(unitDir + "/block")) {
        fs::create_directories(block.path() / "holders");
        fs::create_symlink(dm, block.path() / "holders" / dmName);
    }
}

void CFakeSysfs::AddNvmeController(int number, const std::string& parent, const std::string& model,
                                   const std::string& serial, const std::string& firmware,
                                   const std::vector<NvmeNamespace>& namespaces, bool adminNode) {
    const std::string name = "nvme" + std::to_string(number);
    const fs::path dir = Sys() + "/devices/" + parent + "/nvme/" + name;
    // The kernel pads model and serial number as the controller does, with spaces.
    WriteFile(dir / "model", model + std::string(40 - std::min<size_t>(model.size(), 40), ' ') + "\n");
    WriteFile(dir / "serial", serial + std::string(20 - std::min<size_t>(serial.size(), 20), ' ') + "\n");
    WriteFile(dir / "firmware_rev", firmware + "\n");
    WriteFile(dir / "transport", "pcie\n");
    fs::create_directories(Sys() + "/class/nvme");
    fs::create_symlink(dir, Sys() + "/class/nvme/" + name);
    for (const NvmeNamespace& ns : namespaces) {
        WriteFile(dir / ns.m_strFolder / "nsid", std::to_string(ns.m_nNamespaceId) + "\n");
        WriteFile(Dev() + "/" + ns.m_strNode, "");
    }
    if (adminNode)
        WriteFile(Dev() + "/" + name, "");
}

void CFakeSysfs::RemoveNvmeController(int number) {
    fs::remove(Sys() + "/class/nvme/nvme" + std::to_string(number));
}

void CFakeSysfs::RemoveUnit(const std::string& address) {
    fs::remove(Sys() + "/bus/scsi/devices/" + address);
}
