// sysfs reading for the Linux back-end.
#include "Sysfs.h"

#include "disklens/device/SystemErrors.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <tuple>

namespace fs = std::filesystem;

namespace DeviceAccess::Linux {

namespace {

// Windows storage bus numbering.
constexpr int BusScsi = 1, BusAtapi = 2, BusAta = 3, Bus1394 = 4, BusFibre = 6, BusUsb = 7, BusIscsi = 9,
              BusSas = 10, BusSata = 11;

bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0;
}

bool ParseAddress(const std::string& name, SysfsUnit& unit) {
    static const std::regex address(R"((\d+):(\d+):(\d+):(\d+))");
    std::smatch match;
    if (!std::regex_match(name, match, address))
        return false;
    try {
        unit.m_nHost = std::stoi(match[1]);
        unit.m_nChannel = std::stoi(match[2]);
        unit.m_nTarget = std::stoi(match[3]);
        unit.m_nLun = std::stoull(match[4]);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

std::vector<SysfsUnit> CSysfs::ListUnits() const {
    std::vector<SysfsUnit> units;
    std::error_code ec;
    // The folder also lists hosts and targets; only H:C:T:L names are logical units.
    for (const auto& entry : fs::directory_iterator(m_strRoot + "/bus/scsi/devices", ec)) {
        SysfsUnit unit;
        if (!ParseAddress(entry.path().filename().string(), unit))
            continue;
        unit.m_strDir = entry.path().string();
        std::error_code linkError;
        const fs::path driver = fs::read_symlink(entry.path() / "driver", linkError);
        if (!linkError)
            unit.m_strDriver = driver.filename().string();
        units.push_back(std::move(unit));
    }
    std::sort(units.begin(), units.end(), [](const SysfsUnit& a, const SysfsUnit& b) {
        return std::tie(a.m_nHost, a.m_nChannel, a.m_nTarget, a.m_nLun) <
               std::tie(b.m_nHost, b.m_nChannel, b.m_nTarget, b.m_nLun);
    });
    return units;
}

std::string CSysfs::UnitDirOfNode(const std::string& node) const {
    struct stat info {};
    if (::stat(node.c_str(), &info) != 0 || (!S_ISBLK(info.st_mode) && !S_ISCHR(info.st_mode)))
        return {};
    const std::string kind = S_ISBLK(info.st_mode) ? "block" : "char";
    const std::string link = m_strRoot + "/dev/" + kind + "/" + std::to_string(major(info.st_rdev)) + ":" +
                             std::to_string(minor(info.st_rdev)) + "/device";
    std::error_code ec;
    const fs::path unit = fs::canonical(link, ec);
    if (ec)
        return {};
    SysfsUnit parsed;
    return ParseAddress(unit.filename().string(), parsed) ? unit.string() : std::string();
}

std::vector<int> CSysfs::ListHosts() const {
    std::vector<int> hosts;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_strRoot + "/class/scsi_host", ec)) {
        const std::string name = entry.path().filename().string();
        int number = 0;
        if (name.rfind("host", 0) == 0 && ParseInt(name.substr(4), number))
            hosts.push_back(number);
    }
    std::sort(hosts.begin(), hosts.end());
    return hosts;
}

std::string CSysfs::HostDir(int host) const {
    return m_strRoot + "/class/scsi_host/host" + std::to_string(host);
}

std::string CSysfs::UnitDir(int host, int channel, int target, uint64_t lun) const {
    return m_strRoot + "/bus/scsi/devices/" + std::to_string(host) + ":" + std::to_string(channel) + ":" +
           std::to_string(target) + ":" + std::to_string(lun);
}

std::string CSysfs::NvmeControllerDir(const std::string& controller) const {
    return m_strRoot + "/class/nvme/" + controller;
}

std::vector<SysfsNvmeNamespace> CSysfs::ListNvmeNamespaces() const {
    static const std::regex controllerName(R"(nvme(\d+))"), own(R"(nvme\d+n(\d+))"),
        path(R"(nvme(\d+)c\d+n(\d+))");
    std::vector<std::pair<int, std::string>> controllers;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_strRoot + "/class/nvme", ec)) {
        const std::string name = entry.path().filename().string();
        std::smatch match;
        int number = 0;
        if (std::regex_match(name, match, controllerName) && ParseInt(match[1], number))
            controllers.emplace_back(number, name);
    }
    std::sort(controllers.begin(), controllers.end());
    std::vector<SysfsNvmeNamespace> namespaces;
    for (const auto& [number, controller] : controllers) {
        std::vector<SysfsNvmeNamespace> found;
        std::error_code listError;
        for (const auto& entry : fs::directory_iterator(NvmeControllerDir(controller), listError)) {
            const std::string name = entry.path().filename().string();
            std::smatch match;
            SysfsNvmeNamespace item;
            item.m_strController = controller;
            if (std::regex_match(name, match, own))
                item.m_strNode = name;
            else if (std::regex_match(name, match, path))
                item.m_strNode = "nvme" + match[1].str() + "n" + match[2].str();
            else
                continue;
            // The namespace ID; kernels without the attribute number the node after it.
            int nsid = 0;
            const std::string text = ReadAttribute(entry.path().string(), "nsid").value_or("");
            if (!ParseInt(text, nsid) && !ParseInt(match[match.size() - 1].str(), nsid))
                continue;
            item.m_nNamespaceId = static_cast<uint32_t>(nsid);
            if (item.m_nNamespaceId == 0)
                continue;
            found.push_back(std::move(item));
        }
        std::sort(found.begin(), found.end(), [](const SysfsNvmeNamespace& a, const SysfsNvmeNamespace& b) {
            return a.m_nNamespaceId < b.m_nNamespaceId;
        });
        for (SysfsNvmeNamespace& item : found) {
            const bool listed = std::any_of(namespaces.begin(), namespaces.end(), [&item](const auto& known) {
                return known.m_strNode == item.m_strNode;
            });
            if (!listed)
                namespaces.push_back(std::move(item));
        }
    }
    return namespaces;
}

