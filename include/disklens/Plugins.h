// The decoder classes and the dispatcher that chooses among them.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace DatabaseEngine {

// Decoder indices, reported in the low half of a decoder id.
enum DecoderIndex : int32_t {
    IndexType0 = 1,
    IndexType1 = 2,
    IndexType3 = 3,
    IndexType5 = 4,
    IndexType8 = 5,
    IndexType1F = 6,
    IndexTypeSCC = 7,
    IndexTypeAll = 8,
};

struct OperationCodeEntry;
class CLSPluginTypeDLL;

// What every built-in decoder shares: the prepare step over its own operation-code table.
class CLSPluginBase : public CLSDatabase {
public:
    using CLSDatabase::CLSDatabase;

    // Stores the buffers, names the command, trims m_nDataLength to what the CDB asked for and
    // what the data announces, applies the failed-command rule. Returns m_nDataLength.
    int32_t Prepare(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data, int32_t dataLength,
                    const uint8_t* sense, int32_t senseLength, uint32_t systemError);

    // What a command's length rule gives; each part only when the rule gives it.
    struct Lengths {
        bool hasAllocation = false; // m: allocation or parameter list length of the CDB
        uint32_t allocation = 0;
        bool hasAnnounced = false; // l: length that the data announces
        uint32_t announced = 0;
        bool hasNewLength = false; // data length to trim to
        uint32_t newLength = 0;
    };
    // Big-endian CDB field; false when the CDB is too short to hold it.
    bool CdbValue(int32_t index, int count, uint32_t& value) const;
    // Big-endian data field plus `add`, saturated at FFFFFFFFh; 0 + add when the data is short.
    uint32_t DataValue(int32_t index, int count, uint32_t add) const;

protected:
    // The class's operation-code table (tables/OperationCodes.h): names, directions, name
    // suffixes, length rules and decoders, ended by kOperationCodeTableEnd.
    virtual const OperationCodeEntry* OperationCodes() const = 0;
    // Names for commands the table does not name.
    virtual void CompleteCommandName() {}
    // The decoder of the table's row for the command, or the class's fallback when no row routes it.
    int32_t DecodeByTable(CLSFieldWndArray& fields, int isData);
    virtual void DecodeUnroutedCommand(CLSFieldWndArray& /*fields*/, int /*isData*/) {}

private:
    // Drops the data of a command that failed before it could deliver any.
    void ApplyFailedCommandRule(bool found);
};

// Commands common to all device types, and every command nobody else claims.
class CLSPluginTypeAll : public CLSPluginBase {
public:
    CLSPluginTypeAll() : CLSPluginBase(IndexTypeAll) {}
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;
    // The mode pages that every device type shares (Disconnect-Reconnect, Control, Power
    // Condition, Informational Exceptions, protocol-specific pages, ...).
    void DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset, int32_t highlight) override;

protected:
    const OperationCodeEntry* OperationCodes() const override;
    void CompleteCommandName() override;
    void DecodeUnroutedCommand(CLSFieldWndArray& fields, int isData) override;
};

// Device-type decoders; each knows the command set of its device type.
// Direct-access block devices: types 0, 4, 7, 0Eh.
class CLSPluginType0 : public CLSPluginBase {
public:
    CLSPluginType0() : CLSPluginBase(IndexType0) {}
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;
    // The block device mode pages (SBC-4), and the vendor pages of IBM and Hitachi Ultrastar disks.
    void DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset, int32_t highlight) override;

protected:
    const OperationCodeEntry* OperationCodes() const override;
};

// Sequential-access devices: type 1.
class CLSPluginType1 : public CLSPluginBase {
public:
    CLSPluginType1() : CLSPluginBase(IndexType1) {}
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;
    // The tape mode pages (SSC-4) and the vendor pages of HP Ultrium drives.
    void DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset, int32_t highlight) override;

protected:
    const OperationCodeEntry* OperationCodes() const override;
};

// Processor devices: type 3.
class CLSPluginType3 : public CLSPluginBase {
public:
    CLSPluginType3() : CLSPluginBase(IndexType3) {}
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;

protected:
    const OperationCodeEntry* OperationCodes() const override;
};

