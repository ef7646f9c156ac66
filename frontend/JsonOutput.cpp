#include "DecodeOutput.h"
#include "disklens/device/HexBytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <rapidjson/prettywriter.h>
#include <string_view>

namespace DiskLensCli {

using DatabaseEngine::CLSFieldWnd;
using nlohmann::ordered_json;

namespace {

// The output stream rapidjson's writer fills: a buffer handed to the std::ostream a slice at a
// time. The writer puts most characters one at a time, so Put has to stay a store and a compare
// (an ostream call per character would cost more than the decode), and the writer reserves room
// before a string or a number, after which it puts with no check at all. The buffer holds
// char8_t, which unlike char cannot alias the stream's or the writer's own members: a run of puts
// keeps the write position in a register instead of reloading it after every character stored.
class CSliceStream {
public:
    using Ch = char;

    // The buffer is left uninitialised: a short decode touches only the pages it writes.
    explicit CSliceStream(std::ostream& out)
        : m_out(out), m_buffer(std::make_unique_for_overwrite<char8_t[]>(kSlice)), m_capacity(kSlice),
          m_pos(m_buffer.get()), m_end(m_pos + kSlice) {}
    CSliceStream(const CSliceStream&) = delete;
    CSliceStream& operator=(const CSliceStream&) = delete;

    void Put(char c) {
        if (m_pos == m_end) [[unlikely]]
            Spill(1);
        *m_pos++ = static_cast<char8_t>(c);
    }
    // After Reserve(count), count characters go in without a check.
    void PutUnsafe(char c) { *m_pos++ = static_cast<char8_t>(c); }
    void Reserve(size_t count) {
        if (static_cast<size_t>(m_end - m_pos) < count) [[unlikely]]
            Spill(count);
    }
    // `count` characters at once, and room for `count` of them written in place; Pop gives back
    // what was not used.
    void Write(const char* text, size_t count) {
        Reserve(count);
        std::memcpy(m_pos, text, count);
        m_pos += count;
    }
    char* Push(size_t count) {
        Reserve(count);
        char8_t* const at = m_pos;
        m_pos += count;
        return reinterpret_cast<char*>(at);
    }
    void Pop(size_t count) { m_pos -= count; }
    // Indentation: a handful of spaces before every key.
    void PutSpaces(size_t count) {
        Reserve(kSpaces.size());
        if (count <= kSpaces.size()) [[likely]] {
            std::memcpy(m_pos, kSpaces.data(), kSpaces.size());
            m_pos += count;
            return;
        }
        Reserve(count);
        std::memset(m_pos, ' ', count);
        m_pos += count;
    }
    // The writer calls this once the outermost value is closed.
    void Flush() { Spill(0); }
    // Called between fields: after a string longer than a slice the buffer is larger than one,
    // and what follows goes out a slice at a time again instead of filling all of it.
    void EndOfItem() {
        if (m_pos - m_buffer.get() >= static_cast<std::ptrdiff_t>(kSlice)) [[unlikely]]
            Spill(0);
    }

private:
    static constexpr size_t kSlice = 64 * 1024;
    static constexpr std::array<char, 16> kSpaces = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

    // Writes out what is buffered and makes room for `count` more; only a string longer than a
    // slice (the hex of a large page) grows the buffer.
    [[gnu::noinline]] void Spill(size_t count) {
        m_out.write(reinterpret_cast<const char*>(m_buffer.get()), m_pos - m_buffer.get());
        const size_t window = std::max(count, kSlice);
        if (window > m_capacity) {
            m_buffer = std::make_unique_for_overwrite<char8_t[]>(window);
            m_capacity = window;
        }
        m_pos = m_buffer.get();
        m_end = m_pos + window;
    }

    std::ostream& m_out;
    std::unique_ptr<char8_t[]> m_buffer;
    size_t m_capacity;
    char8_t* m_pos;
    char8_t* m_end;
};

// rapidjson reaches a stream through these free functions; they are found by argument-dependent
// lookup and win over rapidjson's generic templates, which would call Put per character.
void PutReserve(CSliceStream& stream, size_t count) {
    stream.Reserve(count);
}
void PutUnsafe(CSliceStream& stream, char c) {
    stream.PutUnsafe(c);
}
void PutN(CSliceStream& stream, char c, size_t count) {
    if (c == ' ') {
        stream.PutSpaces(count);
        return;
    }
    stream.Reserve(count);
    for (size_t i = 0; i < count; ++i)
        stream.PutUnsafe(c);
}

} // namespace
} // namespace DiskLensCli

// rapidjson's writer specialised for the stream as it specialises itself for its StringBuffer:
// numbers are formatted in place and raw JSON is copied at once, not one Put per character.
template <>
inline bool rapidjson::Writer<DiskLensCli::CSliceStream>::WriteInt(int value) {
    char* const buffer = os_->Push(11);
    const char* const end = internal::i32toa(value, buffer);
    os_->Pop(static_cast<size_t>(11 - (end - buffer)));
    return true;
}
template <>
inline bool rapidjson::Writer<DiskLensCli::CSliceStream>::WriteUint(unsigned value) {
    char* const buffer = os_->Push(10);
    const char* const end = internal::u32toa(value, buffer);
    os_->Pop(static_cast<size_t>(10 - (end - buffer)));
    return true;
}
template <>
inline bool rapidjson::Writer<DiskLensCli::CSliceStream>::WriteRawValue(const char* json, size_t length) {
    os_->Write(json, length);
    return true;
}

