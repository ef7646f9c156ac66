// The Linux back-end over sysfs and /dev trees built by the test: which units are listed, in what
// order, with which identity, bus type, address and name, and how its failures are reported.
#include "disklens/device/LinuxPlatform.h"

#include "FakeSysfs.h"
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/major.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DeviceAccess;

namespace {

// Descriptors of this process open on anything below `dir`.
int OpenNodesBelow(const std::string& dir) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.rfind(dir + "/", 0) == 0)
            ++count;
    }
    return count;
}

// One machine with every kind of unit the back-end must tell apart.
class LinuxMachine : public ::testing::Test {
protected:
    void SetUp() override {
        m_sys.AddHost(0, "pci0000:00/0000:00:1f.2/ata1", "ahci");
        m_sys.AddHost(1, "pci0000:00/0000:00:1f.2/ata2", "ahci");
        m_sys.AddHost(2, "pci0000:00/0000:00:03.0", "mpt3sas", "sas_host");
        m_sys.AddHost(3, "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0", "usb-storage");
        m_sys.AddHost(4, "pci0000:00/0000:00:04.0", "sym53c8xx");
        m_sys.AddHost(5, "pci0000:00/0000:00:1f.5/ata5", "ata_piix");
        m_sys.AddHost(6, "platform", "iscsi_tcp", "iscsi_host");

        // SATA disk behind libata: the kernel reports "ATA" as vendor.
        Add(UnitOf("0:0:0:0", "", "sd", "ATA     ", "WDC WD5000AAKS-0", "1D05", 0, "sda", "", "", "sg0"));
        // A disk that tells nothing about itself and has no SG_IO either: dropped.
        Add(UnitOf("0:0:1:0", "", "sd", "", "", "", 0, "sde", "", "", "sg1"));
        // ATAPI DVD writer on the AHCI host.
        Add(UnitOf("1:0:0:0", "", "sr", "HL-DT-ST", "DVD+-RW GH50N   ", "A103", 5, "sr0", "", "", "sg2"));
        // SAS disk behind an expander-less SAS port; one path of a dm-multipath map.
        m_strSasDir = Add(UnitOf("2:0:0:0", "port-2:0/end_device-2:0", "sd", "SEAGATE ", "ST600MM0006     ",
                                 "0003", 0, "sdb", "", "", "sg3"));
        m_sys.AddMultiPathHolder(m_strSasDir, "dm-0");
        // USB bridge.
        Add(UnitOf("3:0:0:0", "", "sd", "JMicron ", "Tech            ", "0508", 0, "sdc", "", "", "sg4"));
        // A disk whose node is missing from /dev: it cannot be opened.
        CFakeSysfs::Unit gone =
            UnitOf("3:0:0:1", "", "sd", "JMicron ", "Tech            ", "0508", 0, "sdf", "", "", "sg5");
        gone.m_bCreateNodes = false;
        m_sys.AddUnit(gone);
        // Tape, changer, an enclosure bound to ses and a processor without a driver on a parallel SCSI HBA.
        Add(UnitOf("4:0:1:0", "", "st", "HP      ", "Ultrium 5-SCSI  ", "Z6ED", 1, "", "0", "", "sg6"));
        Add(UnitOf("4:0:2:0", "", "ch", "HP      ", "MSL G3 Series   ", "E.00", 8, "", "", "sch0", "sg7"));
        CFakeSysfs::Unit enclosure =
            UnitOf("4:0:3:0", "", "ses", "HP", "D2600 SAS AJ940A", "0150", 13, "", "", "", "sg8");
        enclosure.m_abInquiry = MakeInquiry(13, "HP", "D2600 SAS AJ940A", "0150", 36);
        m_sys.AddUnit(enclosure);
        CFakeSysfs::Unit processor =
            UnitOf("4:0:4:0", "", "", "DELL", "PV22XS", "E.17", 3, "", "", "", "sg9");
        processor.m_abInquiry = MakeInquiry(3, "DELL", "PV22XS", "E.17", 64, "        SAF-TE0100");
        m_sys.AddUnit(processor);
        // A unit the port lists but cannot reach: no sg node.
        Add(UnitOf("4:0:5:0", "", "", "HP", "Bridge", "1.0", 12, "", "", "", ""));
        // An unclaimed unit whose sg node cannot be opened is not offered.
        CFakeSysfs::Unit locked = UnitOf("4:0:6:0", "", "", "HP", "Locked", "1.0", 3, "", "", "", "sg12");
        locked.m_bCreateNodes = false;
        m_sys.AddUnit(locked);
        // PATA disk on an old libata host.
        Add(UnitOf("5:0:0:0", "", "sd", "ATA     ", "Maxtor 6Y080L0  ", "YAR4", 0, "sdg", "", "", "sg10"));
        // iSCSI LUN 1 of a session.
        Add(UnitOf("6:0:0:1", "session1", "sd", "LIO-ORG ", "disk1           ", "4.0 ", 0, "sdd", "", "",
                   "sg11"));

        // NVMe: a controller with two namespaces; one whose namespace is shared under native
        // multipath (its path device nvme2c1n1 stands for the node nvme2n1); one whose admin node
        // is missing, so that nothing can be sent to its namespace.
        m_sys.AddNvmeController(0, "pci0000:00/0000:00:06.0", "Samsung SSD 980 1TB", "S64ANS0T512345K",
                                "3B4QFXO7", {{"nvme0n2", "nvme0n2", 2}, {"nvme0n1", "nvme0n1", 1}});
        m_sys.AddNvmeController(1, "pci0000:00/0000:00:07.0", "QEMU NVMe Ctrl", "deadbeef", "8.2.1",
                                {{"nvme2c1n1", "nvme2n1", 5}});
        m_sys.AddNvmeController(3, "pci0000:00/0000:00:08.0", "Locked NVMe", "0", "1",
                                {{"nvme3n1", "nvme3n1", 1}}, false);

        m_pPlatform = CreateLinuxPlatform(m_sys.Sys(), m_sys.Dev());
        m_pDevices = std::make_unique<CSCSIDeviceArray>(m_pPlatform);
        m_pDevices->Enumerate();
    }

