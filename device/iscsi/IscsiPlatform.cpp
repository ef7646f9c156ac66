// The iSCSI back-end: one libiscsi session per target, driven through its non-blocking interface
// with poll, so that no connect, login or command waits longer than its time-out. A dropped
// session is not reconnected behind the caller's back: the command fails, the next one logs in
// again.
#include "disklens/device/IscsiPlatform.h"

#include "IscsiSession.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace DeviceAccess {

namespace {

using Iscsi::CSession;

class CIscsiPlatformImpl : public CIscsiPlatform {
public:
    CIscsiPlatformImpl(std::shared_ptr<CPlatform> local, std::vector<IscsiLun> luns, int timeOutSeconds)
        : m_pLocal(std::move(local)), m_nTimeOut(std::max(1, timeOutSeconds)) {
        for (const IscsiLun& lun : luns) {
            auto same = std::find_if(m_arrSessions.begin(), m_arrSessions.end(), [&lun](const auto& session) {
                return session->Target().m_strPortal == lun.m_strPortal &&
                       session->Target().m_strTarget == lun.m_strTarget &&
                       session->Target().m_strUser == lun.m_strUser &&
                       session->Target().m_strPassword == lun.m_strPassword;
            });
            if (same == m_arrSessions.end()) {
                m_arrSessions.push_back(std::make_unique<CSession>(lun));
                same = std::prev(m_arrSessions.end());
            }
            (*same)->AddLun(lun.m_nLun);
        }
    }

    void BeginEnumeration() override {
        m_arrFailures.clear();
        if (m_pLocal)
            m_pLocal->BeginEnumeration();
    }

    std::vector<std::string> ListInterfaces(InterfaceClass interfaceClass) override {
        return m_pLocal ? m_pLocal->ListInterfaces(interfaceClass) : std::vector<std::string>{};
    }
    std::vector<std::string> ListConfiguredInterfaces(const std::string& entry) override {
        return m_pLocal ? m_pLocal->ListConfiguredInterfaces(entry) : std::vector<std::string>{};
    }
    DeviceHandle Open(const std::string& path, uint32_t& systemError) override {
        if (!m_pLocal) {
            systemError = ErrorFileNotFound;
            return InvalidHandle;
        }
        return Wrap(m_pLocal->Open(path, systemError), -1);
    }

    std::vector<int> ListPorts() override {
        std::vector<int> ports = m_pLocal ? m_pLocal->ListPorts() : std::vector<int>{};
        // The sessions follow the machine's own hosts, so that no address is given twice.
        m_nFirstSessionPort = ports.empty() ? 0 : ports.back() + 1;
        for (size_t i = 0; i < m_arrSessions.size(); ++i)
            ports.push_back(m_nFirstSessionPort + static_cast<int>(i));
        return ports;
    }
    std::string PortPath(int port) override {
        if (CSession* session = SessionOfPort(port))
            return session->Target().TargetUrl();
        return m_pLocal ? m_pLocal->PortPath(port) : std::string();
    }
    DeviceHandle OpenPort(int port, uint32_t& systemError) override {
        CSession* session = SessionOfPort(port);
        if (session == nullptr)
            return m_pLocal ? Wrap(m_pLocal->OpenPort(port, systemError), -1) : InvalidHandle;
        if (!session->Login(m_nTimeOut)) {
            m_arrFailures.push_back(session->LastFailure());
            systemError = session->LastFailure().m_nSystemError;
            return InvalidHandle;
        }
        return Wrap(InvalidHandle, port - m_nFirstSessionPort);
    }
    bool GetPortUnits(DeviceHandle port, std::vector<PortUnit>& units) override {
        const Handle* handle = Find(port);
        if (handle == nullptr)
            return false;
        if (handle->m_nSession < 0)
            return m_pLocal->GetPortUnits(handle->m_hLocal, units);
        CSession& session = *m_arrSessions[static_cast<size_t>(handle->m_nSession)];
        for (int lun : session.Luns()) {
            std::vector<uint8_t> inquiry;
            if (!session.Inquire(lun, m_nTimeOut, inquiry)) {
                m_arrFailures.push_back(session.LastFailure());
                continue;
            }
            PortUnit unit;
            unit.m_nLun = lun;
            unit.m_abInquiry = std::move(inquiry);
            units.push_back(std::move(unit));
        }
        return true;
    }

