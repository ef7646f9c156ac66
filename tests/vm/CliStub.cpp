// Stand-in for disklens-cli while the real one is being written: speaks the same command line and
// JSON, finds units in sysfs and sends the four commands with SG_IO, but decodes only the few
// fields the VM checks look at. It exists to exercise the VM harness; it also reports what
// SG_IO handed back (host and driver status, residual count, errno) under "sgio".
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <scsi/sg.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// One fixed request: key is accepted on the command line, name goes into the JSON as "command",
// cdb is sent as is and its hex is also the replay lookup key, and length sizes the receive buffer
// and is reported as expectedLength.
struct Command {
    const char* key;
    const char* name;
    std::vector<uint8_t> cdb;
    uint32_t length;
};

// Their order gives the 1-based numbers Find also accepts, 1 for inquiry through 4 for
// temperature, and is the order capture records them in.
const std::array<Command, 4> kCommands = {{
    {"inquiry", "Device Inquiry", {0x12, 0x00, 0x00, 0x00, 0xF0, 0x00}, 240},
    {"vpd-pages", "Inquiry - Supported VPD Pages", {0x12, 0x01, 0x00, 0x00, 0xF0, 0x00}, 240},
    {"log-pages", "Log Sense - Supported Log Pages", {0x4D, 0x00, 0x40, 0, 0, 0, 0, 0x10, 0x00, 0x00}, 4096},
    {"temperature", "Log Sense - Device Temperature", {0x4D, 0x00, 0x4D, 0, 0, 0, 0, 0x10, 0x00, 0x00}, 4096},
}};

// Reported under "failure" by Send: the first when the command was refused or the ioctl was not
// understood, the second for any other failure.
const char* const kNotSupported = "The selected device does not support the request.";
const char* const kNotSuccessful =
    "The command sent was not successful.  Detailed analysis is only available in linkSCAN.";

// A unit found in sysfs or loaded from a replay file. port marks units reached through their sg
// node, and only those fill host, channel, target and lun; responses is read only when replayed is
// set.
struct Device {
    std::string path, vendor, product, revision;
    int deviceType = -1, busType = 0;
    bool port = false;
    int host = -1, channel = -1, target = -1, lun = -1;
    bool replayed = false;
    json responses = json::array();
};

// What one command returned: ioctlOk covers the transfer, status is the SCSI status; data and
// sense stay empty unless the ioctl returned 0 or a replay supplied them, and ms stays 0 for
// replays.
struct Result {
    bool ioctlOk = false;
    int systemError = 0;
    int status = 0, hostStatus = 0, driverStatus = 0, resid = 0, info = 0;
    std::vector<uint8_t> data, sense;
    double ms = 0;
};

// Only the first line of a sysfs attribute; a missing file yields an empty string.
std::string ReadAttr(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}

// An empty or all-whitespace string becomes empty.
std::string Trim(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Upper-case two-digit bytes separated by single spaces, e.g. {0x12, 0x01} → "12 01"; Execute
// compares these strings when replaying, so the format has to match the capture exactly.
std::string Hex(const std::vector<uint8_t>& v) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", v[i]);
        s += b;
    }
    return s;
}

// Reverses Hex by reading whitespace-separated tokens as base 16; a token that is not hex makes
// std::stoul throw.
std::vector<uint8_t> Unhex(const std::string& s) {
    std::vector<uint8_t> v;
    std::istringstream in(s);
    std::string t;
    while (in >> t)
        v.push_back(static_cast<uint8_t>(std::stoul(t, nullptr, 16)));
    return v;
}

// Parses a unit name such as "2:0:1:0" into host, channel, target and lun; parts sscanf cannot
// read stay -1.
std::array<int, 4> Hctl(const std::string& name) {
    std::array<int, 4> a{-1, -1, -1, -1};
    std::sscanf(name.c_str(), "%d:%d:%d:%d", &a[0], &a[1], &a[2], &a[3]);
    return a;
}