    std::string Add(const CFakeSysfs::Unit& unit) { return m_sys.AddUnit(unit); }
    CSCSIDevice* FindByPath(const std::string& path) const {
        for (int i = 0; i < m_pDevices->GetCount(); ++i) {
            if (m_pDevices->GetAt(i)->m_strDevicePath == path)
                return m_pDevices->GetAt(i);
        }
        return nullptr;
    }

    CFakeSysfs m_sys;
    std::string m_strSasDir;
    std::shared_ptr<CPlatform> m_pPlatform;
    std::unique_ptr<CSCSIDeviceArray> m_pDevices;
};

TEST_F(LinuxMachine, ListsUnitsInClassThenPortOrderWithIdentityBusAndAddress) {
    struct Expected {
        std::string m_strPath; // below /dev, or the host folder for a port device
        std::string m_strVendor, m_strProduct, m_strRevision;
        int m_nType, m_nBus, m_nPort, m_nPath, m_nTarget, m_nLun;
        std::string m_strName;
    };
    const std::string dev = m_sys.Dev() + "/";
    const std::string host4 = m_sys.Sys() + "/class/scsi_host/host4";
    const Expected expected[] = {
        {dev + "sr0", "HL-DT-ST", "DVD+-RW GH50N", "A103", 5, 2, -1, -1, -1, -1, "HL-DT-ST DVD+-RW GH50N"},
        {dev + "sda", "ATA", "WDC WD5000AAKS-0", "1D05", 0, 11, -1, -1, -1, -1, "ATA WDC WD5000AAKS-0"},
        {dev + "sdb", "SEAGATE", "ST600MM0006", "0003", 0, 10, -1, -1, -1, -1,
         "SEAGATE ST600MM0006 Multi-Path Device"},
        {dev + "sdc", "JMicron", "Tech", "0508", 0, 7, -1, -1, -1, -1, "JMicron Tech"},
        {dev + "sdg", "ATA", "Maxtor 6Y080L0", "YAR4", 0, 3, -1, -1, -1, -1, "ATA Maxtor 6Y080L0"},
        {dev + "sdd", "LIO-ORG", "disk1", "4.0", 0, 9, -1, -1, -1, -1, "LIO-ORG disk1"},
        {dev + "nvme0n1", "NVMe", "Samsung SSD 980 1TB", "3B4QFXO7", 0, 17, -1, -1, -1, -1,
         "NVMe Samsung SSD 980 1TB"},
        {dev + "nvme0n2", "NVMe", "Samsung SSD 980 1TB", "3B4QFXO7", 0, 17, -1, -1, -1, -1,
         "NVMe Samsung SSD 980 1TB"},
        {dev + "nvme2n1", "NVMe", "QEMU NVMe Ctrl", "8.2.1", 0, 17, -1, -1, -1, -1, "NVMe QEMU NVMe Ctrl"},
        {dev + "nst0", "HP", "Ultrium 5-SCSI", "Z6ED", 1, 1, -1, -1, -1, -1, "HP Ultrium 5-SCSI"},
        {dev + "sch0", "HP", "MSL G3 Series", "E.00", 8, 1, -1, -1, -1, -1, "HP MSL G3 Series"},
        {host4, "HP", "D2600 SAS AJ940A", "0150", 13, 1, 4, 0, 3, 0, "HP D2600 SAS AJ940A"},
        {host4, "DELL", "PV22XS", "E.17", 3, 1, 4, 0, 4, 0, "DELL PV22XS"},
    };
    ASSERT_EQ(m_pDevices->GetCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < m_pDevices->GetCount(); ++i) {
        const CSCSIDevice& device = (*m_pDevices)[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.m_strName);
        EXPECT_EQ(device.m_strDevicePath, want.m_strPath);
        EXPECT_EQ(device.GetVendorId(), want.m_strVendor);
        EXPECT_EQ(device.GetProductId(), want.m_strProduct);
        EXPECT_EQ(device.GetRevision(), want.m_strRevision);
        EXPECT_EQ(device.m_nDeviceType, want.m_nType);
        EXPECT_EQ(device.m_nBusType, want.m_nBus);
        EXPECT_EQ(device.IsPortDevice(), want.m_nPort >= 0 ? 1 : 0);
        EXPECT_EQ(device.m_bAddressKnown, want.m_nPort >= 0 ? 1 : 0);
        EXPECT_EQ(device.m_nPortNumber, want.m_nPort);
        EXPECT_EQ(device.m_nPathId, want.m_nPath);
        EXPECT_EQ(device.m_nTargetId, want.m_nTarget);
        EXPECT_EQ(device.m_nLun, want.m_nLun);
        EXPECT_EQ(device.GetDisplayName(), want.m_strName);
        EXPECT_NE(device.GetHandle(), InvalidHandle);
    }
}

