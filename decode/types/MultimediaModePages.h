// Layouts of the mode pages of multimedia devices (MMC-6 and the MMC-3 capabilities page), as the
// mode page registry names them.
#pragma once

#include "common/ModePages.h"

namespace DatabaseEngine {

extern const FieldTableEntry kMrwPage[];                // 03h and 2Ch
extern const FieldTableEntry kWriteParametersPage[];    // 05h
extern const FieldTableEntry kMultimediaCachingPage[];  // 08h
extern const FieldTableEntry kCdDeviceParametersPage[]; // 0Dh
extern const FieldTableEntry kCdAudioControlPage[];     // 0Eh
extern const FieldTableEntry kFeatureSetSupportPage[];  // 18h
extern const FieldTableEntry kTimeoutAndProtectPage[];  // 1Dh
extern const FieldTableEntry kCapabilitiesPage[];       // 2Ah

void DecodeWriteParametersBody(ModePageDecode& page);    // 05h: block type, catalog number, ISRC
void DecodeCdAudioControlBody(ModePageDecode& page);     // 0Eh: volume texts
void DecodeCapabilitiesBody(ModePageDecode& page);       // 2Ah: write speeds, speed texts, cross-check
void DecodeBufferUnderrunFreeBody(ModePageDecode& page); // 30h of the drives that define it

} // namespace DatabaseEngine
