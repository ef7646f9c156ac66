// Command execution through the test double: the request as the platform receives it, the CCh
// fill, the transferred length, the exchange record, and failures as error codes.
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/TestPlatform.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace DeviceAccess;

namespace {

class Execution : public ::testing::Test {
protected:
    void SetUp() override {
        StorageDeviceDescriptor disk;
        disk.m_strVendorId = "ATA";
        disk.m_strProductId = "Disk";
        disk.m_nDeviceType = 0;
        m_pPlatform->m_arrInterfaces = {{InterfaceClass::Disk, "disk", false, disk}};
        std::vector<uint8_t> enclosure(36, ' ');
        enclosure[0] = 13;
        m_pPlatform->m_arrPorts = {{2, false, true, 1, {{0, 5, 1, false, enclosure}}}};
        m_devices.Enumerate();
        ASSERT_EQ(m_devices.GetCount(), 2);
    }

    // Answers with `count` bytes of 5Ah, the status and the sense bytes.
    void Answer(uint32_t count, uint8_t status = 0, std::vector<uint8_t> sense = {}) {
        m_pPlatform->m_fnRespond = [=](DeviceHandle, PassThroughRequest& request, uint32_t&) {
            if (request.DataBuffer != nullptr)
                std::memset(request.DataBuffer, 0x5A, std::min(count, request.DataTransferLength));
            request.DataTransferLength = count;
            request.ScsiStatus = status;
            std::copy(sense.begin(), sense.end(), request.SenseData);
            request.SenseInfoLength = static_cast<uint8_t>(sense.size());
            return 1;
        };
    }
    // Fails with `result` and `error` after scribbling over the buffer, as a failing driver may.
    void Fail(int result, uint32_t error) {
        m_pPlatform->m_fnRespond = [=](DeviceHandle, PassThroughRequest& request, uint32_t& systemError) {
            request.ScsiStatus = 0;
            if (request.DataBuffer != nullptr)
                std::memset(request.DataBuffer, 0x00, request.DataTransferLength);
            systemError = error;
            return result;
        };
    }
    const PassThroughRequest& Sent() const { return m_pPlatform->m_arrCalls.back().m_request; }

    std::shared_ptr<CTestPlatform> m_pPlatform = std::make_shared<CTestPlatform>();
    CSCSIDeviceArray m_devices{m_pPlatform};
    CPassThroughSession m_session;
};

TEST_F(Execution, RequestFieldsFollowTheCommand) {
    struct Row {
        const char* m_szName;
        ScsiCommand m_command;
        uint8_t m_nDataIn;
        uint32_t m_nLength;
        bool m_bBuffer;
    };
    const Row rows[] = {
        {"INQUIRY, 6-byte CDB", {6, {0x12, 0, 0, 0, 0xF0, 0}, 240}, ScsiIoctlDataIn, 240, true},
        {"LOG SENSE, 10-byte CDB",
         {10, {0x4D, 0, 0x40, 0, 0, 0, 0, 0x10, 0, 0}, 4096},
         ScsiIoctlDataIn,
         4096,
         true},
        {"no data", {6, {0x00}, 0}, ScsiIoctlDataUnspecified, 0, false},
        {"length above 64 KiB",
         {16, {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 70000},
         ScsiIoctlDataIn,
         65536,
         true},
    };
    Answer(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_szName);
        uint32_t error = 99;
        EXPECT_EQ(SendCommand(m_devices[0], row.m_command, m_session, error), 1);
        EXPECT_EQ(error, ErrorSuccess);
        const PassThroughRequest& sent = Sent();
        EXPECT_EQ(sent.Length, 44);
        EXPECT_EQ(sent.CdbLength, row.m_command.m_nCdbLength);
        EXPECT_EQ(sent.SenseInfoLength, 18);
        EXPECT_EQ(sent.SenseInfoOffset, 44u);
        EXPECT_EQ(sent.TimeOutValue, 60u);
        EXPECT_EQ(sent.DataIn, row.m_nDataIn);
        EXPECT_EQ(sent.DataTransferLength, row.m_nLength);
        EXPECT_EQ(sent.DataBuffer != nullptr, row.m_bBuffer);
        // All 16 bytes travel, so a short CDB carries the table's zero bytes after it.
        EXPECT_EQ(std::memcmp(sent.Cdb, row.m_command.m_abCdb, 16), 0);
        EXPECT_EQ(sent.PathId | sent.TargetId | sent.Lun, 0) << "an interface device is not addressed";
        if (row.m_bBuffer) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(sent.DataBuffer) % 4096, 0u);
        }
        EXPECT_EQ(m_session.m_request.DataBuffer, m_session.Data()) << "DataBuffer is restored";
    }
}

