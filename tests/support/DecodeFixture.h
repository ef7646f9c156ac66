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

// The value of the first field with this name, or "<missing>".
std::string ValueOf(const DatabaseEngine::CLSFieldWndArray& fields, const std::string& name);

// Every field with this name, in list order.
std::vector<const DatabaseEngine::CLSFieldWnd*> AllNamed(const DatabaseEngine::CLSFieldWndArray& fields,
                                                         const std::string& name);

// "name=value" lines, one per field, in list order: a compact form to compare against.
std::vector<std::string> NameValues(const DatabaseEngine::CLSFieldWndArray& fields);

// A device identity for the decode helpers below.
struct Device {
    std::string vendor = "ACME";
    std::string product = "TEST";
    int32_t deviceType = 0;
    int32_t busType = 1;
};

// The result of one command through the dispatcher or through the common decoder alone.
struct Decoded {
    uint32_t id = 0;
    std::string name;
    int32_t dataLength = 0;
    int32_t expectedLength = -1;
    int32_t direction = 3;
    DatabaseEngine::CLSFieldWndArray cdbFields;
    DatabaseEngine::CLSFieldWndArray dataFields;
};

// The buffers must outlive the fields' use only through the call: values are already formatted.
Decoded DecodeWithMaster(const Device& device, const Bytes& cdb, const Bytes& data = {},
                         const Bytes& sense = {}, uint32_t systemError = 0);
Decoded DecodeWithTypeAll(const Device& device, const Bytes& cdb, const Bytes& data = {},
                          const Bytes& sense = {}, uint32_t systemError = 0);

// All findings of a list, joined; empty when there are none.
std::string Findings(const DatabaseEngine::CLSFieldWndArray& fields);

} // namespace DiskLensTest