// Multimedia devices: type 5.
class CLSPluginType5 : public CLSPluginBase {
public:
    CLSPluginType5() : CLSPluginBase(IndexType5) {}
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;
    // The multimedia mode pages (MMC-6).
    void DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset, int32_t highlight) override;

protected:
    const OperationCodeEntry* OperationCodes() const override;
    void CompleteCommandName() override;
};

// Medium changers: type 8.
class CLSPluginType8 : public CLSPluginBase {
public:
    CLSPluginType8() : CLSPluginBase(IndexType8) {}
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;
    // The changer mode pages (SMC-3) and the vendor pages of IDE and Plasmon optical libraries.
    void DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset, int32_t highlight) override;

protected:
    const OperationCodeEntry* OperationCodes() const override;
    // OPEN ACCESS DOOR of the IDE and Plasmon optical libraries.
    void CompleteCommandName() override;
};

// No device type: 1Fh.
class CLSPluginType1F : public CLSPluginBase {
public:
    CLSPluginType1F() : CLSPluginBase(IndexType1F) {}
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;

protected:
    const OperationCodeEntry* OperationCodes() const override;
};

// Storage array controller commands.
class CLSPluginTypeSCC : public CLSPluginBase {
public:
    CLSPluginTypeSCC() : CLSPluginBase(IndexTypeSCC) {}
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;

protected:
    const OperationCodeEntry* OperationCodes() const override;
};

// Hands the device identity and the buffers to every decoder, chooses the one that recognises
// the command, and runs the checks that apply to every command.
class CLSPluginMaster {
public:
    CLSPluginMaster();
    virtual ~CLSPluginMaster();
    CLSPluginMaster(const CLSPluginMaster&) = delete;
    CLSPluginMaster& operator=(const CLSPluginMaster&) = delete;

    void SetDeviceInfo(const std::string& vendorId, const std::string& productId, int32_t deviceType,
                       int32_t busType);
    // Names where the device layer took the data from when they are no answer of the device's
    // own (see CLSDatabase::m_strDerivedFrom); empty for a device's answer.
    void SetDerivedFrom(const std::string& source);
    // Installs the device-query hook in every decoder; null removes it.
    void SetDeviceQuery(DeviceQueryFn query, void* user, const uint32_t (&params)[4] = {});
    // Returns the data length to decode and show.
    int32_t SetBuffers(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data, int32_t dataLength,
                       const uint8_t* sense, int32_t senseLength, uint32_t systemError);
    virtual uint32_t Identify(std::string& name, int32_t* expectedLength = nullptr,
                              int32_t* direction = nullptr);
    // Empties `fields`, decodes with the decoder `id` names and runs the common checks.
    virtual int32_t Decode(CLSFieldWndArray& fields, int isData, uint32_t id);

    // Name of an operation code (and service action) for the context's device; empty when unknown.
    static std::string GetCommandName(const CLSDatabase& context, uint8_t operationCode,
                                      uint16_t serviceAction);
    // The same for the device this dispatcher was given with SetDeviceInfo, reusing this dispatcher:
    // a decoder that names many operation codes (a list of supported commands) keeps one. Replaces
    // the buffers set before.
    std::string NameCommand(uint8_t operationCode, uint16_t serviceAction);

private:
    CLSPluginBase* DecoderByIndex(uint32_t index);
    CLSPluginBase* DecoderForDeviceType();

    const uint8_t* m_pCdb = nullptr;
    int32_t m_nCdbLength = 0;
    const uint8_t* m_pData = nullptr;
    int32_t m_nDataLength = 0;
    int32_t m_nDeviceType = -1;
    CLSPluginType0 m_type0;
    CLSPluginType1 m_type1;
    CLSPluginType3 m_type3;
    CLSPluginType5 m_type5;
    CLSPluginType8 m_type8;
    CLSPluginTypeSCC m_typeScc;
    CLSPluginType1F m_type1F;
    CLSPluginTypeAll m_typeAll;
    // Exists only when an external decoder library is loaded.
    std::unique_ptr<CLSPluginTypeDLL> m_pExternal;
};

} // namespace DatabaseEngine
