#include "CommandDecode.h"

#include "disklens/Plugins.h"

#include <algorithm>

namespace DiskLensCli {

using namespace DatabaseEngine;

namespace {

const uint8_t* Pointer(const std::vector<uint8_t>& bytes) {
    return bytes.empty() ? nullptr : bytes.data();
}
int32_t Length(const std::vector<uint8_t>& bytes) {
    return static_cast<int32_t>(bytes.size());
}

void CountFindings(CommandDecode& result) {
    for (const DecodedList* list : {&result.cdb, &result.data, &result.sense}) {
        for (const CLSFieldWnd& field : list->fields) {
            result.errors += field.m_nHighlight == Error;
            result.warnings += field.m_nHighlight == Warning;
        }
    }
}

// Sense data is the data of REQUEST SENSE: the sense decoder reads it through that command, with
// the same engine as the command it came with, so its fields and findings are the ones REQUEST
// SENSE would show.
DecodedList DecodeSense(const DeviceIdentity& device, const std::vector<uint8_t>& sense, Engine engine) {
    if (sense.empty())
        return {};
    static const std::vector<uint8_t> kRequestSense{0x03, 0x00, 0x00, 0x00, 0xFC, 0x00};
    CommandDecode decode = DecodeOneCommand(device, kRequestSense, sense, {}, 0, engine);
    return std::move(decode.data);
}

} // namespace

bool IsUnknownCommandName(const std::string& name) {
    return name.rfind("Unrecognized CDB", 0) == 0 || name.rfind("Vendor Unique CDB", 0) == 0;
}

Engine ViewerEngine(const DeviceIdentity& device, const uint8_t* cdb, int32_t cdbLength) {
    if (cdb == nullptr || cdbLength <= 0)
        return Engine::Common;
    CLSPluginTypeAll common;
    common.m_strVendorId = device.vendor;
    common.m_strProductId = device.product;
    common.m_nDeviceType = device.deviceType;
    common.m_nBusType = device.busType;
    common.Prepare(cdb, cdbLength, nullptr, 0, nullptr, 0, 0);
    std::string name;
    return common.Identify(name) != 0 && !IsUnknownCommandName(name) ? Engine::Common : Engine::Full;
}

CommandDecode DecodeOneCommand(const DeviceIdentity& device, const std::vector<uint8_t>& cdb,
                               const std::vector<uint8_t>& data, const std::vector<uint8_t>& sense,
                               uint32_t systemError, Engine engine, DeviceQueryFn query, void* user,
                               const std::string& derivedFrom) {
    CommandDecode result;
    result.device = device;
    result.cdb.bytes = cdb;
    if (engine == Engine::Full) {
        CLSPluginMaster master;
        master.SetDeviceInfo(device.vendor, device.product, device.deviceType, device.busType);
        master.SetDeviceQuery(query, user);
        master.SetDerivedFrom(derivedFrom);
        result.dataLength = master.SetBuffers(Pointer(cdb), Length(cdb), Pointer(data), Length(data),
                                              Pointer(sense), Length(sense), systemError);
        result.decoderId = master.Identify(result.command, &result.expectedLength, &result.direction);
        if (result.decoderId != 0) {
            result.cdb.covered = master.Decode(result.cdb.fields, 0, result.decoderId);
            result.data.covered = master.Decode(result.data.fields, 1, result.decoderId);
        }
    } else {
        CLSPluginTypeAll decoder;
        decoder.m_strVendorId = device.vendor;
        decoder.m_strProductId = device.product;
        decoder.m_nDeviceType = device.deviceType;
        decoder.m_nBusType = device.busType;
        decoder.m_strDerivedFrom = derivedFrom;
        result.dataLength = decoder.Prepare(Pointer(cdb), Length(cdb), Pointer(data), Length(data),
                                            Pointer(sense), Length(sense), systemError);
        result.decoderId = decoder.Identify(result.command);
        result.direction = decoder.m_nDataDirection;
        result.expectedLength = decoder.m_nExpectedLength;
        if (result.decoderId != 0) {
            result.cdb.covered = decoder.Decode(result.cdb.fields, 0, result.decoderId);
            result.data.covered = decoder.Decode(result.data.fields, 1, result.decoderId);
        }
    }
    const auto kept = static_cast<size_t>(std::clamp<int32_t>(result.dataLength, 0, Length(data)));
    result.data.bytes.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kept));
    result.sense = DecodeSense(device, sense, engine);
    CountFindings(result);
    return result;
}

} // namespace DiskLensCli