TEST_F(LinuxMachine, NeverListsRewindingTapeNodesOrUnitsTwice) {
    for (int i = 0; i < m_pDevices->GetCount(); ++i) {
        const std::string& path = (*m_pDevices)[i].m_strDevicePath;
        EXPECT_EQ(path.find("/st0"), std::string::npos) << path;
        EXPECT_EQ(path.find("/sde"), std::string::npos) << "a unit without identity is dropped";
        EXPECT_EQ(path.find("/sdf"), std::string::npos) << "a node that cannot be opened is skipped";
    }
}

// An NVMe namespace is answered through its controller's admin node: only read-only CDBs go
// there, the fake node (no driver behind it) answers like a node without the ioctl, and a
// controller that went away is reported as such.
TEST_F(LinuxMachine, NvmeNamespacesAreReachedThroughTheirController) {
    CSCSIDevice* ns = FindByPath(m_sys.Dev() + "/nvme0n2");
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(FindByPath(m_sys.Dev() + "/nvme3n1"), nullptr) << "no admin node, nothing to send to";
    CPassThroughSession session;
    CSCSIDevice& device = *ns;
    uint32_t systemError = 0;
    EXPECT_EQ(SendCommand(device, {6, {0x12, 0, 0, 0, 0x24, 0}, 36}, session, systemError), 0);
    EXPECT_EQ(systemError, ErrorInvalidFunction);
    EXPECT_EQ(SendCommand(device, {10, {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 0}, session, systemError), 0);
    EXPECT_EQ(systemError, ErrorRefusedByPolicy);
    m_sys.RemoveNvmeController(0);
    EXPECT_EQ(SendCommand(device, {6, {0x12, 0, 0, 0, 0x24, 0}, 36}, session, systemError), 0);
    EXPECT_EQ(systemError, ErrorDeviceNotConnected);
}

TEST_F(LinuxMachine, HoldsNoNodeOpenBetweenCommands) {
    // st admits one opener at a time: a node kept open by the device list would make every
    // backup started meanwhile fail with EBUSY.
    EXPECT_EQ(OpenNodesBelow(m_sys.Dev()), 0) << "after enumeration";
    CPassThroughSession session;
    for (int i = 0; i < m_pDevices->GetCount(); ++i)
        SendCommand((*m_pDevices)[i], {6, {0x12, 0, 0, 0, 0x24, 0}, 36}, session);
    EXPECT_EQ(OpenNodesBelow(m_sys.Dev()), 0) << "after a command to every device";
}

// Character nodes of st's major: the rewinding ones must never be opened, whatever they are
// called and however they are reached. Making device nodes takes root.
class TapeNodes : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDir = m_sys.Dev();
        if (::mknod((m_strDir + "/probe").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            GTEST_SKIP() << "making device nodes needs root";
        m_pPlatform = CreateLinuxPlatform(m_sys.Sys(), m_sys.Dev());
    }
    std::string Node(const std::string& name, unsigned minorNumber) {
        const std::string path = m_strDir + "/" + name;
        EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, makedev(SCSI_TAPE_MAJOR, minorNumber)), 0);
        return path;
    }
    CFakeSysfs m_sys;
    std::string m_strDir;
    std::shared_ptr<CPlatform> m_pPlatform;
};

