// Device records and the device list: every SCSI-addressable unit of the machine that commands
// can be sent to, found on the interface path and then the port path.
#pragma once

#include "disklens/device/PassThrough.h"
#include "disklens/device/Platform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DeviceAccess {

class CSCSIDevice {
public:
    CSCSIDevice(CPlatform& platform, std::string devicePath);
    virtual ~CSCSIDevice() = default;
    CSCSIDevice(const CSCSIDevice&) = delete;
    CSCSIDevice& operator=(const CSCSIDevice&) = delete;

    // 1 for a unit reached through its port's handle and its address, 0 for an opened interface.
    virtual int IsPortDevice() const = 0;
    virtual DeviceHandle GetHandle() const = 0;
    // Issues one request; returns 1 when it completed (whatever its SCSI status), else 0 with
    // `systemError` set and DataTransferLength 0. A data-out request is refused (ErrorWriteProtect).
    // DataBuffer is the caller's again on return, whatever the outcome.
    virtual int ExecutePassThrough(PassThroughRequest& request, uint32_t& systemError) = 0;

    std::string GetVendorId() const { return m_strVendorId; }
    std::string GetProductId() const { return m_strProductId; }
    std::string GetRevision() const { return m_strRevision; }
    // "vendor product", with " Multi-Path Device" for one path of a multi-path disk.
    std::string GetDisplayName() const;
    // Reads 96 bytes of standard INQUIRY data. keepIdentity 1 leaves vendor, product, revision
    // and type alone. Returns 1 on GOOD status; the record is unchanged on failure.
    int InquireDevice(int keepIdentity);
    // A processor whose INQUIRY data names a SAF-TE enclosure (bytes 44-49 "SAF-TE"). Sends an
    // INQUIRY (keeping the identity) when a processor's INQUIRY copy stops short of those bytes;
    // the answer, a failed INQUIRY's included, is kept for the device's lifetime.
    bool IsSafteDevice();

    // Identity from what the system knows of the unit; true when vendor or product is known.
    bool IdentifyFromDescriptor();
    // Identity from standard INQUIRY data (as many bytes as `length`, at most 96 kept).
    void IdentifyFromInquiry(const uint8_t* data, int length);
    // Storage bus type, asked of the system when still unknown.
    void QueryBusType();

    std::string m_strDevicePath;
    int m_bAddressKnown = 0;
    int m_nPortNumber = -1;
    int m_nPathId = -1;
    int m_nTargetId = -1;
    int m_nLun = -1;
    int m_nDeviceType = -1;
    std::string m_strVendorId;
    std::string m_strProductId;
    std::string m_strRevision;
    int m_nBusType = 0;
    bool m_bInquiryValid = false;
    uint8_t m_abInquiry[96] = {};
    int m_nInquiryLength = 0; // bytes of m_abInquiry read: a port's copy, or 96 after InquireDevice
    std::unique_ptr<StorageDeviceDescriptor> m_pDeviceDescriptor; // read once, then cached
    bool m_bMultiPath = false;

protected:
    bool JudgeSafte();
    bool m_bSafteAsked = false; // IsSafteDevice has its answer in m_bSafte
    bool m_bSafte = false;

    // Steps shared by both kinds: the length/buffer rule, the call, DataBuffer put back.
    int Issue(PassThroughRequest& request, uint32_t& systemError);

    CPlatform& m_platform;
};

// A unit opened through its own interface path; owns its handle.
class CSCSIDeviceSetupDi : public CSCSIDevice {
public:
    CSCSIDeviceSetupDi(CPlatform& platform, std::string devicePath, DeviceHandle handle);
    ~CSCSIDeviceSetupDi() override;

    int IsPortDevice() const override { return 0; }
    DeviceHandle GetHandle() const override { return m_hDevice; }
    int ExecutePassThrough(PassThroughRequest& request, uint32_t& systemError) override;

    DeviceHandle m_hDevice;
};

// A unit reached through its port's handle, which the device list owns and shares.
class CSCSIDeviceSCSIx : public CSCSIDevice {
public:
    CSCSIDeviceSCSIx(CPlatform& platform, std::string portPath, DeviceHandle portHandle, int port, int pathId,
                     int targetId, int lun);

    int IsPortDevice() const override { return 1; }
    DeviceHandle GetHandle() const override { return m_hDevice; }
    int ExecutePassThrough(PassThroughRequest& request, uint32_t& systemError) override;

    DeviceHandle m_hDevice;
};

// The device list, in the order of discovery. Indices stay valid until the next enumeration.
class CSCSIDeviceArray {
public:
    explicit CSCSIDeviceArray(std::shared_ptr<CPlatform> platform);
    ~CSCSIDeviceArray();
    CSCSIDeviceArray(const CSCSIDeviceArray&) = delete;
    CSCSIDeviceArray& operator=(const CSCSIDeviceArray&) = delete;

    // Deletes every record and closes every port handle.
    void RemoveAll();
    // Interface classes in their fixed order, then each entry of `extraInterfaces` (Linux: device
    // nodes from the user's configuration).
    void EnumerateInterfaces(const std::vector<std::string>& extraInterfaces = {});
    // Unclaimed units of every port. Does nothing while port handles from an earlier call are open.
    void EnumeratePorts();
    // RemoveAll, EnumerateInterfaces, EnumeratePorts.
    void Enumerate(const std::vector<std::string>& extraInterfaces = {});

    // Appends a record; refuses a null pointer (returns 0); 1 when added.
    int AddDevice(std::unique_ptr<CSCSIDevice> device);
    int GetCount() const { return static_cast<int>(m_arrDevices.size()); }
    CSCSIDevice* GetAt(int index) const;
    CSCSIDevice& operator[](int index) const { return *GetAt(index); }

    CPlatform& Platform() const { return *m_pPlatform; }

private:
    void AddInterface(const std::string& path);

    std::shared_ptr<CPlatform> m_pPlatform; // declared first: outlives the records
    std::vector<std::unique_ptr<CSCSIDevice>> m_arrDevices;
    std::map<int, DeviceHandle> m_mapPortHandles; // every port, not only 0 to 19
};

} // namespace DeviceAccess