TEST_F(Execution, ShortTransferLeavesCChBeyondItAndReportsItsLength) {
    const ScsiCommand inquiry{6, {0x12, 0, 0, 0, 0xF0, 0}, 240};
    Answer(200);
    SendCommand(m_devices[0], inquiry, m_session);
    Answer(36);
    const CSCSIExchange exchange = SendCommand(m_devices[0], inquiry, m_session);

    EXPECT_TRUE(exchange.Succeeded());
    EXPECT_EQ(m_session.m_request.DataTransferLength, 36u);
    EXPECT_EQ(exchange.m_nRequestedLength, 240u);
    EXPECT_EQ(exchange.m_nTransferredLength, 36u);
    EXPECT_EQ(exchange.m_abData, std::vector<uint8_t>(36, 0x5A));
    EXPECT_TRUE(exchange.m_abSense.empty());
    // The earlier, longer answer must not show through: the buffer is CCh again past byte 36.
    for (uint32_t i = 36; i < CPassThroughSession::DataSize(); ++i)
        ASSERT_EQ(m_session.Data()[i], 0xCC) << "byte " << i;
}

TEST_F(Execution, DriverCannotReportMoreThanWasAskedFor) {
    Answer(0);
    m_pPlatform->m_fnRespond = [](DeviceHandle, PassThroughRequest& request, uint32_t&) {
        request.DataTransferLength = 1000;
        return 1;
    };
    const CSCSIExchange exchange = SendCommand(m_devices[0], {6, {0x12, 0, 0, 0, 36, 0}, 36}, m_session);
    EXPECT_EQ(exchange.m_nTransferredLength, 36u);
    EXPECT_EQ(exchange.m_abData.size(), 36u);
}

TEST_F(Execution, PortDeviceIsAddressedThroughItsPortHandle) {
    Answer(8);
    uint32_t error = 0;
    EXPECT_EQ(SendCommand(m_devices[1], {10, {0x4D, 0, 0x40, 0, 0, 0, 0, 0, 8, 0}, 8}, m_session, error), 1);
    EXPECT_EQ(m_pPlatform->PathOf(m_pPlatform->m_arrCalls.back().m_hDevice), "port:2");
    EXPECT_EQ(Sent().PathId, 0);
    EXPECT_EQ(Sent().TargetId, 5);
    EXPECT_EQ(Sent().Lun, 1);
}

