// The mode pages the decoders know: one registry row per page (and subpage) with the device
// types it applies to, its name, the decoder class that decodes it and its layout.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"
#include "tables/DeviceTypes.h"

#include <cstdint>
#include <span>

namespace DatabaseEngine {

// One mode page being decoded. `view` is a copy of the decode context whose data ends where the
// page ends (or where the data ends, if sooner), so a layout applied through it never reaches
// into the next page.
struct ModePageDecode {
    ModePageDecode(const CLSDatabase& context, CLSFieldWndArray& fieldList, int32_t pageOffset,
                   int32_t pageHighlight);

    CLSDatabase view;
    CLSFieldWndArray& fields;
    int32_t offset;       // first byte of the page header
    int32_t highlight;    // Shade1 or Shade2
    bool subpageFormat;   // SPF: four-byte sub_page header
    uint8_t page;         // PAGE CODE
    uint8_t subpage;      // SUBPAGE CODE; 0 in the page_0 format
    bool hasLength;       // the page length bytes are inside the data
    int32_t length;       // PAGE LENGTH: bytes after the length field
    int32_t headerLength; // 2 (page_0) or 4 (sub_page)

    bool Holds(int64_t index) const { return view.Holds(1, index); }
    uint8_t Byte(int64_t index) const { return view.ByteAt(1, index); }
    // Applies a layout whose positions are relative to the page's first byte.
    void AddLayout(const FieldTableEntry* table, int32_t base = 0) const;
};

using ModePageBody = void (*)(ModePageDecode& page);

// A row's decoder: a DecoderIndex, or the decoder that decoded the MODE SENSE or MODE SELECT.
inline constexpr int32_t kCommandDecoder = 0;
// A row that applies to every subpage of its page (in the sub_page format); it carries no name.
inline constexpr uint16_t kAnySubpage = 0x100;

struct ModePageRow {
    uint8_t page;
    uint16_t subpage; // 00h for the page_0 format, or kAnySubpage
    uint32_t deviceTypes;
    const char* name;              // nullptr: the row routes or decodes but names nothing
    int32_t decoder;               // which decoder's DecodeModePage runs for the page
    const FieldTableEntry* layout; // applied at the page's first byte, after the page header
    ModePageBody body;             // runs after the layout
};

// The decoder that decodes `page` on `deviceType`: the first row of the page (any subpage) for
// the device type that names a decoder; kCommandDecoder when there is none.
int32_t FindModePageDecoder(int32_t deviceType, uint8_t page);

// The row with the layout or body of a page: in the page_0 format the row of subpage 00h; in the
// sub_page format the row of that non-zero subpage, else a kAnySubpage row. nullptr when none.
const ModePageRow* FindModePageLayout(int32_t deviceType, uint8_t page, bool subpageFormat, uint8_t subpage);

// Every row of the registry, in lookup order.
std::span<const ModePageRow> ModePageRows();

// The registry's name of page/subpage on `deviceType` (-1 matches every row); nullptr when none.
const char* FindModePageName(int32_t deviceType, uint8_t page, uint8_t subpage);

} // namespace DatabaseEngine
