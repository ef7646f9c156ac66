#include "DispatchChecks.h"
#include "common/ModeParameters.h"
#include "disklens/ExternalDecoders.h"
#include "disklens/Plugins.h"
#include "tables/OperationCodes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace DatabaseEngine {

namespace {

uint32_t LowHalf(uint32_t id) {
    return id & 0xFFFF;
}

uint32_t HighHalf(uint32_t id) {
    return id >> 16;
}

// Whether an external claim takes the CDB (isData 0) or the data (isData 1).
bool ClaimTakes(uint32_t claim, int isData) {
    return isData == 0 ? claim == ClaimCdb || claim == ClaimCdbAndData
                       : claim == ClaimData || claim == ClaimCdbAndData;
}

bool IsModeCommand(uint8_t operationCode) {
    return operationCode == 0x15 || operationCode == 0x1A || operationCode == 0x55 || operationCode == 0x5A;
}

} // namespace

CLSPluginMaster::CLSPluginMaster() {
    CLSPlugInHandlerMgr& libraries = CLSPlugInHandlerMgr::Get();
    if (libraries.LoadAll() > 0)
        m_pExternal = std::make_unique<CLSPluginTypeDLL>(libraries.Handlers());
}

// The external decoder goes first: it may call into libraries that outlive nothing of ours.
CLSPluginMaster::~CLSPluginMaster() {
    m_pExternal.reset();
}

CLSPluginBase* CLSPluginMaster::DecoderByIndex(uint32_t index) {
    switch (index) {
    case IndexType0:
        return &m_type0;
    case IndexType1:
        return &m_type1;
    case IndexType3:
        return &m_type3;
    case IndexType5:
        return &m_type5;
    case IndexType8:
        return &m_type8;
    case IndexType1F:
        return &m_type1F;
    case IndexTypeSCC:
        return &m_typeScc;
    case IndexTypeAll:
        return &m_typeAll;
    default:
        return nullptr;
    }
}

// The device-type decoder whose result narrows the data length when buffers are set.
CLSPluginBase* CLSPluginMaster::DecoderForDeviceType() {
    switch (m_nDeviceType) {
    case 0x00:
        return &m_type0;
    case 0x01:
        return &m_type1;
    case 0x03:
        return &m_type3;
    case 0x05:
        return &m_type5;
    case 0x08:
        return &m_type8;
    case 0x1F:
        return &m_type1F;
    default:
        return nullptr;
    }
}

void CLSPluginMaster::SetDeviceInfo(const std::string& vendorId, const std::string& productId,
                                    int32_t deviceType, int32_t busType) {
    m_nDeviceType = deviceType;
    for (uint32_t index = IndexType0; index <= IndexTypeAll; ++index) {
        CLSPluginBase* decoder = DecoderByIndex(index);
        decoder->m_strVendorId = vendorId;
        decoder->m_strProductId = productId;
        decoder->m_nDeviceType = deviceType;
        decoder->m_nBusType = busType;
    }
    if (m_pExternal) {
        m_pExternal->m_strVendorId = vendorId;
        m_pExternal->m_strProductId = productId;
        m_pExternal->m_nDeviceType = deviceType;
        m_pExternal->m_nBusType = busType;
    }
}

void CLSPluginMaster::SetDerivedFrom(const std::string& source) {
    for (uint32_t index = IndexType0; index <= IndexTypeAll; ++index)
        DecoderByIndex(index)->m_strDerivedFrom = source;
    if (m_pExternal)
        m_pExternal->m_strDerivedFrom = source;
}

void CLSPluginMaster::SetDeviceQuery(DeviceQueryFn query, void* user, const uint32_t (&params)[4]) {
    for (uint32_t index = IndexType0; index <= IndexTypeAll; ++index) {
        CLSPluginBase* decoder = DecoderByIndex(index);
        decoder->m_pfnDeviceQuery = query;
        decoder->m_pDeviceQueryUser = user;
        std::copy(std::begin(params), std::end(params), decoder->m_nDeviceQueryParam);
    }
}

