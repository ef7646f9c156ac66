#include "common/OtherCommands.h"

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

// These commands are not decoded in full yet: the CDB shows its operation code and CONTROL byte.
namespace {
void OperationCodeOnly(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0)
        AddOperationCodeFields(context, fields);
}
} // namespace

void DecodePersistentReserve(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}
void DecodeExtendedCopy(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}
void DecodeRodTokenInformation(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}
void DecodeReadAttribute(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}
void DecodeReportLuns(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}
void DecodeMaintenanceIn(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}
void DecodeMaintenanceOut(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}
void DecodeReadMediaSerialNumber(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}
void DecodeScannerCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    OperationCodeOnly(context, fields, isData);
}

} // namespace DatabaseEngine
