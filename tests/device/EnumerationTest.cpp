// Enumeration above the platform layer, through the test double: order, identity rules, dropped
// and skipped units, bus type, port handles, display names and SAF-TE detection.
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/TestPlatform.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace DeviceAccess;

namespace {

StorageDeviceDescriptor Descriptor(const std::string& vendor, const std::string& product, int type = 0,
                                   int bus = 11, const std::string& revision = "1.0") {
    StorageDeviceDescriptor d;
    d.m_strVendorId = vendor;
    d.m_strProductId = product;
    d.m_strRevision = revision;
    d.m_nDeviceType = type;
    d.m_nBusType = bus;
    return d;
}

std::vector<uint8_t> Inquiry(int type, const char* vendor, const char* product, size_t length,
                             const char* from44 = "") {
    std::vector<uint8_t> data(std::max<size_t>(length, 50), ' ');
    std::memset(data.data(), 0, 8);
    data[0] = static_cast<uint8_t>(type);
    std::memcpy(data.data() + 8, vendor, std::min<size_t>(std::strlen(vendor), 8));
    std::memcpy(data.data() + 16, product, std::min<size_t>(std::strlen(product), 16));
    std::memcpy(data.data() + 44, from44, std::strlen(from44));
    data.resize(length);
    return data;
}

// Answers INQUIRY with `data` on every handle; everything else is not supported.
CTestPlatform::Responder AnswerInquiry(std::vector<uint8_t> data) {
    return [data](DeviceHandle, PassThroughRequest& request, uint32_t& error) {
        if (request.Cdb[0] != 0x12) {
            error = ErrorInvalidFunction;
            return 0;
        }
        const uint32_t count =
            std::min<uint32_t>(request.DataTransferLength, static_cast<uint32_t>(data.size()));
        std::memcpy(request.DataBuffer, data.data(), count);
        request.DataTransferLength = count;
        return 1;
    };
}

struct Fixture {
    std::shared_ptr<CTestPlatform> m_pPlatform = std::make_shared<CTestPlatform>();
    CSCSIDeviceArray m_devices{m_pPlatform};
    CTestPlatform& P() { return *m_pPlatform; }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (int i = 0; i < m_devices.GetCount(); ++i)
            paths.push_back(m_devices[i].m_strDevicePath);
        return paths;
    }
};

TEST(Enumeration, InterfacesByClassOrderThenSettingThenPortsByNumber) {
    Fixture f;
    f.P().m_arrInterfaces = {
        {InterfaceClass::Tape, "tape0", false, Descriptor("HP", "Ultrium", 1)},
        {InterfaceClass::Disk, "disk0", false, Descriptor("ATA", "A", 0)},
        {InterfaceClass::CdRom, "cdrom0", false, Descriptor("HL-DT-ST", "DVD", 5)},
        {InterfaceClass::Disk, "disk1", false, Descriptor("ATA", "B", 0)},
        {InterfaceClass::MediumChanger, "changer0", false, Descriptor("HP", "MSL", 8)},
        {InterfaceClass::ChangerSetup, "changer0b", false, Descriptor("HP", "MSL", 8)},
    };
    // The setting names the tape class a second time and one entry that yields nothing.
    f.P().m_mapConfigured = {{"tape-class", {"tape0"}}};
    const std::vector<uint8_t> enclosure = Inquiry(13, "HP", "Enclosure", 36);
    f.P().m_arrPorts = {{3, false, true, 1, {{0, 2, 0, false, enclosure}}},
                        {1, false, true, 1, {{0, 1, 0, false, enclosure}, {0, 0, 0, true, enclosure}}}};
    f.m_devices.Enumerate({"tape-class", "not-a-class"});

    const std::vector<std::string> expected = {"cdrom0",    "disk0", "disk1",  "tape0", "changer0",
                                               "changer0b", "tape0", "scsi1:", "scsi3:"};
    EXPECT_EQ(f.Paths(), expected);
    EXPECT_EQ(f.m_devices[7].m_nTargetId, 1) << "the claimed unit at target 0 is not listed again";
}

