// Writing devices and their exchanges in the replay format.
#include "ReplayFormat.h"
#include "disklens/device/HexBytes.h"
#include "disklens/device/OutputFile.h"
#include "disklens/device/Replay.h"
#include "disklens/device/SCSIDevice.h"

#include <nlohmann/json.hpp>

namespace DeviceAccess {

int CReplayWriter::AddDevice(const CSCSIDevice& device) {
    Device item;
    item.m_strPath = device.m_strDevicePath;
    item.m_strVendorId = device.m_strVendorId;
    item.m_strProductId = device.m_strProductId;
    item.m_strRevision = device.m_strRevision;
    item.m_nDeviceType = device.m_nDeviceType;
    item.m_nBusType = device.m_nBusType;
    item.m_bMultiPath = device.m_bMultiPath;
    item.m_bPortDevice = device.IsPortDevice() != 0;
    item.m_nPortNumber = device.m_nPortNumber;
    item.m_nPathId = device.m_nPathId;
    item.m_nTargetId = device.m_nTargetId;
    item.m_nLun = device.m_nLun;
    m_arrDevices.push_back(std::move(item));
    return static_cast<int>(m_arrDevices.size()) - 1;
}

void CReplayWriter::AddExchange(int deviceIndex, const CSCSIExchange& exchange) {
    if (deviceIndex < 0 || deviceIndex >= static_cast<int>(m_arrDevices.size()))
        return;
    auto& exchanges = m_arrDevices[static_cast<size_t>(deviceIndex)].m_arrExchanges;
    for (CSCSIExchange& earlier : exchanges) {
        if (earlier.m_abCdb == exchange.m_abCdb) {
            earlier = exchange;
            return;
        }
    }
    exchanges.push_back(exchange);
}

std::string CReplayWriter::ToJson() const {
    using nlohmann::ordered_json;
    ordered_json devices = ordered_json::array();
    for (const Device& device : m_arrDevices) {
        ordered_json item;
        item["path"] = device.m_strPath;
        item["vendor"] = device.m_strVendorId;
        item["product"] = device.m_strProductId;
        item["revision"] = device.m_strRevision;
        if (device.m_nDeviceType >= 0 && device.m_nDeviceType <= 31)
            item["deviceType"] = device.m_nDeviceType;
        item["busType"] = device.m_nBusType;
        if (device.m_bMultiPath)
            item["multiPath"] = true;
        if (device.m_bPortDevice) {
            item["port"] = device.m_nPortNumber;
            item["pathId"] = device.m_nPathId;
            item["targetId"] = device.m_nTargetId;
            item["lun"] = device.m_nLun;
        }
        ordered_json responses = ordered_json::array();
        for (const CSCSIExchange& exchange : device.m_arrExchanges) {
            ordered_json response;
            response["cdb"] = FormatHexBytes(exchange.m_abCdb);
            response["direction"] = exchange.m_nDirection;
            response["requested"] = exchange.m_nRequestedLength;
            response["transferred"] = exchange.m_abData.size();
            response["status"] = exchange.m_nScsiStatus;
            response["data"] = FormatHexBytes(exchange.m_abData);
            response["sense"] = FormatHexBytes(exchange.m_abSense);
            response["systemError"] = exchange.m_nSystemError;
            responses.push_back(std::move(response));
        }
        item["responses"] = std::move(responses);
        devices.push_back(std::move(item));
    }
    ordered_json root;
    root["format"] = ReplayFormat::FormatName;
    root["version"] = ReplayFormat::Version;
    root["devices"] = std::move(devices);
    // Identification strings are UTF-8 by construction; anything else must not make the capture fail.
    return root.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool CReplayWriter::Save(const std::string& file, std::string& error, bool replace) const {
    COutputFile output;
    return output.Open(file, replace, error) && output.Commit(ToJson(), error);
}

} // namespace DeviceAccess
