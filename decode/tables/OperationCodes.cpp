#include "tables/OperationCodes.h"

namespace DatabaseEngine {

namespace {
constexpr uint16_t kAny = kAnyServiceAction;
} // namespace

// First match wins; the service action is CDB byte 1 bits 4..0.
const OperationCodeEntry kCommonOperationCodes[] = {
    {0x00, kAny, 2, "Test Unit Ready"},
    {0x01, kAny, 2, "Rezero Unit"},
    {0x03, kAny, 0, "Request Sense"},
    {0x12, kAny, 0, "Inquiry"},
    {0x15, kAny, 1, "Mode Select (6)"},
    {0x16, kAny, 1, "Reserve (6)"},
    {0x17, kAny, 2, "Release (6)"},
    {0x18, kAny, 1, "Copy"},
    {0x1A, kAny, 0, "Mode Sense (6)"},
    {0x1C, kAny, 0, "Receive Diagnostic Results"},
    {0x1D, kAny, 1, "Send Diagnostic"},
    {0x1E, kAny, 2, "Prevent/Allow Medium Removal"},
    {0x39, kAny, 1, "Compare"},
    {0x3A, kAny, 1, "Copy and Verify"},
    {0x3B, kAny, 1, "Write Buffer"},
    {0x3C, kAny, 0, "Read Buffer"},
    {0x40, kAny, 1, "Change Definition"},
    {0x4C, kAny, 1, "Log Select"},
    {0x4D, kAny, 0, "Log Sense"},
    {0x55, kAny, 1, "Mode Select (10)"},
    {0x56, kAny, 1, "Reserve (10)"},
    {0x57, kAny, 1, "Release (10)"},
    {0x5A, kAny, 0, "Mode Sense (10)"},
    {0x5E, 0x00, 0, "Persistent Reserve In - Read Keys"},
    {0x5E, 0x01, 0, "Persistent Reserve In - Read Reservation"},
    {0x5E, 0x02, 0, "Persistent Reserve In - Report Capabilities"},
    {0x5E, 0x03, 0, "Persistent Reserve In - Read Full Status"},
    {0x5F, 0x00, 1, "Persistent Reserve Out - Register"},
    {0x5F, 0x01, 1, "Persistent Reserve Out - Reserve"},
    {0x5F, 0x02, 1, "Persistent Reserve Out - Release"},
    {0x5F, 0x03, 1, "Persistent Reserve Out - Clear"},
    {0x5F, 0x04, 1, "Persistent Reserve Out - Preempt"},
    {0x5F, 0x05, 1, "Persistent Reserve Out - Preempt and Abort"},
    {0x5F, 0x06, 1, "Persistent Reserve Out - Register and Ignore Existing Key"},
    {0x5F, 0x07, 1, "Persistent Reserve Out - Register and Move"},
    {0x83, 0x00, 1, "Extended Copy (LID1)"},
    {0x83, 0x01, 1, "Extended Copy (LID4)"},
    {0x83, 0x1C, 2, "Copy Operation Abort"},
    {0x84, 0x00, 0, "Receive Copy Status (LID1)"},
    {0x84, 0x01, 0, "Receive Copy Data (LID1)"},
    {0x84, 0x03, 0, "Receive Copy Operating Parameters"},
    {0x84, 0x04, 0, "Receive Copy Failure Details (LID1)"},
    {0x84, 0x05, 0, "Receive Copy Status (LID4)"},
    {0x84, 0x06, 0, "Receive Copy Data (LID4)"},
    {0x84, 0x07, 0, "Receive ROD Token Information"},
    {0x84, 0x08, 0, "Report All ROD Tokens"},
    {0x86, kAny, 0, "Access Control In"},
    {0x87, kAny, 1, "Access Control Out"},
    {0x8C, kAny, 0, "Read Attribute"},
    {0x8D, kAny, 1, "Write Attribute"},
    {0xA0, kAny, 0, "Report LUNs"},
    {0xA2, kAny, 0, "Security Protocol In"},
    {0xA3, 0x00, 0, "Report Assigned/Unassigned P_Extent"},
    {0xA3, 0x05, 0, "Report Identifying Information"},
    {0xA3, 0x0A, 0, "Report Target Port Groups"},
    {0xA3, 0x0B, 0, "Report Aliases"},
    {0xA3, 0x0C, 0, "Report Supported Operation Codes"},
    {0xA3, 0x0D, 0, "Report Supported Task Management Functions"},
    {0xA3, 0x0E, 0, "Report Priority"},
    {0xA3, 0x0F, 0, "Report Timestamp"},
    {0xA3, 0x10, 0, "Management Protocol In"},
    {0xA3, 0x1F, 0, "Maintenance In - Vendor Specific"},
    {0xA4, 0x06, 1, "Set Identifying Information"},
    {0xA4, 0x0A, 1, "Set Target Port Groups"},
    {0xA4, 0x0B, 1, "Change Aliases"},
    {0xA4, 0x0C, 1, "Remove I_T Nexus"},
    {0xA4, 0x0E, 1, "Set Priority"},
    {0xA4, 0x0F, 1, "Set Timestamp"},
    {0xA4, 0x10, 1, "Management Protocol Out"},
    {0xA4, 0x1F, 1, "Maintenance Out - Vendor Specific"},
    {0xAB, 0x01, 0, "Read Media Serial Number"},
    {0xB5, kAny, 1, "Security Protocol Out"},
    {0, 0, 0, nullptr},
};

const size_t kCommonOperationCodeCount = sizeof kCommonOperationCodes / sizeof kCommonOperationCodes[0] - 1;

const OperationCodeEntry* FindOperationCode(const OperationCodeEntry* table, uint8_t operationCode,
                                            uint16_t serviceAction) {
    if (table == nullptr)
        return nullptr;
    for (; table->name != nullptr; ++table) {
        if (table->operationCode == operationCode &&
            (table->serviceAction == kAnyServiceAction || table->serviceAction == serviceAction))
            return table;
    }
    return nullptr;
}

} // namespace DatabaseEngine
