#include "tables/SenseCodes.h"

#include "disklens/Format.h"
#include "tables/AdditionalSenseCodes.h"

#include <algorithm>
#include <cctype>

namespace DatabaseEngine {

const ValueName kSenseKeyNames[] = {
    {0x0, "No Sense"},       {0x1, "Recovered Error"}, {0x2, "Not Ready"},      {0x3, "Medium Error"},
    {0x4, "Hardware Error"}, {0x5, "Illegal Request"}, {0x6, "Unit Attention"}, {0x7, "Data Protect"},
    {0x8, "Blank Check"},    {0x9, "Vendor Specific"}, {0xA, "Copy Aborted"},   {0xB, "Aborted Command"},
    {0xC, "Obsolete"},       {0xD, "Volume Overflow"}, {0xE, "Miscompare"},     {0xF, "Completed"},
    kValueNameEnd,
};

namespace {

// The DLT7000 reports these with ASC 80h and up, which SPC leaves to the vendor.
constexpr SenseCodeText kDlt7000SenseCodes[] = {
    {0x8000, "Calibration error (use cleaning tape)"},    {0x8001, "Cleaning required (use cleaning tape)"},
    {0x8002, "Cleaning requested (use cleaning tape)"},   {0x8003, "Soft error exceeds threshold"},
    {0x8100, "Directory read error (use cleaning tape)"}, {0x8200, "Not allowed if not at BOT"},
    {0x8300, "Cannot retry read/write data transfer"},
};
static_assert(IsStrictlyAscending(kDlt7000SenseCodes), "vendor sense codes must be sorted and unique");

// Product identification prefixes of the DLT7000 family.
constexpr const char* kDlt7000Products[] = {"DLT7000"};

constexpr uint8_t kFirstVendorAsc = 0x80;

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

} // namespace

std::span<const SenseCodeText> Dlt7000SenseCodes() {
    return kDlt7000SenseCodes;
}

const char* FindSenseCodeText(std::span<const SenseCodeText> table, uint16_t code) {
    const auto it = std::lower_bound(table.begin(), table.end(), code,
                                     [](const SenseCodeText& entry, uint16_t c) { return entry.code < c; });
    return it != table.end() && it->code == code ? it->text : nullptr;
}

bool IsDlt7000Device(const std::string& /*vendorId*/, const std::string& productId) {
    const std::string product = Trim(productId);
    return std::any_of(std::begin(kDlt7000Products), std::end(kDlt7000Products),
                       [&](const char* prefix) { return StartsWithIgnoringCase(product, prefix); });
}

std::string LookupSenseCodeText(uint32_t code, const std::string& vendorId, const std::string& productId,
                                int32_t deviceType) {
    const auto code16 = static_cast<uint16_t>(code & 0xFFFF);
    const char* text = FindSenseCodeText(AdditionalSenseCodes(), code16);
    if (text == nullptr && deviceType == 1 && IsDlt7000Device(vendorId, productId))
        text = FindSenseCodeText(Dlt7000SenseCodes(), code16);
    if (text == nullptr)
        text = (code16 >> 8) >= kFirstVendorAsc ? "Vendor Specific Sense Code" : "Unrecognized Sense Code";
    return HexText(code16, 4) + " (" + text + ")";
}

} // namespace DatabaseEngine