TEST_F(TapeNodes, RewindingNodesAreRefusedByNumberNotByName) {
    struct Row {
        const char* m_szName;
        unsigned m_nMinor;
        bool m_bRewinds;
    };
    const Row rows[] = {
        {"st0", 0, true},          {"nst0", 128, false},
        {"nst1-renamed", 1, true}, // a rewinding node under a non-rewinding name
        {"st0a", 96, true},        {"nst0a", 224, false},
        {"st40", 264, true},       {"nst40", 392, false}, // tape numbers above 31 use the high bits
        {"backup-tape", 0, true},
    };
    std::filesystem::create_directories(m_strDir + "/tape/by-id");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_szName);
        const std::string node = Node(row.m_szName, row.m_nMinor);
        const std::string link = m_strDir + "/tape/by-id/scsi-" + row.m_szName;
        std::filesystem::create_symlink(node, link);
        for (const std::string& path : {node, link}) {
            uint32_t error = 0;
            const DeviceHandle handle = m_pPlatform->Open(path, error);
            if (row.m_bRewinds) {
                EXPECT_EQ(handle, InvalidHandle) << path;
                EXPECT_EQ(error, ErrorAccessDenied) << path;
            } else {
                // No st driver stands behind these test nodes; what counts is that the open was
                // tried rather than refused.
                EXPECT_NE(error, ErrorAccessDenied) << path;
            }
            m_pPlatform->Close(handle);
        }
    }
}

TEST_F(LinuxMachine, PortUnitKeepsTheHostsInquiryDataForSafte) {
    const CSCSIDevice* enclosure = FindByPath(m_sys.Sys() + "/class/scsi_host/host4");
    ASSERT_NE(enclosure, nullptr);
    CSCSIDevice& processor = (*m_pDevices)[m_pDevices->GetCount() - 1];
    EXPECT_TRUE(processor.m_bInquiryValid);
    EXPECT_EQ(processor.m_nInquiryLength, 64);
    EXPECT_TRUE(processor.IsSafteDevice()) << "answered from sysfs inquiry, nothing sent";
    EXPECT_FALSE((*m_pDevices)[m_pDevices->GetCount() - 2].IsSafteDevice());
}

TEST_F(LinuxMachine, CommandFailuresComeBackAsSystemErrors) {
    CPassThroughSession session;
    ScsiCommand inquiry{6, {0x12, 0, 0, 0, 0x24, 0}, 36};

    // The fake nodes are plain files: SG_IO answers ENOTTY, which reads as "not supported".
    CSCSIExchange disk = SendCommand((*m_pDevices)[1], inquiry, session);
    EXPECT_FALSE(disk.m_bCallSucceeded);
    EXPECT_EQ(disk.m_nSystemError, ErrorInvalidFunction);
    EXPECT_TRUE(disk.IsNotSupported());
    EXPECT_EQ(session.m_request.DataTransferLength, 0u);

    CSCSIDevice& enclosure = (*m_pDevices)[m_pDevices->GetCount() - 2];
    EXPECT_EQ(SendCommand(enclosure, inquiry, session).m_nSystemError, ErrorInvalidFunction);

    // The processor and the SATA disk are hot-removed after enumeration.
    m_sys.RemoveUnit("4:0:4:0");
    m_sys.RemoveUnit("0:0:0:0");
    for (CSCSIDevice* device : {&(*m_pDevices)[m_pDevices->GetCount() - 1], &(*m_pDevices)[1]}) {
        CSCSIExchange gone = SendCommand(*device, inquiry, session);
        EXPECT_FALSE(gone.m_bCallSucceeded) << device->GetDisplayName();
        EXPECT_EQ(gone.m_nSystemError, ErrorDeviceNotConnected) << device->GetDisplayName();
    }

    // Data-out is refused before the node is touched.
    PassThroughRequest write;
    uint8_t block[512] = {};
    write.CdbLength = 10;
    write.Cdb[0] = 0x2A;
    write.DataIn = ScsiIoctlDataOut;
    write.DataTransferLength = sizeof block;
    write.DataBuffer = block;
    uint32_t error = 0;
    EXPECT_EQ(m_pPlatform->PassThrough((*m_pDevices)[1].GetHandle(), write, error), 0);
    EXPECT_EQ(error, ErrorWriteProtect);
}

