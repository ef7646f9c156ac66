// A field view that shows field lists built by hand instead of decoding: geometry and painting
// are tested, and measured, independently of what the decoders produce.
#pragma once

#include "CDBPaintManagerEx.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace DiskLensTest {

class FixedFieldsView : public GraphicsEngine::CCDBPaintManagerEx {
public:
    using CCDBPaintManagerEx::CCDBPaintManagerEx;

    // What the next Decode shows. Covered lengths below 0 mean: as far as the fields reach.
    std::string name = "TEST UNIT READY";
    DatabaseEngine::CLSFieldWndArray cdbFields;
    DatabaseEngine::CLSFieldWndArray dataFields;
    int32_t cdbCovered = -1;
    int32_t dataCovered = -1;

    void SetDevice(const std::string&, const std::string&, int32_t, int32_t) override {}
    void SetCommand(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data, int32_t dataLength) override {
        m_pCdb = cdb;
        m_nCdbLength = cdbLength;
        m_pData = data;
        m_nDataLength = dataLength;
    }
    void SetSense(const uint8_t*, int32_t, uint32_t) override {}
    void Decode(bool decodeFields) override {
        BeginDecode();
        m_strCommandName = name;
        if (decodeFields) {
            m_nCdbCovered = cdbCovered >= 0 ? cdbCovered : DatabaseEngine::CoveredLength(cdbFields);
            m_nDataCovered = dataCovered >= 0 ? dataCovered : DatabaseEngine::CoveredLength(dataFields);
            m_arrCdbFields = std::move(cdbFields);
            m_arrDataFields = std::move(dataFields);
        }
        EndDecode();
    }

    const QFont& NormalFont() const { return m_fontNormal; }
    const QFont& FontOf(const DatabaseEngine::CLSFieldWnd& field) { return FieldFont(field); }
};

// Appends a field with its texts given directly.
inline DatabaseEngine::CLSFieldWnd& AddBox(DatabaseEngine::CLSFieldWndArray& fields, std::string name,
                                           std::string value, int32_t startByte, int32_t startBit,
                                           int32_t endByte, int32_t endBit, int32_t highlight = 0,
                                           std::string message = {}) {
    DatabaseEngine::CLSFieldWnd& field = fields.AddNew();
    field.m_strName = std::move(name);
    field.m_strValue = std::move(value);
    field.m_strMessage = std::move(message);
    field.m_nStartByte = startByte;
    field.m_nStartBit = startBit;
    field.m_nEndByte = endByte;
    field.m_nEndBit = endBit;
    field.m_nHighlight = highlight;
    return field;
}

} // namespace DiskLensTest
