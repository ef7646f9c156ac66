// sysfs reading for the Linux back-end.
#include "Sysfs.h"

#include "disklens/device/SystemErrors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <regex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <tuple>
#include <unistd.h>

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

// "H:C:T:L", decimal digits only.
bool ParseAddress(const std::string& name, SysfsUnit& unit) {
    const char* p = name.data();
    const char* const end = p + name.size();
    const auto number = [&p, end](auto& value, bool last) {
        if (p == end || *p < '0' || *p > '9')
            return false;
        const auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || (last ? next != end : next == end || *next != ':'))
            return false;
        p = last ? next : next + 1;
        return true;
    };
    unsigned host = 0, channel = 0, target = 0;
    uint64_t lun = 0;
    if (!number(host, false) || !number(channel, false) || !number(target, false) || !number(lun, true) ||
        host > INT32_MAX || channel > INT32_MAX || target > INT32_MAX)
        return false;
    unit.m_nHost = static_cast<int>(host);
    unit.m_nChannel = static_cast<int>(channel);
    unit.m_nTarget = static_cast<int>(target);
    unit.m_nLun = lun;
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
    const std::set<int> hosts = ListClassHosts("scsi_host");
    return {hosts.begin(), hosts.end()};
}

std::set<int> CSysfs::ListClassHosts(const std::string& folder) const {
    std::set<int> hosts;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_strRoot + "/class/" + folder, ec)) {
        const std::string name = entry.path().filename().string();
        int number = 0;
        if (name.rfind("host", 0) == 0 && ParseInt(name.substr(4), number))
            hosts.insert(number);
    }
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

namespace {

// Reads up to `limit` bytes of a sysfs file with plain system calls: an enumeration reads a few
// attributes of every unit, and a stream object per file costs more than the reading. A text
// attribute is produced whole by one read (kernfs formats it into one page), so with
// `shortReadEnds` a read that returns less than asked ends the file without another call.
bool ReadFile(const std::string& path, size_t limit, std::string& text, bool shortReadEnds) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text.clear();
    char chunk[4096];
    bool ok = true;
    while (text.size() < limit) {
        const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
        if (shortReadEnds && static_cast<size_t>(n) < sizeof chunk)
            break;
    }
    ::close(fd);
    return ok;
}

} // namespace

std::optional<std::string> CSysfs::ReadAttribute(const std::string& dir, const std::string& name) {
    std::string text;
    if (!ReadFile(dir + "/" + name, std::numeric_limits<size_t>::max(), text, true))
        return std::nullopt;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<uint8_t> CSysfs::ReadBinary(const std::string& dir, const std::string& name, size_t limit) {
    std::string bytes;
    if (!ReadFile(dir + "/" + name, limit, bytes, false) && bytes.empty())
        return {};
    return {bytes.begin(), bytes.end()};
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
    // The unit and host folders are links into devices/, whose folders are real directories:
    // following the one link and normalising the path names the folder a canonical walk would,
    // with one readlink instead of one per component (an enumeration asks this for every unit).
    std::error_code ec;
    const fs::path link(path);
    const fs::path target = fs::read_symlink(link, ec);
    if (!ec) {
        const fs::path resolved =
            (target.is_absolute() ? target : link.parent_path() / target).lexically_normal();
        const fs::path relative = resolved.lexically_relative(fs::path(m_strRoot).lexically_normal());
        if (!relative.empty() && *relative.begin() != ".." && !fs::is_symlink(resolved, ec) && !ec) {
            std::vector<std::string> chain;
            for (const auto& part : relative)
                chain.push_back(part.string());
            return chain;
        }
    }
    // Anything else - a root reached through links, a link to a link - takes the full walk.
    ec.clear();
    const fs::path canonical = fs::canonical(path, ec);
    if (ec)
        return {};
    // The root is resolved once: it is asked for every unit of an enumeration.
    if (m_strCanonicalRoot.empty()) {
        m_strCanonicalRoot = fs::canonical(m_strRoot, ec).string();
        if (ec)
            return {};
    }
    std::vector<std::string> chain;
    for (const auto& part : canonical.lexically_relative(m_strCanonicalRoot))
        chain.push_back(part.string());
    return chain;
}

int CSysfs::BusType(int host, const std::string& unitDir, int deviceType) const {
    const HostFacts& facts = FactsOf(host);
    std::vector<std::string> chain = DeviceChain(unitDir.empty() ? HostDir(host) : unitDir);
    // Device folder names: a prefix, then digits, then (for SAS) ":" and more.
    const auto inChain = [&chain](std::string_view prefix, bool sasSuffix = false) {
        return std::any_of(chain.begin(), chain.end(), [prefix, sasSuffix](std::string_view part) {
            if (part.substr(0, prefix.size()) != prefix)
                return false;
            size_t i = prefix.size();
            const size_t digits = i;
            while (i < part.size() && part[i] >= '0' && part[i] <= '9')
                ++i;
            if (i == digits)
                return false;
            return sasSuffix ? i < part.size() && part[i] == ':' : i == part.size();
        });
    };
    const auto inChainPrefix = [&chain](std::string_view prefix) {
        return std::any_of(chain.begin(), chain.end(), [prefix](std::string_view part) {
            return part.substr(0, prefix.size()) == prefix;
        });
    };
    const std::string& procName = facts.m_strProcName;

    if (facts.m_bIscsi || inChain("session"))
        return BusIscsi;
    if (facts.m_bFibre || inChainPrefix("rport-"))
        return BusFibre;
    if (facts.m_bSas || inChain("end_device-", true) || inChain("expander-", true) || inChain("port-", true))
        return BusSas;
    if (procName == "usb-storage" || procName == "uas" || inChain("usb"))
        return BusUsb;
    const bool sata = procName == "ahci" || procName.rfind("sata", 0) == 0;
    if (sata || inChain("ata")) {
        // Optical and tape units on an ATA host speak ATAPI.
        if (deviceType == 1 || deviceType == 4 || deviceType == 5 || deviceType == 7)
            return BusAtapi;
        return sata ? BusSata : BusAta;
    }
    if (procName == "sbp2" || inChain("fw"))
        return Bus1394;
    return BusScsi;
}

const CSysfs::HostFacts& CSysfs::FactsOf(int host) const {
    const auto known = m_mapHostFacts.find(host);
    if (known != m_mapHostFacts.end())
        return known->second;
    if (!m_bTransportsListed) {
        m_setIscsiHosts = ListClassHosts("iscsi_host");
        m_setFibreHosts = ListClassHosts("fc_host");
        m_setSasHosts = ListClassHosts("sas_host");
        m_bTransportsListed = true;
    }
    HostFacts facts;
    facts.m_strProcName = ReadAttribute(HostDir(host), "proc_name").value_or("");
    facts.m_bIscsi = m_setIscsiHosts.count(host) != 0;
    facts.m_bFibre = m_setFibreHosts.count(host) != 0;
    facts.m_bSas = m_setSasHosts.count(host) != 0;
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
