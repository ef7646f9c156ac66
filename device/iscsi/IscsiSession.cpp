// A libiscsi session run through its non-blocking interface: every wait is a poll with a deadline,
// and libiscsi's own PDU time-out is set to the same value as a second guard.
#include "IscsiSession.h"

#include "LibIscsi.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>

namespace DeviceAccess {

using Iscsi::Lib;
using Iscsi::LoadLibIscsi;

namespace {

// The name this initiator gives itself; targets with initiator-name ACLs see it.
constexpr const char* InitiatorName = "iqn.2026-12.org.disklens:initiator";
constexpr int LogoutTimeOutSeconds = 5; // a polite goodbye is not worth a command's whole time-out
constexpr int InquiryLength = 96;
constexpr uint32_t ReportLunsLength = 4096; // 511 LUNs

// The portal as host:port, the port filled in when the URL leaves it out.
std::string WithPort(const std::string& portal) {
    const size_t bracket = portal.rfind(']');
    const size_t colon = portal.rfind(':');
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    return hasPort ? portal : portal + ":" + std::to_string(IscsiDefaultPort);
}

// A URL as the user typed it, for a message: whatever stands before '@' (user and password) goes.
std::string WithoutCredentials(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return {}; // no telling which part would be a secret
    const size_t start = scheme + 3;
    const size_t at = url.find('@', start);
    const size_t slash = url.find('/', start);
    if (at == std::string::npos || (slash != std::string::npos && slash < at))
        return url;
    return url.substr(0, start) + url.substr(at + 1);
}

// Fills `lun` from a parsed URL; the LUN too when `withLun`.
void FromUrl(const iscsi_url& parsed, IscsiLun& lun, bool withLun) {
    lun.m_strPortal = WithPort(parsed.portal);
    lun.m_strTarget = parsed.target;
    lun.m_strUser = parsed.user;
    lun.m_strPassword = parsed.passwd;
    if (withLun)
        lun.m_nLun = parsed.lun;
}

struct ContextDeleter {
    void operator()(iscsi_context* context) const { Lib().destroy_context(context); }
};
using ContextPtr = std::unique_ptr<iscsi_context, ContextDeleter>;

// Parses with libiscsi, whose error texts quote the URL, password included: only our own words
// leave this function.
bool ParseWithLibrary(const std::string& url, bool portalOnly, IscsiLun& lun, std::string& error) {
    if (LoadLibIscsi(error) == nullptr)
        return false;
    const ContextPtr context(Lib().create_context(InitiatorName));
    if (!context) {
        error = "not enough memory for an iSCSI context";
        return false;
    }
    iscsi_url* parsed = portalOnly ? Lib().parse_portal_url(context.get(), url.c_str())
                                   : Lib().parse_full_url(context.get(), url.c_str());
    if (parsed != nullptr && parsed->portal[0] == '\0') {
        Lib().destroy_url(parsed);
        parsed = nullptr;
    }
    if (parsed == nullptr) {
        const std::string shown = WithoutCredentials(url);
        error = (shown.empty() ? "" : shown + ": ") +
                (portalOnly ? "not an iSCSI portal (host[:port])"
                            : "not an iSCSI URL (iscsi://[user[%password]@]host[:port]/target-iqn/lun)");
        return false;
    }
    FromUrl(*parsed, lun, !portalOnly);
    Lib().destroy_url(parsed);
    if (!portalOnly && (lun.m_nLun < 0 || lun.m_nLun > 255)) {
        error = lun.Redacted() + ": LUN " + std::to_string(lun.m_nLun) +
                " is beyond 255, which cannot be addressed";
        return false;
    }
    return true;
}

} // namespace

std::string IscsiLun::TargetUrl() const {
    // libiscsi reads '%' in a target name as the start of an escape.
    std::string target;
    for (char c : m_strTarget) {
        if (c == '%')
            target += "%25";
        else if (c == '/')
            target += "%2F";
        else
            target += c;
    }
    return "iscsi://" + m_strPortal + "/" + target;
}

bool ParseIscsiUrl(const std::string& url, IscsiLun& lun, std::string& error) {
    return ParseWithLibrary(url, false, lun, error);
}

namespace Iscsi {

namespace {

void OnLogin(iscsi_context*, int status, void*, void* privateData) {
    auto* state = static_cast<CallState*>(privateData);
    state->m_nStatus = status;
    state->m_bDone = true;
}

void OnConnect(iscsi_context* context, int status, void*, void* privateData) {
    auto* state = static_cast<CallState*>(privateData);
    // Called again when an established connection ends: the login has long been answered.
    if (state->m_bConnected || state->m_bDone)
        return;
    if (status != SCSI_STATUS_GOOD) {
        state->m_nStatus = status;
        state->m_bDone = true;
        return;
    }
    state->m_bConnected = true;
    if (Lib().login_async(context, OnLogin, state) != 0) {
        state->m_nStatus = SCSI_STATUS_ERROR;
        state->m_bDone = true;
    }
}

void OnDiscovery(iscsi_context*, int status, void* commandData, void* privateData) {
    auto* state = static_cast<CallState*>(privateData);
    state->m_nStatus = status;
    state->m_bDone = true;
    if (status != SCSI_STATUS_GOOD)
        return;
    // The list lives only as long as this call.
    for (auto* address = static_cast<iscsi_discovery_address*>(commandData); address != nullptr;
         address = address->next) {
        if (address->target_name != nullptr)
            state->m_arrTargets.emplace_back(address->target_name);
    }
}

void OnCommand(iscsi_context*, int status, void* commandData, void* privateData) {
    auto* state = static_cast<CommandState*>(privateData);
    state->m_nStatus = status;
    state->m_bDone = true;
    // Cancelled, failed and timed-out tasks carry nothing to read.
    if (status < 0 || status > 0xFF || commandData == nullptr)
        return;
    const scsi_task* task = static_cast<const scsi_task*>(commandData);
    const uint8_t* bytes = task->datain.data;
    const size_t size =
        bytes != nullptr && task->datain.size > 0 ? static_cast<size_t>(task->datain.size) : 0;
    if (status == SCSI_STATUS_GOOD) {
        state->m_abData.assign(bytes, bytes + size);
    } else if (status == SCSI_STATUS_CHECK_CONDITION && size >= 2) {
        // The sense segment of a SCSI Response: a two-byte SenseLength, then the sense data.
        const size_t length = std::min<size_t>((size_t{bytes[0]} << 8) | bytes[1], size - 2);
        state->m_abSense.assign(bytes + 2, bytes + 2 + length);
    }
}

// Sense key UNIT ATTENTION with additional sense code 29h, in fixed or descriptor format.
bool IsNexusLoss(const std::vector<uint8_t>& sense) {
    if (sense.size() < 3)
        return false;
    const uint8_t code = sense[0] & 0x7F;
    if (code == 0x70 || code == 0x71)
        return (sense[2] & 0x0F) == 0x06 && sense.size() > 12 && sense[12] == 0x29;
    if (code == 0x72 || code == 0x73)
        return (sense[1] & 0x0F) == 0x06 && sense[2] == 0x29;
    return false;
}

} // namespace

CSession::CSession(IscsiLun target) : m_target(std::move(target)) {}

CSession::~CSession() {
    Drop();
}

void CSession::AddLun(int lun) {
    if (std::find(m_arrLuns.begin(), m_arrLuns.end(), lun) == m_arrLuns.end())
        m_arrLuns.push_back(lun);
}

void CSession::Drop() {
    // Tasks in flight are called back as cancelled while their waiters are still there.
    if (m_pContext != nullptr)
        Lib().destroy_context(m_pContext);
    m_pContext = nullptr;
    m_bBroken = false;
}

void CSession::Fail(const std::string& url, uint32_t systemError, const std::string& what,
                    bool withLibraryText) {
    std::string text = what;
    if (withLibraryText && m_pContext != nullptr) {
        std::string detail = Lib().get_error(m_pContext);
        // libiscsi words its errors itself; a secret must not ride along in one.
        if (!m_target.m_strPassword.empty()) {
            for (size_t at = detail.find(m_target.m_strPassword); at != std::string::npos;
                 at = detail.find(m_target.m_strPassword, at))
                detail.replace(at, m_target.m_strPassword.size(), "***");
        }
        detail.erase(std::remove(detail.begin(), detail.end(), '\n'), detail.end());
        if (!detail.empty())
            text += " (" + detail + ")";
    }
    m_failure = IscsiFailure{url, systemError, text};
}

CSession::Wait CSession::Serve(const bool& done, int timeOutSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeOutSeconds);
    while (!done) {
        if (m_pContext == nullptr)
            return Wait::Dropped;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return Wait::TimedOut;
        // At least once a second, so that libiscsi's own PDU time-outs are looked at.
        int waitMs = static_cast<int>(std::clamp<int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1, 1, 1000));
        const int events = Lib().which_events(m_pContext);
        const int fd = Lib().get_fd(m_pContext);
        pollfd item{fd, static_cast<short>(events), 0};
        const bool watch = events != 0 && fd >= 0;
        if (!watch)
            waitMs = std::min(waitMs, 100); // libiscsi has nothing to wait for yet: look again soon
        const int ready = ::poll(watch ? &item : nullptr, watch ? 1 : 0, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Wait::Dropped;
        if (Lib().service(m_pContext, ready > 0 ? item.revents : 0) < 0) {
            // Whatever was in flight was called back (cancelled) on the way out.
            m_bBroken = true;
            return done ? Wait::Done : Wait::Dropped;
        }
    }
    return Wait::Done;
}

bool CSession::Login(int timeOutSeconds, bool discovery) {
    Drop();
    const std::string url = discovery ? "iscsi://" + m_target.m_strPortal : m_target.TargetUrl();
    std::string unavailable;
    if (LoadLibIscsi(unavailable) == nullptr) {
        Fail(url, ErrorNotSupported, unavailable, false);
        return false;
    }
    m_pContext = Lib().create_context(InitiatorName);
    if (m_pContext == nullptr) {
        Fail(url, ErrorNotEnoughMemory, "not enough memory for an iSCSI session", false);
        return false;
    }
    Lib().set_session_type(m_pContext, discovery ? ISCSI_SESSION_DISCOVERY : ISCSI_SESSION_NORMAL);
    if (!discovery)
        Lib().set_targetname(m_pContext, m_target.m_strTarget.c_str());
    Lib().set_header_digest(m_pContext, ISCSI_HEADER_DIGEST_NONE_CRC32C);
    if (!m_target.m_strUser.empty())
        Lib().set_initiator_username_pwd(m_pContext, m_target.m_strUser.c_str(),
                                         m_target.m_strPassword.c_str());
    // A lost connection is reported, not silently rebuilt with commands replayed on it.
    Lib().set_noautoreconnect(m_pContext, 1);
    // libiscsi's own PDU time-out only backs up the deadline below, which words the failure.
    Lib().set_timeout(m_pContext, timeOutSeconds + 1);

    m_call = CallState{};
    m_setNexusReported.clear();
    if (Lib().connect_async(m_pContext, m_target.m_strPortal.c_str(), OnConnect, &m_call) != 0) {
        Fail(url, ErrorDevNotExist, "cannot connect to " + m_target.m_strPortal, true);
        Drop();
        return false;
    }
    const Wait wait = Serve(m_call.m_bDone, timeOutSeconds);
    const std::string seconds = std::to_string(timeOutSeconds) + " s";
    if (wait == Wait::TimedOut) {
        Fail(url, ErrorSemTimeout,
             m_call.m_bConnected ? "login timed out after " + seconds : "no connection within " + seconds,
             false);
    } else if (wait == Wait::Dropped || !m_call.m_bConnected) {
        // A connection that ends before the login is answered is one that could not be made;
        // libiscsi's own words for it speak of reconnecting, which is not what happened.
        Fail(url, ErrorDevNotExist, "cannot connect: no iSCSI target answers at " + m_target.m_strPortal,
             false);
    } else if (m_call.m_nStatus == SCSI_STATUS_TIMEOUT) {
        Fail(url, ErrorSemTimeout, "login timed out after " + seconds, false);
    } else if (m_call.m_nStatus != SCSI_STATUS_GOOD) {
        Fail(url, ErrorAccessDenied, "login refused", true);
    } else {
        return true;
    }
    Drop();
    return false;
}

void CSession::Logout(int timeOutSeconds) {
    if (m_pContext != nullptr && Lib().is_logged_in(m_pContext)) {
        m_call.m_bDone = false;
        if (Lib().logout_async(m_pContext, OnLogin, &m_call) == 0)
            Serve(m_call.m_bDone, std::min(timeOutSeconds, LogoutTimeOutSeconds));
    }
    Drop();
}

bool CSession::SendTargets(int timeOutSeconds, std::vector<std::string>& targets) {
    const std::string url = "iscsi://" + m_target.m_strPortal;
    if (m_pContext == nullptr) {
        Fail(url, ErrorDeviceNotConnected, "not logged in", false);
        return false;
    }
    m_call.m_bDone = false;
    m_call.m_arrTargets.clear();
    if (Lib().discovery_async(m_pContext, OnDiscovery, &m_call) != 0) {
        Fail(url, ErrorIoDevice, "SendTargets could not be sent", true);
        return false;
    }
    const Wait wait = Serve(m_call.m_bDone, timeOutSeconds);
    if (wait == Wait::TimedOut)
        Fail(url, ErrorSemTimeout, "SendTargets timed out after " + std::to_string(timeOutSeconds) + " s",
             false);
    else if (wait == Wait::Dropped)
        Fail(url, ErrorDeviceNotConnected, "connection dropped", true);
    else if (m_call.m_nStatus != SCSI_STATUS_GOOD)
        Fail(url, ErrorIoDevice, "SendTargets failed", true);
    if (wait != Wait::Done || m_call.m_nStatus != SCSI_STATUS_GOOD) {
        Drop();
        return false;
    }
    targets = m_call.m_arrTargets;
    return true;
}

int CSession::DeviceTypeOf(int lun) const {
    const auto found = m_mapTypes.find(lun);
    return found == m_mapTypes.end() ? AnyDeviceType : found->second;
}

bool CSession::Inquire(int lun, int timeOutSeconds, std::vector<uint8_t>& data) {
    std::vector<uint8_t> buffer(InquiryLength, 0);
    PassThroughRequest request;
    request.Length = RequestBlockLength;
    request.Lun = static_cast<uint8_t>(lun);
    request.CdbLength = 6;
    request.SenseInfoLength = RequestSenseLength;
    request.DataIn = ScsiIoctlDataIn;
    request.DataTransferLength = InquiryLength;
    request.DataBuffer = buffer.data();
    const uint8_t cdb[6] = {0x12, 0x00, 0x00, 0x00, InquiryLength, 0x00};
    std::memcpy(request.Cdb, cdb, sizeof cdb);
    IscsiLun named = m_target;
    named.m_nLun = lun;
    uint32_t systemError = 0;
    if (!Execute(request, timeOutSeconds, systemError)) {
        m_failure.m_strUrl = named.Redacted();
        return false;
    }
    // Peripheral qualifier 3: the target has no logical unit at this LUN.
    if (request.ScsiStatus != 0 || request.DataTransferLength == 0 || (buffer[0] >> 5) == 3) {
        m_failure = IscsiFailure{named.Redacted(), ErrorDevNotExist, "no logical unit at this LUN"};
        return false;
    }
    buffer.resize(request.DataTransferLength);
    m_mapTypes[lun] = buffer[0] & 0x1F;
    data = std::move(buffer);
    return true;
}

bool CSession::Execute(PassThroughRequest& request, int timeOutSeconds, uint32_t& systemError) {
    const std::string url = m_target.TargetUrl() + "/" + std::to_string(request.Lun);
    request.DataTransferLength = std::min(request.DataTransferLength, MaxTransferLength);
    // A session that went away is logged in again for the next command, within its time-out.
    if (m_pContext == nullptr && !Login(timeOutSeconds)) {
        m_failure.m_strUrl = url;
        systemError = m_failure.m_nSystemError;
        return false;
    }
    if (const uint32_t refusal = RefusalOf(request, AnyDeviceType); refusal != ErrorSuccess) {
        systemError = refusal;
        return false;
    }
    const bool dataIn =
        request.DataIn == ScsiIoctlDataIn && request.DataBuffer != nullptr && request.DataTransferLength != 0;
    scsi_task* task =
        Lib().create_task(request.CdbLength, request.Cdb, dataIn ? SCSI_XFER_READ : SCSI_XFER_NONE,
                          dataIn ? static_cast<int>(request.DataTransferLength) : 0);
    if (task == nullptr) {
        systemError = ErrorNotEnoughMemory;
        Fail(url, systemError, "not enough memory for a task", false);
        return false;
    }
    CommandState state;
    if (!Run(request.Lun, task, state, timeOutSeconds, url, systemError))
        return false;
    // A new session is a new I_T nexus, and every LUN reports that once as a unit attention
    // (29h: power on, reset or I_T nexus loss) to whatever command comes first. An initiator
    // consumes it while it logs in; here the command that met it is sent once more, and any other
    // unit attention reaches the caller.
    if (state.m_nStatus == SCSI_STATUS_CHECK_CONDITION && IsNexusLoss(state.m_abSense) &&
        m_setNexusReported.insert(request.Lun).second) {
        task = Lib().create_task(request.CdbLength, request.Cdb, dataIn ? SCSI_XFER_READ : SCSI_XFER_NONE,
                                 dataIn ? static_cast<int>(request.DataTransferLength) : 0);
        if (task == nullptr) {
            systemError = ErrorNotEnoughMemory;
            Fail(url, systemError, "not enough memory for a task", false);
            return false;
        }
        state = CommandState{};
        if (!Run(request.Lun, task, state, timeOutSeconds, url, systemError))
            return false;
    }
    return Complete(state, request, dataIn, timeOutSeconds, url, systemError);
}

bool CSession::Run(int lun, scsi_task* task, CommandState& state, int timeOutSeconds, const std::string& url,
                   uint32_t& systemError) {
    if (Lib().scsi_command_async(m_pContext, lun, task, OnCommand, nullptr, &state) != 0) {
        Lib().free_scsi_task(task);
        systemError = ErrorDeviceNotConnected;
        Fail(url, systemError, "the command could not be queued", true);
        Drop();
        return false;
    }
    const Wait wait = Serve(state.m_bDone, timeOutSeconds);
    if (wait != Wait::Done)
        Fail(url, wait == Wait::TimedOut ? ErrorSemTimeout : ErrorDeviceNotConnected,
             wait == Wait::TimedOut ? "command timed out after " + std::to_string(timeOutSeconds) + " s"
                                    : "connection dropped",
             wait == Wait::Dropped);
    if (wait != Wait::Done)
        Drop(); // before the task goes: a cancelled task is called back first
    Lib().free_scsi_task(task);
    if (wait != Wait::Done) {
        systemError = m_failure.m_nSystemError;
        return false;
    }
    return true;
}

bool CSession::Complete(const CommandState& state, PassThroughRequest& request, bool dataIn,
                        int timeOutSeconds, const std::string& url, uint32_t& systemError) {
    if (state.m_nStatus < 0 || state.m_nStatus > 0xFF) {
        if (state.m_nStatus == SCSI_STATUS_TIMEOUT) {
            Fail(url, ErrorSemTimeout, "command timed out after " + std::to_string(timeOutSeconds) + " s",
                 false);
            Drop();
        } else if (m_bBroken || state.m_nStatus == SCSI_STATUS_CANCELLED || m_pContext == nullptr ||
                   !Lib().is_logged_in(m_pContext)) {
            // Nothing here cancels a task: libiscsi does when it tears a failed connection down.
            Fail(url, ErrorDeviceNotConnected, "connection dropped", true);
            Drop();
        } else {
            Fail(url, ErrorIoDevice, "command failed", true);
        }
        systemError = m_failure.m_nSystemError;
        return false;
    }
    request.ScsiStatus = static_cast<uint8_t>(state.m_nStatus);
    const uint32_t count =
        dataIn ? static_cast<uint32_t>(std::min<size_t>(state.m_abData.size(), request.DataTransferLength))
               : 0;
    if (count != 0)
        std::memcpy(request.DataBuffer, state.m_abData.data(), count);
    request.DataTransferLength = count;
    const size_t senseCount =
        std::min<size_t>({state.m_abSense.size(), request.SenseInfoLength, sizeof request.SenseData});
    if (senseCount != 0)
        std::memcpy(request.SenseData, state.m_abSense.data(), senseCount);
    request.SenseInfoLength = static_cast<uint8_t>(senseCount);
    systemError = ErrorSuccess;
    return true;
}

} // namespace Iscsi

