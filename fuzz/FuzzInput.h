// One decode request read from a fuzzer input, in a layout simple enough for seed files to be
// written by hand or by scripts/fuzz-seeds.py:
//
//   byte 0  device type: value % 33, where 32 stands for no device (-1)
//   byte 1  storage bus type: value % 12
//   byte 2  device identity: index (modulo) into kIdentities
//   byte 3  CDB length
//   byte 4  sense length
//   byte 5  operating-system status: index (modulo) into kSystemErrors
//   byte 6  flags (FuzzFlag)
//   then the CDB, the sense data and, to the end of the input, the data.
//
// Every buffer is copied into an allocation of exactly its own length, so a read one byte past
// any of them is caught by AddressSanitizer rather than landing in the next buffer.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace DiskLensFuzz {

inline constexpr size_t kHeaderLength = 7;

enum FuzzFlag : uint8_t {
    NullCdb = 0x01,        // CDB pointer null whatever its length
    EmptyBuffers = 0x02,   // zero-length CDB, data and sense get a real, empty allocation, not null
    NegativeData = 0x04,   // data length -1 (what a careless caller passes for "unknown")
    NoLengthChecks = 0x08, // m_bCheckLengths off: decoders see the data untrimmed
    NoErrors = 0x10,       // ERROR findings masked off
    NoWarnings = 0x20,     // WARNING findings masked off
};

struct Identity {
    const char* vendor;
    const char* product;
};

// The drive families the decoders treat differently, their near misses, and plain devices.
inline constexpr Identity kIdentities[] = {
    {"ACME", "TEST"},
    {"HITACHI", "HUS724040ALE640"},
    {" hitachi ", "hus156030vls600 "},
    {"HITACHI", "DK23DA-20"},
    {"TANDBERG", "LTO-4 HH"},
    {"IBM", "TS400"},
    {"HP", "Ultrium 5-SCSI"},
    {"HP", "C7438A"},
    {"QUANTUM", "DLT7000"},
    {"QUANTUM", "dlt7000 "},
    {"IDE", "CD-ROM 52X"},
    {"PLASMON", "G-Series"},
    {"ATA", "ST2000DM001-1CH1"},
    {"ATA", ""},
    {"", ""},
    {"ESG-SHV", "SCA HSBP M18_SAFTE_"},
    {"SEAGATE", "ST300MM0006"},
};

// 0, the Windows codes and NTSTATUS values the failed-command rule tests, and near misses.
inline constexpr uint32_t kSystemErrors[] = {
    0,    1,    2,           50,          55,          87,          121,         1117,
    1167, 1235, 0xC0000001u, 0xC000000Eu, 0x80000005u, 0x40000000u, 0xFFFFFFFFu,
};

// A buffer of exactly `length` bytes. An empty one is null, or, when the input asks for it, the
// end of a one-byte allocation: AddressSanitizer lets a zero-byte allocation be read.
struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t length = 0;
    bool emptyAllocation = false;
    const uint8_t* Pointer() const { return emptyAllocation ? bytes.get() + 1 : bytes.get(); }
};

struct Request {
    std::string vendor;
    std::string product;
    int32_t deviceType = -1;
    int32_t busType = 0;
    uint32_t systemError = 0;
    uint8_t flags = 0;
    Buffer cdb;
    Buffer sense;
    Buffer data;

    int32_t DataLength() const { return (flags & NegativeData) != 0 ? -1 : data.length; }
    const uint8_t* CdbPointer() const { return (flags & NullCdb) != 0 ? nullptr : cdb.Pointer(); }
};

// False when the input is too short to hold the header.
bool ReadRequest(const uint8_t* input, size_t size, Request& request);

// Sets the process-wide decode options that the request's flags choose.
void ApplyOptions(const Request& request);

// Traps on a field that no decoder may produce: bits outside 7..0, a start after the end, or a
// position before the buffer.
void CheckFields(const DatabaseEngine::CLSFieldWndArray& fields);

} // namespace DiskLensFuzz