TEST(Enumeration, DescriptorIdentitySplitsAnEmptyVendorOffTheProduct) {
    struct Row {
        const char* m_szVendor;
        const char* m_szProduct;
        const char* m_szWantVendor;
        const char* m_szWantProduct;
    };
    const Row rows[] = {
        {"", "WDC WD5000AAKS-00A7B0", "WDC", "WD5000AAKS-00A7B0"},
        {"", "SAMSUNG1 HD103SJ", "SAMSUNG1", "HD103SJ"},    // space at index 8: split
        {"", "SAMSUNG12 HD103SJ", "", "SAMSUNG12 HD103SJ"}, // space at index 9: kept whole
        {"", "Maxtor ", "", "Maxtor"},                      // nothing after the space
        {"", "ST3500418AS", "", "ST3500418AS"},
        {"ATA", "WDC WD5000AAKS-0", "ATA", "WDC WD5000AAKS-0"},
        {"  HP  ", "  Ultrium 5  ", "HP", "Ultrium 5"},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.P().m_arrInterfaces = {
            {InterfaceClass::Disk, "disk", false, Descriptor(row.m_szVendor, row.m_szProduct)}};
        f.m_devices.Enumerate();
        ASSERT_EQ(f.m_devices.GetCount(), 1) << row.m_szProduct;
        EXPECT_EQ(f.m_devices[0].GetVendorId(), row.m_szWantVendor) << row.m_szProduct;
        EXPECT_EQ(f.m_devices[0].GetProductId(), row.m_szWantProduct) << row.m_szProduct;
        EXPECT_TRUE(f.P().m_arrCalls.empty()) << "a descriptor with identity needs no INQUIRY";
    }
}

TEST(Enumeration, FallsBackToInquiryAndDropsUnitsWithoutIdentity) {
    Fixture f;
    f.P().m_arrInterfaces = {
        {InterfaceClass::Disk, "blank", false, Descriptor("", "", 0, 7)},
        {InterfaceClass::Disk, "silent", false, std::nullopt},
        {InterfaceClass::Disk, "locked", true, Descriptor("ATA", "X")},
    };
    // Only "blank" answers INQUIRY.
    const auto answer = AnswerInquiry(Inquiry(0, "JMicron", "Generic", 96));
    f.P().m_fnRespond = [&](DeviceHandle handle, PassThroughRequest& request, uint32_t& error) {
        if (f.P().PathOf(handle) != "blank") {
            error = ErrorIoDevice;
            return 0;
        }
        return answer(handle, request, error);
    };
    f.m_devices.Enumerate();

    ASSERT_EQ(f.m_devices.GetCount(), 1);
    const CSCSIDevice& device = f.m_devices[0];
    EXPECT_EQ(device.GetDisplayName(), "JMicron Generic");
    EXPECT_EQ(device.m_nBusType, 7) << "bus type from the descriptor that had no strings";
    EXPECT_TRUE(device.m_bInquiryValid);

    ASSERT_EQ(f.P().m_arrCalls.size(), 2u);
    const PassThroughRequest& sent = f.P().m_arrCalls[0].m_request;
    const uint8_t cdb[16] = {0x12, 0, 0, 0, 0x60, 0};
    EXPECT_EQ(std::memcmp(sent.Cdb, cdb, 16), 0);
    EXPECT_EQ(sent.CdbLength, 6);
    EXPECT_EQ(sent.DataIn, ScsiIoctlDataIn);
    EXPECT_EQ(sent.DataTransferLength, 96u);
    EXPECT_EQ(sent.SenseInfoLength, 18);
    EXPECT_EQ(sent.TimeOutValue, 60u);
    const auto start = reinterpret_cast<uintptr_t>(sent.DataBuffer);
    EXPECT_EQ(start / 4096, (start + 95) / 4096) << "INQUIRY buffer crosses a page";

    // The dropped unit's handle was closed; the listed one stays open.
    EXPECT_EQ(f.P().OpenHandleCount(), 1);
}

TEST(Enumeration, PortUnitsNeedFullInquiryDataOrTheirOwnInquiry) {
    Fixture f;
    f.P().m_arrPorts = {{2,
                         false,
                         true,
                         6,
                         {{0, 5, 1, false, Inquiry(3, "DELL", "PV22XS", 35)},
                          {0, 6, 0, false, Inquiry(8, "HP", "MSL", 36)}}}};
    f.P().m_fnRespond = AnswerInquiry(Inquiry(3, "DELL", "PV22XS", 96));
    f.m_devices.Enumerate();

    ASSERT_EQ(f.m_devices.GetCount(), 2);
    ASSERT_EQ(f.P().m_arrCalls.size(), 1u) << "only the 35-byte record is asked again";
    const CTestPlatform::Call& call = f.P().m_arrCalls[0];
    EXPECT_EQ(f.P().PathOf(call.m_hDevice), "port:2");
    EXPECT_EQ(call.m_request.PathId, 0);
    EXPECT_EQ(call.m_request.TargetId, 5);
    EXPECT_EQ(call.m_request.Lun, 1);
    EXPECT_EQ(f.m_devices[0].GetDisplayName(), "DELL PV22XS");
    EXPECT_EQ(f.m_devices[1].m_nDeviceType, 8);
    EXPECT_EQ(f.m_devices[1].m_nBusType, 6) << "adapter bus type";
    EXPECT_EQ(f.m_devices[0].GetHandle(), f.m_devices[1].GetHandle()) << "one shared port handle";
}

