#include "support/DecodeFixture.h"

#include "disklens/Plugins.h"

#include <cctype>
#include <stdexcept>

namespace DiskLensTest {

Bytes HexBytes(const std::string& text) {
    Bytes out;
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            throw std::invalid_argument("not hex: " + text);
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits: " + text);
    return out;
}

Context::Context(Bytes cdbBytes, Bytes dataBytes, Bytes senseBytes)
    : cdb(std::move(cdbBytes)), data(std::move(dataBytes)), sense(std::move(senseBytes)) {
    Rebind();
}

void Context::Rebind() {
    m_pCdb = cdb.empty() ? nullptr : cdb.data();
    m_nCdbLength = static_cast<int32_t>(cdb.size());
    m_pData = data.empty() ? nullptr : data.data();
    m_nDataLength = static_cast<int32_t>(data.size());
    m_pSense = sense.empty() ? nullptr : sense.data();
    m_nSenseLength = static_cast<int32_t>(sense.size());
}

const DatabaseEngine::CLSFieldWnd* FieldNamed(const DatabaseEngine::CLSFieldWndArray& fields,
                                              const std::string& name) {
    for (const auto& field : fields) {
        if (field.m_strName == name)
            return &field;
    }
    return nullptr;
}

std::string ValueOf(const DatabaseEngine::CLSFieldWndArray& fields, const std::string& name) {
    const DatabaseEngine::CLSFieldWnd* field = FieldNamed(fields, name);
    return field != nullptr ? field->m_strValue : "<missing>";
}

std::vector<const DatabaseEngine::CLSFieldWnd*> AllNamed(const DatabaseEngine::CLSFieldWndArray& fields,
                                                         const std::string& name) {
    std::vector<const DatabaseEngine::CLSFieldWnd*> found;
    for (const DatabaseEngine::CLSFieldWnd& field : fields) {
        if (field.m_strName == name)
            found.push_back(&field);
    }
    return found;
}

std::vector<std::string> NameValues(const DatabaseEngine::CLSFieldWndArray& fields) {
    std::vector<std::string> out;
    for (const auto& field : fields)
        out.push_back(field.m_strName + "=" + field.m_strValue);
    return out;
}

namespace {
const uint8_t* Pointer(const Bytes& bytes) {
    return bytes.empty() ? nullptr : bytes.data();
}
int32_t Length(const Bytes& bytes) {
    return static_cast<int32_t>(bytes.size());
}
} // namespace

Decoded DecodeWithMaster(const Device& device, const Bytes& cdb, const Bytes& data, const Bytes& sense,
                         uint32_t systemError) {
    DatabaseEngine::CLSPluginMaster master;
    master.SetDeviceInfo(device.vendor, device.product, device.deviceType, device.busType);
    Decoded out;
    out.dataLength = master.SetBuffers(Pointer(cdb), Length(cdb), Pointer(data), Length(data), Pointer(sense),
                                       Length(sense), systemError);
    out.id = master.Identify(out.name, &out.expectedLength, &out.direction);
    if (out.id != 0) {
        master.Decode(out.cdbFields, 0, out.id);
        master.Decode(out.dataFields, 1, out.id);
    }
    return out;
}

Decoded DecodeWithTypeAll(const Device& device, const Bytes& cdb, const Bytes& data, const Bytes& sense,
                          uint32_t systemError) {
    DatabaseEngine::CLSPluginTypeAll decoder;
    decoder.m_strVendorId = device.vendor;
    decoder.m_strProductId = device.product;
    decoder.m_nDeviceType = device.deviceType;
    decoder.m_nBusType = device.busType;
    Decoded out;
    out.dataLength = decoder.Prepare(Pointer(cdb), Length(cdb), Pointer(data), Length(data), Pointer(sense),
                                     Length(sense), systemError);
    out.id = decoder.Identify(out.name);
    out.expectedLength = decoder.m_nExpectedLength;
    out.direction = decoder.m_nDataDirection;
    if (out.id != 0) {
        decoder.Decode(out.cdbFields, 0, out.id);
        decoder.Decode(out.dataFields, 1, out.id);
    }
    return out;
}

std::string Findings(const DatabaseEngine::CLSFieldWndArray& fields) {
    std::string out;
    for (const auto& field : fields) {
        if (field.m_strMessage.empty())
            continue;
        if (!out.empty())
            out += "\n---\n";
        out += field.m_strName + ": " + field.m_strMessage;
    }
    return out;
}

} // namespace DiskLensTest