TEST(LinuxPlatform, EmptyMachineYieldsEmptyList) {
    CFakeSysfs sys;
    CSCSIDeviceArray devices(CreateLinuxPlatform(sys.Sys(), sys.Dev()));
    devices.Enumerate();
    EXPECT_EQ(devices.GetCount(), 0);
}

TEST(LinuxPlatform, ConfiguredNodeIsListedAfterTheClasses) {
    CFakeSysfs sys;
    sys.AddHost(0, "pci0000:00/0000:00:1f.2/ata1", "ahci");
    sys.AddUnit(UnitOf("0:0:0:0", "", "sd", "ATA", "Disk", "1", 0, "sda", "", "", "sg0"));
    CSCSIDeviceArray devices(CreateLinuxPlatform(sys.Sys(), sys.Dev()));
    // A node named in the user's setting comes after the classes, even when a class listed it
    // already; a node that does not exist adds nothing.
    devices.Enumerate({sys.Dev() + "/sda", sys.Dev() + "/missing"});
    ASSERT_EQ(devices.GetCount(), 2);
    EXPECT_EQ(devices[0].m_strDevicePath, sys.Dev() + "/sda");
    EXPECT_EQ(devices[1].m_strDevicePath, sys.Dev() + "/sda") << "listed again through the setting";
}

// Runs `check` with no rights beyond an ordinary user's: as nobody in a child process when the
// tests run as root, else in this process. Returns the check's answer.
bool AsOrdinaryUser(const std::function<bool()>& check) {
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t Nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2) << "the check could not run as nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(LinuxPlatform, StartUpCheckAsksForReadAccessToOneListedNode) {
    CFakeSysfs sys;
    // Every folder on the way must be open to the ordinary user; only the nodes differ.
    std::filesystem::permissions(std::filesystem::path(sys.Sys()).parent_path(),
                                 std::filesystem::perms(0755));
    sys.AddHost(0, "pci0000:00/0000:00:1f.2/ata1", "ahci");
    sys.AddHost(4, "pci0000:00/0000:00:04.0", "sym53c8xx");
    sys.AddUnit(UnitOf("0:0:0:0", "", "sd", "ATA", "Disk", "1", 0, "sda", "", "", "sg0"));
    sys.AddUnit(UnitOf("4:0:4:0", "", "", "DELL", "PV22XS", "E.17", 3, "", "", "", "sg9"));
    const std::string dev = sys.Dev() + "/";
    const auto readable = [&](std::initializer_list<const char*> names) {
        for (const char* name : {"sda", "sg0", "sg9", "extra"}) {
            std::ofstream(dev + name).put('\0');
            std::filesystem::permissions(dev + name, std::filesystem::perms(0600));
        }
        for (const char* name : names)
            std::filesystem::permissions(dev + name, std::filesystem::perms(0644));
        const auto platform = CreateLinuxPlatform(sys.Sys(), sys.Dev());
        return AsOrdinaryUser([&] { return platform->CanReachAnyDevice({dev + "extra"}); });
    };
    EXPECT_FALSE(readable({})) << "nothing readable";
    EXPECT_TRUE(readable({"sda"})) << "a disk node";
    EXPECT_TRUE(readable({"sg9"})) << "the sg node of a unit no driver claims";
    EXPECT_TRUE(readable({"extra"})) << "a node of the user's configuration";
    EXPECT_FALSE(readable({"sg0"})) << "the sg node of a claimed disk is not what is listed";
}

