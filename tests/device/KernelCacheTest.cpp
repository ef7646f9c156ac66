// A user who may open no device node: the devices listed from sysfs alone, INQUIRY answered from
// the copies the kernel keeps (inquiry, vpd_pg0, vpd_pg80, vpd_pg83 ...) and decoded as any
// answer is, every other command refused for want of access.
#include "FakeSysfs.h"
#include "disklens/device/LinuxPlatform.h"
#include "disklens/device/PassThrough.h"
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"
#include "support/DecodeFixture.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace DeviceAccess;
using DiskLensTest::Bytes;
using DiskLensTest::HexBytes;

namespace {

void WriteBinary(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Pages as a SAS disk reports them: the supported list, its serial number and one NAA designator.
const Bytes kPage0 = HexBytes("00 00 00 03 00 80 83");
const Bytes kPage80 = HexBytes("00 80 00 08 5A 41 33 31 42 32 43 44"); // "ZA31B2CD"
const Bytes kPage83 = HexBytes("00 83 00 0C 01 03 00 08 50 00 C5 00 12 34 56 78");

class KernelCache : public ::testing::Test {
protected:
    void SetUp() override {
        m_sys.AddHost(0, "pci0000:00/0000:00:03.0", "mpt3sas", "sas_host");
        m_sys.AddHost(4, "pci0000:00/0000:00:04.0", "sym53c8xx");
        CFakeSysfs::Unit disk = UnitOf("0:0:0:0", "port-0:0/end_device-0:0", "sd", "SEAGATE ",
                                       "ST600MM0006     ", "0003", 0, "sda", "", "", "sg0");
        disk.m_abInquiry = MakeInquiry(0, "SEAGATE", "ST600MM0006", "0003", 36);
        // Nodes this user could not open anyway: nothing may try.
        disk.m_bCreateNodes = false;
        const std::string diskDir = m_sys.AddUnit(disk);
        WriteBinary(diskDir + "/vpd_pg0", kPage0);
        WriteBinary(diskDir + "/vpd_pg80", kPage80);
        WriteBinary(diskDir + "/vpd_pg83", kPage83);
        // A processor no driver claims, listed through its host; its sg node is closed to this user.
        CFakeSysfs::Unit processor =
            UnitOf("4:0:4:0", "", "", "DELL", "PV22XS", "E.17", 3, "", "", "", "sg9");
        processor.m_abInquiry = MakeInquiry(3, "DELL", "PV22XS", "E.17", 64, "        SAF-TE0100");
        processor.m_bCreateNodes = false;
        m_sys.AddUnit(processor);

        m_pPlatform = CreateLinuxCachedPlatform(m_sys.Sys(), m_sys.Dev());
        m_pDevices = std::make_unique<CSCSIDeviceArray>(m_pPlatform);
        m_pDevices->Enumerate();
    }

    CSCSIExchange Send(int index, const std::string& cdb, uint32_t length) {
        ScsiCommand command;
        const Bytes bytes = HexBytes(cdb);
        command.m_nCdbLength = static_cast<uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), command.m_abCdb);
        command.m_nDataLength = length;
        CPassThroughSession session;
        return SendCommand(*m_pDevices->GetAt(index), command, session);
    }

    CFakeSysfs m_sys;
    std::shared_ptr<CPlatform> m_pPlatform;
    std::unique_ptr<CSCSIDeviceArray> m_pDevices;
};

TEST_F(KernelCache, ListsTheDevicesWithoutOpeningANode) {
    EXPECT_TRUE(m_pPlatform->AnswersFromKernelCache());
    ASSERT_EQ(m_pDevices->GetCount(), 2);
    EXPECT_EQ(m_pDevices->GetAt(0)->m_strDevicePath, m_sys.Dev() + "/sda");
    EXPECT_EQ(m_pDevices->GetAt(0)->GetDisplayName(), "SEAGATE ST600MM0006");
    EXPECT_EQ(m_pDevices->GetAt(0)->m_nBusType, 10);
    EXPECT_EQ(m_pDevices->GetAt(1)->GetDisplayName(), "DELL PV22XS");
    EXPECT_EQ(m_pDevices->GetAt(1)->IsPortDevice(), 1);
}

TEST_F(KernelCache, AnswersInquiryFromTheCachedCopiesAndDecodesThem) {
    const DiskLensTest::Device seagate{"SEAGATE", "ST600MM0006", 0, 10};
    struct Case {
        const char* cdb;
        uint32_t length;
        Bytes expected;
        const char* field; // a field the decode must show, with its value
        const char* value; // part of its value
    };
    const Bytes standard = MakeInquiry(0, "SEAGATE", "ST600MM0006", "0003", 36);
    const Case cases[] = {
        {"12 00 00 00 60 00", 96, standard, "Vendor ID", "SEAGATE"},
        // The allocation length cuts the copy as the device would cut its answer.
        {"12 00 00 00 10 00", 16, Bytes(standard.begin(), standard.begin() + 16), "Vendor ID", "SEAGATE"},
        {"12 01 00 00 FC 00", 252, kPage0, "Supported Page", "Supported VPD Pages"},
        {"12 01 80 00 FC 00", 252, kPage80, "Product Serial Number", "ZA31B2CD"},
        {"12 01 83 00 FC 00", 252, kPage83, "IEEE COMPANY_ID", "Seagate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cdb);
        const CSCSIExchange exchange = Send(0, c.cdb, c.length);
        ASSERT_TRUE(exchange.Succeeded()) << exchange.m_nSystemError;
        EXPECT_EQ(exchange.m_abData, c.expected);
        const auto decoded = DiskLensTest::DecodeWithMaster(seagate, HexBytes(c.cdb), exchange.m_abData);
        const std::string value = DiskLensTest::ValueOf(decoded.dataFields, c.field);
        EXPECT_NE(value, "<missing>") << c.field;
        EXPECT_NE(value.find(c.value), std::string::npos) << value;
        EXPECT_EQ(DiskLensTest::Findings(decoded.dataFields), "");
    }
    // A unit reached through its host answers from its own folder.
    const CSCSIExchange processor = Send(1, "12 00 00 00 40 00", 64);
    ASSERT_TRUE(processor.Succeeded());
    EXPECT_EQ(processor.m_abData, MakeInquiry(3, "DELL", "PV22XS", "E.17", 64, "        SAF-TE0100"));
}

TEST_F(KernelCache, EverythingElseNeedsAccess) {
    const char* refused[] = {
        "4D 00 40 00 00 00 00 00 FC 00", // LOG SENSE: supported pages
        "4D 00 4D 00 00 00 00 00 FC 00", // LOG SENSE: temperature
        "12 01 B0 00 FC 00",             // a VPD page the kernel did not keep
        "12 00 80 00 FC 00",             // a page code without EVPD: the device's own ILLEGAL REQUEST
        "00 00 00 00 00 00",             // TEST UNIT READY
    };
    for (const char* cdb : refused) {
        SCOPED_TRACE(cdb);
        const CSCSIExchange exchange = Send(0, cdb, 252);
        EXPECT_FALSE(exchange.m_bCallSucceeded);
        EXPECT_EQ(exchange.m_nSystemError, static_cast<uint32_t>(ErrorAccessDenied));
        EXPECT_TRUE(exchange.m_abData.empty());
    }
}

} // namespace
