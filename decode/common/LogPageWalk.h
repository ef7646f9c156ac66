// The walk over the log parameters of one log page, shared by the page layouts.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// One log page being decoded. `page` and `parameter` are copies of the decode context whose data
// ends where the page, or the parameter being decoded, ends; every field helper bounds its fields
// by the data length, so a layout applied through them never reaches past the page or parameter.
struct LogPageDecode {
    LogPageDecode(CLSDatabase& context, CLSFieldWndArray& fieldList, int32_t pageEnd);

    CLSDatabase page;
    CLSDatabase parameter;
    CLSFieldWndArray& fields;
    int32_t length; // bytes of the page inside the data: header and parameters

    uint8_t PageCode() const { return page.ByteAt(1, 0) & 0x3F; }
    uint8_t Byte(int64_t index) const { return page.ByteAt(1, index); }
    bool Holds(int64_t index) const { return page.Holds(1, index); }
};

// The log parameter at `offset`, as the walk hands it to a page's body decoder.
struct LogParameter {
    int32_t offset = 0; // first byte of the parameter header
    int32_t length = 0; // PARAMETER LENGTH: bytes after the four-byte header
    uint16_t code = 0;  // PARAMETER CODE
    int32_t shade = 0;  // Shade1 or Shade2
    CLSFieldWnd* codeField = nullptr;
    CLSFieldWnd* lengthField = nullptr;

    int32_t ValueOffset() const { return offset + 4; }
    int32_t LastByte() const { return offset + length + 3; }
};

struct ParameterWalk {
    const ValueName* codeNames = nullptr;       // names of the parameter codes; nullptr: hex only
    const ValueName* vendorCodeNames = nullptr; // for codes 8000h and up, when set
    int32_t minimumLength = 8;                  // the walk does not start on fewer page bytes
    int32_t headerReach = 3; // the walk goes on while byte (offset + headerReach) is in the page
    const FieldTableEntry* headerLayout = nullptr; // replaces the standard parameter header
    int32_t stride = 0; // fixed parameter size, whatever the parameter length says; 0: 4 + length
};

// The parameter header (parameter code, control bits, parameter length) at `offset`.
void AddParameterHeader(LogPageDecode& page, int32_t offset, const ValueName* codeNames, int32_t shade);

// Walks the parameters from byte 4: header, then `body`, which returns false to end the walk.
// The shade alternates from one parameter to the next, starting with Shade1.
template <typename Body>
void WalkParameters(LogPageDecode& page, const ParameterWalk& rules, Body&& body);

// "Parameter Value": the value bytes as one field, cut short by the end of the data; nullptr
// when the parameter has no value bytes in the data.
CLSFieldWnd* AddParameterValue(LogPageDecode& page, const LogParameter& parameter, int32_t format = Hex);
// Bytes firstByte..lastByte of the parameter as consecutive fields of `chunk` bytes, the last
// one cut short by the end of the parameter or of the data.
void AddParameterChunks(LogPageDecode& page, const LogParameter& parameter, int32_t firstByte,
                        int32_t lastByte, const char* name, int32_t chunk);
// A layout applied at `base` through the parameter's view: fields past the parameter are left out.
void AddParameterLayout(LogPageDecode& page, const LogParameter& parameter, const FieldTableEntry* table,
                        int32_t base);

// The newest field of the list that starts at (startByte, startBit); nullptr when there is none.
// Searching from the end keeps a page's later parameters from finding an earlier parameter's field.
CLSFieldWnd* FindNewestField(CLSFieldWndArray& fields, int32_t startByte, int32_t startBit);

// The sense code text on the two-byte field at `offset`, when the data holds it.
void SetSenseCodeTextAt(LogPageDecode& page, int32_t offset);

template <typename Body>
void WalkParameters(LogPageDecode& page, const ParameterWalk& rules, Body&& body) {
    if (page.length < rules.minimumLength)
        return;
    int32_t shade = Shade1;
    for (int64_t offset = 4; offset + rules.headerReach < page.length;) {
        const auto p = static_cast<int32_t>(offset);
        LogParameter parameter;
        parameter.offset = p;
        parameter.code = static_cast<uint16_t>(page.page.ReadAt(1, p, 2));
        parameter.length = page.Byte(p + 3);
        parameter.shade = shade;
        const ValueName* names = rules.codeNames;
        if (rules.vendorCodeNames != nullptr && parameter.code >= 0x8000)
            names = rules.vendorCodeNames;
        const int32_t first = page.fields.GetCount();
        if (rules.headerLayout != nullptr)
            DecodeFieldTable(page.page, page.fields, rules.headerLayout, 1, p, shade);
        else
            AddParameterHeader(page, p, names, shade);
        for (int32_t i = first; i < page.fields.GetCount(); ++i) {
            CLSFieldWnd& field = page.fields[i];
            if (field.m_nStartByte == p && field.m_nStartBit == 7)
                parameter.codeField = &field;
            else if (field.m_nStartByte == p + 3)
                parameter.lengthField = &field;
        }
        const int64_t end = offset + (rules.stride > 0 ? rules.stride : 4 + parameter.length);
        page.parameter.m_nDataLength = static_cast<int32_t>(end < page.length ? end : page.length);
        if (!body(parameter))
            break;
        offset += rules.stride > 0 ? rules.stride : 4 + parameter.length;
        shade = shade == Shade1 ? Shade2 : Shade1;
    }
}

} // namespace DatabaseEngine