// Checked in order: iSCSI, Fibre Channel and SAS host classes, then USB by driver name or device
// path, then SATA/AHCI drivers, then an ata path, else 1. Types 5 and 1 count as optical here and
// get 2 where others get 11 or 3. fs::canonical throws if the unit path no longer resolves.
int BusType(const fs::path& unit, int host, int type) {
    const std::string real = fs::canonical(unit).string();
    const std::string proc = ReadAttr("/sys/class/scsi_host/host" + std::to_string(host) + "/proc_name");
    const bool optical = type == 5 || type == 1;
    if (fs::exists("/sys/class/iscsi_host/host" + std::to_string(host)))
        return 9;
    if (fs::exists("/sys/class/fc_host/host" + std::to_string(host)))
        return 6;
    if (fs::exists("/sys/class/sas_host/host" + std::to_string(host)))
        return 10;
    if (proc == "usb-storage" || proc == "uas" || real.find("/usb") != std::string::npos)
        return 7;
    if (proc == "ahci" || proc.rfind("sata", 0) == 0)
        return optical ? 2 : 11;
    if (real.find("/ata") != std::string::npos)
        return optical ? 2 : 3;
    return 1;
}

// Units are gathered from /sys/bus/scsi/devices where a type attribute exists, together with the
// name of their bound driver, then sorted by host, channel, target and lun.
std::vector<Device> Enumerate() {
    struct Unit {
        std::array<int, 4> hctl;
        fs::path dir;
        std::string driver;
    };
    std::vector<Unit> units;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/sys/bus/scsi/devices", ec)) {
        if (!fs::exists(e.path() / "type"))
            continue;
        std::string driver;
        if (fs::is_symlink(e.path() / "driver"))
            driver = fs::read_symlink(e.path() / "driver").filename().string();
        units.push_back({Hctl(e.path().filename().string()), e.path(), driver});
    }
    std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.hctl < b.hctl; });

    // Returns the first entry, in name order, of a unit's class directory that starts with prefix;
    // for tapes only a name ending in a digit counts, so nst0 is picked but not nst0a. An empty
    // prefix takes the first entry, and an unreadable directory gives an empty string.
    auto entry = [](const fs::path& dir, const std::string& prefix) {
        std::vector<std::string> names;
        std::error_code ec2;
        for (const auto& e : fs::directory_iterator(dir, ec2))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const auto& n : names)
            if (n.rfind(prefix, 0) == 0 &&
                (prefix != "nst" || std::isdigit(static_cast<unsigned char>(n.back()))))
                return "/dev/" + n;
        return std::string();
    };
    std::vector<Device> out;
    // Units without a device node are dropped; addresses are copied only for port units.
    auto add = [&](const Unit& u, const std::string& node, bool port) {
        if (node.empty())
            return;
        Device d;
        d.path = node;
        d.vendor = Trim(ReadAttr(u.dir / "vendor"));
        d.product = Trim(ReadAttr(u.dir / "model"));
        d.revision = Trim(ReadAttr(u.dir / "rev"));
        d.deviceType = std::atoi(ReadAttr(u.dir / "type").c_str());
        d.busType = BusType(u.dir, u.hctl[0], d.deviceType);
        d.port = port;
        if (port) {
            d.host = u.hctl[0];
            d.channel = u.hctl[1];
            d.target = u.hctl[2];
            d.lun = u.hctl[3];
        }
        out.push_back(d);
    };
    // Devices are listed class by class, all sr first, then sd, st and ch, each in HCTL order,
    // followed by driverless units reached through sg; the indices list prints and Pick accepts
    // follow this order.
    const std::pair<const char*, const char*> classes[] = {
        {"sr", "block"}, {"sd", "block"}, {"st", "scsi_tape"}, {"ch", "scsi_changer"}};
    for (const auto& [driver, dir] : classes)
        for (const Unit& u : units)
            if (u.driver == driver)
                add(u, entry(u.dir / dir, std::string(driver) == "st" ? "nst" : ""), false);
    for (const Unit& u : units)
        if (u.driver.empty())
            add(u, entry(u.dir / "scsi_generic", "sg"), true);
    return out;
}

