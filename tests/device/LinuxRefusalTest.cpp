// The Linux back-end's own refusal: SG_IO never sees a CDB outside the read-only set, whichever
// way a request reaches it.
#include "../../device/linux/SgIo.h"
#include "FakeSysfs.h"
#include "disklens/device/LinuxPlatform.h"
#include "disklens/device/SystemErrors.h"
#include "support/VettedCdbCases.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace DeviceAccess;

namespace {

PassThroughRequest RequestFor(const std::vector<uint8_t>& cdb, uint8_t* buffer, uint32_t length) {
    PassThroughRequest request;
    request.CdbLength = static_cast<uint8_t>(cdb.size());
    std::copy_n(cdb.begin(), std::min<size_t>(cdb.size(), sizeof request.Cdb), request.Cdb);
    request.SenseInfoLength = RequestSenseLength;
    request.DataIn = ScsiIoctlDataIn;
    request.DataTransferLength = length;
    request.DataBuffer = buffer;
    request.TimeOutValue = 1;
    return request;
}

} // namespace

TEST(LinuxRefusal, SgIoAndThePlatformRefuseBeforeTheNode) {
    CFakeSysfs sys;
    const auto platform = CreateLinuxPlatform(sys.Sys(), sys.Dev());
    uint8_t buffer[64];
    for (const DiskLensTest::CdbCase& c : DiskLensTest::VettedCdbCases()) {
        SCOPED_TRACE(c.m_strName);
        const uint32_t refusal =
            c.m_abCdb.empty() || c.m_abCdb.size() > 16 ? ErrorInvalidParameter : ErrorRefusedByPolicy;
        // A closed descriptor: an allowed CDB gets as far as the ioctl, which fails with EBADF.
        PassThroughRequest request = RequestFor(c.m_abCdb, buffer, sizeof buffer);
        uint32_t error = 0;
        EXPECT_EQ(Linux::RunSgIo(-1, request, error, c.m_nDeviceType), 0);
        if (c.m_bAllowed)
            EXPECT_NE(error, ErrorRefusedByPolicy);
        else
            EXPECT_EQ(error, refusal);
        // No open handle: a CDB outside the whole table is refused for itself; one the table
        // holds is turned away for the handle, before its unit's type could be known.
        request = RequestFor(c.m_abCdb, buffer, sizeof buffer);
        EXPECT_EQ(platform->PassThrough(12345, request, error), 0);
        EXPECT_EQ(error, c.m_bAllowed || c.m_bForTypeOnly ? ErrorInvalidHandle : refusal);
    }
}
