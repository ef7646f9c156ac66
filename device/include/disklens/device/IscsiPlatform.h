// LUNs on the network through a user-space iSCSI initiator (libiscsi): no kernel session, no root.
// Each target is one session, listed as one port; its LUNs are the port's units.
#pragma once

#include "disklens/device/Platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DeviceAccess {

inline constexpr int BusTypeIscsi = 9; // the storage bus type of a LUN reached over iSCSI
inline constexpr int IscsiDefaultPort = 3260;

// One LUN named by iscsi://[user[%password]@]host[:port]/target-iqn/lun. The credentials stay
// here and in the session's login; everything shown or stored uses Redacted().
struct IscsiLun {
    std::string m_strPortal; // host:port
    std::string m_strTarget; // the target's IQN, decoded
    int m_nLun = 0;
    std::string m_strUser;
    std::string m_strPassword;

    // The target's URL without credentials: iscsi://host:port/target-iqn
    std::string TargetUrl() const;
    // The LUN's URL without credentials.
    std::string Redacted() const { return TargetUrl() + "/" + std::to_string(m_nLun); }
};

// Parses a LUN URL. CHAP credentials absent from the URL come from LIBISCSI_CHAP_USERNAME and
// LIBISCSI_CHAP_PASSWORD, as libiscsi takes them. False with `error` (never holding the password)
// for a malformed URL.
bool ParseIscsiUrl(const std::string& url, IscsiLun& lun, std::string& error);

// Why a target could not be used: its URL without credentials, a SystemError code and one line.
struct IscsiFailure {
    std::string m_strUrl;
    uint32_t m_nSystemError = 0;
    std::string m_strText;
};

class CIscsiPlatform : public CPlatform {
public:
    // Targets that could not be logged in to (or did not answer) during the last enumeration;
    // their LUNs are not listed.
    virtual std::vector<IscsiFailure> Failures() const = 0;
    // The last failure of the session behind a port handle, for a command that did not complete.
    virtual IscsiFailure LastFailure(DeviceHandle handle) const = 0;
};

// `local` (may be null) supplies the machine's own devices; the LUNs follow as ports numbered after
// its last port. Every network wait (connect, login, each command) ends after `timeOutSeconds` at
// the latest, or the command's own time-out when that is shorter.
std::shared_ptr<CIscsiPlatform> CreateIscsiPlatform(std::shared_ptr<CPlatform> local,
                                                    std::vector<IscsiLun> luns, int timeOutSeconds);

// SendTargets discovery at `portal` (host[:port]), then REPORT LUNS on every target found. CHAP
// credentials come from the environment as above. False with `failure` when the portal cannot be
// asked; a target that refuses its login is reported in `failures` and left out.
bool DiscoverIscsiLuns(const std::string& portal, int timeOutSeconds, std::vector<IscsiLun>& luns,
                       IscsiFailure& failure, std::vector<IscsiFailure>& failures);

} // namespace DeviceAccess