TEST(LinuxErrors, ErrnoMapsOntoTheCodesTheDecodersTest) {
    const std::pair<int, uint32_t> rows[] = {
        {0, ErrorSuccess},
        {ENOTTY, ErrorInvalidFunction},
        {EINVAL, ErrorInvalidFunction},
        {EOPNOTSUPP, ErrorInvalidFunction},
        {ETIMEDOUT, ErrorSemTimeout},
        {EPERM, ErrorAccessDenied},
        {EACCES, ErrorAccessDenied},
        {ENODEV, ErrorDeviceNotConnected},
        {ENXIO, ErrorDeviceNotConnected},
        {ENOENT, ErrorFileNotFound},
        {ENOMEDIUM, ErrorNotReady},
        {EIO, ErrorIoDevice},
        {EBUSY, ErrorBusy},
        {ENOMEM, ErrorNotEnoughMemory},
        {EINTR, ErrorRequestAborted},
        {EXDEV, ErrorGenFailure},
    };
    for (const auto& [error, code] : rows)
        EXPECT_EQ(SystemErrorFromErrno(error), code) << "errno " << error;
}

TEST(LinuxErrors, HostAndDriverErrorsAreFailuresNeverGood) {
    struct Row {
        unsigned m_nHost, m_nDriver;
        uint32_t m_nCode;
    };
    const Row rows[] = {
        {0x00, 0x00, ErrorSuccess},
        {0x00, 0x08, ErrorSuccess}, // DRIVER_SENSE: sense came back with CHECK CONDITION
        {0x03, 0x00, ErrorSemTimeout},
        {0x00, 0x06, ErrorSemTimeout},
        {0x01, 0x00, ErrorDeviceNotConnected},
        {0x04, 0x00, ErrorDeviceNotConnected},
        {0x05, 0x00, ErrorRequestAborted},
        {0x08, 0x00, ErrorRequestAborted},
        {0x07, 0x00, ErrorIoDevice},
        {0x0E, 0x00, ErrorIoDevice},
        {0x00, 0x04, ErrorIoDevice},
        {0x00, 0x28, ErrorSuccess}, // suggestion bits in the high nibble only
    };
    for (const Row& row : rows)
        EXPECT_EQ(SystemErrorFromSgStatus(row.m_nHost, row.m_nDriver), row.m_nCode)
            << "host " << row.m_nHost << " driver " << row.m_nDriver;
}

} // namespace

// Hosts whose driver names no transport: the bus type comes from the folders between the PCI
// function and the unit, and only whole folder names count ("session7", not "sessions").
TEST(LinuxBusType, ComesFromTheUnitsFolderChain) {
    const struct {
        const char* parent;
        const char* belowHost;
        int bus;
    } cases[] = {
        {"platform", "session7", 9},
        {"pci0000:00/0000:00:05.0", "rport-1:0-0", 6},
        {"pci0000:00/0000:00:03.0", "port-2:0/end_device-2:0", 10},
        {"pci0000:00/0000:00:03.0", "port-2:0/expander-2:0/port-2:0:1/end_device-2:0:1", 10},
        {"pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0", "", 7},
        {"pci0000:00/0000:00:1f.2/ata4", "", 3},
        {"pci0000:00/0000:00:0a.0/fw1", "", 4},
        {"platform", "sessions", 1},
        {"pci0000:00/0000:00:14.0/usbhub/2-1", "", 1},
        {"pci0000:00/0000:00:1f.2/ata", "", 1},
        {"pci0000:00/0000:00:03.0", "port-2/end_device-2", 1},
    };
    CFakeSysfs sys;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int host = static_cast<int>(i);
        const std::string n = std::to_string(i);
        sys.AddHost(host, cases[i].parent, "generic_hba");
        sys.AddUnit(UnitOf(n + ":0:0:0", cases[i].belowHost, "sd", "ACME", "Disk " + n, "1", 0, "sd" + n, "",
                           "", "sg" + n));
    }
    CSCSIDeviceArray devices(CreateLinuxPlatform(sys.Sys(), sys.Dev()));
    devices.Enumerate();
    ASSERT_EQ(devices.GetCount(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < devices.GetCount(); ++i) {
        const CSCSIDevice& device = devices[i];
        const size_t index = std::stoul(device.GetProductId().substr(5));
        SCOPED_TRACE(std::string(cases[index].parent) + " / " + cases[index].belowHost);
        EXPECT_EQ(device.m_nBusType, cases[index].bus);
    }
}
