// A build without libiscsi: every iSCSI URL is refused with the reason.
#include "disklens/device/IscsiPlatform.h"
#include "disklens/device/SystemErrors.h"

namespace DeviceAccess {

namespace {
constexpr const char* Unavailable = "this build has no iSCSI initiator (libiscsi was not found)";
} // namespace

std::string IscsiLun::TargetUrl() const {
    return "iscsi://" + m_strPortal + "/" + m_strTarget;
}

bool ParseIscsiUrl(const std::string&, IscsiLun&, std::string& error) {
    error = Unavailable;
    return false;
}

std::shared_ptr<CIscsiPlatform> CreateIscsiPlatform(std::shared_ptr<CPlatform>, std::vector<IscsiLun>, int) {
    return nullptr;
}

bool DiscoverIscsiLuns(const std::string& portal, int, std::vector<IscsiLun>&, IscsiFailure& failure,
                       std::vector<IscsiFailure>&) {
    failure = IscsiFailure{portal, ErrorNotSupported, Unavailable};
    return false;
}

} // namespace DeviceAccess
