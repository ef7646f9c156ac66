// Decode cost per command family, through the common decoder alone (the field view's path) and
// through the dispatcher (every decoder's prepare step, the reserved-field and padding checks).
// Counters: "per_decode" is the time of one decode, "fields/s" the fields made per second.
#include "disklens/Plugins.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

using namespace DatabaseEngine;

namespace {

using Bytes = std::vector<uint8_t>;

struct Command {
    Bytes cdb;
    Bytes data;
    Bytes sense;
    int32_t deviceType = 0;
};

enum Path : int64_t { CommonDecoder = 0, Dispatcher = 1 };

const uint8_t* Pointer(const Bytes& bytes) {
    return bytes.empty() ? nullptr : bytes.data();
}
int32_t Length(const Bytes& bytes) {
    return static_cast<int32_t>(bytes.size());
}

// One command the way the view runs it; returns the number of fields made.
int64_t DecodeWithCommonDecoder(CLSPluginTypeAll& decoder, const Command& c, CLSFieldWndArray& cdbFields,
                                CLSFieldWndArray& dataFields) {
    decoder.m_nDeviceType = c.deviceType;
    decoder.Prepare(Pointer(c.cdb), Length(c.cdb), Pointer(c.data), Length(c.data), Pointer(c.sense),
                    Length(c.sense), 0);
    std::string name;
    const uint32_t id = decoder.Identify(name);
    cdbFields.RemoveAll();
    dataFields.RemoveAll();
    decoder.Decode(cdbFields, 0, id);
    decoder.Decode(dataFields, 1, id);
    return cdbFields.GetCount() + dataFields.GetCount();
}

int64_t DecodeWithDispatcher(CLSPluginMaster& master, const Command& c, CLSFieldWndArray& cdbFields,
                             CLSFieldWndArray& dataFields) {
    master.SetDeviceInfo("ACME", "TEST", c.deviceType, BusSas);
    master.SetBuffers(Pointer(c.cdb), Length(c.cdb), Pointer(c.data), Length(c.data), Pointer(c.sense),
                      Length(c.sense), 0);
    std::string name;
    const uint32_t id = master.Identify(name);
    master.Decode(cdbFields, 0, id);
    master.Decode(dataFields, 1, id);
    return cdbFields.GetCount() + dataFields.GetCount();
}

void Run(benchmark::State& state, const std::vector<Command>& commands) {
    CLSPluginTypeAll decoder;
    decoder.m_strVendorId = "ACME";
    decoder.m_strProductId = "TEST";
    decoder.m_nBusType = BusSas;
    CLSPluginMaster master;
    CLSFieldWndArray cdbFields;
    CLSFieldWndArray dataFields;
    int64_t fields = 0;
    for (auto _ : state) {
        for (const Command& c : commands) {
            fields += state.range(0) == CommonDecoder
                          ? DecodeWithCommonDecoder(decoder, c, cdbFields, dataFields)
                          : DecodeWithDispatcher(master, c, cdbFields, dataFields);
            benchmark::DoNotOptimize(dataFields);
        }
    }
    const double decodes = static_cast<double>(state.iterations()) * static_cast<double>(commands.size());
    state.counters["per_decode"] =
        benchmark::Counter(decodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["fields/s"] = benchmark::Counter(static_cast<double>(fields), benchmark::Counter::kIsRate);
    state.counters["fields"] = static_cast<double>(fields) / decodes;
    // What the field list holds per field: the larger part of a long page's memory.
    state.counters["record_bytes"] = static_cast<double>(sizeof(CLSFieldWnd));
    state.SetLabel(state.range(0) == CommonDecoder ? "common decoder" : "dispatcher");
}

void PutText(Bytes& data, size_t offset, const char* text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        data[offset + i] = static_cast<uint8_t>(*text != '\0' ? *text++ : ' ');
}

void PutBE(Bytes& data, size_t offset, uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        data[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value);
}

// A SAS disk's standard INQUIRY data, 96 bytes with eight version descriptors.
Command StandardInquiry() {
    Command c{{0x12, 0x00, 0x00, 0x00, 0x60, 0x00}, Bytes(96, 0), {}, 0};
    Bytes& d = c.data;
    d[2] = 0x06;
    d[3] = 0x12;
    d[4] = 91;
    d[6] = 0x10;
    d[7] = 0x02;
    PutText(d, 8, "SEAGATE", 8);
    PutText(d, 16, "ST300MM0006", 16);
    PutText(d, 32, "B001", 4);
    PutText(d, 36, "S0K2A1B20000", 20);
    const uint16_t descriptors[] = {0x00A2, 0x0460, 0x04C0, 0x0600, 0x0C60, 0x20E0, 0x1621, 0x1EA0};
    for (size_t i = 0; i < 8; ++i)
        PutBE(d, 58 + 2 * i, descriptors[i], 2);
    return c;
}

// Device identification page of a dual-ported SAS disk: logical unit, port, target device and
// port group designators.
Command DeviceIdentificationVpd() {
    const Bytes page = {
        0x00, 0x83, 0x00, 0x60,                                                 // header
        0x01, 0x03, 0x00, 0x08, 0x50, 0x00, 0xC5, 0x00, 0x12, 0x34, 0x56, 0x78, // NAA, LU
        0x61, 0x93, 0x00, 0x08, 0x50, 0x00, 0xC5, 0x00, 0x12, 0x34, 0x56, 0x79, // NAA, port
        0x61, 0x94, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01,                         // rel. port
        0x61, 0xA3, 0x00, 0x08, 0x50, 0x00, 0xC5, 0x00, 0x12, 0x34, 0x56, 0x7B, // NAA, target
        0x61, 0x95, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02,                         // port group
        0x02, 0x01, 0x00, 0x22, 'S',  'E',  'A',  'G',  'A',  'T',  'E',  ' ',  'S',  'T',  '3', '0', '0',
        'M',  'M',  '0',  '0',  '0',  '6',  ' ',  ' ',  ' ',  ' ',  ' ',  'S',  '0',  'K',  '2', 'A', '1',
        'B',  '2',  0x63, 0xA8, 0x00, 0x08, 'n',  'a',  'a',  '.',  '5',  '0',  0x00, 0x00, // name string
    };
    Command c{{0x12, 0x01, 0x83, 0x00, 0xFF, 0x00}, page, {}, 0};
    c.data[3] = static_cast<uint8_t>(page.size() - 4);
    return c;
}

// REQUEST SENSE data: fixed format with a sense-key specific field, and descriptor format with
// information, command-specific and sense-key specific descriptors.
std::vector<Command> SenseData() {
    Command fixed{{0x03, 0x00, 0x00, 0x00, 0x12, 0x00},
                  {0xF0, 0x00, 0x03, 0x00, 0x12, 0x34, 0x56, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00,
                   0x80, 0x00, 0x02},
                  {},
                  0};
    Command descriptor{{0x03, 0x01, 0x00, 0x00, 0xFC, 0x00},
                       {0x72, 0x03, 0x11, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x0A, 0x80, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x12, 0x34, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x01, 0x02, 0x06, 0x00, 0x00, 0x80, 0x00, 0x05, 0x00},
                       {},
                       0};
    return {fixed, descriptor};
}

// LOG SENSE of the write error counter page into a 64 KiB buffer: 8191 parameters of four bytes.
Command LogSense64K() {
    Command c{{0x4D, 0x00, 0x42, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00}, Bytes(65536, 0), {}, 0};
    Bytes& d = c.data;
    d[0] = 0x02;
    const size_t parameters = (65536 - 4) / 8;
    PutBE(d, 2, parameters * 8, 2);
    for (size_t i = 0; i < parameters; ++i) {
        const size_t p = 4 + 8 * i;
        PutBE(d, p, i, 2);
        d[p + 2] = 0x02;
        d[p + 3] = 4;
        PutBE(d, p + 4, i * 3, 4);
    }
    return c;
}

// An all-zero 16-byte CDB of every operation code, for a block device.
std::vector<Command> EveryOperationCode() {
    std::vector<Command> commands;
    for (int op = 0; op < 256; ++op) {
        Bytes cdb(16, 0);
        cdb[0] = static_cast<uint8_t>(op);
        commands.push_back({cdb, {}, {}, 0});
    }
    return commands;
}

void BM_StandardInquiry(benchmark::State& state) {
    static const std::vector<Command> commands = {StandardInquiry()};
    Run(state, commands);
}
void BM_Vpd83(benchmark::State& state) {
    static const std::vector<Command> commands = {DeviceIdentificationVpd()};
    Run(state, commands);
}
void BM_SenseData(benchmark::State& state) {
    static const std::vector<Command> commands = SenseData();
    Run(state, commands);
}
void BM_LogSense64K(benchmark::State& state) {
    static const std::vector<Command> commands = {LogSense64K()};
    Run(state, commands);
}
void BM_EveryOperationCode(benchmark::State& state) {
    static const std::vector<Command> commands = EveryOperationCode();
    Run(state, commands);
}

} // namespace

BENCHMARK(BM_StandardInquiry)->Arg(CommonDecoder)->Arg(Dispatcher);
BENCHMARK(BM_Vpd83)->Arg(CommonDecoder)->Arg(Dispatcher);
BENCHMARK(BM_SenseData)->Arg(CommonDecoder)->Arg(Dispatcher);
BENCHMARK(BM_LogSense64K)->Arg(CommonDecoder)->Arg(Dispatcher)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryOperationCode)->Arg(CommonDecoder)->Arg(Dispatcher)->Unit(benchmark::kMicrosecond);