    void Close(DeviceHandle handle) override {
        const auto found = m_mapHandles.find(handle);
        if (found == m_mapHandles.end())
            return;
        if (found->second.m_nSession >= 0)
            m_arrSessions[static_cast<size_t>(found->second.m_nSession)]->Logout(m_nTimeOut);
        else
            m_pLocal->Close(found->second.m_hLocal);
        m_mapHandles.erase(found);
    }

    bool QueryDeviceDescriptor(DeviceHandle handle, StorageDeviceDescriptor& descriptor) override {
        const Handle* found = Find(handle);
        return found != nullptr && found->m_nSession < 0 &&
               m_pLocal->QueryDeviceDescriptor(found->m_hLocal, descriptor);
    }
    bool QueryAdapterBusType(DeviceHandle port, int& busType) override {
        const Handle* found = Find(port);
        if (found == nullptr)
            return false;
        if (found->m_nSession < 0)
            return m_pLocal->QueryAdapterBusType(found->m_hLocal, busType);
        busType = BusTypeIscsi;
        return true;
    }
    bool IsMultiPathMember(const std::string& path) override {
        return m_pLocal && m_pLocal->IsMultiPathMember(path);
    }

    int PassThrough(DeviceHandle handle, PassThroughRequest& request, uint32_t& systemError) override {
        const Handle* found = Find(handle);
        if (found == nullptr) {
            systemError = ErrorInvalidHandle;
            return 0;
        }
        if (found->m_nSession < 0)
            return m_pLocal->PassThrough(found->m_hLocal, request, systemError);
        CSession& session = *m_arrSessions[static_cast<size_t>(found->m_nSession)];
        // The unit's type decides what an operation code means; a LUN not listed is checked
        // against the table alone and then refused by the session.
        if (const uint32_t refusal = RefusalOf(request, session.DeviceTypeOf(request.Lun));
            refusal != ErrorSuccess) {
            systemError = refusal;
            return 0;
        }
        const int timeOut = request.TimeOutValue == 0
                                ? m_nTimeOut
                                : std::min<int>(m_nTimeOut, static_cast<int>(request.TimeOutValue));
        return session.Execute(request, timeOut, systemError) ? 1 : 0;
    }

    bool CanReachAnyDevice(const std::vector<std::string>& extraInterfaces) override {
        // A LUN over the network needs no right on this machine.
        return !m_arrSessions.empty() || (m_pLocal && m_pLocal->CanReachAnyDevice(extraInterfaces));
    }

    std::vector<IscsiFailure> Failures() const override { return m_arrFailures; }
    IscsiFailure LastFailure(DeviceHandle handle) const override {
        const auto found = m_mapHandles.find(handle);
        if (found == m_mapHandles.end() || found->second.m_nSession < 0)
            return {};
        return m_arrSessions[static_cast<size_t>(found->second.m_nSession)]->LastFailure();
    }

private:
    // A handle of this platform: a local back-end's handle, or a session.
    struct Handle {
        DeviceHandle m_hLocal = InvalidHandle;
        int m_nSession = -1;
    };

    DeviceHandle Wrap(DeviceHandle local, int session) {
        if (session < 0 && local == InvalidHandle)
            return InvalidHandle;
        m_mapHandles[m_hNext] = Handle{local, session};
        return m_hNext++;
    }
    const Handle* Find(DeviceHandle handle) const {
        const auto found = m_mapHandles.find(handle);
        return found == m_mapHandles.end() ? nullptr : &found->second;
    }
    CSession* SessionOfPort(int port) const {
        const int index = port - m_nFirstSessionPort;
        if (m_nFirstSessionPort < 0 || index < 0 || index >= static_cast<int>(m_arrSessions.size()))
            return nullptr;
        return m_arrSessions[static_cast<size_t>(index)].get();
    }

    std::shared_ptr<CPlatform> m_pLocal;
    int m_nTimeOut;
    std::vector<std::unique_ptr<CSession>> m_arrSessions;
    int m_nFirstSessionPort = -1; // known once the ports were listed
    std::map<DeviceHandle, Handle> m_mapHandles;
    DeviceHandle m_hNext = 1;
    std::vector<IscsiFailure> m_arrFailures;
};

} // namespace

std::shared_ptr<CIscsiPlatform> CreateIscsiPlatform(std::shared_ptr<CPlatform> local,
                                                    std::vector<IscsiLun> luns, int timeOutSeconds) {
    return std::make_shared<CIscsiPlatformImpl>(std::move(local), std::move(luns), timeOutSeconds);
}

} // namespace DeviceAccess