// json::parse and at throw on malformed input or a missing key. Replayed devices are never port
// devices, so their address is null.
std::vector<Device> LoadReplay(const std::string& file) {
    std::ifstream in(file);
    json j = json::parse(in);
    std::vector<Device> out;
    for (const json& d : j.at("devices")) {
        Device dev;
        dev.path = d.at("path");
        dev.vendor = d.at("vendor");
        dev.product = d.at("product");
        dev.revision = d.at("revision");
        dev.deviceType = d.at("deviceType");
        dev.busType = d.at("busType");
        dev.responses = d.at("responses");
        dev.replayed = true;
        out.push_back(dev);
    }
    return out;
}

// Unknown device types fall into the last group.
const char* Group(int type) {
    switch (type) {
    case 0:
    case 7:
    case 14:
        return "Hard Drives / Optical Drives";
    case 5:
        return "CD/DVD/BD Drives";
    case 1:
        return "Tape Drives";
    default:
        return "Other Device Types";
    }
}

// address stays null except for port units, which report host, channel, target and lun as port,
// pathId, targetId and lun.
json DeviceJson(const Device& d, size_t index) {
    json j = {{"index", index},
              {"group", Group(d.deviceType)},
              {"displayName", Trim(d.vendor + " " + d.product)},
              {"path", d.path},
              {"deviceType", d.deviceType},
              {"busType", d.busType},
              {"vendor", d.vendor},
              {"product", d.product},
              {"revision", d.revision},
              {"portDevice", d.port},
              {"address", nullptr}};
    if (d.port)
        j["address"] = {{"port", d.host}, {"pathId", d.channel}, {"targetId", d.target}, {"lun", d.lun}};
    return j;
}

Result Execute(const Device& d, const Command& c) {
    Result r;
    // A replay uses the recorded response whose cdb string equals Hex of this command; with none,
    // systemError becomes 1 and ioctlOk stays false, which Send reports as not supported.
    if (d.replayed) {
        for (const json& resp : d.responses)
            if (resp.at("cdb") == Hex(c.cdb)) {
                r.ioctlOk = resp.at("systemError") == 0;
                r.systemError = resp.at("systemError");
                r.status = resp.at("status");
                r.data = Unhex(resp.at("data"));
                r.sense = Unhex(resp.at("sense"));
                return r;
            }
        r.systemError = 1;
        return r;
    }
    // Opened read-only and non-blocking, afresh for each command; an open failure returns its
    // errno with no data.
    const int fd = ::open(d.path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        r.systemError = errno;
        return r;
    }
    // Filled with 0xCC before the transfer; only the part the device reported as transferred is
    // kept below.
    std::vector<uint8_t> buffer(c.length, 0xCC);
    std::vector<uint8_t> cdb = c.cdb;
    std::array<uint8_t, 18> sense{};
    sg_io_hdr_t h{};
    h.interface_id = 'S';
    h.dxfer_direction = SG_DXFER_FROM_DEV;
    h.cmd_len = static_cast<unsigned char>(cdb.size());
    // Up to 18 sense bytes; sb_len_wr later says how many were written.
    h.mx_sb_len = sense.size();
    h.dxfer_len = c.length;
    h.dxferp = buffer.data();
    h.cmdp = cdb.data();
    h.sbp = sense.data();
    // Timeout in milliseconds, so 60 seconds; the measured time covers only the ioctl.
    h.timeout = 60000;
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = ::ioctl(fd, SG_IO, &h);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.systemError = rc < 0 ? errno : 0;
    ::close(fd);
    // The transfer counts as successful only when the ioctl returned 0, the host status is 0 and
    // driver_status has no bit set other than 0x08; the SCSI status is kept apart and checked in
    // Send.
    r.ioctlOk = rc == 0 && h.host_status == 0 && (h.driver_status & ~0x08) == 0;
    r.status = h.status;
    r.hostStatus = h.host_status;
    r.driverStatus = h.driver_status;
    r.resid = h.resid;
    r.info = static_cast<int>(h.info);
    if (rc == 0) {
        // resid is the count not transferred, e.g. length 240 with resid 200 keeps 40 bytes; a
        // resid above the length is clamped so the size stays at 0 or more.
        buffer.resize(c.length - std::min<uint32_t>(c.length, h.resid));
        r.data = buffer;
        r.sense.assign(sense.begin(), sense.begin() + h.sb_len_wr);
    }
    return r;
}

