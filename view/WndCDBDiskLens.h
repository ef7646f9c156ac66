// The program's field view: decodes a command and shows it. The commands every device type
// shares go through the common decoder; a device type's own commands (READ CAPACITY, READ
// POSITION, ...) through the dispatcher and its device-type decoders.
//
// Use from a dialog:
//   view->SetDevice(vendor, product, deviceType, busType);
//   view->SetCommand(cdb, cdbLength, data, dataLength); // buffers stay the caller's
//   view->Decode(true);                                   // decodes, scrolls to the top, repaints
// and to show a message instead of a decode:
//   view->SetDevice({}, {}, -1, 0);
//   view->SetCommand(nullptr, 0, nullptr, 0);
//   view->Decode(true);
//   view->SetWindowText(text);
#pragma once

#include "CDBPaintManagerEx.h"
#include "CommandDecode.h"
#include "disklens/Plugins.h"

#include <memory>

namespace GraphicsEngine {

class CWndCDBDiskLens : public CCDBPaintManagerEx {
    Q_OBJECT

public:
    explicit CWndCDBDiskLens(QWidget* parent = nullptr);

    void SetDevice(const std::string& vendorId, const std::string& productId, int32_t deviceType,
                   int32_t busType) override;
    void SetCommand(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data, int32_t dataLength) override;
    void SetSense(const uint8_t* sense, int32_t senseLength, uint32_t systemError) override;
    // Where the device layer took the data from when they are no answer of the device's own
    // (an ATA disk's temperature page); SetCommand clears it.
    void SetDerivedFrom(const std::string& source) { m_decoder.m_strDerivedFrom = source; }
    void Decode(bool decodeFields) override;
    // The decoders' device-query hook, for answers of a device that can still be asked; null
    // for none.
    void SetDeviceQuery(DatabaseEngine::DeviceQueryFn query, void* user) {
        m_decoder.m_pfnDeviceQuery = query;
        m_decoder.m_pDeviceQueryUser = user;
    }

    // The common decoder, prepared with the buffers of every decode.
    const DatabaseEngine::CLSPluginTypeAll& Decoder() const { return m_decoder; }
    // The engine of the last decode.
    DiskLensCli::Engine DecodeEngine() const { return m_engine; }

protected:
    // Decoded again with the engine the view used, from the bytes as they were given, and
    // written by the command line's own writers: `disklens-cli decode --engine common` (or
    // `--engine full`, for a device type's own commands) prints the same.
    std::string WholeDecode(bool json) const override;

private:
    DiskLensCli::DeviceIdentity Identity() const;

    DatabaseEngine::CLSPluginTypeAll m_decoder;
    // Made on the first command the common decoder does not know.
    std::unique_ptr<DatabaseEngine::CLSPluginMaster> m_pDispatcher;
    DiskLensCli::Engine m_engine = DiskLensCli::Engine::Common;
    int32_t m_nGivenDataLength = 0; // the data as handed over, before decoding trims it
    const uint8_t* m_pSense = nullptr;
    int32_t m_nSenseLength = 0;
    uint32_t m_nSystemError = 0;
};

} // namespace GraphicsEngine
