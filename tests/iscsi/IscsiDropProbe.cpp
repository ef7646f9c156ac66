// A session whose target goes away under it: after one good INQUIRY the target is stopped (the
// command given runs), and the next command must fail within the time-out with a dropped or
// unreachable session and a one-line reason, never hang or succeed.
//
//   disklens-iscsi-drop-probe URL TIMEOUT_SECONDS STOP_COMMAND
#include "disklens/device/IscsiPlatform.h"
#include "disklens/device/PassThrough.h"
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/SystemErrors.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

using namespace DeviceAccess;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: disklens-iscsi-drop-probe URL TIMEOUT_SECONDS STOP_COMMAND\n";
        return 2;
    }
    IscsiLun lun;
    std::string error;
    if (!ParseIscsiUrl(argv[1], lun, error)) {
        std::cerr << error << '\n';
        return 2;
    }
    const int timeOut = std::atoi(argv[2]);
    const auto platform = CreateIscsiPlatform(nullptr, {lun}, timeOut);
    CSCSIDeviceArray devices(platform);
    devices.Enumerate();
    if (devices.GetCount() != 1) {
        std::cerr << "expected one LUN, found " << devices.GetCount() << '\n';
        return 1;
    }
    CSCSIDevice& device = *devices.GetAt(0);
    ScsiCommand inquiry;
    inquiry.m_nCdbLength = 6;
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 0x60, 0};
    std::copy(cdb, cdb + 6, inquiry.m_abCdb);
    inquiry.m_nDataLength = 0x60;
    CPassThroughSession session;
    if (!SendCommand(device, inquiry, session).Succeeded()) {
        std::cerr << "the first INQUIRY failed\n";
        return 1;
    }
    if (std::system(argv[3]) != 0) {
        std::cerr << "the stop command failed\n";
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const CSCSIExchange exchange = SendCommand(device, inquiry, session);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const IscsiFailure failure = platform->LastFailure(device.GetHandle());
    std::cout << "after the stop: call " << (exchange.m_bCallSucceeded ? "completed" : "failed") << ", error "
              << exchange.m_nSystemError << ", " << seconds << " s: " << failure.m_strText << '\n';
    const bool expectedError =
        exchange.m_nSystemError == ErrorDeviceNotConnected || exchange.m_nSystemError == ErrorDevNotExist;
    const bool oneLine = !failure.m_strText.empty() && failure.m_strText.find('\n') == std::string::npos;
    return !exchange.m_bCallSucceeded && expectedError && oneLine && seconds <= timeOut + 1 ? 0 : 1;
}
