// The drive families whose vendor pages, attributes and sense codes the decoders know, told apart
// by their INQUIRY vendor and product identification. Every family rule lives here.
#pragma once

#include <cstdint>
#include <string>

namespace DatabaseEngine {

class CLSDatabase;

// Vendor and product identification are compared trimmed and upper-cased. Callers add the
// device-type condition (sequential access) for the three tape families.
bool IsHitachiHusDevice(const std::string& vendorId, const std::string& productId, int32_t deviceType);
bool IsDlt7000Device(const std::string& vendorId, const std::string& productId);
bool IsTandbergDevice(const std::string& vendorId, const std::string& productId);
bool IsHpUltriumDevice(const std::string& vendorId, const std::string& productId);
// Optical libraries: the vendor identification as sent, case and blanks included.
bool IsIdeOrPlasmonVendor(const std::string& vendorId);
// Vendor DIFA, product IM-SCSI: blanks at either end and case do not count.
bool IsDifaImScsiDevice(const std::string& vendorId, const std::string& productId);

// The one family whose vendor pages a device gets: the first that applies, in the order Hitachi
// (direct access), DLT7000, Tandberg, HP Ultrium (sequential access).
enum DriveFamily : int32_t {
    FamilyNone = 0,
    FamilyHitachiHus,
    FamilyDlt7000,
    FamilyTandberg,
    FamilyHpUltrium,
};
DriveFamily DriveFamilyOf(const CLSDatabase& context);

} // namespace DatabaseEngine
