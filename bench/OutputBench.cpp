// Cost of writing a finished decode in the command line's text and JSON forms, the decode itself
// left out: a write error counter page of 4 KiB and of 64 KiB, written to a stream that drops
// what it is given. Counters: "bytes/s" the output written per second, "fields/s" the fields.
#include "DecodeOutput.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <vector>

using namespace DiskLensCli;

namespace {

// Counts what is written and keeps none of it.
class CCountingBuffer : public std::streambuf {
public:
    int64_t written = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        written += count;
        return count;
    }
    int_type overflow(int_type c) override {
        ++written;
        return traits_type::not_eof(c);
    }
};

// As many 12-byte parameters with an 8-byte counter as fit in `size` bytes.
std::vector<uint8_t> ErrorCounterPage(size_t size) {
    std::vector<uint8_t> page = {0x02, 0x00, 0x00, 0x00};
    for (uint32_t code = 0; page.size() + 12 <= size && code <= 0xFFFF; ++code) {
        const uint64_t counter = code * 977ull;
        page.insert(page.end(), {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), 0x02, 8});
        for (int shift = 56; shift >= 0; shift -= 8)
            page.push_back(static_cast<uint8_t>(counter >> shift));
    }
    page[2] = static_cast<uint8_t>((page.size() - 4) >> 8);
    page[3] = static_cast<uint8_t>(page.size() - 4);
    return page;
}

const CommandDecode& Decoded(int64_t size) {
    static const CommandDecode small =
        DecodeOneCommand({"", "", 0, 1}, {0x4D, 0x00, 0x42, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00},
                         ErrorCounterPage(4096), {}, 0, Engine::Full);
    static const CommandDecode large =
        DecodeOneCommand({"", "", 0, 1}, {0x4D, 0x00, 0x42, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00},
                         ErrorCounterPage(65536), {}, 0, Engine::Full);
    return size <= 4096 ? small : large;
}

template <void (*Print)(std::ostream&, const CommandDecode&)>
void BM_Write(benchmark::State& state) {
    const CommandDecode& decode = Decoded(state.range(0));
    CCountingBuffer sink;
    std::ostream out(&sink);
    for (auto _ : state)
        Print(out, decode);
    state.SetBytesProcessed(sink.written);
    state.counters["fields/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) *
                               (decode.cdb.fields.GetCount() + decode.data.fields.GetCount()),
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Write<PrintText>)->Name("Text")->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<PrintJson>)->Name("Json")->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
