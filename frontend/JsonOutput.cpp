#include "DecodeOutput.h"
#include "disklens/device/HexBytes.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace DiskLensCli {

using DatabaseEngine::CLSFieldWnd;
using nlohmann::ordered_json;

namespace {

// A decode of 64 KiB has tens of thousands of fields: they are written as they are walked, with
// no tree of values in between. The layout is the one nlohmann's dump(2) gives the same object,
// which scripts and the `send` form (still a tree, as it adds keys) share.
class CJsonStream {
public:
    explicit CJsonStream(std::ostream& out) : m_out(out), m_writer(m_buffer) { m_writer.SetIndent(' ', 2); }

    void Key(const char* key) { m_writer.Key(key); }
    void Int(int64_t value) { m_writer.Int64(value); }
    void Bool(bool value) { m_writer.Bool(value); }
    void StartObject() { m_writer.StartObject(); }
    void EndObject() { m_writer.EndObject(); }
    void StartArray() { m_writer.StartArray(); }
    void EndArray() { m_writer.EndArray(); }

    // RapidJSON writes control characters as \u00XX and passes bytes that are not UTF-8 on
    // unchanged; such rare strings go through nlohmann's serializer, which writes \u00xx and
    // replaces what is not UTF-8, as the tree form always did.
    void String(const std::string& text) {
        if (IsPlain(text)) {
            m_writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            return;
        }
        const std::string quoted =
            ordered_json(text).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
        m_writer.RawValue(quoted.data(), quoted.size(), rapidjson::kStringType);
    }

    // Hands what is written so far to the std::ostream once there is a good chunk of it: one
    // ostream call per character would cost more than the whole decode.
    void Drain(size_t atLeast = 64 * 1024) {
        if (m_buffer.GetSize() < atLeast)
            return;
        m_out.write(m_buffer.GetString(), static_cast<std::streamsize>(m_buffer.GetSize()));
        m_buffer.Clear();
    }
    void Finish() { Drain(0); }

private:
    static bool IsPlain(const std::string& text) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x80)
                return IsPlainUtf8(text);
            if (byte < 0x20 && byte != '\b' && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r')
                return false;
        }
        return true;
    }
    static bool IsPlainUtf8(const std::string& text) {
        rapidjson::StringStream in(text.c_str());
        while (static_cast<size_t>(in.Tell()) < text.size()) {
            unsigned codepoint = 0;
            if (!rapidjson::UTF8<>::Decode(in, &codepoint))
                return false;
            if (codepoint < 0x20 && codepoint != '\b' && codepoint != '\t' && codepoint != '\n' &&
                codepoint != '\f' && codepoint != '\r')
                return false;
        }
        return static_cast<size_t>(in.Tell()) == text.size();
    }

    std::ostream& m_out;
    rapidjson::StringBuffer m_buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> m_writer;
};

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

void WriteField(CJsonStream& json, const CLSFieldWnd& field) {
    json.StartObject();
    json.Key("name");
    json.String(field.m_strName);
    json.Key("value");
    json.String(field.m_strValue);
    json.Key("message");
    json.String(field.m_strMessage);
    json.Key("startByte");
    json.Int(field.m_nStartByte);
    json.Key("startBit");
    json.Int(field.m_nStartBit);
    json.Key("endByte");
    json.Int(field.m_nEndByte);
    json.Key("endBit");
    json.Int(field.m_nEndBit);
    json.Key("format");
    json.Int(field.m_nFormat);
    json.Key("highlight");
    json.Int(field.m_nHighlight);
    json.Key("external");
    json.Bool(field.m_bExternal);
    json.EndObject();
}

void WriteList(CJsonStream& json, const DecodedList& list) {
    json.StartObject();
    json.Key("bytes");
    json.String(DeviceAccess::FormatHexBytes(list.bytes));
    json.Key("covered");
    json.Int(list.covered);
    json.Key("fields");
    json.StartArray();
    for (const CLSFieldWnd& field : list.fields) {
        WriteField(json, field);
        json.Drain();
    }
    json.EndArray();
    json.EndObject();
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

void PrintJson(std::ostream& out, const CommandDecode& decode) {
    CJsonStream json(out);
    json.StartObject();
    json.Key("schemaVersion");
    json.Int(kJsonSchemaVersion);
    json.Key("command");
    json.String(decode.command);
    json.Key("decoderId");
    json.Int(decode.decoderId);
    json.Key("direction");
    json.Int(decode.direction);
    json.Key("expectedLength");
    json.Int(decode.expectedLength);
    json.Key("dataLength");
    json.Int(decode.dataLength);
    json.Key("device");
    json.StartObject();
    json.Key("vendor");
    json.String(decode.device.vendor);
    json.Key("product");
    json.String(decode.device.product);
    json.Key("deviceType");
    json.Int(decode.device.deviceType);
    json.Key("busType");
    json.Int(decode.device.busType);
    json.EndObject();
    json.Key("cdb");
    WriteList(json, decode.cdb);
    json.Key("data");
    WriteList(json, decode.data);
    json.Key("senseData");
    WriteList(json, decode.sense);
    json.Key("errors");
    json.Int(decode.errors);
    json.Key("warnings");
    json.Int(decode.warnings);
    json.EndObject();
    json.Finish();
    out << '\n';
}

} // namespace DiskLensCli
