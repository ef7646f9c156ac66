// The code-to-text tables behind LookupSenseCodeText.
#pragma once

#include <cstdint>
#include <span>

namespace DatabaseEngine {

// One additional sense code: ASC in the high byte, ASCQ in the low byte.
struct SenseCodeText {
    uint16_t code;
    const char* text;
};

// T10's additional sense codes, strictly ascending by code. Codes that T10 assigns as ranges
// (40h NNh, 4Dh NNh, 70h NNh) are present only as far as the table spells them out.
std::span<const SenseCodeText> AdditionalSenseCodes();

// Vendor-specific codes of the DLT7000 tape family, strictly ascending by code.
std::span<const SenseCodeText> Dlt7000SenseCodes();

// Binary search; nullptr when the table does not list the code.
const char* FindSenseCodeText(std::span<const SenseCodeText> table, uint16_t code);

constexpr bool IsStrictlyAscending(std::span<const SenseCodeText> table) {
    for (size_t i = 1; i < table.size(); ++i) {
        if (table[i - 1].code >= table[i].code)
            return false;
    }
    return true;
}

} // namespace DatabaseEngine
