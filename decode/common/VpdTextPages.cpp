// Pages whose body is text: ASCII information (01h-7Fh), unit serial number (80h) and the ASCII
// implemented operating definition (82h). They keep the SPC-2 header, so their page length is
// byte 3 alone.
#include "common/VpdPages.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr FieldTableEntry kAsciiOperatingDefinitionLength[] = {
    {4, 7, 4, 0, "ASCII Operating Definition Description Len", HexDecimal, nullptr},
    kFieldTableEnd,
};

constexpr const char* kSerialNumberNotUniqueWarning =
    "WARNING:  The drive is NOT returning a unique Serial Number.";

} // namespace

void AttachTooLargeError(CLSFieldWnd& field) {
    AttachError(field,
                StringPrintf("ERROR:  Firmware bug detected.  The returned \"%s\" is too large for the "
                             "available return data.",
                             field.m_strName.c_str()));
}

void CheckUniqueSerialNumber(const CLSDatabase& context, CLSFieldWnd& field) {
    if (!context.Holds(1, field.m_nStartByte) || !context.Holds(1, field.m_nEndByte))
        return;
    std::string text;
    for (int32_t i = field.m_nStartByte; i <= field.m_nEndByte && context.m_pData[i] != 0; ++i)
        text.push_back(static_cast<char>(context.m_pData[i]));
    text = Trim(text);
    if (!text.empty()) {
        const char first = text.front(); // a copy: erasing through a reference into text would change it
        std::erase(text, first);
    }
    if (text.empty())
        AttachWarning(field, kSerialNumberNotUniqueWarning);
}

void DecodeAsciiInformationPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t length = context.m_nDataLength;
    if (length <= 4)
        return;
    AddField(fields, context, 1, "ASCII Length", HexDecimal, 4, 7, 4, 0, None);
    const int32_t asciiLength = context.m_pData[4];
    if (asciiLength != 0)
        AddByteRange(fields, context, "ASCII Information", Ascii, 5, asciiLength + 4, Shade1);
    const int32_t pageEnd = context.ByteAt(1, 3) + 4;
    if (asciiLength + 5 >= pageEnd)
        return;
    if (context.IsHitachiHusDisk() && asciiLength == 0)
        DecodeHitachiOperatingState(fields, context);
    else
        AddRepeatedFields(fields, context, asciiLength + 5, pageEnd - 1, "Vendor Specific", 4, Shade2);
}

void DecodeUnitSerialNumberPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    const int32_t length = context.m_nDataLength;
    const int32_t pageEnd = context.ByteAt(1, 3) + 4;
    if (length > 4 && pageEnd > 4) {
        CLSFieldWnd* serial =
            AddByteRange(fields, context, "Product Serial Number", Ascii, 4, pageEnd - 1, Shade1);
        CheckAsciiField(context, *serial, AsciiDataField);
        if (pageEnd - 1 < length && pageEnd - 1 > 4)
            CheckUniqueSerialNumber(context, *serial);
    }
    // Short data is normal when our own allocation length cut the page; it is a fault only when
    // the device had room to return the whole page and did not.
    const auto allocationLength = static_cast<int32_t>(context.ReadAt(0, 3, 2));
    if (length < pageEnd && pageEnd < allocationLength) {
        if (CLSFieldWnd* pageLength = FindField(fields, 3, 7))
            AttachTooLargeError(*pageLength);
    }
}

void DecodeAsciiOperatingDefinitionPage(CLSFieldWndArray& fields, const CLSDatabase& context) {
    DecodeFieldTable(context, fields, kAsciiOperatingDefinitionLength, 1, 0, Shade1);
    const int32_t descriptionLength = context.ByteAt(1, 4);
    const int32_t pageLength = context.ByteAt(1, 3);
    if (context.m_nDataLength >= 6) {
        if (descriptionLength != 0)
            AddByteRange(fields, context, "ASCII Operating Definition Description Data", Ascii, 5,
                         descriptionLength + 4, Shade1);
        if (pageLength > descriptionLength + 1)
            AddByteRange(fields, context, "Vendor Specific Description Data", Ascii, descriptionLength + 5,
                         pageLength + 3, Shade2);
    }
    if (pageLength + 4 < descriptionLength + 5) {
        if (CLSFieldWnd* field = FindField(fields, 4, 7))
            AttachTooLargeError(*field);
    }
}

} // namespace DatabaseEngine
