// The test double: interfaces, ports and answers given as data; every request is kept.
#include "disklens/device/TestPlatform.h"

#include "disklens/device/SystemErrors.h"

#include <algorithm>

namespace DeviceAccess {

namespace {
const std::string PortPrefix = "port:";
}

std::vector<std::string> CTestPlatform::ListInterfaces(InterfaceClass interfaceClass) {
    std::vector<std::string> paths;
    for (const Interface& item : m_arrInterfaces) {
        if (item.m_class == interfaceClass)
            paths.push_back(item.m_strPath);
    }
    return paths;
}

std::vector<std::string> CTestPlatform::ListConfiguredInterfaces(const std::string& entry) {
    const auto found = m_mapConfigured.find(entry);
    return found == m_mapConfigured.end() ? std::vector<std::string>() : found->second;
}

const CTestPlatform::Interface* CTestPlatform::FindInterface(const std::string& path) const {
    for (const Interface& item : m_arrInterfaces) {
        if (item.m_strPath == path)
            return &item;
    }
    return nullptr;
}

const CTestPlatform::Port* CTestPlatform::FindPort(DeviceHandle handle) const {
    const std::string path = PathOf(handle);
    if (path.rfind(PortPrefix, 0) != 0)
        return nullptr;
    const int number = std::stoi(path.substr(PortPrefix.size()));
    for (const Port& port : m_arrPorts) {
        if (port.m_nNumber == number)
            return &port;
    }
    return nullptr;
}

DeviceHandle CTestPlatform::Open(const std::string& path, uint32_t& systemError) {
    const Interface* item = FindInterface(path);
    if (item == nullptr || item->m_bOpenFails) {
        systemError = item == nullptr ? ErrorFileNotFound : ErrorAccessDenied;
        return InvalidHandle;
    }
    m_mapOpen[m_hNext] = path;
    return m_hNext++;
}

std::vector<int> CTestPlatform::ListPorts() {
    std::vector<int> numbers;
    for (const Port& port : m_arrPorts)
        numbers.push_back(port.m_nNumber);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string CTestPlatform::PortPath(int port) {
    return "scsi" + std::to_string(port) + ":";
}

DeviceHandle CTestPlatform::OpenPort(int number, uint32_t& systemError) {
    for (const Port& port : m_arrPorts) {
        if (port.m_nNumber != number)
            continue;
        if (port.m_bOpenFails)
            break;
        m_mapOpen[m_hNext] = PortPrefix + std::to_string(number);
        return m_hNext++;
    }
    systemError = ErrorFileNotFound;
    return InvalidHandle;
}

bool CTestPlatform::GetPortUnits(DeviceHandle handle, std::vector<PortUnit>& units) {
    const Port* port = FindPort(handle);
    if (port == nullptr || !port->m_bAnswers)
        return false;
    units = port->m_arrUnits;
    return true;
}

void CTestPlatform::Close(DeviceHandle handle) {
    m_arrClosed.push_back(handle);
    m_mapOpen.erase(handle);
}

std::string CTestPlatform::PathOf(DeviceHandle handle) const {
    const auto found = m_mapOpen.find(handle);
    return found == m_mapOpen.end() ? std::string() : found->second;
}

bool CTestPlatform::QueryDeviceDescriptor(DeviceHandle handle, StorageDeviceDescriptor& descriptor) {
    const Interface* item = FindInterface(PathOf(handle));
    if (item == nullptr || !item->m_descriptor)
        return false;
    descriptor = *item->m_descriptor;
    return true;
}

bool CTestPlatform::QueryAdapterBusType(DeviceHandle handle, int& busType) {
    const Port* port = FindPort(handle);
    if (port == nullptr || port->m_nBusType == 0)
        return false;
    busType = port->m_nBusType;
    return true;
}

bool CTestPlatform::IsMultiPathMember(const std::string& path) {
    const Interface* item = FindInterface(path);
    return item != nullptr && item->m_bMultiPath;
}

int CTestPlatform::PassThrough(DeviceHandle handle, PassThroughRequest& request, uint32_t& systemError) {
    m_arrCalls.push_back({handle, request});
    if (m_mapOpen.find(handle) == m_mapOpen.end()) {
        systemError = ErrorInvalidHandle;
        return 0;
    }
    if (!m_fnRespond) {
        systemError = ErrorInvalidFunction;
        return 0;
    }
    return m_fnRespond(handle, request, systemError);
}

} // namespace DeviceAccess
