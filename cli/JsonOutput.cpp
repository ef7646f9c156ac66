#include "Output.h"
#include "disklens/device/HexBytes.h"

namespace DiskLensCli {

using DatabaseEngine::CLSFieldWnd;
using nlohmann::ordered_json;

namespace {

ordered_json FieldJson(const CLSFieldWnd& field) {
    return ordered_json{
        {"name", field.m_strName},         {"value", field.m_strValue},     {"message", field.m_strMessage},
        {"startByte", field.m_nStartByte}, {"startBit", field.m_nStartBit}, {"endByte", field.m_nEndByte},
        {"endBit", field.m_nEndBit},       {"format", field.m_nFormat},     {"highlight", field.m_nHighlight},
        {"external", field.m_bExternal},
    };
}

ordered_json ListJson(const DecodedList& list) {
    ordered_json fields = ordered_json::array();
    for (const CLSFieldWnd& field : list.fields)
        fields.push_back(FieldJson(field));
    return ordered_json{{"bytes", DeviceAccess::FormatHexBytes(list.bytes)},
                        {"covered", list.covered},
                        {"fields", std::move(fields)}};
}

} // namespace

ordered_json ToJson(const CommandDecode& decode) {
    return ordered_json{
        {"schemaVersion", kJsonSchemaVersion},
        {"command", decode.command},
        {"decoderId", decode.decoderId},
        {"direction", decode.direction},
        {"expectedLength", decode.expectedLength},
        {"dataLength", decode.dataLength},
        {"device",
         {{"vendor", decode.device.vendor},
          {"product", decode.device.product},
          {"deviceType", decode.device.deviceType},
          {"busType", decode.device.busType}}},
        {"cdb", ListJson(decode.cdb)},
        {"data", ListJson(decode.data)},
        {"senseData", ListJson(decode.sense)},
        {"errors", decode.errors},
        {"warnings", decode.warnings},
    };
}

} // namespace DiskLensCli
