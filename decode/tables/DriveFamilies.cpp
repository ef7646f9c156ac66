#include "tables/DriveFamilies.h"

#include "disklens/Database.h"
#include "disklens/Format.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace DatabaseEngine {

namespace {

constexpr const char* kTandbergProducts[] = {"TS1600", "TS800", "TS400", "TS200"};
constexpr const char* kHpUltriumProducts[] = {"ULTRIUM"};
constexpr const char* kDlt7000Products[] = {"DLT7000"};
constexpr const char* kOpticalLibraryVendors[] = {"IDE", "PLASMON"};

std::string UpperTrimmed(const std::string& text) {
    std::string out = Trim(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

template <size_t N>
bool StartsWithAny(const std::string& text, const char* const (&prefixes)[N]) {
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&](const char* prefix) { return text.rfind(prefix, 0) == 0; });
}

} // namespace

bool IsHitachiHusDevice(const std::string& vendorId, const std::string& productId, int32_t deviceType) {
    return deviceType == 0 && UpperTrimmed(vendorId) == "HITACHI" &&
           UpperTrimmed(productId).rfind("HUS", 0) == 0;
}

bool IsDlt7000Device(const std::string& /*vendorId*/, const std::string& productId) {
    return StartsWithAny(UpperTrimmed(productId), kDlt7000Products);
}

bool IsTandbergDevice(const std::string& vendorId, const std::string& productId) {
    return UpperTrimmed(vendorId) == "TANDBERG" || StartsWithAny(UpperTrimmed(productId), kTandbergProducts);
}

bool IsHpUltriumDevice(const std::string& vendorId, const std::string& productId) {
    return UpperTrimmed(vendorId) == "HP" && StartsWithAny(UpperTrimmed(productId), kHpUltriumProducts);
}

bool IsIdeOrPlasmonVendor(const std::string& vendorId) {
    return StartsWithAny(vendorId, kOpticalLibraryVendors);
}

bool IsDifaImScsiDevice(const std::string& vendorId, const std::string& productId) {
    return UpperTrimmed(vendorId) == "DIFA" && UpperTrimmed(productId) == "IM-SCSI";
}

DriveFamily DriveFamilyOf(const CLSDatabase& context) {
    if (context.IsHitachiHusDisk())
        return FamilyHitachiHus;
    if (context.IsDlt7000Tape())
        return FamilyDlt7000;
    if (context.IsTandbergTape())
        return FamilyTandberg;
    if (context.IsHpUltriumTape())
        return FamilyHpUltrium;
    return FamilyNone;
}

} // namespace DatabaseEngine
