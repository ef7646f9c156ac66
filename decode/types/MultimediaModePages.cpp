// The mode pages of multimedia devices as the mode page registry lays them out; a page without a
// layout there is shown as raw chunks.
#include "common/ModePages.h"
#include "common/ModeParameters.h"
#include "disklens/FieldTable.h"
#include "disklens/Plugins.h"
#include "types/MultimediaCommands.h"

namespace DatabaseEngine {

void DecodeMultimediaModePage(CLSDatabase& context, CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                              int32_t highlight) {
    DecodeModePageHeader(context, fields, isData, pageOffset, highlight);
    if (isData != 1 || pageOffset == 0 || !context.Holds(1, pageOffset))
        return;
    ModePageDecode page(context, fields, pageOffset, highlight);
    if (!page.hasLength || page.length == 0)
        return;
    const ModePageRow* row =
        FindModePageLayout(context.m_nDeviceType, page.page, page.subpageFormat, page.subpage);
    if (row != nullptr && row->decoder == kCommandDecoder &&
        (row->layout != nullptr || row->body != nullptr)) {
        if (row->layout != nullptr)
            page.AddLayout(row->layout);
        if (row->body != nullptr)
            row->body(page);
        return;
    }
    const int32_t first = pageOffset + page.headerLength;
    const int32_t last = pageOffset + page.headerLength + page.length - 1;
    AddRepeatedFields(fields, page.view, first, last, "Page Data", 4, highlight);
}

void CLSPluginType5::DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                                    int32_t highlight) {
    DecodeMultimediaModePage(*this, fields, isData, pageOffset, highlight);
}

} // namespace DatabaseEngine
