// Small helpers for decoder tests: a context over byte vectors and field lookups by name.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DiskLensTest {

using Bytes = std::vector<uint8_t>;

// Parses "12 00 00 00 60 00" (spaces optional between pairs).
Bytes HexBytes(const std::string& text);

// A context that owns copies of its CDB and data.
struct Context : DatabaseEngine::CLSDatabase {
    Bytes cdb;
    Bytes data;
    Bytes sense;
    explicit Context(Bytes cdbBytes = {}, Bytes dataBytes = {}, Bytes senseBytes = {});
    void Rebind(); // points the context's buffers at the vectors again
};

// First field with this name, or nullptr.
const DatabaseEngine::CLSFieldWnd* FieldNamed(const DatabaseEngine::CLSFieldWndArray& fields,
                                              const std::string& name);

// "name=value" lines, one per field, in list order: a compact form to compare against.
std::vector<std::string> NameValues(const DatabaseEngine::CLSFieldWndArray& fields);

} // namespace DiskLensTest