TEST(Enumeration, PortHandlesStayOpenUntilRemoveAllAndBlockASecondPass) {
    Fixture f;
    const std::vector<uint8_t> unit = Inquiry(13, "HP", "Enclosure", 36);
    f.P().m_arrPorts = {{0, true, true, 1, {{0, 1, 0, false, unit}}}, // cannot be opened
                        {1, false, false, 1, {}},                     // does not answer
                        {2, false, true, 1, {{0, 1, 0, false, unit}}}};
    f.m_devices.EnumeratePorts();
    EXPECT_EQ(f.m_devices.GetCount(), 1);
    EXPECT_EQ(f.P().OpenHandleCount(), 2) << "port 1 stays open although it gave nothing";

    f.m_devices.EnumeratePorts();
    EXPECT_EQ(f.m_devices.GetCount(), 1) << "a second pass without RemoveAll adds nothing";

    f.m_devices.RemoveAll();
    EXPECT_EQ(f.m_devices.GetCount(), 0);
    EXPECT_EQ(f.P().OpenHandleCount(), 0);
    f.m_devices.EnumeratePorts();
    EXPECT_EQ(f.m_devices.GetCount(), 1);
}

TEST(Enumeration, DisplayNameMarksMultiPathMembersAndSkipsAnEmptyVendor) {
    Fixture f;
    f.P().m_arrInterfaces = {
        {InterfaceClass::Disk, "mpath", false, Descriptor("HP", "LOGICAL VOLUME"), true},
        {InterfaceClass::Disk, "plain", false, Descriptor("", "ST3500418AS")},
    };
    f.m_devices.Enumerate();
    ASSERT_EQ(f.m_devices.GetCount(), 2);
    EXPECT_EQ(f.m_devices[0].GetDisplayName(), "HP LOGICAL VOLUME Multi-Path Device");
    EXPECT_EQ(f.m_devices[1].GetDisplayName(), "ST3500418AS");
}

TEST(Enumeration, AddDeviceRefusesNullAndIndexesOutOfRangeGiveNull) {
    Fixture f;
    EXPECT_EQ(f.m_devices.AddDevice(nullptr), 0);
    EXPECT_EQ(f.m_devices.GetAt(0), nullptr);
    EXPECT_EQ(f.m_devices.GetAt(-1), nullptr);
}

TEST(Safte, ProcessorWithSignatureOnlyAfterAFullInquiry) {
    struct Row {
        const char* m_szName;
        std::vector<uint8_t> m_abPortData; // what the port holds
        std::vector<uint8_t> m_abAnswer;   // what INQUIRY returns; empty: it fails
        bool m_bSafte;
        size_t m_nCalls;
    };
    const Row rows[] = {
        {"signature in the port's data", Inquiry(3, "DELL", "PV22XS", 64, "SAF-TE"), {}, true, 0},
        {"36-byte port data, signature after a full INQUIRY", Inquiry(3, "DELL", "PV22XS", 36),
         Inquiry(3, "DELL", "PV22XS", 96, "SAF-TE"), true, 1},
        {"36-byte port data, INQUIRY fails", Inquiry(3, "DELL", "PV22XS", 36), {}, false, 1},
        {"processor without the signature", Inquiry(3, "DELL", "PV22XS", 96, "SAF-XX"), {}, false, 0},
        {"enclosure with the signature", Inquiry(13, "DELL", "PV22XS", 96, "SAF-TE"), {}, false, 0},
    };
    for (const Row& row : rows) {
        Fixture f;
        f.P().m_arrPorts = {{0, false, true, 1, {{0, 1, 0, false, row.m_abPortData}}}};
        if (!row.m_abAnswer.empty())
            f.P().m_fnRespond = AnswerInquiry(row.m_abAnswer);
        f.m_devices.Enumerate();
        ASSERT_EQ(f.m_devices.GetCount(), 1) << row.m_szName;
        EXPECT_EQ(f.m_devices[0].IsSafteDevice(), row.m_bSafte) << row.m_szName;
        EXPECT_EQ(f.P().m_arrCalls.size(), row.m_nCalls) << row.m_szName;
        // Asked again (the viewer asks at every command), the device is not asked again: a
        // failing INQUIRY may block for the whole time-out each time.
        EXPECT_EQ(f.m_devices[0].IsSafteDevice(), row.m_bSafte) << row.m_szName;
        EXPECT_EQ(f.P().m_arrCalls.size(), row.m_nCalls) << row.m_szName;
        EXPECT_EQ(f.m_devices[0].GetProductId(), "PV22XS") << "identity kept: " << row.m_szName;
    }
}

} // namespace
