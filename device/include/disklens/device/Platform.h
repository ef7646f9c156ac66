// The thin operating-system layer under device access. Enumeration and execution above it are
// the same on every system; a back-end supplies the few calls below (Linux sysfs and SG_IO,
// a replay file, a test double).
#pragma once

#include "disklens/device/PassThrough.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DeviceAccess {

// An open device node or port, issued by a back-end and only meaningful to it.
using DeviceHandle = std::intptr_t;
inline constexpr DeviceHandle InvalidHandle = -1;

// The storage interface classes, in the order enumeration visits them.
enum class InterfaceClass {
    CdRom,         // GUID_DEVINTERFACE_CDROM; Linux: units bound to sr
    Disk,          // GUID_DEVINTERFACE_DISK; Linux: sd
    Tape,          // GUID_DEVINTERFACE_TAPE; Linux: st, through the non-rewinding /dev/nstN
    MediumChanger, // GUID_DEVINTERFACE_MEDIUMCHANGER; Linux: ch
    CdChanger,     // GUID_DEVINTERFACE_CDCHANGER; nothing on Linux
    ChangerSetup,  // the medium-changer setup class used as an interface class; nothing on Linux
};
inline constexpr InterfaceClass EnumeratedClasses[] = {
    InterfaceClass::CdRom,         InterfaceClass::Disk,      InterfaceClass::Tape,
    InterfaceClass::MediumChanger, InterfaceClass::CdChanger, InterfaceClass::ChangerSetup,
};

// What the system itself knows about a unit (Windows: the storage device descriptor; Linux: the
// unit's sysfs attributes vendor, model, rev and type). Strings are raw, untrimmed.
struct StorageDeviceDescriptor {
    std::string m_strVendorId;
    std::string m_strProductId;
    std::string m_strRevision;
    int m_nDeviceType = -1;
    int m_nBusType = 0;
};

// One logical unit that a port (SCSI host) found.
struct PortUnit {
    int m_nPathId = 0; // bus / channel
    int m_nTargetId = 0;
    int m_nLun = 0;
    bool m_bClaimed = false;          // an upper-level driver owns it; it is listed through its interface
    std::vector<uint8_t> m_abInquiry; // the standard INQUIRY data the port holds, as much as it has
};

class CPlatform {
public:
    virtual ~CPlatform() = default;

    // An enumeration begins: what a back-end read of the system for the previous one is stale.
    virtual void BeginEnumeration() {}

    // Device paths of the members of an interface class, in the system's member order.
    virtual std::vector<std::string> ListInterfaces(InterfaceClass interfaceClass) = 0;
    // Device paths for one entry of the user's extra-interface setting (Linux: a device node).
    virtual std::vector<std::string> ListConfiguredInterfaces(const std::string& entry) = 0;
    // Opens a device path for pass-through; InvalidHandle and `systemError` set on failure. A
    // back-end may hold the node itself only while a command runs: the handle names the device.
    virtual DeviceHandle Open(const std::string& path, uint32_t& systemError) = 0;

    // Port numbers in ascending order.
    virtual std::vector<int> ListPorts() = 0;
    // The path a port device records as its device path.
    virtual std::string PortPath(int port) = 0;
    virtual DeviceHandle OpenPort(int port, uint32_t& systemError) = 0;
    // The units the port found, in bus, target and LUN order; false when the port does not answer.
    virtual bool GetPortUnits(DeviceHandle port, std::vector<PortUnit>& units) = 0;

    virtual void Close(DeviceHandle handle) = 0;

    // False when the system has no descriptor for the device behind `handle`.
    virtual bool QueryDeviceDescriptor(DeviceHandle handle, StorageDeviceDescriptor& descriptor) = 0;
    // Storage bus type of the adapter behind a port handle; false when unknown.
    virtual bool QueryAdapterBusType(DeviceHandle port, int& busType) = 0;
    // Whether a device path is one path of a multi-path device (Windows: \\?\mpio...; Linux: an
    // sd unit held by a dm-multipath map).
    virtual bool IsMultiPathMember(const std::string& path) = 0;

    // Sends one request. For a port handle, PathId, TargetId and Lun name the unit. Returns 1 on
    // success (the command completed, whatever its SCSI status) and 0 with `systemError` set on
    // failure. Must refuse anything but ScsiIoctlDataIn and ScsiIoctlDataUnspecified.
    virtual int PassThrough(DeviceHandle handle, PassThroughRequest& request, uint32_t& systemError) = 0;

    // Whether this user may send commands to at least one unit that enumeration (with
    // `extraInterfaces`) would list: read access to its node. Judged from the nodes' permissions
    // alone, so nothing is opened and nothing sent. A back-end without rights says yes.
    virtual bool CanReachAnyDevice(const std::vector<std::string>& extraInterfaces) {
        (void)extraInterfaces;
        return true;
    }

    // Whether answers come from the copies the kernel keeps of what each unit reported when it
    // was attached (Linux: the inquiry and vpd_pg* files in sysfs), not from the devices.
    virtual bool AnswersFromKernelCache() const { return false; }
};

} // namespace DeviceAccess