bool DiscoverIscsiLuns(const std::string& portal, int timeOutSeconds, std::vector<IscsiLun>& luns,
                       IscsiFailure& failure, std::vector<IscsiFailure>& failures) {
    timeOutSeconds = std::max(1, timeOutSeconds);
    IscsiLun base;
    std::string error;
    const std::string url = portal.starts_with("iscsi://") ? portal : "iscsi://" + portal;
    if (LoadLibIscsi(error) == nullptr) {
        failure = IscsiFailure{WithoutCredentials(url), ErrorNotSupported, error};
        return false;
    }
    if (!ParseWithLibrary(url, true, base, error)) {
        failure = IscsiFailure{WithoutCredentials(url), ErrorInvalidParameter, error};
        return false;
    }
    std::vector<std::string> targets;
    {
        Iscsi::CSession discovery(base);
        if (!discovery.Login(timeOutSeconds, true) || !discovery.SendTargets(timeOutSeconds, targets)) {
            failure = discovery.LastFailure();
            return false;
        }
        discovery.Logout(timeOutSeconds);
    }
    for (const std::string& name : targets) {
        IscsiLun target = base;
        target.m_strTarget = name;
        Iscsi::CSession session(target);
        if (!session.Login(timeOutSeconds)) {
            failures.push_back(session.LastFailure());
            continue;
        }
        // REPORT LUNS goes to LUN 0, which every target answers for its whole set.
        std::vector<uint8_t> list(ReportLunsLength, 0);
        PassThroughRequest request;
        request.Length = RequestBlockLength;
        request.CdbLength = 12;
        request.SenseInfoLength = RequestSenseLength;
        request.DataIn = ScsiIoctlDataIn;
        request.DataTransferLength = ReportLunsLength;
        request.DataBuffer = list.data();
        const uint8_t cdb[12] = {0xA0, 0, 0, 0, 0, 0, 0, 0, ReportLunsLength >> 8, ReportLunsLength & 0xFF,
                                 0,    0};
        std::memcpy(request.Cdb, cdb, sizeof cdb);
        uint32_t systemError = 0;
        if (!session.Execute(request, timeOutSeconds, systemError)) {
            failures.push_back(session.LastFailure());
            continue;
        }
        if (request.ScsiStatus != 0 || request.DataTransferLength < 8) {
            failures.push_back(IscsiFailure{target.TargetUrl(), ErrorInvalidFunction, "REPORT LUNS failed"});
            session.Logout(timeOutSeconds);
            continue;
        }
        const size_t listLength =
            (size_t{list[0]} << 24) | (size_t{list[1]} << 16) | (size_t{list[2]} << 8) | list[3];
        const size_t end = std::min<size_t>(8 + listLength, request.DataTransferLength);
        for (size_t at = 8; at + 8 <= end; at += 8) {
            // Peripheral (00b) and flat (01b) addressing of a single-level LUN; what lies beyond
            // 255 cannot be addressed by a pass-through request.
            const unsigned method = list[at] >> 6;
            if (method > 1)
                continue;
            const int number = static_cast<int>(((list[at] & 0x3F) << 8) | list[at + 1]);
            if (method == 0 && (list[at] & 0x3F) != 0)
                continue; // a bus number: a LUN behind a bridge
            if (number > 255)
                continue;
            IscsiLun lun = target;
            lun.m_nLun = number;
            luns.push_back(lun);
        }
        session.Logout(timeOutSeconds);
    }
    return true;
}

} // namespace DeviceAccess