int32_t CLSPluginMaster::SetBuffers(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data,
                                    int32_t dataLength, const uint8_t* sense, int32_t senseLength,
                                    uint32_t systemError) {
    m_pCdb = cdb;
    m_nCdbLength = cdbLength;
    m_pData = data;
    uint32_t results[IndexTypeAll + 1] = {};
    for (uint32_t index = IndexType0; index <= IndexTypeAll; ++index)
        results[index] = static_cast<uint32_t>(DecoderByIndex(index)->Prepare(
            cdb, cdbLength, data, dataLength, sense, senseLength, systemError));
    uint32_t external = UINT32_MAX;
    if (m_pExternal)
        external = static_cast<uint32_t>(
            m_pExternal->Prepare(cdb, cdbLength, data, dataLength, sense, senseLength, systemError));
    if (!CLSDecodeOptions::Get().m_bCheckLengths) {
        m_nDataLength = dataLength;
        return dataLength;
    }
    uint32_t length = static_cast<uint32_t>(std::max(dataLength, 0));
    if (CLSPluginBase* typed = DecoderForDeviceType())
        length = std::min(length, results[typed->DecoderIndex()]);
    length = std::min({length, results[IndexTypeSCC], results[IndexTypeAll], external});
    for (uint32_t index = IndexType0; index <= IndexTypeAll; ++index)
        DecoderByIndex(index)->m_nDataLength = static_cast<int32_t>(length);
    if (m_pExternal)
        m_pExternal->m_nDataLength = static_cast<int32_t>(length);
    m_nDataLength = static_cast<int32_t>(length);
    return m_nDataLength;
}

namespace {

// The array configuration commands (SCC-2) among the service actions of MAINTENANCE IN and OUT:
// A3h/05h and A4h/06h are REPORT and SET IDENTIFYING INFORMATION (SPC-4) instead.
bool IsArrayControllerCommand(uint8_t operationCode, uint8_t serviceAction) {
    return (operationCode == 0xA3 && serviceAction <= 0x09 && serviceAction != 0x05) ||
           (operationCode == 0xA4 && serviceAction <= 0x09 && serviceAction != 0x06) ||
           (operationCode >= 0xBA && operationCode <= 0xBF);
}

} // namespace

uint32_t CLSPluginMaster::Identify(std::string& name, int32_t* expectedLength, int32_t* direction) {
    uint32_t id = 0;
    name.clear();
    if (expectedLength != nullptr)
        *expectedLength = -1;
    if (direction != nullptr)
        *direction = DirectionNotGiven;

    // An external library's claim takes the upper half; its name, when it gives one, replaces
    // the built-in decoder's, also when it claims nothing.
    std::string externalName;
    uint32_t claim = 0;
    if (m_pExternal)
        claim = HighHalf(m_pExternal->Identify(externalName));

    auto ask = [&](CLSPluginBase& decoder) {
        std::string decoderName;
        const uint32_t answer = LowHalf(decoder.Identify(decoderName));
        if (answer != 0) {
            id = answer;
            name = decoderName;
        }
        return answer != 0;
    };

    const uint8_t operationCode = m_pCdb != nullptr && m_nCdbLength > 0 ? m_pCdb[0] : 0;
    const uint8_t serviceAction = m_pCdb != nullptr && m_nCdbLength > 1 ? (m_pCdb[1] & 0x1F) : 0;
    switch (m_nDeviceType) {
    case 0x00:
    case 0x04:
    case 0x07:
    case 0x0E:
        if (ask(m_type0))
            break;
        // Commands of other command sets that block devices also implement.
        if (operationCode == 0x23)
            ask(m_type5);
        else if (IsArrayControllerCommand(operationCode, serviceAction))
            ask(m_typeScc);
        else if (operationCode == 0xA7 || operationCode == 0xB4)
            ask(m_type8);
        break;
    case 0x01:
        ask(m_type1);
        break;
    case 0x0C:
        // A storage array controller's own configuration commands; the rest are common ones.
        if (IsArrayControllerCommand(operationCode, serviceAction))
            ask(m_typeScc);
        break;
    case 0x03:
        ask(m_type3);
        break;
    case 0x08:
        ask(m_type8);
        break;
    case 0x1F:
        ask(m_type1F);
        break;
    case 0x05:
        if (!ask(m_type5) && (operationCode == 0x37 || operationCode == 0x85))
            ask(m_type0);
        break;
    default:
        break;
    }
    if (LowHalf(id) == 0)
        ask(m_typeAll);

    const CLSDatabase* chosen = DecoderByIndex(LowHalf(id));
    if (ClaimTakes(claim, 0) || ClaimTakes(claim, 1))
        chosen = m_pExternal.get();
    if (chosen != nullptr) {
        if (expectedLength != nullptr)
            *expectedLength = chosen->m_nExpectedLength;
        if (direction != nullptr)
            *direction = chosen->m_nDataDirection;
    }
    if (!externalName.empty())
        name = externalName;
    return (claim << 16) | LowHalf(id);
}