TEST_F(Execution, CheckConditionIsACompletedCallWithSense) {
    struct Row {
        const char* m_szName;
        std::vector<uint8_t> m_abSense;
        bool m_bNotSupported;
    };
    const Row rows[] = {
        {"fixed format, ILLEGAL REQUEST",
         {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0, 0, 0, 0, 0},
         true},
        {"descriptor format, ILLEGAL REQUEST", {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0}, true},
        {"fixed format, NOT READY", {0x70, 0, 0x02, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0, 0, 0, 0, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_szName);
        // Drivers report a transfer with CHECK CONDITION too: stale bytes of their buffer.
        Answer(4096, 0x02, row.m_abSense);
        uint32_t error = 99;
        EXPECT_EQ(SendCommand(m_devices[0], {6, {0x12, 1, 0xB0, 0, 0xFC, 0}, 252}, m_session, error), 1);
        EXPECT_EQ(error, ErrorSuccess);
        const CSCSIExchange exchange =
            SendCommand(m_devices[0], {6, {0x12, 1, 0xB0, 0, 0xFC, 0}, 252}, m_session);
        EXPECT_TRUE(exchange.m_bCallSucceeded);
        EXPECT_FALSE(exchange.Succeeded());
        EXPECT_EQ(exchange.m_nScsiStatus, 2);
        EXPECT_EQ(exchange.m_abSense, row.m_abSense);
        EXPECT_EQ(exchange.IsNotSupported(), row.m_bNotSupported);
        EXPECT_EQ(exchange.m_nTransferredLength, 0u) << "no data counts without GOOD status";
        EXPECT_TRUE(exchange.m_abData.empty());
    }
}

TEST_F(Execution, FailuresCarryAnErrorCodeAndNoData) {
    struct Row {
        const char* m_szName;
        int m_nResult;
        uint32_t m_nError;
        uint32_t m_nWant;
        bool m_bNotSupported;
    };
    const Row rows[] = {
        {"not supported", 0, ErrorInvalidFunction, ErrorInvalidFunction, true},
        {"time-out", 0, ErrorSemTimeout, ErrorSemTimeout, false},
        {"unit gone", 0, ErrorDeviceNotConnected, ErrorDeviceNotConnected, false},
        {"failure without a code", 0, ErrorSuccess, ErrorGenFailure, false},
        {"neither 0 nor 1", 7, ErrorIoDevice, ErrorIoDevice, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_szName);
        Fail(row.m_nResult, row.m_nError);
        uint32_t error = 0;
        EXPECT_EQ(SendCommand(m_devices[0], {6, {0x12, 0, 0, 0, 0x60, 0}, 96}, m_session, error), 0);
        EXPECT_EQ(error, row.m_nWant);
        EXPECT_EQ(m_session.m_request.DataTransferLength, 0u);
        EXPECT_EQ(m_session.m_request.DataBuffer, m_session.Data()) << "DataBuffer restored after a failure";

        const CSCSIExchange exchange =
            SendCommand(m_devices[0], {6, {0x12, 0, 0, 0, 0x60, 0}, 96}, m_session);
        EXPECT_FALSE(exchange.Succeeded());
        EXPECT_EQ(exchange.m_nSystemError, row.m_nWant);
        EXPECT_TRUE(exchange.m_abData.empty());
        EXPECT_EQ(exchange.IsNotSupported(), row.m_bNotSupported);
    }
}

TEST_F(Execution, LengthWithoutBufferGoesOutWithoutDataAndDataOutNeverGoesOut) {
    Answer(0);
    uint8_t buffer[64];
    struct Row {
        const char* m_szName;
        uint8_t m_nDataIn;
        uint32_t m_nLength;
        uint8_t* m_pBuffer;
        int m_nResult;
        uint32_t m_nSentLength; // as the platform saw it; 99 when nothing was sent
    };
    const Row rows[] = {
        {"length, no buffer", ScsiIoctlDataIn, 64, nullptr, 1, 0},
        {"buffer, no length", ScsiIoctlDataIn, 0, buffer, 1, 0},
        {"data-out", ScsiIoctlDataOut, 64, buffer, 0, 99},
        {"unknown direction", 3, 64, buffer, 0, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_szName);
        m_pPlatform->m_arrCalls.clear();
        PassThroughRequest request;
        request.CdbLength = 6;
        request.DataIn = row.m_nDataIn;
        request.DataTransferLength = row.m_nLength;
        request.DataBuffer = row.m_pBuffer;
        uint32_t error = 0;
        EXPECT_EQ(m_devices[0].ExecutePassThrough(request, error), row.m_nResult);
        EXPECT_EQ(request.DataBuffer, row.m_pBuffer);
        if (row.m_nSentLength == 99) {
            EXPECT_TRUE(m_pPlatform->m_arrCalls.empty());
            EXPECT_EQ(error, ErrorWriteProtect);
        } else {
            ASSERT_EQ(m_pPlatform->m_arrCalls.size(), 1u);
            EXPECT_EQ(Sent().DataTransferLength, row.m_nSentLength);
            EXPECT_EQ(Sent().DataBuffer, nullptr);
        }
    }
}

TEST(PassThroughSession, DataBufferIsPageAligned) {
    CPassThroughSession session;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(session.Data()) % 4096, 0u);
    std::memset(session.Data(), 0, CPassThroughSession::DataSize()); // whole buffer is addressable
}

} // namespace
