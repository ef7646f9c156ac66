// The temperature of an ATA disk whose SCSI/ATA translation (libata, most USB bridges) has no
// temperature log page: read through ATA PASS-THROUGH (16) and laid out as LOG SENSE page 0Dh, so
// that the temperature command shows it as it shows a SCSI disk's.
#pragma once

#include "disklens/device/PassThrough.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace DeviceAccess {

// READ LOG EXT of the device statistics log (04h), page 05h (temperature statistics), and SMART
// READ DATA: the two ATA commands of the read-only set, 512 bytes of PIO data-in each.
ScsiCommand AtaDeviceStatisticsTemperatureCommand();
ScsiCommand AtaSmartReadDataCommand();

// Where a derived temperature page came from; shown beside the page in its decode.
inline constexpr const char* kDerivedFromDeviceStatistics = "Derived from ATA device statistics";
inline constexpr const char* kDerivedFromSmartData = "Derived from ATA SMART attribute 194 (temperature)";
inline constexpr const char* kDerivedFromSmartAirflow =
    "Derived from ATA SMART attribute 190 (airflow temperature)";

// A temperature log page (parameters 0000h temperature and 0001h reference temperature, degrees
// Celsius, FFh where unknown) from the temperature statistics page: the current temperature and
// the specified maximum operating temperature, each used only when the device marks it supported
// and valid. Empty when the page is not that page or holds no valid current temperature.
std::vector<uint8_t> TemperaturePageFromDeviceStatistics(std::span<const uint8_t> page);

// The same from SMART READ DATA: the raw value's low byte of attribute C2h, the temperature in
// degrees Celsius on every drive that has the attribute, or else of attribute BEh (airflow
// temperature, which drives without C2h report in its place, QEMU's emulated disk among them);
// no reference temperature. Empty when the data fail their checksum or have neither attribute.
// `source`, when given, receives the kDerivedFrom... text of the attribute used.
std::vector<uint8_t> TemperaturePageFromSmartData(std::span<const uint8_t> data,
                                                  const char** source = nullptr);

class CSCSIDevice;

// Whether `command` is LOG SENSE of the temperature page's cumulative values, the one command
// whose refusal SendWithAtaTemperature answers another way.
bool IsTemperaturePageRequest(const ScsiCommand& command);

// The commands SendWithAtaTemperature may send after `command` got `answer`: none unless the
// temperature page was refused with ILLEGAL REQUEST, else the supported VPD pages and the two
// ATA commands. A capture records their answers too, so that a replay derives the same page.
std::vector<ScsiCommand> AtaTemperatureCommands(const ScsiCommand& command, const CSCSIExchange& answer);

// Sends `command` to `device`. When it is LOG SENSE of the temperature page's cumulative values
// and the device refuses it with ILLEGAL REQUEST while it lists the ATA Information VPD page
// (89h), the temperature is read through ATA PASS-THROUGH (16) instead (device statistics first,
// then SMART data) and the exchange returned carries the derived page with GOOD status, cut to
// the LOG SENSE's allocation length; `derivedFrom` then names the source (kDerivedFrom...). In
// every other case the exchange is the command's own and `derivedFrom` is empty.
CSCSIExchange SendWithAtaTemperature(CSCSIDevice& device, const ScsiCommand& command,
                                     CPassThroughSession& session, std::string& derivedFrom);

} // namespace DeviceAccess
