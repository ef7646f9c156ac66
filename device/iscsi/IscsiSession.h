// One iSCSI session to one target, as the iSCSI platform and discovery use it.
#pragma once

#include "disklens/device/IscsiPlatform.h"
#include "disklens/device/PassThrough.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct iscsi_context;
struct scsi_task;

namespace DeviceAccess::Iscsi {

// What the last callback of a connect, login, logout or SendTargets reported. Lives as long as
// its session: libiscsi may call a connect callback again when the connection ends.
struct CallState {
    bool m_bDone = false;
    int m_nStatus = 0;
    bool m_bConnected = false; // the TCP connection stood when the login went out
    std::vector<std::string> m_arrTargets;
};

// What came back for one task.
struct CommandState {
    bool m_bDone = false;
    int m_nStatus = 0;
    std::vector<uint8_t> m_abData;
    std::vector<uint8_t> m_abSense;
};

class CSession {
public:
    // `target`'s LUN is not used: LUNs are added one by one.
    explicit CSession(IscsiLun target);
    ~CSession();
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    const IscsiLun& Target() const { return m_target; }
    void AddLun(int lun);
    const std::vector<int>& Luns() const { return m_arrLuns; }

    // Connects and logs in (a normal session, or a discovery session). False with LastFailure().
    bool Login(int timeOutSeconds, bool discovery = false);
    // Logs out, within the time-out, and drops the connection.
    void Logout(int timeOutSeconds);
    // SendTargets on a discovery session: the target names.
    bool SendTargets(int timeOutSeconds, std::vector<std::string>& targets);

    // Standard INQUIRY (96 bytes) of `lun`; remembers the unit's type. False with LastFailure()
    // when the LUN does not answer or holds no logical unit.
    bool Inquire(int lun, int timeOutSeconds, std::vector<uint8_t>& data);
    // The peripheral device type INQUIRY gave for `lun`; AnyDeviceType when it was not asked.
    int DeviceTypeOf(int lun) const;
    // Runs one vetted request on request.Lun. True when the command completed (whatever its
    // status); false with `systemError` and LastFailure() set.
    bool Execute(PassThroughRequest& request, int timeOutSeconds, uint32_t& systemError);

    const IscsiFailure& LastFailure() const { return m_failure; }

private:
    enum class Wait { Done, TimedOut, Dropped };
    // Services the connection until `done` or the deadline.
    Wait Serve(const bool& done, int timeOutSeconds);
    // Queues `task` (which it frees) and waits for it. False with LastFailure() when it did not complete.
    bool Run(int lun, scsi_task* task, CommandState& state, int timeOutSeconds, const std::string& url,
             uint32_t& systemError);
    // Puts a completed task's status, data and sense into the request.
    bool Complete(const CommandState& state, PassThroughRequest& request, bool dataIn, int timeOutSeconds,
                  const std::string& url, uint32_t& systemError);
    void Fail(const std::string& url, uint32_t systemError, const std::string& what, bool withLibraryText);
    void Drop();

    IscsiLun m_target;
    std::vector<int> m_arrLuns;
    std::map<int, int> m_mapTypes;
    std::set<int> m_setNexusReported; // LUNs whose unit attention of this session's nexus was met
    iscsi_context* m_pContext = nullptr;
    bool m_bBroken = false; // the connection failed under libiscsi; it is dropped once its tasks are read
    CallState m_call;
    IscsiFailure m_failure;
};

} // namespace DeviceAccess::Iscsi
