#include "disklens/Plugins.h"

#include "tables/OperationCodes.h"

namespace DatabaseEngine {

namespace {
constexpr OperationCodeEntry kNoOperationCodes[] = {{0, 0, 0, nullptr}};
} // namespace

int32_t CLSPluginBase::Prepare(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data, int32_t dataLength,
                               const uint8_t* sense, int32_t senseLength, uint32_t systemError) {
    m_pCdb = cdb;
    m_nCdbLength = cdbLength;
    m_pData = data;
    m_nDataLength = dataLength;
    m_pSense = sense;
    m_nSenseLength = senseLength;
    m_nSystemError = systemError;
    m_strCommandName.clear();
    m_nDataDirection = DirectionNotGiven;
    m_nExpectedLength = -1;
    return m_nDataLength;
}

int32_t CLSPluginTypeAll::DecodeCommand(CLSFieldWndArray& fields, int /*isData*/, uint32_t /*id*/) {
    return CoveredLength(fields);
}
const OperationCodeEntry* CLSPluginTypeAll::OperationCodes() const {
    return kCommonOperationCodes;
}
void CLSPluginTypeAll::CompleteCommandName() {}
CLSPluginBase::Lengths CLSPluginTypeAll::ComputeLengths() const {
    return {};
}

#define DISKLENS_EMPTY_PLUGIN(ClassName)                                                                     \
    int32_t ClassName::DecodeCommand(CLSFieldWndArray& fields, int, uint32_t) {                              \
        return CoveredLength(fields);                                                                        \
    }                                                                                                        \
    const OperationCodeEntry* ClassName::OperationCodes() const {                                            \
        return kNoOperationCodes;                                                                            \
    }
DISKLENS_EMPTY_PLUGIN(CLSPluginType0)
DISKLENS_EMPTY_PLUGIN(CLSPluginType1)
DISKLENS_EMPTY_PLUGIN(CLSPluginType3)
DISKLENS_EMPTY_PLUGIN(CLSPluginType5)
DISKLENS_EMPTY_PLUGIN(CLSPluginType8)
DISKLENS_EMPTY_PLUGIN(CLSPluginType1F)
DISKLENS_EMPTY_PLUGIN(CLSPluginTypeSCC)

CLSPluginMaster::CLSPluginMaster() = default;
CLSPluginMaster::~CLSPluginMaster() = default;
void CLSPluginMaster::SetDeviceInfo(const std::string&, const std::string&, int32_t, int32_t) {}
int32_t CLSPluginMaster::SetBuffers(const uint8_t*, int32_t, const uint8_t*, int32_t dataLength,
                                    const uint8_t*, int32_t, uint32_t) {
    return dataLength;
}
uint32_t CLSPluginMaster::Identify(std::string& name, int32_t*, int32_t*) {
    name.clear();
    return 0;
}
int32_t CLSPluginMaster::Decode(CLSFieldWndArray& fields, int, uint32_t) {
    fields.RemoveAll();
    return 0;
}
std::string CLSPluginMaster::GetCommandName(const CLSDatabase&, uint8_t, uint16_t) {
    return {};
}

} // namespace DatabaseEngine
