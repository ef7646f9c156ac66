#include "common/SecurityProtocol.h"

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

// Security protocol data is not decoded yet: the CDB shows its operation code and CONTROL byte.
void DecodeSecurityProtocol(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
}

} // namespace DatabaseEngine
