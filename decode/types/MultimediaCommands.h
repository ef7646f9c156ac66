// The multimedia command set (MMC-6): the decoders of the commands whose layouts live in files of
// their own (MultimediaConfiguration, MultimediaDiscInfo, MultimediaPerformance,
// MultimediaDiscStructure), routed from CLSPluginType5.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"

namespace DatabaseEngine {

void DecodeGetConfiguration(CLSDatabase& context, CLSFieldWndArray& fields, int isData);     // 46h
void DecodeReadTocPmaAtip(CLSDatabase& context, CLSFieldWndArray& fields, int isData);       // 43h
void DecodeGetEventStatus(CLSDatabase& context, CLSFieldWndArray& fields, int isData);       // 4Ah
void DecodeReadDiscInformation(CLSDatabase& context, CLSFieldWndArray& fields, int isData);  // 51h
void DecodeReadTrackInformation(CLSDatabase& context, CLSFieldWndArray& fields, int isData); // 52h
void DecodeGetPerformance(CLSDatabase& context, CLSFieldWndArray& fields, int isData);       // ACh
void DecodeReadDiscStructure(CLSDatabase& context, CLSFieldWndArray& fields, int isData);    // ADh
void DecodeSendDiscStructure(CLSDatabase& context, CLSFieldWndArray& fields, int isData);    // BFh

// READ SUB-CHANNEL's media catalog number (format 2) and ISRC (format 3) layouts, based at the
// sub-channel data format code; the write parameters mode page carries both items.
extern const FieldTableEntry* const kMediaCatalogNumberLayout;
extern const FieldTableEntry* const kTrackIsrcLayout;

// The multimedia mode pages (page header, and the layouts the mode page registry gives).
void DecodeMultimediaModePage(CLSDatabase& context, CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                              int32_t highlight);

} // namespace DatabaseEngine
