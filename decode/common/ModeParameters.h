// MODE SELECT and MODE SENSE (15h, 1Ah, 55h, 5Ah): CDBs, the mode parameter header, block
// descriptors, and the walk over the mode pages that follow them.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <functional>
#include <string>

namespace DatabaseEngine {

// CDB (isData 0): the command's fields, the page names (MODE SENSE) and the all-pages check
// (MODE SENSE (10)). Data (isData 1): DecodeModeParameterHeader. The mode pages are left to
// WalkModePages.
void DecodeModeSelect6(CLSDatabase& context, CLSFieldWndArray& fields, int isData);
void DecodeModeSelect10(CLSDatabase& context, CLSFieldWndArray& fields, int isData);
void DecodeModeSense6(CLSDatabase& context, CLSFieldWndArray& fields, int isData);
void DecodeModeSense10(CLSDatabase& context, CLSFieldWndArray& fields, int isData);
// One of the four above, by the CDB's operation code.
void DecodeModeCommand(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

// The name of the page a MODE SENSE CDB asks for (page code and subpage, else the page code
// alone); empty for other commands, for page 00h and when the page has no name.
std::string ModeSensePageName(const CLSDatabase& context);

// The mode parameter header of the data with its length checks, then the block descriptors
// when their length is sound (8 bytes each; not decoded when LONGLBA announces 16-byte ones).
void DecodeModeParameterHeader(const CLSDatabase& context, CLSFieldWndArray& fields);

// The decoder whose DecodeModePage decodes a page, given the registry's DecoderIndex of it, or
// kCommandDecoder for the decoder that decoded the command.
using ModePageDecoderFor = std::function<CLSDatabase&(int32_t decoderIndex)>;

// An external decoder library's page decoder: decodes the page at pageOffset with the given shade
// and returns true, or adds nothing and returns false.
using ExternalModePageDecoder =
    std::function<bool(CLSFieldWndArray& fields, int32_t pageOffset, int32_t highlight)>;

// Walks the mode pages after the header and block descriptors of the data of a MODE SENSE or
// MODE SELECT up to the end that the command gives (mode data length, or the parameter list
// length), handing each page to `external` first when given, else (or when it declines) to the
// decoder the registry routes it to, with alternating shades. Flags pages out of ascending order;
// ends at a second page of length zero.
void WalkModePages(const CLSDatabase& context, CLSFieldWndArray& fields, const ModePageDecoderFor& decoderFor,
                   const ExternalModePageDecoder& external = {});

// The page_0 or sub_page header of the page at pageOffset, its names and its zero-length check.
// Does nothing for the CDB or for offset 0 (where the parameter header is).
void DecodeModePageHeader(const CLSDatabase& context, CLSFieldWndArray& fields, int isData,
                          int32_t pageOffset, int32_t highlight);

// Non-zero values only: "%04Xh (2 Days 1 Hour)" for hours, "%04Xh (1 Second 500 Milliseconds)"
// for milliseconds.
void SetHoursText(CLSFieldWnd& field, uint32_t value);
void SetMillisecondsText(CLSFieldWnd& field, uint32_t value);

} // namespace DatabaseEngine
