// Value texts that the multimedia (MMC-6) decoders share: the Q sub-channel CONTROL nibble, MSF
// addresses, drive speeds as CD/DVD/BD factors and negative logical block addresses; and the name
// lookups the command titles use for READ TOC/PMA/ATIP formats, GET CONFIGURATION features and
// disc structure formats.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <string>

namespace DatabaseEngine {

// "06h (Data track, recorded uninterrupted + Digital copy permitted)" for a 4-bit CONTROL value
// or track mode.
std::string FormatControlNibble(uint8_t value);

// "MM:SS:FF (MSF) or N (LBA)" for an address whose bytes are H, M, S, F from the most significant;
// "HH:MM:SS:FF (HMSF) ..." when H is not 0 and hours are allowed. Minutes 90 to 100 are lead-in
// addresses, 450,000 blocks before the start. 00FFFFFFh and FFFFFFFFh have no LBA.
std::string FormatMsfAddress(uint32_t value, bool allowHours);

// " (CD=8x DVD=1.0x BD=0.3x)" for a speed in kilobytes (1000 bytes) per second.
std::string FormatSpeedFactors(uint32_t kBps);

// Adds the note that explains the speed factors to the field's message.
void AttachSpeedNote(CLSFieldWnd& field);

// Appends " (-150)" to a 4-byte logical block address from FFFF0000h up (the lead-in and
// pre-gap addresses that MMC counts back from 0).
void AppendNegativeLba(CLSFieldWnd& field, const CLSDatabase& context, int isData);

// The MMC profile numbers (36 names), the GET CONFIGURATION feature codes (61 names), and the
// Data Block Type names that feature descriptors 0021h/002Dh and the write parameters mode page
// share (indexed by the 4-bit Data Block Type, 16 names).
extern const ValueName kProfileNames[];
extern const ValueName kFeatureNames[];
extern const char* const kDataBlockTypeNames[16];

// Names for command titles. Empty when the value has none.
std::string TocFormatName(uint8_t format);                    // READ TOC/PMA/ATIP Format
std::string FeatureName(uint16_t feature);                    // GET CONFIGURATION feature
std::string DiscStructureFormatName(bool bd, uint8_t format); // READ DISC STRUCTURE Format Code

} // namespace DatabaseEngine
