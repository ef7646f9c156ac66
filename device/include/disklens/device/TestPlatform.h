// A platform made of plain data, for tests of enumeration, execution and everything above them.
#pragma once

#include "disklens/device/Platform.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DeviceAccess {

class CTestPlatform : public CPlatform {
public:
    struct Interface {
        InterfaceClass m_class = InterfaceClass::Disk;
        std::string m_strPath;
        bool m_bOpenFails = false;
        std::optional<StorageDeviceDescriptor> m_descriptor; // none: the descriptor query fails
        bool m_bMultiPath = false;
    };
    struct Port {
        int m_nNumber = 0;
        bool m_bOpenFails = false;
        bool m_bAnswers = true; // false: GetPortUnits fails
        int m_nBusType = 0;     // 0: the adapter query fails
        std::vector<PortUnit> m_arrUnits;
    };
    // A request as the platform received it, with the handle it came on.
    struct Call {
        DeviceHandle m_hDevice = InvalidHandle;
        PassThroughRequest m_request;
    };
    // Answers one request; returns 1 or 0 and sets systemError, like PassThrough. Without one,
    // every request fails with ErrorInvalidFunction.
    using Responder = std::function<int(DeviceHandle, PassThroughRequest&, uint32_t&)>;

    std::vector<Interface> m_arrInterfaces;
    std::map<std::string, std::vector<std::string>> m_mapConfigured; // setting entry -> paths
    std::vector<Port> m_arrPorts;
    Responder m_fnRespond;

    std::vector<Call> m_arrCalls;
    std::vector<DeviceHandle> m_arrClosed;

    // The path or port number a handle was opened on.
    std::string PathOf(DeviceHandle handle) const;
    int OpenHandleCount() const { return static_cast<int>(m_mapOpen.size()); }

    std::vector<std::string> ListInterfaces(InterfaceClass interfaceClass) override;
    std::vector<std::string> ListConfiguredInterfaces(const std::string& entry) override;
    DeviceHandle Open(const std::string& path, uint32_t& systemError) override;
    std::vector<int> ListPorts() override;
    std::string PortPath(int port) override;
    DeviceHandle OpenPort(int port, uint32_t& systemError) override;
    bool GetPortUnits(DeviceHandle port, std::vector<PortUnit>& units) override;
    void Close(DeviceHandle handle) override;
    bool QueryDeviceDescriptor(DeviceHandle handle, StorageDeviceDescriptor& descriptor) override;
    bool QueryAdapterBusType(DeviceHandle port, int& busType) override;
    bool IsMultiPathMember(const std::string& path) override;
    int PassThrough(DeviceHandle handle, PassThroughRequest& request, uint32_t& systemError) override;

private:
    const Interface* FindInterface(const std::string& path) const;
    const Port* FindPort(DeviceHandle handle) const;

    std::map<DeviceHandle, std::string> m_mapOpen; // handle -> path ("port:N" for ports)
    DeviceHandle m_hNext = 100;
};

} // namespace DeviceAccess
