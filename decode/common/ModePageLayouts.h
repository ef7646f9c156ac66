// Layouts and body decoders of the mode pages that every device type shares (SPC-5, SPL, SPI,
// FCP), as the mode page registry names them.
#pragma once

#include "common/ModePages.h"

namespace DatabaseEngine {

extern const FieldTableEntry kDisconnectReconnectPage[];      // 02h
extern const FieldTableEntry kPeripheralDevicePage[];         // 09h
extern const FieldTableEntry kControlPage[];                  // 0Ah
extern const FieldTableEntry kControlExtensionPage[];         // 0Ah/01h
extern const FieldTableEntry kControlDataProtectionPage[];    // 0Ah/F0h
extern const FieldTableEntry kPowerConditionPage[];           // 1Ah
extern const FieldTableEntry kInformationalExceptionsPage[];  // 1Ch
extern const FieldTableEntry kBackgroundControlPage[];        // 1Ch/01h
extern const FieldTableEntry kLogicalBlockProvisioningPage[]; // 1Ch/02h

void DecodeDisconnectReconnectBody(ModePageDecode& page);  // 02h: vendor unique bytes
void DecodePeripheralDeviceBody(ModePageDecode& page);     // 09h: vendor specific bytes
void DecodeBackgroundControlBody(ModePageDecode& page);    // 1Ch/01h: time texts
void DecodeProvisioningThresholds(ModePageDecode& page);   // 1Ch/02h: threshold descriptors
void DecodeProtocolSpecificLunPage(ModePageDecode& page);  // 18h
void DecodeProtocolSpecificPortPage(ModePageDecode& page); // 19h, short and long format

} // namespace DatabaseEngine
