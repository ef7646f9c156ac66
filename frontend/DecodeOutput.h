// The two forms of a decode that both programs write: the text and the JSON of
// `disklens-cli decode`, which the viewer copies and saves byte for byte the same.
#pragma once

#include "CommandDecode.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

namespace DiskLensCli {

// "CDB - name", a line per field with its findings indented below, "Data - name", the same,
// "Sense Data" and its fields when sense was given, then "N errors, M warnings".
void PrintText(std::ostream& out, const CommandDecode& decode);

inline constexpr const char* kSenseHeading = "Sense Data";

// Version of the JSON object: 1 had no "schemaVersion" and no "senseData"; later versions only add.
inline constexpr int kJsonSchemaVersion = 2;

// `text` with every control character written as \xHH (ESC as \x1B), C1 controls included, so
// that strings a device sends cannot move the cursor, retitle or clear the terminal that shows
// them. JSON escapes them itself.
std::string TerminalText(std::string_view text);
// The same, appended to `out`.
void AppendTerminalText(std::string& out, std::string_view text);

// The object scripts rely on; `send` adds its keys to it.
nlohmann::ordered_json ToJson(const CommandDecode& decode);

// The same object written field by field as it is walked, laid out as ToJson(...).dump(2) would
// lay it out, and a line feed.
void PrintJson(std::ostream& out, const CommandDecode& decode);

} // namespace DiskLensCli