// Every field gets an empty message, format 0, highlight 0 and external false.
json Field(const char* name, std::string value, int sb, int sbit, int eb, int ebit) {
    return {{"name", name},     {"value", std::move(value)},
            {"message", ""},    {"startByte", sb},
            {"startBit", sbit}, {"endByte", eb},
            {"endBit", ebit},   {"format", 0},
            {"highlight", 0},   {"external", false}};
}

// Inclusive range, cut short at the end of the data.
std::string Ascii(const std::vector<uint8_t>& d, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i <= to && i < d.size(); ++i)
        s += static_cast<char>(d[i]);
    return s;
}

json DataFields(const Command& c, const std::vector<uint8_t>& d) {
    json f = json::array();
    // At least 36 bytes are needed so the revision field's last byte, 35, is present.
    if (c.key == std::string("inquiry") && d.size() >= 36) {
        f.push_back(Field("Vendor ID", Ascii(d, 8, 15), 8, 7, 15, 0));
        f.push_back(Field("Product ID", Ascii(d, 16, 31), 16, 7, 31, 0));
        f.push_back(Field("Product Revision Level", Ascii(d, 32, 35), 32, 7, 35, 0));
    }
    // Bytes 9 and 15 are each decoded when the data reaches them; 0xFF gives the not-available
    // text, otherwise e.g. 40 becomes "40 Celsius or 104.0 Fahrenheit".
    if (c.key == std::string("temperature"))
        for (size_t at : {size_t(9), size_t(15)})
            if (at < d.size()) {
                char b[64];
                if (d[at] == 0xFF)
                    std::snprintf(b, sizeof b, "Temperature not available");
                else
                    std::snprintf(b, sizeof b, "%d Celsius or %.1f Fahrenheit", d[at], d[at] * 9.0 / 5 + 32);
                f.push_back(Field("Temperature", b, int(at), 7, int(at), 0));
            }
    return f;
}

json Send(const Device& d, size_t index, const Command& c, int& exitCode) {
    const Result r = Execute(d, c);
    // ok needs both a successful transfer and status 0.
    const bool ok = r.ioctlOk && r.status == 0;
    // Status 2 with sense byte 2's low four bits equal to 5 counts as refused.
    const bool illegal = r.status == 2 && r.sense.size() > 2 && (r.sense[2] & 0x0F) == 5;
    // systemError 1 is also what a replay miss produces.
    const bool unsupported = r.systemError == ENOTTY || r.systemError == EINVAL || r.systemError == 1;
    // On failure dataLength is 0 and data is empty, but sgio.rawData still shows whatever bytes
    // were kept.
    json j = {{"command", c.name},
              {"decoderId", 0},
              {"direction", "in"},
              {"expectedLength", c.length},
              {"dataLength", ok ? r.data.size() : 0},
              {"device", DeviceJson(d, index)},
              {"cdb", {{"bytes", Hex(c.cdb)}, {"covered", true}, {"fields", json::array()}}},
              {"data",
               {{"bytes", ok ? Hex(r.data) : ""},
                {"covered", ok},
                {"fields", ok ? DataFields(c, r.data) : json::array()}}},
              {"errors", json::array()},
              {"warnings", json::array()},
              {"ok", ok},
              {"status", r.status},
              {"sense", Hex(r.sense)},
              {"systemError", r.systemError},
              {"failure", ok ? json(nullptr) : json(illegal || unsupported ? kNotSupported : kNotSuccessful)},
              {"sgio",
               {{"hostStatus", r.hostStatus},
                {"driverStatus", r.driverStatus},
                {"resid", r.resid},
                {"info", r.info},
                {"errno", r.systemError},
                {"ms", r.ms},
                {"rawData", Hex(r.data)}}}};
    // The process exit code is 0 only when ok.
    exitCode = ok ? 0 : 1;
    return j;
}

