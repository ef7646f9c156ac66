// The common decoder: its commands are the rows of kCommonOperationCodes
// (common/CommonCommandTable.cpp); what no row names or routes falls back to here.
#include "common/UnrecognizedCommand.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "tables/OperationCodes.h"

namespace DatabaseEngine {

const OperationCodeEntry* CLSPluginTypeAll::OperationCodes() const {
    return kCommonOperationCodes;
}

void CLSPluginTypeAll::CompleteCommandName() {
    if (m_nCdbLength < 1 || !m_strCommandName.empty())
        return;
    const uint8_t operationCode = m_pCdb[0];
    if (operationCode >= 0xC0)
        m_strCommandName = StringPrintf("Vendor Unique CDB - %02Xh", operationCode);
    else
        m_strCommandName = StringPrintf("Unrecognized CDB - %02Xh", operationCode);
}

void CLSPluginTypeAll::DecodeUnroutedCommand(CLSFieldWndArray& fields, int isData) {
    DecodeUnrecognizedCommand(*this, fields, isData);
}

int32_t CLSPluginTypeAll::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    return DecodeByTable(fields, isData);
}

} // namespace DatabaseEngine
