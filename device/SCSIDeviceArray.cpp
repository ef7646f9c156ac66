// The device list and the two enumeration paths: interfaces first, then the ports' unclaimed units.
#include "disklens/device/SCSIDevice.h"

namespace DeviceAccess {

CSCSIDeviceArray::CSCSIDeviceArray(std::shared_ptr<CPlatform> platform) : m_pPlatform(std::move(platform)) {}

CSCSIDeviceArray::~CSCSIDeviceArray() {
    RemoveAll();
}

void CSCSIDeviceArray::RemoveAll() {
    m_arrDevices.clear();
    for (auto& [port, handle] : m_mapPortHandles) {
        if (handle != InvalidHandle)
            m_pPlatform->Close(handle);
    }
    m_mapPortHandles.clear();
}

void CSCSIDeviceArray::Enumerate(const std::vector<std::string>& extraInterfaces) {
    RemoveAll();
    m_pPlatform->BeginEnumeration();
    EnumerateInterfaces(extraInterfaces);
    EnumeratePorts();
}

int CSCSIDeviceArray::AddDevice(std::unique_ptr<CSCSIDevice> device) {
    if (!device)
        return 0;
    m_arrDevices.push_back(std::move(device));
    return 1;
}

CSCSIDevice* CSCSIDeviceArray::GetAt(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_arrDevices[static_cast<size_t>(index)].get();
}

void CSCSIDeviceArray::AddInterface(const std::string& path) {
    uint32_t systemError = 0;
    const DeviceHandle handle = m_pPlatform->Open(path, systemError);
    if (handle == InvalidHandle)
        return;
    auto device = std::make_unique<CSCSIDeviceSetupDi>(*m_pPlatform, path, handle);
    // A unit that tells nothing about itself is of no use in the list; its handle closes with it.
    if (!device->IdentifyFromDescriptor() && !device->InquireDevice(0))
        return;
    device->QueryBusType();
    device->m_bMultiPath = m_pPlatform->IsMultiPathMember(path);
    AddDevice(std::move(device));
}

void CSCSIDeviceArray::EnumerateInterfaces(const std::vector<std::string>& extraInterfaces) {
    // A unit with interfaces of two classes is listed once per interface, as the system shows it.
    for (InterfaceClass interfaceClass : EnumeratedClasses) {
        for (const std::string& path : m_pPlatform->ListInterfaces(interfaceClass))
            AddInterface(path);
    }
    for (const std::string& entry : extraInterfaces) {
        for (const std::string& path : m_pPlatform->ListConfiguredInterfaces(entry))
            AddInterface(path);
    }
}

void CSCSIDeviceArray::EnumeratePorts() {
    for (int port : m_pPlatform->ListPorts()) {
        const auto slot = m_mapPortHandles.find(port);
        if (slot != m_mapPortHandles.end() && slot->second != InvalidHandle)
            break; // enumerated before and not cleared by RemoveAll
        uint32_t systemError = 0;
        const DeviceHandle handle = m_pPlatform->OpenPort(port, systemError);
        if (handle == InvalidHandle)
            continue;
        // The port handle stays open until RemoveAll, even when the port yields no device.
        m_mapPortHandles[port] = handle;
        std::vector<PortUnit> units;
        if (!m_pPlatform->GetPortUnits(handle, units))
            continue;
        const std::string portPath = m_pPlatform->PortPath(port);
        for (const PortUnit& unit : units) {
            if (unit.m_bClaimed)
                continue; // listed through its class driver's interface
            auto device = std::make_unique<CSCSIDeviceSCSIx>(*m_pPlatform, portPath, handle, port,
                                                             unit.m_nPathId, unit.m_nTargetId, unit.m_nLun);
            if (unit.m_abInquiry.size() >= 36)
                device->IdentifyFromInquiry(unit.m_abInquiry.data(),
                                            static_cast<int>(unit.m_abInquiry.size()));
            else if (!device->InquireDevice(0))
                continue;
            device->QueryBusType();
            AddDevice(std::move(device));
        }
    }
}

} // namespace DeviceAccess
