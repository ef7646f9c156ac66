#include "common/UnrecognizedCommand.h"

#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "disklens/SupportContact.h"

namespace DatabaseEngine {

void DecodeUnrecognizedCommand(const CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData != 0 || context.m_pCdb == nullptr || context.m_nCdbLength < 1)
        return;
    const std::string message =
        context.m_pCdb[0] < 0xC0
            ? std::string(
                  "UNRECOGNIZED CDB:  This CDB is not recognized.  Please make sure you are using the latest "
                  "version of\nlinkSCAN.  If you are the device vendor, and if you are interested in having "
                  "this CDB fully decoded, please\ncontact us at ") +
                  kSupportContact + "."
            : std::string(
                  "VENDOR UNIQUE:  This is a vendor unique CDB whose definition is not publicly available.  "
                  "Unfortunately,\nwe are not able to decode it for you.  If you are the device vendor, and "
                  "if you are interested in having\nthis CDB fully decoded, please contact us at ") +
                  kSupportContact + ".";
    for (int32_t i = 0; i < context.m_nCdbLength; ++i) {
        CLSFieldWnd* field =
            AddField(fields, context, 0, i == 0 ? "Operation Code" : StringPrintf("Offset %d", i), Hex, i, 7,
                     i, 0, None);
        // Set directly: a note, not a finding, so it shows whatever the report mask says.
        field->m_strMessage = message;
    }
}

} // namespace DatabaseEngine
