// The decode context that every decoder reads, the process-wide decode options and the
// virtual interface of a decoder.
#pragma once

#include "disklens/FieldWnd.h"

#include <cstdint>
#include <string>

namespace DatabaseEngine {

// The two switches that every check in the engine obeys. Nothing in the program changes them.
class CLSDecodeOptions {
public:
    bool m_bCheckLengths = true; // trim data to what was asked and announced; drop data of failed commands
    uint32_t m_nReportMask = 3;  // bit 0: attach ERROR findings; bit 1: attach WARNING findings

    static CLSDecodeOptions& Get();
};

// m_nDataDirection values: what the operation-code table says about a command's data.
enum DataDirection : int32_t {
    DataIn = 0,
    DataOut = 1,
    NoData = 2,
    DirectionNotGiven = 3,
};

// Windows storage bus type numbering, which the device layer maps its buses onto.
enum BusType : int32_t {
    BusUnknown = 0,
    BusScsi = 1,
    BusAtapi = 2,
    BusAta = 3,
    Bus1394 = 4,
    BusFibre = 6,
    BusUsb = 7,
    BusIscsi = 9,
    BusSas = 10,
    BusSata = 11,
};

// The device layer appends this to the product identification of a SAF-TE enclosure processor,
// so that the buffer commands to it decode as the SAF-TE protocol; device lists show the plain name.
inline constexpr const char* kSafteProductSuffix = "_SAFTE_";

// Asks the live device for more data on a decoder's behalf. Nothing installs one by default,
// and every decoder step that would use it is skipped when it is absent.
using DeviceQueryFn = bool (*)(void* requestBlock, void* user);

// isData selects the buffer a field lies in: 0 the CDB, 1 the data.
class CLSDatabase {
public:
    CLSDatabase() = default;
    explicit CLSDatabase(int32_t decoderIndex) : m_nDecoderIndex(decoderIndex) {}
    virtual ~CLSDatabase() = default;
    CLSDatabase(const CLSDatabase&) = default;
    CLSDatabase& operator=(const CLSDatabase&) = default;

    // Identity of the selected device.
    std::string m_strVendorId;
    std::string m_strProductId;
    int32_t m_nDeviceType = -1;
    int32_t m_nBusType = BusUnknown;

    // Buffers of the command being decoded; borrowed, never owned.
    const uint8_t* m_pCdb = nullptr;
    int32_t m_nCdbLength = 0;
    const uint8_t* m_pData = nullptr;
    int32_t m_nDataLength = 0;
    const uint8_t* m_pSense = nullptr;
    int32_t m_nSenseLength = 0;
    uint32_t m_nSystemError = 0; // OS error code or NTSTATUS of the pass-through call

    // Set when the data are no answer of the device's own but a page the device layer laid out
    // from other commands' answers (an ATA disk's temperature through ATA PASS-THROUGH): names
    // the source, and the decode of the data says so in a note on its first field.
    std::string m_strDerivedFrom;

    std::string m_strCommandName;
    int32_t m_nDataDirection = DirectionNotGiven;
    int32_t m_nExpectedLength = -1;

    DeviceQueryFn m_pfnDeviceQuery = nullptr;
    void* m_pDeviceQueryUser = nullptr;
    uint32_t m_nDeviceQueryParam[4] = {};

    // Returns the decoder id: this class's index in the low half when it named the command.
    virtual uint32_t Identify(std::string& name);
    // Decodes one list and covers every bit the decoder left alone with "Reserved" fields.
    // Returns the covered length.
    virtual int32_t Decode(CLSFieldWndArray& fields, int isData, uint32_t id);
    // The class's own decoding. Returns CoveredLength(fields); the base decodes nothing.
    virtual int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id);
    // One mode page of this class's device type starting at pageOffset in the data.
    virtual void DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset, int32_t highlight);

    int32_t DecoderIndex() const { return m_nDecoderIndex; }

    // The buffer that isData selects, and its length.
    const uint8_t* Buffer(int isData) const { return isData == 1 ? m_pData : m_pCdb; }
    int32_t BufferLength(int isData) const { return isData == 1 ? m_nDataLength : m_nCdbLength; }
    // True when the selected buffer holds byte `index`.
    bool Holds(int isData, int64_t index) const {
        return Buffer(isData) != nullptr && index >= 0 && index < BufferLength(isData);
    }
    // Byte `index` of the selected buffer, 0 when the buffer does not hold it.
    uint8_t ByteAt(int isData, int64_t index) const {
        return Holds(isData, index) ? Buffer(isData)[index] : 0;
    }
    // Big-endian value of `count` (1..8) bytes from `index`, 0 when the buffer does not hold them all.
    uint64_t ReadAt(int isData, int64_t index, int count) const;

    // SBC's pages and codes apply to direct-access block devices and to host managed zoned
    // block devices (ZBC), which keep SBC's VPD and log pages under their own device type.
    bool UsesBlockCommands() const { return m_nDeviceType == 0x00 || m_nDeviceType == 0x14; }

    // Model rules: drives that the decoders treat differently.
    bool IsHitachiHusDisk() const;
    bool IsTandbergTape() const;
    bool IsHpUltriumTape() const;
    bool IsDlt7000Tape() const;
    bool IsIdeOrPlasmonVendor() const;
    // The DIFA IM-SCSI instrument, the one device of no device type whose commands are known.
    bool IsDifaImScsiDevice() const;
    // A processor device whose product identification carries kSafteProductSuffix.
    bool IsSafteProcessor() const;

protected:
    int32_t m_nDecoderIndex = 0;
};

} // namespace DatabaseEngine