// Exit code 2 marks a usage error, apart from the 1 a failed send returns.
int Usage() {
    std::fprintf(stderr, "usage: disklens-cli [--replay FILE] list [--json] | send DEVICE COMMAND [--json] | "
                         "capture DEVICE... -o FILE\n");
    return 2;
}

// A path match wins; otherwise the whole spec must be a decimal index below the device count, so
// "3x", an empty spec or an index past the end gives nullptr.
const Device* Pick(const std::vector<Device>& devices, const std::string& spec, size_t& index) {
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].path == spec) {
            index = i;
            return &devices[i];
        }
    char* end = nullptr;
    const unsigned long n = std::strtoul(spec.c_str(), &end, 10);
    if (!spec.empty() && *end == 0 && n < devices.size()) {
        index = n;
        return &devices[n];
    }
    return nullptr;
}

// Accepts the key or its 1-based position in kCommands, e.g. "2" for vpd-pages.
const Command* Find(const std::string& key) {
    for (const Command& c : kCommands)
        if (key == c.key || key == std::to_string(&c - kCommands.data() + 1))
            return &c;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string replay;
    // --replay is recognised only as the first two arguments.
    if (args.size() >= 2 && args[0] == "--replay") {
        replay = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return Usage();
    // Devices are found before the subcommand is chosen, so send and capture resolve indices the
    // same way list numbers them.
    const std::vector<Device> devices = replay.empty() ? Enumerate() : LoadReplay(replay);
    if (args[0] == "list") {
        json j = json::array();
        for (size_t i = 0; i < devices.size(); ++i)
            j.push_back(DeviceJson(devices[i], i));
        std::printf("%s\n", j.dump(2).c_str());
        return 0;
    }
    if (args[0] == "send" && args.size() >= 3) {
        size_t index = 0;
        const Device* d = Pick(devices, args[1], index);
        const Command* c = Find(args[2]);
        if (!d || !c)
            return Usage();
        int code = 0;
        std::printf("%s\n", Send(*d, index, *c, code).dump(2).c_str());
        return code;
    }
    if (args[0] == "capture") {
        std::string file;
        json out = {{"format", "disklens-replay"}, {"version", 1}, {"devices", json::array()}};
        // -o may appear anywhere among the device specs; each device gets all four commands in
        // kCommands order.
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "-o" && i + 1 < args.size()) {
                file = args[++i];
                continue;
            }
            size_t index = 0;
            const Device* d = Pick(devices, args[i], index);
            // An unknown device ends the capture with nothing written.
            if (!d)
                return Usage();
            json dev = {{"path", d->path},           {"vendor", d->vendor},         {"product", d->product},
                        {"revision", d->revision},   {"deviceType", d->deviceType}, {"busType", d->busType},
                        {"responses", json::array()}};
            for (const Command& c : kCommands) {
                const Result r = Execute(*d, c);
                // Only status, data, sense and systemError are stored, which is what the replay
                // branch of Execute reads back; the sgio details are not kept.
                dev["responses"].push_back({{"cdb", Hex(c.cdb)},
                                            {"status", r.status},
                                            {"data", Hex(r.data)},
                                            {"sense", Hex(r.sense)},
                                            {"systemError", r.systemError}});
            }
            out["devices"].push_back(dev);
        }
        // Without -o the commands have already run, yet nothing is written and the exit code is 2.
        if (file.empty())
            return Usage();
        std::ofstream(file) << out.dump(2) << "\n";
        return 0;
    }
    return Usage();
}
