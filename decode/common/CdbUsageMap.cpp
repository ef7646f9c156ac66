#include "common/CdbUsageMap.h"

#include "disklens/FieldOps.h"
#include "disklens/Plugins.h"

namespace DatabaseEngine {

void AppendOperationCodeName(CLSFieldWnd& field, const CLSDatabase& context, uint8_t operationCode,
                             uint16_t serviceAction) {
    AppendCommandName(field, CLSPluginMaster::GetCommandName(context, operationCode, serviceAction));
}

void AppendCommandName(CLSFieldWnd& field, const std::string& name) {
    if (name.empty() || name == "Reserved" || name.rfind("Unrecognized CDB", 0) == 0)
        return;
    field.m_strValue += " (" + name + ")";
}

void DecodeCdbUsageMap(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t offset, int32_t size,
                       uint8_t operationCode, uint16_t serviceAction) {
    if (offset < 0 || size <= 0 || !context.Holds(1, offset))
        return;
    CLSFieldWnd* opcode = AddField(fields, context, 1, "Operation Code", Hex, offset, 7, offset, 0, Shade1);
    AppendOperationCodeName(*opcode, context, operationCode, serviceAction);
    // One field per CDB bit: a set bit is one the device server evaluates, a clear bit one it
    // ignores or treats as reserved.
    for (int64_t byte = int64_t{offset} + 1; byte < int64_t{offset} + size && context.Holds(1, byte);
         ++byte) {
        const uint8_t value = context.ByteAt(1, byte);
        for (int32_t bit = 0; bit < 8; ++bit) {
            const bool set = ((value >> bit) & 1) != 0;
            const auto position = static_cast<int32_t>(byte);
            AddField(fields, context, 1, set ? "1" : "0", Binary, position, bit, position, bit,
                     set ? Shade1 : None);
        }
    }
}

} // namespace DatabaseEngine
