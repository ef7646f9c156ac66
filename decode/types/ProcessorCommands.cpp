// The processor device command set (SPC-2 processor commands): RECEIVE and SEND. Their data is
// whatever the two processors agree on, so only the CDBs are laid out.
#include "disklens/FieldTable.h"
#include "disklens/Plugins.h"
#include "tables/DeviceTypes.h"
#include "tables/OperationCodes.h"

namespace DatabaseEngine {

namespace {

constexpr FieldTableEntry kReceiveCdb[] = {
    {2, 7, 4, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSendCdb[] = {
    {2, 7, 4, 0, "Transfer Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

template <const FieldTableEntry* Layout>
void DecodeProcessorCdb(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0)
        return;
    AddOperationCodeFields(context, fields);
    DecodeFieldTable(context, fields, Layout, 0);
}

// The same operation codes are READ (6) and WRITE (6) on other device types.
constexpr uint32_t kProcessor = DeviceTypes({0x03});

// clang-format off
constexpr OperationCodeEntry kProcessorOperationCodes[] = {
    {0x08, kAnyServiceAction, DataIn, "Receive", kProcessor, nullptr, nullptr, DecodeProcessorCdb<kReceiveCdb>},
    {0x0A, kAnyServiceAction, DataOut, "Send", kProcessor, nullptr, nullptr, DecodeProcessorCdb<kSendCdb>},
    kOperationCodeTableEnd,
};
// clang-format on

} // namespace

const OperationCodeEntry* CLSPluginType3::OperationCodes() const {
    return kProcessorOperationCodes;
}

int32_t CLSPluginType3::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    return DecodeByTable(fields, isData);
}

} // namespace DatabaseEngine
