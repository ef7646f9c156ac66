// The Windows back-end against a scripted stand-in for SetupDi, CreateFile, DeviceIoControl and
// GetLastError: what it asks the system, in which order, and what it makes of the answers.
#include "disklens/device/Win32Platform.h"

#include "disklens/device/PassThrough.h"
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <tuple>

using namespace DeviceAccess;

namespace {

constexpr uint32_t Win32AccessDenied = 5, Win32InvalidFunction = 1, Win32NotReady = 21, Win32SemTimeout = 121,
                   Win32Timeout = 1460, Win32InsufficientBuffer = 122, Win32NoMoreItems = 259;

const Win32Guid CdRomClass{0x53F56308, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const Win32Guid DiskClass{0x53F56307, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const Win32Guid TapeClass{0x53F5630B, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const Win32Guid ChangerClass{0x53F56310, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const Win32Guid CdChangerClass{0x53F56312, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};
const Win32Guid ChangerSetupClass{
    0xCE5939AE, 0xEBDE, 0x11D0, {0xB1, 0x81, 0x00, 0x00, 0xF8, 0x75, 0x3E, 0xC4}};

void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A STORAGE_DEVICE_DESCRIPTOR with its strings after the 40 fixed bytes; an empty string gets
// offset 0 (none).
std::vector<uint8_t> DeviceDescriptor(const std::string& vendor, const std::string& product,
                                      const std::string& revision, uint8_t type, uint32_t bus) {
    std::vector<uint8_t> d(40);
    PutLe32(d, 0, 40);
    d[8] = type;
    const std::string* strings[] = {&vendor, &product, &revision};
    const size_t offsets[] = {12, 16, 20};
    for (int i = 0; i < 3; ++i) {
        if (strings[i]->empty())
            continue;
        PutLe32(d, offsets[i], static_cast<uint32_t>(d.size()));
        d.insert(d.end(), strings[i]->begin(), strings[i]->end());
        d.push_back(0);
    }
    PutLe32(d, 28, bus);
    PutLe32(d, 4, static_cast<uint32_t>(d.size())); // Size
    return d;
}

std::vector<uint8_t> Inquiry(uint8_t type, const char* vendor, const char* product, size_t length) {
    std::vector<uint8_t> data(std::max<size_t>(length, 36), ' ');
    std::memset(data.data(), 0, 8);
    data[0] = type;
    std::memcpy(data.data() + 8, vendor, std::min<size_t>(std::strlen(vendor), 8));
    std::memcpy(data.data() + 16, product, std::min<size_t>(std::strlen(product), 16));
    data.resize(length);
    return data;
}

struct PortRecord {
    uint8_t m_nPathId, m_nTargetId, m_nLun;
    bool m_bClaimed;
    std::vector<uint8_t> m_abInquiry;
};

// A SCSI_ADAPTER_BUS_INFO: the bus entries, then each bus's SCSI_INQUIRY_DATA chain.
std::vector<uint8_t> AdapterBusInfo(const std::vector<std::vector<PortRecord>>& buses) {
    std::vector<uint8_t> data(4 + 8 * buses.size());
    data[0] = static_cast<uint8_t>(buses.size());
    for (size_t bus = 0; bus < buses.size(); ++bus) {
        size_t previous = 0;
        for (const PortRecord& record : buses[bus]) {
            const size_t at = (data.size() + 3) & ~size_t{3};
            data.resize(at + 12);
            if (previous == 0)
                PutLe32(data, 4 + 8 * bus + 4, static_cast<uint32_t>(at));
            else
                PutLe32(data, previous + 8, static_cast<uint32_t>(at));
            data[at] = record.m_nPathId;
            data[at + 1] = record.m_nTargetId;
            data[at + 2] = record.m_nLun;
            data[at + 3] = record.m_bClaimed ? 1 : 0;
            PutLe32(data, at + 4, static_cast<uint32_t>(record.m_abInquiry.size()));
            data.insert(data.end(), record.m_abInquiry.begin(), record.m_abInquiry.end());
            previous = at;
        }
    }
    return data;
}

// The system as the back-end sees it through the seam. Every answer is data set by the test; every
// call is recorded.
struct FakeWin32 {
    struct Unit {
        uint32_t m_nOpenError = 0;         // CreateFile fails with this GetLastError
        std::vector<uint8_t> m_abDevice;   // the device descriptor; empty: the query fails
        uint8_t m_nAdapterBus = 0;         // ports: the adapter descriptor's BusType; 0: the query fails
        std::vector<uint8_t> m_abPortData; // ports: what IOCTL_SCSI_GET_INQUIRY_DATA returns
        bool m_bPortAnswers = true;
    };
    // Answers one pass-through block; returns the call's result and sets m_nLastError on failure.
    using Responder = std::function<bool(const std::string& path, ScsiPassThroughDirectBlock& block)>;

    std::vector<std::pair<Win32Guid, std::vector<std::string>>> m_classes; // members; "!" + path: no detail
    std::vector<Win32Guid> m_failingClasses;
    std::map<std::string, Unit> m_units;
    std::optional<std::string> m_scsiGuids;
    Responder m_fnRespond;

    uint32_t m_nLastError = 0;
    std::map<Win32Handle, std::string> m_open;
    Win32Handle m_hNext = 0x40;
    int m_nSetsOpen = 0;
    std::vector<Win32Guid> m_asked;
    struct Io {
        std::string m_strPath;
        uint32_t m_nCode;
        uint32_t m_nOutSize;
        ScsiPassThroughDirectBlock m_block; // pass-through only, as it was sent
    };
    std::vector<Io> m_ios;

    Win32Api Api() {
        Win32Api api;
        api.GetClassDevs = [this](const Win32Guid& guid) -> Win32Handle {
            m_asked.push_back(guid);
            if (std::find(m_failingClasses.begin(), m_failingClasses.end(), guid) != m_failingClasses.end()) {
                m_nLastError = 13;
                return -1;
            }
            ++m_nSetsOpen;
            return 0x1000 + static_cast<Win32Handle>(m_asked.size());
        };
        api.EnumDeviceInterface = [this](Win32Handle, const Win32Guid& guid, uint32_t index,
                                         std::string& path) {
            for (const auto& [each, members] : m_classes) {
                if (each == guid && index < members.size()) {
                    path = members[index].starts_with('!') ? std::string() : members[index];
                    return true;
                }
            }
            m_nLastError = Win32NoMoreItems;
            return false;
        };
        api.DestroyDeviceInfoList = [this](Win32Handle) { --m_nSetsOpen; };
        api.OpenFile = [this](const std::string& path) -> Win32Handle {
            const auto unit = m_units.find(path);
            if (unit == m_units.end() || unit->second.m_nOpenError != 0) {
                m_nLastError = unit == m_units.end() ? 2 : unit->second.m_nOpenError;
                return -1;
            }
            m_open[m_hNext] = path;
            return m_hNext++;
        };
        api.CloseHandle = [this](Win32Handle handle) { m_open.erase(handle); };
        api.DeviceIoControl = [this](Win32Handle handle, uint32_t code, void* in, uint32_t inSize, void* out,
                                     uint32_t outSize, uint32_t& returned) {
            const std::string path = m_open.at(handle);
            Unit& unit = m_units.at(path);
            Io io{path, code, outSize, {}};
            returned = 0;
            if (code == IoctlScsiPassThroughDirect) {
                EXPECT_EQ(inSize, sizeof(ScsiPassThroughDirectBlock));
                EXPECT_EQ(in, out);
                auto& block = *static_cast<ScsiPassThroughDirectBlock*>(in);
                io.m_block = block;
                m_ios.push_back(io);
                if (!m_fnRespond) {
                    m_nLastError = Win32InvalidFunction;
                    return false;
                }
                returned = inSize;
                return m_fnRespond(path, block);
            }
            m_ios.push_back(io);
            if (code == IoctlStorageQueryProperty) {
                EXPECT_EQ(inSize, 12u);
                const uint32_t property = *static_cast<const uint32_t*>(in);
                std::vector<uint8_t> answer = unit.m_abDevice;
                if (property == 1 && unit.m_nAdapterBus != 0) {
                    answer.assign(32, 0);
                    PutLe32(answer, 4, 32);
                    answer[24] = unit.m_nAdapterBus;
                }
                if (answer.empty() || (property == 1) != (unit.m_nAdapterBus != 0)) {
                    m_nLastError = Win32InvalidFunction;
                    return false;
                }
                returned = std::min<uint32_t>(outSize, static_cast<uint32_t>(answer.size()));
                std::copy_n(answer.data(), returned, static_cast<uint8_t*>(out));
                return true;
            }
            if (code == IoctlScsiGetInquiryData) {
                if (!unit.m_bPortAnswers) {
                    m_nLastError = Win32InvalidFunction;
                    return false;
                }
                if (outSize < unit.m_abPortData.size()) {
                    m_nLastError = Win32InsufficientBuffer;
                    return false;
                }
                returned = static_cast<uint32_t>(unit.m_abPortData.size());
                std::copy_n(unit.m_abPortData.data(), returned, static_cast<uint8_t*>(out));
                return true;
            }
            m_nLastError = Win32InvalidFunction;
            return false;
        };
        api.GetLastError = [this] { return m_nLastError; };
        api.ReadScsiGuids = [this](std::string& value) {
            if (!m_scsiGuids)
                return false;
            value = *m_scsiGuids;
            return true;
        };
        api.IsAdministrator = [] { return true; };
        return api;
    }

    // The pass-through blocks sent, in order.
    std::vector<ScsiPassThroughDirectBlock> Sent() const {
        std::vector<ScsiPassThroughDirectBlock> blocks;
        for (const Io& io : m_ios) {
            if (io.m_nCode == IoctlScsiPassThroughDirect)
                blocks.push_back(io.m_block);
        }
        return blocks;
    }
};

// Answers INQUIRY with `data` (at most what was asked); any other command gets `lastError`.
FakeWin32::Responder AnswerInquiry(std::vector<uint8_t> data, FakeWin32& fake) {
    return [data, &fake](const std::string&, ScsiPassThroughDirectBlock& block) {
        if (block.m_sptd.Cdb[0] != 0x12) {
            fake.m_nLastError = Win32InvalidFunction;
            return false;
        }
        const uint32_t count =
            std::min<uint32_t>(block.m_sptd.DataTransferLength, static_cast<uint32_t>(data.size()));
        std::copy_n(data.data(), count, static_cast<uint8_t*>(block.m_sptd.DataBuffer));
        block.m_sptd.DataTransferLength = count;
        return true;
    };
}

std::vector<std::string> Names(const CSCSIDeviceArray& devices) {
    std::vector<std::string> names;
    for (int i = 0; i < devices.GetCount(); ++i)
        names.push_back(devices[i].m_strDevicePath + " = " + devices[i].GetDisplayName());
    return names;
}

TEST(Win32Enumeration, ClassesInTheirOrderThenScsiGuidsThenUnclaimedUnitsOfEachPort) {
    FakeWin32 fake;
    // Listed out of order on purpose: the order comes from the back-end, not from the system.
    fake.m_classes = {
        {DiskClass, {"\\\\?\\ide#disk0", "!detail fails", "\\\\?\\MPIO#disk&ven_hp#1"}},
        {TapeClass, {"\\\\?\\scsi#tape0"}},
        {CdRomClass, {"\\\\?\\scsi#cdrom0"}},
        {ChangerClass, {"\\\\?\\scsi#changer0"}},
        {CdChangerClass, {"\\\\?\\scsi#cdchanger0"}},
        {ChangerSetupClass, {"\\\\?\\scsi#changer0b"}},
    };
    // The tape class a second time, and a piece that is no GUID.
    fake.m_scsiGuids = "{53f5630b-b6bf-11d0-94f2-00a0c91efb8b};{not a guid}";
    fake.m_units["\\\\?\\ide#disk0"].m_abDevice =
        DeviceDescriptor("", "WDC WD5000AAKS-00A7B0", "01.03B01", 0, 3);
    fake.m_units["\\\\?\\MPIO#disk&ven_hp#1"].m_abDevice = DeviceDescriptor("HP", "MSA", "1", 0, 6);
    fake.m_units["\\\\?\\scsi#tape0"].m_abDevice = DeviceDescriptor("HP", "Ultrium 5-SCSI", "Z6ED", 1, 1);
    fake.m_units["\\\\?\\scsi#cdrom0"].m_abDevice =
        DeviceDescriptor("HL-DT-ST", "DVDRAM GH24NSB0", "LN00", 5, 2);
    fake.m_units["\\\\?\\scsi#changer0"].m_abDevice = DeviceDescriptor("HP", "MSL G3 Series", "E.00", 8, 1);
    fake.m_units["\\\\?\\scsi#changer0b"].m_abDevice = DeviceDescriptor("HP", "MSL G3 Series", "E.00", 8, 1);
    // No descriptor: the unit is asked INQUIRY and then for its bus type again.
    fake.m_units["\\\\?\\scsi#cdchanger0"];
    // Port 0: two buses, one claimed unit; port 1 cannot be opened; port 2: a unit whose port copy is
    // too short to identify it, so its own INQUIRY does.
    FakeWin32::Unit& port0 = fake.m_units["\\\\.\\Scsi0:"];
    port0.m_nAdapterBus = 10;
    port0.m_abPortData = AdapterBusInfo({
        {{0, 0, 0, true, Inquiry(0, "SEAGATE", "ST4000NM0023", 36)},
         {0, 7, 0, false, Inquiry(13, "HP", "D2700", 36)}},
        {{1, 3, 2, false, Inquiry(3, "DELL", "PV22XS", 56)}},
    });
    fake.m_units["\\\\.\\Scsi1:"].m_nOpenError = Win32AccessDenied;
    FakeWin32::Unit& port2 = fake.m_units["\\\\.\\Scsi2:"];
    port2.m_nAdapterBus = 7;
    port2.m_abPortData = AdapterBusInfo({{{0, 5, 1, false, Inquiry(8, "QUANTUM", "Scalar i40", 35)}}});
    // Only the changer behind port 2 answers INQUIRY.
    const FakeWin32::Responder changer = AnswerInquiry(Inquiry(8, "QUANTUM", "Scalar i40", 96), fake);
    fake.m_fnRespond = [&](const std::string& path, ScsiPassThroughDirectBlock& block) {
        if (path == "\\\\.\\Scsi2:")
            return changer(path, block);
        fake.m_nLastError = Win32InvalidFunction;
        return false;
    };

    CSCSIDeviceArray devices(CreateWin32Platform(fake.Api()));
    devices.Enumerate();

    const std::vector<std::string> expected = {
        "\\\\?\\scsi#cdrom0 = HL-DT-ST DVDRAM GH24NSB0",
        "\\\\?\\ide#disk0 = WDC WD5000AAKS-00A7B0",
        "\\\\?\\MPIO#disk&ven_hp#1 = HP MSA Multi-Path Device",
        "\\\\?\\scsi#tape0 = HP Ultrium 5-SCSI",
        "\\\\?\\scsi#changer0 = HP MSL G3 Series",
        "\\\\?\\scsi#changer0b = HP MSL G3 Series",
        "\\\\?\\scsi#tape0 = HP Ultrium 5-SCSI",
        "\\\\.\\Scsi0: = HP D2700",
        "\\\\.\\Scsi0: = DELL PV22XS",
        "\\\\.\\Scsi2: = QUANTUM Scalar i40",
    };
    EXPECT_EQ(Names(devices), expected);
    EXPECT_EQ(fake.m_asked, (std::vector<Win32Guid>{CdRomClass, DiskClass, TapeClass, ChangerClass,
                                                    CdChangerClass, ChangerSetupClass, TapeClass}));
    EXPECT_EQ(fake.m_nSetsOpen, 0) << "every device information set is destroyed";
    ASSERT_EQ(devices.GetCount(), 10);

    const CSCSIDevice& disk = devices[1];
    EXPECT_EQ(disk.m_strVendorId, "WDC");
    EXPECT_EQ(disk.m_strProductId, "WD5000AAKS-00A7B0");
    EXPECT_EQ(disk.m_strRevision, "01.03B01");
    EXPECT_EQ(disk.m_nBusType, 3);
    EXPECT_EQ(disk.IsPortDevice(), 0);
    EXPECT_EQ(devices[2].m_nBusType, 6);
    EXPECT_EQ(devices[0].m_nDeviceType, 5);

    struct Address {
        int m_nPort, m_nPath, m_nTarget, m_nLun, m_nType, m_nBus;
    };
    const Address addresses[] = {{0, 0, 7, 0, 13, 10}, {0, 1, 3, 2, 3, 10}, {2, 0, 5, 1, 8, 7}};
    for (int i = 0; i < 3; ++i) {
        const CSCSIDevice& unit = devices[7 + i];
        const Address& want = addresses[i];
        EXPECT_EQ(unit.IsPortDevice(), 1) << i;
        EXPECT_EQ(unit.m_bAddressKnown, 1) << i;
        EXPECT_EQ(
            std::tie(unit.m_nPortNumber, unit.m_nPathId, unit.m_nTargetId, unit.m_nLun, unit.m_nDeviceType,
                     unit.m_nBusType),
            std::tie(want.m_nPort, want.m_nPath, want.m_nTarget, want.m_nLun, want.m_nType, want.m_nBus))
            << i;
    }
    // The units of one port share its handle; the short port copy was replaced by a full INQUIRY.
    EXPECT_EQ(devices[7].GetHandle(), devices[8].GetHandle());
    EXPECT_EQ(devices[9].m_nInquiryLength, 96);
    // The CD changer without a descriptor was asked INQUIRY through its own handle and, failing
    // that, dropped; the changer behind port 2 is addressed through the port's handle.
    const std::vector<ScsiPassThroughDirectBlock> sent = fake.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::tie(sent[1].m_sptd.PathId, sent[1].m_sptd.TargetId, sent[1].m_sptd.Lun),
              std::make_tuple(uint8_t{0}, uint8_t{5}, uint8_t{1}));
    EXPECT_EQ(fake.m_open.size(), 9u) << "seven interfaces, two ports";

    devices.RemoveAll();
    EXPECT_TRUE(fake.m_open.empty());
}

TEST(Win32Enumeration, UnopenableHandlesAndSilentClassesAddNothing) {
    FakeWin32 fake;
    fake.m_classes = {{DiskClass, {"\\\\?\\scsi#disk0", "\\\\?\\scsi#disk1"}}};
    fake.m_failingClasses = {CdRomClass};
    fake.m_units["\\\\?\\scsi#disk0"].m_nOpenError = Win32AccessDenied;
    fake.m_units["\\\\?\\scsi#disk1"].m_abDevice = DeviceDescriptor("ATA", "Disk", "1", 0, 11);
    auto platform = CreateWin32Platform(fake.Api());

    uint32_t error = 0;
    EXPECT_EQ(platform->Open("\\\\?\\scsi#disk0", error), InvalidHandle);
    EXPECT_EQ(error, ErrorAccessDenied);
    EXPECT_EQ(platform->Open("\\\\?\\nothing-there", error), InvalidHandle);
    EXPECT_EQ(error, ErrorFileNotFound);

    CSCSIDeviceArray devices(platform);
    devices.Enumerate();
    EXPECT_EQ(Names(devices), std::vector<std::string>{"\\\\?\\scsi#disk1 = ATA Disk"});
}

TEST(Win32Enumeration, PortListGrowsInSteps) {
    struct Row {
        const char* m_szWhat;
        size_t m_nNeeded;
        std::vector<uint32_t> m_arrTried;
        int m_nUnits;
    };
    std::vector<uint32_t> all;
    for (uint32_t size = 1024; size <= 16384; size += 1024)
        all.push_back(size);
    const Row rows[] = {
        {"fits at once", 600, {1024}, 1},
        {"needs 5000 bytes: the fifth size fits", 5000, {1024, 2048, 3072, 4096, 5120}, 1},
        {"needs more than 16384 bytes: the port adds nothing", 16385, all, 0},
    };
    for (const Row& row : rows) {
        FakeWin32 fake;
        FakeWin32::Unit& port = fake.m_units["\\\\.\\Scsi0:"];
        port.m_abPortData = AdapterBusInfo({{{0, 1, 0, false, Inquiry(3, "ACME", "Enclosure", 36)}}});
        port.m_abPortData.resize(row.m_nNeeded);
        CSCSIDeviceArray devices(CreateWin32Platform(fake.Api()));
        devices.Enumerate();
        std::vector<uint32_t> tried;
        for (const FakeWin32::Io& io : fake.m_ios) {
            if (io.m_nCode == IoctlScsiGetInquiryData)
                tried.push_back(io.m_nOutSize);
        }
        EXPECT_EQ(tried, row.m_arrTried) << row.m_szWhat;
        EXPECT_EQ(devices.GetCount(), row.m_nUnits) << row.m_szWhat;
    }
}

TEST(Win32Enumeration, MalformedPortListsStopAtTheirEnd) {
    const std::vector<uint8_t> unit = Inquiry(3, "ACME", "Enclosure", 36);
    std::vector<uint8_t> looping = AdapterBusInfo({{{0, 1, 0, false, unit}}});
    PutLe32(looping, 12 + 8, 12); // the record names itself as the next one
    std::vector<uint8_t> pastEnd = AdapterBusInfo({{{0, 1, 0, false, unit}}});
    PutLe32(pastEnd, 12 + 8, 5000);
    std::vector<uint8_t> longInquiry = AdapterBusInfo({{{0, 1, 0, false, unit}}});
    PutLe32(longInquiry, 12 + 4, 900); // more INQUIRY bytes than the list holds
    std::vector<uint8_t> busesPastEnd = {200, 0, 0, 0};
    struct Row {
        const char* m_szWhat;
        std::vector<uint8_t> m_abData;
        int m_nUnits;
    };
    const Row rows[] = {
        {"a chain that loops", looping, 1}, // the loop is cut, whatever it repeats
        {"a next record past the end", pastEnd, 1}, {"an INQUIRY length past the end", longInquiry, 1},
        {"more buses than bytes", busesPastEnd, 0}, {"nothing returned", {}, 0},
    };
    for (const Row& row : rows) {
        FakeWin32 fake;
        fake.m_units["\\\\.\\Scsi0:"].m_abPortData = row.m_abData;
        fake.m_fnRespond = AnswerInquiry(unit, fake);
        CSCSIDeviceArray devices(CreateWin32Platform(fake.Api()));
        devices.Enumerate();
        EXPECT_GE(devices.GetCount(), row.m_nUnits) << row.m_szWhat;
        if (row.m_nUnits == 0) {
            EXPECT_EQ(devices.GetCount(), 0) << row.m_szWhat;
        }
        for (int i = 0; i < devices.GetCount(); ++i)
            EXPECT_EQ(devices[i].GetDisplayName(), "ACME Enclosure") << row.m_szWhat;
    }
}

TEST(Win32Enumeration, DescriptorStringsOnlyInsideTheDescriptor) {
    struct Row {
        const char* m_szWhat;
        std::vector<uint8_t> m_abDescriptor;
        std::string m_strName; // empty: the descriptor gives no identity and INQUIRY is asked
    };
    std::vector<uint8_t> shortSize = DeviceDescriptor("ATA", "Disk", "1", 0, 11);
    PutLe32(shortSize, 4, 39);
    std::vector<uint8_t> vendorPastSize = DeviceDescriptor("ATA", "Disk", "1", 0, 11);
    PutLe32(vendorPastSize, 4, 44); // vendor at 40 lies inside, product at 44 does not
    std::vector<uint8_t> unterminated = DeviceDescriptor("", "Disk", "", 0, 11);
    unterminated.pop_back();
    PutLe32(unterminated, 4, static_cast<uint32_t>(unterminated.size()));
    const Row rows[] = {
        {"whole", DeviceDescriptor("ATA", "Disk", "1", 0, 11), "ATA Disk"},
        {"Size below the fixed part", shortSize, ""},
        {"a string past Size", vendorPastSize, "ATA"},
        {"a string without its zero byte", unterminated, "Disk"},
        {"only 7 bytes", std::vector<uint8_t>(7, 0), ""},
    };
    for (const Row& row : rows) {
        FakeWin32 fake;
        fake.m_classes = {{DiskClass, {"disk"}}};
        fake.m_units["disk"].m_abDevice = row.m_abDescriptor;
        fake.m_fnRespond = AnswerInquiry(Inquiry(0, "INQ", "Answer", 96), fake);
        CSCSIDeviceArray devices(CreateWin32Platform(fake.Api()));
        devices.Enumerate();
        ASSERT_EQ(devices.GetCount(), 1) << row.m_szWhat;
        EXPECT_EQ(devices[0].GetDisplayName(), row.m_strName.empty() ? "INQ Answer" : row.m_strName)
            << row.m_szWhat;
    }
}

class Win32Execution : public ::testing::Test {
protected:
    void SetUp() override {
        m_fake.m_classes = {{DiskClass, {"disk"}}};
        m_fake.m_units["disk"].m_abDevice = DeviceDescriptor("ATA", "Disk", "1", 0, 11);
        m_devices.Enumerate();
        ASSERT_EQ(m_devices.GetCount(), 1);
    }
    CSCSIExchange Send(uint8_t opcode = 0x12, uint32_t length = 240) {
        ScsiCommand command;
        command.m_nCdbLength = 6;
        command.m_abCdb[0] = opcode;
        command.m_abCdb[4] = static_cast<uint8_t>(length);
        command.m_nDataLength = length;
        return SendCommand(m_devices[0], command, m_session);
    }

    FakeWin32 m_fake;
    CSCSIDeviceArray m_devices{CreateWin32Platform(m_fake.Api())};
    CPassThroughSession m_session;
};

TEST_F(Win32Execution, TheBlockIsTheSystemsStructureWithTheSenseAreaBehindIt) {
    m_fake.m_fnRespond = AnswerInquiry(Inquiry(0, "ATA", "Disk", 36), m_fake);
    Send();
    const std::vector<ScsiPassThroughDirectBlock> sent = m_fake.Sent();
    ASSERT_EQ(sent.size(), 1u);
    const ScsiPassThroughDirect& sptd = sent[0].m_sptd;
    EXPECT_EQ(sptd.Length, sizeof(ScsiPassThroughDirect));
    EXPECT_EQ(sptd.SenseInfoOffset, offsetof(ScsiPassThroughDirectBlock, m_abSense));
    EXPECT_EQ(sptd.SenseInfoLength, 18);
    EXPECT_EQ(sptd.DataIn, ScsiIoctlDataIn);
    EXPECT_EQ(sptd.DataTransferLength, 240u);
    EXPECT_EQ(sptd.DataBuffer, m_session.Data());
    EXPECT_EQ(sptd.TimeOutValue, 60u);
    EXPECT_EQ(sptd.CdbLength, 6);
    EXPECT_EQ(sptd.Cdb[0], 0x12);
    EXPECT_EQ(sptd.Cdb[4], 240);
}

TEST_F(Win32Execution, EachLastErrorBecomesItsCode) {
    struct Row {
        uint32_t m_nLastError;
        uint32_t m_nCode;
        bool m_bNotSupported;
    };
    const Row rows[] = {
        {Win32InvalidFunction, ErrorInvalidFunction, true},
        {Win32AccessDenied, ErrorAccessDenied, false},
        {Win32NotReady, ErrorNotReady, false},
        {Win32SemTimeout, ErrorSemTimeout, false},
        {Win32Timeout, ErrorSemTimeout, false},
        {1167, ErrorDeviceNotConnected, false},
        {1617, ErrorDeviceNotConnected, false},
        {0, ErrorGenFailure, false},    // a failure the system gave no reason for
        {4321, ErrorGenFailure, false}, // a code outside the shared set
    };
    for (const Row& row : rows) {
        m_fake.m_fnRespond = [&](const std::string&, ScsiPassThroughDirectBlock&) {
            m_fake.m_nLastError = row.m_nLastError;
            return false;
        };
        const CSCSIExchange exchange = Send();
        EXPECT_FALSE(exchange.m_bCallSucceeded) << row.m_nLastError;
        EXPECT_EQ(exchange.m_nSystemError, row.m_nCode) << row.m_nLastError;
        EXPECT_EQ(exchange.IsNotSupported(), row.m_bNotSupported) << row.m_nLastError;
        EXPECT_TRUE(exchange.m_abData.empty()) << row.m_nLastError;
        EXPECT_EQ(m_session.m_request.DataBuffer, m_session.Data()) << "the buffer is the caller's again";
    }
}

TEST_F(Win32Execution, StatusSenseAndTransferredLengthAsTheDriverReportsThem) {
    const std::vector<uint8_t> illegalRequest = {0x70, 0, 0x05, 0,    0, 0, 0, 10, 0,
                                                 0,    0, 0,    0x24, 0, 0, 0, 0,  0};
    struct Row {
        const char* m_szWhat;
        uint8_t m_nStatus;
        uint32_t m_nDriverLength; // DataTransferLength the driver writes back
        uint8_t m_nDriverSense;   // SenseInfoLength the driver writes back
        uint32_t m_nTransferred;
        size_t m_nSense;
        bool m_bSucceeded, m_bNotSupported;
    };
    const Row rows[] = {
        {"short answer", 0x00, 36, 0, 36, 0, true, false},
        {"GOOD with the sense length left as it was sent", 0x00, 240, 18, 240, 0, true, false},
        {"a length above the one asked for", 0x00, 4096, 0, 240, 0, true, false},
        {"CHECK CONDITION, ILLEGAL REQUEST", 0x02, 0, 18, 0, 18, false, true},
        {"a sense length above the one asked for", 0x02, 0, 32, 0, 18, false, true},
        {"BUSY", 0x08, 0, 0, 0, 0, false, false},
    };
    for (const Row& row : rows) {
        m_fake.m_fnRespond = [&](const std::string&, ScsiPassThroughDirectBlock& block) {
            std::memset(block.m_sptd.DataBuffer, 0x5A,
                        std::min(row.m_nDriverLength, block.m_sptd.DataTransferLength));
            block.m_sptd.ScsiStatus = row.m_nStatus;
            block.m_sptd.DataTransferLength = row.m_nDriverLength;
            block.m_sptd.SenseInfoLength = row.m_nDriverSense;
            std::memset(block.m_abSense, 0xEE, sizeof block.m_abSense);
            std::copy(illegalRequest.begin(), illegalRequest.end(), block.m_abSense);
            return true;
        };
        const CSCSIExchange exchange = Send();
        EXPECT_TRUE(exchange.m_bCallSucceeded) << row.m_szWhat;
        EXPECT_EQ(exchange.m_nScsiStatus, row.m_nStatus) << row.m_szWhat;
        EXPECT_EQ(exchange.m_nTransferredLength, row.m_nTransferred) << row.m_szWhat;
        EXPECT_EQ(exchange.m_abSense.size(), row.m_nSense) << row.m_szWhat;
        EXPECT_EQ(exchange.Succeeded(), row.m_bSucceeded) << row.m_szWhat;
        EXPECT_EQ(exchange.IsNotSupported(), row.m_bNotSupported) << row.m_szWhat;
        if (row.m_nSense != 0) {
            EXPECT_EQ(exchange.m_abSense, illegalRequest) << row.m_szWhat;
        }
        // Bytes the device did not write keep the CCh fill.
        if (row.m_nTransferred < 240) {
            EXPECT_EQ(m_session.Data()[239], 0xCC) << row.m_szWhat;
        }
    }
}

TEST_F(Win32Execution, DataOutAndUnvettedCommandsNeverReachDeviceIoControl) {
    m_fake.m_fnRespond = [](const std::string&, ScsiPassThroughDirectBlock&) { return true; };
    const DeviceHandle handle = m_devices[0].GetHandle();
    struct Row {
        const char* m_szWhat;
        uint8_t m_nDataIn;
        uint8_t m_abCdb[10];
        uint8_t m_nCdbLength;
        uint32_t m_nCode;
    };
    const Row rows[] = {
        {"data-out INQUIRY", ScsiIoctlDataOut, {0x12, 0, 0, 0, 36, 0}, 6, ErrorWriteProtect},
        {"WRITE (10) without data",
         ScsiIoctlDataUnspecified,
         {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0},
         10,
         ErrorRefusedByPolicy},
        {"an unknown direction", 7, {0x12, 0, 0, 0, 36, 0}, 6, ErrorWriteProtect},
        {"no CDB", ScsiIoctlDataIn, {}, 0, ErrorInvalidParameter},
    };
    uint8_t buffer[64] = {};
    for (const Row& row : rows) {
        PassThroughRequest request;
        request.Length = RequestBlockLength;
        request.DataIn = row.m_nDataIn;
        request.CdbLength = row.m_nCdbLength;
        std::memcpy(request.Cdb, row.m_abCdb, sizeof row.m_abCdb);
        request.DataTransferLength = sizeof buffer;
        request.DataBuffer = buffer;
        uint32_t error = 0;
        EXPECT_EQ(m_devices.Platform().PassThrough(handle, request, error), 0) << row.m_szWhat;
        EXPECT_EQ(error, row.m_nCode) << row.m_szWhat;
    }
    EXPECT_TRUE(m_fake.Sent().empty());
}

TEST(Win32Guids, ReadAsClsidFromStringReadsThem) {
    Win32Guid guid;
    ASSERT_TRUE(ParseGuid("{CE5939AE-EBDE-11d0-B181-0000F8753EC4}", guid));
    EXPECT_EQ(guid,
              (Win32Guid{0xCE5939AE, 0xEBDE, 0x11D0, {0xB1, 0x81, 0x00, 0x00, 0xF8, 0x75, 0x3E, 0xC4}}));
    for (const char* bad :
         {"", "CE5939AE-EBDE-11d0-B181-0000F8753EC4", "{CE5939AE-EBDE-11d0-B181-0000F8753EC4",
          "{CE5939AE-EBDE-11d0-B181-0000F8753EC}", "{CE5939AE-EBDE-11d0-B181-0000F8753ECG}",
          "{CE5939AEEEBDE-11d0-B181-0000F8753EC4}", " {CE5939AE-EBDE-11d0-B181-0000F8753EC4}"})
        EXPECT_FALSE(ParseGuid(bad, guid)) << bad;
}

} // namespace
