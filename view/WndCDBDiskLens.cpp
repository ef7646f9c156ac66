#include "WndCDBDiskLens.h"

#include "CommandDecode.h"
#include "DecodeOutput.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace GraphicsEngine {

CWndCDBDiskLens::CWndCDBDiskLens(QWidget* parent) : CCDBPaintManagerEx(parent) {}

void CWndCDBDiskLens::SetDevice(const std::string& vendorId, const std::string& productId, int32_t deviceType,
                                int32_t busType) {
    m_decoder.m_strVendorId = vendorId;
    m_decoder.m_strProductId = productId;
    m_decoder.m_nDeviceType = deviceType;
    m_decoder.m_nBusType = busType;
}

void CWndCDBDiskLens::SetCommand(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data,
                                 int32_t dataLength) {
    // A buffer without bytes, or bytes without a buffer, is no buffer.
    const bool hasCdb = cdb != nullptr && cdbLength > 0;
    const bool hasData = data != nullptr && dataLength > 0;
    m_pCdb = hasCdb ? cdb : nullptr;
    m_nCdbLength = hasCdb ? cdbLength : 0;
    m_pData = hasData ? data : nullptr;
    m_nDataLength = hasData ? dataLength : 0;
    m_nGivenDataLength = m_nDataLength;
    m_decoder.m_strDerivedFrom.clear();
    SetSense(nullptr, 0, 0);
}

void CWndCDBDiskLens::SetSense(const uint8_t* sense, int32_t senseLength, uint32_t systemError) {
    const bool hasSense = sense != nullptr && senseLength > 0;
    m_pSense = hasSense ? sense : nullptr;
    m_nSenseLength = hasSense ? senseLength : 0;
    m_nSystemError = systemError;
}

void CWndCDBDiskLens::Decode(bool decodeFields) {
    BeginDecode();
    m_engine = DiskLensCli::Engine::Common;
    if (m_pCdb != nullptr) {
        const int32_t given = m_nGivenDataLength;
        int32_t trimmed =
            m_decoder.Prepare(m_pCdb, m_nCdbLength, m_pData, given, m_pSense, m_nSenseLength, m_nSystemError);
        m_engine = DiskLensCli::ViewerEngine(Identity(), m_pCdb, m_nCdbLength);
        uint32_t id = 0;
        if (m_engine == DiskLensCli::Engine::Full) {
            if (!m_pDispatcher)
                m_pDispatcher = std::make_unique<DatabaseEngine::CLSPluginMaster>();
            m_pDispatcher->SetDeviceInfo(m_decoder.m_strVendorId, m_decoder.m_strProductId,
                                         m_decoder.m_nDeviceType, m_decoder.m_nBusType);
            m_pDispatcher->SetDeviceQuery(m_decoder.m_pfnDeviceQuery, m_decoder.m_pDeviceQueryUser);
            trimmed = m_pDispatcher->SetBuffers(m_pCdb, m_nCdbLength, m_pData, given, m_pSense,
                                                m_nSenseLength, m_nSystemError);
            id = m_pDispatcher->Identify(m_strCommandName);
        } else {
            id = m_decoder.Identify(m_strCommandName);
        }
        // The view reads the data bytes it shows: never more than the caller handed over.
        m_nDataLength = std::clamp(trimmed, 0, given);
        if (id != 0 && decodeFields) {
            if (m_engine == DiskLensCli::Engine::Full) {
                m_nCdbCovered = m_pDispatcher->Decode(m_arrCdbFields, 0, id);
                m_nDataCovered = m_pDispatcher->Decode(m_arrDataFields, 1, id);
            } else {
                m_nCdbCovered = m_decoder.Decode(m_arrCdbFields, 0, id);
                m_nDataCovered = m_decoder.Decode(m_arrDataFields, 1, id);
            }
        }
    }
    EndDecode();
}

DiskLensCli::DeviceIdentity CWndCDBDiskLens::Identity() const {
    return {m_decoder.m_strVendorId, m_decoder.m_strProductId, m_decoder.m_nDeviceType, m_decoder.m_nBusType};
}

} // namespace GraphicsEngine

namespace GraphicsEngine {

std::string CWndCDBDiskLens::WholeDecode(bool json) const {
    if (m_pCdb == nullptr)
        return {};
    auto bytes = [](const uint8_t* buffer, int32_t length) {
        return buffer == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(buffer, buffer + length);
    };
    const DiskLensCli::CommandDecode decode = DiskLensCli::DecodeOneCommand(
        Identity(), bytes(m_pCdb, m_nCdbLength), bytes(m_pData, m_nGivenDataLength),
        bytes(m_pSense, m_nSenseLength), m_nSystemError, m_engine, m_decoder.m_pfnDeviceQuery,
        m_decoder.m_pDeviceQueryUser, m_decoder.m_strDerivedFrom);
    std::ostringstream out;
    if (json)
        DiskLensCli::PrintJson(out, decode);
    else
        DiskLensCli::PrintText(out, decode);
    return out.str();
}

} // namespace GraphicsEngine