int32_t CLSPluginMaster::Decode(CLSFieldWndArray& fields, int isData, uint32_t id) {
    fields.RemoveAll();
    const uint32_t claim = m_pExternal ? HighHalf(id) : 0;
    const bool external = ClaimTakes(claim, isData);
    CLSDatabase* decoder =
        external ? static_cast<CLSDatabase*>(m_pExternal.get()) : DecoderByIndex(LowHalf(id));
    if (decoder == nullptr)
        return 0;
    int32_t covered = decoder->Decode(fields, isData, id);

    const uint8_t operationCode = m_pCdb != nullptr && m_nCdbLength > 0 ? m_pCdb[0] : 0;
    if (isData == 1 && IsModeCommand(operationCode)) {
        // The registry routes some pages to a decoder of its own; the rest go to the decoder
        // that decoded the command.
        if (external) {
            // The library decoded the whole data: a built-in page decoder would lay its fields
            // over the library's.
            covered = m_nDataLength;
        } else {
            ExternalModePageDecoder pages;
            if (claim == ClaimModePages)
                pages = [this](CLSFieldWndArray& list, int32_t pageOffset, int32_t highlight) {
                    return m_pExternal->DecodeExternalModePage(list, pageOffset, highlight);
                };
            WalkModePages(
                m_typeAll, fields,
                [&](int32_t index) -> CLSDatabase& {
                    CLSPluginBase* routed = DecoderByIndex(static_cast<uint32_t>(index));
                    return routed != nullptr ? *routed : *decoder;
                },
                pages);
            covered = m_nDataLength;
        }
    }

    // The common decoder holds the same buffers as every other decoder.
    CheckReservedFields(fields, m_typeAll, isData);
    if (isData == 0)
        AddCdbPadding(fields, m_typeAll);
    return covered;
}

std::string CLSPluginMaster::GetCommandName(const CLSDatabase& context, uint8_t operationCode,
                                            uint16_t serviceAction) {
    CLSPluginMaster master;
    master.SetDeviceInfo(context.m_strVendorId, context.m_strProductId, context.m_nDeviceType, BusUnknown);
    return master.NameCommand(operationCode, serviceAction);
}

std::string CLSPluginMaster::NameCommand(uint8_t operationCode, uint16_t serviceAction) {
    uint8_t cdb[12] = {};
    cdb[0] = operationCode;
    if (operationCode == kVariableLengthCdb) {
        cdb[8] = static_cast<uint8_t>(serviceAction >> 8);
        cdb[9] = static_cast<uint8_t>(serviceAction);
    } else {
        cdb[1] = static_cast<uint8_t>(serviceAction);
    }
    SetBuffers(cdb, sizeof cdb, nullptr, 0, nullptr, 0, 0);
    std::string name;
    if (Identify(name) == 0)
        name.clear();
    // The decoders keep the CDB's address; this one ends with the call.
    SetBuffers(nullptr, 0, nullptr, 0, nullptr, 0, 0);
    return name;
}

} // namespace DatabaseEngine