std::optional<std::string> CSysfs::ReadAttribute(const std::string& dir, const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<uint8_t> CSysfs::ReadBinary(const std::string& dir, const std::string& name, size_t limit) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes(limit);
    if (!in)
        return {};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

std::string CSysfs::FindEntry(const std::string& dir, const std::string& folder,
                              bool (*accept)(const std::string& name)) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir + "/" + folder, ec)) {
        std::string name = entry.path().filename().string();
        if (accept(name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string() : names.front();
}

std::vector<std::string> CSysfs::DeviceChain(const std::string& path) const {
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    if (ec)
        return {};
    // The root is resolved once: it is asked for every unit of an enumeration.
    if (m_strCanonicalRoot.empty()) {
        m_strCanonicalRoot = fs::canonical(m_strRoot, ec).string();
        if (ec)
            return {};
    }
    const fs::path root = m_strCanonicalRoot;
    std::vector<std::string> chain;
    for (const auto& part : resolved.lexically_relative(root))
        chain.push_back(part.string());
    return chain;
}

bool CSysfs::Exists(const std::string& relative) const {
    std::error_code ec;
    return fs::exists(m_strRoot + "/" + relative, ec);
}

int CSysfs::BusType(int host, const std::string& unitDir, int deviceType) const {
    const HostFacts& facts = FactsOf(host);
    std::vector<std::string> chain = DeviceChain(unitDir.empty() ? HostDir(host) : unitDir);
    const auto inChain = [&chain](const std::regex& pattern) {
        return std::any_of(chain.begin(), chain.end(),
                           [&pattern](const std::string& part) { return std::regex_match(part, pattern); });
    };
    static const std::regex iscsiSession(R"(session\d+)"), fcRemotePort(R"(rport-.*)"),
        sasPort(R"((end_device|expander|port)-\d+:.*)"), usbBus(R"(usb\d+)"), ataPort(R"(ata\d+)"),
        firewireNode(R"(fw\d+)");
    const std::string& procName = facts.m_strProcName;

    if (facts.m_bIscsi || inChain(iscsiSession))
        return BusIscsi;
    if (facts.m_bFibre || inChain(fcRemotePort))
        return BusFibre;
    if (facts.m_bSas || inChain(sasPort))
        return BusSas;
    if (procName == "usb-storage" || procName == "uas" || inChain(usbBus))
        return BusUsb;
    const bool sata = procName == "ahci" || procName.rfind("sata", 0) == 0;
    if (sata || inChain(ataPort)) {
        // Optical and tape units on an ATA host speak ATAPI.
        if (deviceType == 1 || deviceType == 4 || deviceType == 5 || deviceType == 7)
            return BusAtapi;
        return sata ? BusSata : BusAta;
    }
    if (procName == "sbp2" || inChain(firewireNode))
        return Bus1394;
    return BusScsi;
}

const CSysfs::HostFacts& CSysfs::FactsOf(int host) const {
    const auto known = m_mapHostFacts.find(host);
    if (known != m_mapHostFacts.end())
        return known->second;
    const std::string hostName = "host" + std::to_string(host);
    HostFacts facts;
    facts.m_strProcName = ReadAttribute(HostDir(host), "proc_name").value_or("");
    facts.m_bIscsi = Exists("class/iscsi_host/" + hostName);
    facts.m_bFibre = Exists("class/fc_host/" + hostName);
    facts.m_bSas = Exists("class/sas_host/" + hostName);
    return m_mapHostFacts.emplace(host, std::move(facts)).first->second;
}

bool CSysfs::IsMultiPathMember(const std::string& unitDir) const {
    std::error_code ec;
    for (const auto& block : fs::directory_iterator(unitDir + "/block", ec)) {
        std::error_code holderError;
        for (const auto& holder : fs::directory_iterator(block.path() / "holders", holderError)) {
            // dm-multipath maps carry a "mpath-" prefix in their device-mapper UUID.
            const auto uuid = ReadAttribute((holder.path() / "dm").string(), "uuid");
            if (uuid && uuid->rfind("mpath-", 0) == 0)
                return true;
        }
    }
    return false;
}

} // namespace DeviceAccess::Linux