namespace DiskLensCli {
namespace {

// A key literal with its quotes, made when compiling; a key that would need escaping does not
// compile.
template <size_t N>
struct CQuotedKey {
    consteval CQuotedKey(const char (&key)[N]) {
        text[0] = '"';
        for (size_t i = 0; i + 1 < N; ++i) {
            if (key[i] < 0x20 || key[i] == '"' || key[i] == '\\' ||
                static_cast<unsigned char>(key[i]) >= 0x80)
                throw "a key that needs escaping";
            text[i + 1] = key[i];
        }
        text[N] = '"';
    }
    std::array<char, N + 1> text{};
};

// A decode of 64 KiB has tens of thousands of fields: they are written as they are walked, with
// no tree of values in between. The layout is the one nlohmann's dump(2) gives the same object,
// which scripts and the `send` form (still a tree, as it adds keys) share.
class CJsonStream {
public:
    explicit CJsonStream(std::ostream& out) : m_stream(out), m_writer(m_stream) {
        m_writer.SetIndent(' ', 2);
    }

    // Keys are literals that need no escaping: they go out quoted as they are, as raw JSON in
    // the writer's key position, instead of character by character through its escaping.
    template <CQuotedKey key>
    void Key() {
        m_writer.RawValue(key.text.data(), key.text.size(), rapidjson::kStringType);
    }
    void Int(int32_t value) { m_writer.Int(value); }
    void Uint(uint32_t value) { m_writer.Uint(value); }
    void Bool(bool value) { m_writer.Bool(value); }
    void StartObject() { m_writer.StartObject(); }
    void EndObject() { m_writer.EndObject(); }
    void StartArray() { m_writer.StartArray(); }
    void EndArray() { m_writer.EndArray(); }
    void EndOfItem() { m_stream.EndOfItem(); }

    // RapidJSON writes control characters as \u00XX and passes bytes that are not UTF-8 on
    // unchanged; such rare strings go through nlohmann's serializer, which writes \u00xx and
    // replaces what is not UTF-8, as the tree form always did.
    void String(std::string_view text) {
        if (IsPlain(text)) {
            m_writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            return;
        }
        WriteThroughTree(text);
    }

private:
    // Kept out of line: the field writer inlines everything else it calls.
    [[gnu::noinline, gnu::cold]] void WriteThroughTree(std::string_view text) {
        const std::string quoted =
            ordered_json(std::string(text)).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
        m_writer.RawValue(quoted.data(), quoted.size(), rapidjson::kStringType);
    }
    static bool IsPlain(std::string_view text) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte - 0x20u < 0x60u) [[likely]]
                continue;
            if (byte >= 0x80)
                return IsPlainUtf8(text);
            if (byte != '\b' && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r')
                return false;
        }
        return true;
    }
    [[gnu::noinline]] static bool IsPlainUtf8(std::string_view view) {
        // The decoder reads a whole sequence at a time: the terminating NUL keeps a sequence cut
        // short at the end from reading past the text.
        const std::string text(view);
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

    CSliceStream m_stream;
    rapidjson::PrettyWriter<CSliceStream> m_writer;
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

[[gnu::flatten]] void WriteField(CJsonStream& json, const CLSFieldWnd& field) {
    json.StartObject();
    json.Key<"name">();
    json.String(field.m_strName);
    json.Key<"value">();
    json.String(field.m_strValue);
    json.Key<"message">();
    json.String(field.m_strMessage);
    json.Key<"startByte">();
    json.Int(field.m_nStartByte);
    json.Key<"startBit">();
    json.Int(field.m_nStartBit);
    json.Key<"endByte">();
    json.Int(field.m_nEndByte);
    json.Key<"endBit">();
    json.Int(field.m_nEndBit);
    json.Key<"format">();
    json.Int(field.m_nFormat);
    json.Key<"highlight">();
    json.Int(field.m_nHighlight);
    json.Key<"external">();
    json.Bool(field.m_bExternal);
    json.EndObject();
}

void WriteList(CJsonStream& json, const DecodedList& list) {
    json.StartObject();
    json.Key<"bytes">();
    json.String(DeviceAccess::FormatHexBytes(list.bytes));
    json.Key<"covered">();
    json.Int(list.covered);
    json.Key<"fields">();
    json.StartArray();
    for (const CLSFieldWnd& field : list.fields) {
        WriteField(json, field);
        json.EndOfItem();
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
    json.Key<"schemaVersion">();
    json.Int(kJsonSchemaVersion);
    json.Key<"command">();
    json.String(decode.command);
    json.Key<"decoderId">();
    json.Uint(decode.decoderId);
    json.Key<"direction">();
    json.Int(decode.direction);
    json.Key<"expectedLength">();
    json.Int(decode.expectedLength);
    json.Key<"dataLength">();
    json.Int(decode.dataLength);
    json.Key<"device">();
    json.StartObject();
    json.Key<"vendor">();
    json.String(decode.device.vendor);
    json.Key<"product">();
    json.String(decode.device.product);
    json.Key<"deviceType">();
    json.Int(decode.device.deviceType);
    json.Key<"busType">();
    json.Int(decode.device.busType);
    json.EndObject();
    json.Key<"cdb">();
    WriteList(json, decode.cdb);
    json.Key<"data">();
    WriteList(json, decode.data);
    json.Key<"senseData">();
    WriteList(json, decode.sense);
    json.Key<"errors">();
    json.Int(decode.errors);
    json.Key<"warnings">();
    json.Int(decode.warnings);
    json.EndObject();
    out << '\n';
}

} // namespace DiskLensCli
