// Inputs that once made a decoder read past a buffer, loop or crash. Each runs through the
// dispatcher and through the common decoder alone; the asan preset catches a stray read.
#include "disklens/Plugins.h"
#include "support/DecodeFixture.h"

#include <gtest/gtest.h>
#include <memory>

using namespace DatabaseEngine;
using namespace DiskLensTest;

namespace {

// A buffer the way a driver hands one over: exactly its length, or, when empty, a valid pointer
// to nothing (the end of an allocation) rather than null.
class Owned {
public:
    Owned(const Bytes& bytes, bool emptyIsPointer)
        : m_storage(new uint8_t[bytes.empty() ? 1 : bytes.size()]),
          m_length(static_cast<int32_t>(bytes.size())) {
        std::copy(bytes.begin(), bytes.end(), m_storage.get());
        m_pointer = bytes.empty() ? (emptyIsPointer ? m_storage.get() + 1 : nullptr) : m_storage.get();
    }
    const uint8_t* Pointer() const { return m_pointer; }
    int32_t Length() const { return m_length; }

private:
    std::unique_ptr<uint8_t[]> m_storage;
    const uint8_t* m_pointer = nullptr;
    int32_t m_length = 0;
};

struct Case {
    const char* what;
    Device device;
    const char* cdb;
    const char* data;
    const char* sense;
    bool emptyIsPointer;
    int32_t dataLength; // what SetBuffers and Prepare must return
};

const Case kCases[] = {
    {"sense buffer with nothing written to it",
     {},
     "12 00 00 00 60 00",
     "00 00 06 12 5B 00 00 02",
     "",
     true,
     8},
};

struct Lists {
    int32_t dataLength = 0;
    CLSFieldWndArray cdbFields;
    CLSFieldWndArray dataFields;
};

Lists ThroughDispatcher(const Case& c) {
    const Owned cdb(HexBytes(c.cdb), c.emptyIsPointer), data(HexBytes(c.data), c.emptyIsPointer),
        sense(HexBytes(c.sense), c.emptyIsPointer);
    CLSPluginMaster master;
    master.SetDeviceInfo(c.device.vendor, c.device.product, c.device.deviceType, c.device.busType);
    Lists out;
    out.dataLength = master.SetBuffers(cdb.Pointer(), cdb.Length(), data.Pointer(), data.Length(),
                                       sense.Pointer(), sense.Length(), 0);
    std::string name;
    const uint32_t id = master.Identify(name);
    master.Decode(out.cdbFields, 0, id);
    master.Decode(out.dataFields, 1, id);
    return out;
}

Lists ThroughCommonDecoder(const Case& c) {
    const Owned cdb(HexBytes(c.cdb), c.emptyIsPointer), data(HexBytes(c.data), c.emptyIsPointer),
        sense(HexBytes(c.sense), c.emptyIsPointer);
    CLSPluginTypeAll decoder;
    decoder.m_strVendorId = c.device.vendor;
    decoder.m_strProductId = c.device.product;
    decoder.m_nDeviceType = c.device.deviceType;
    decoder.m_nBusType = c.device.busType;
    Lists out;
    out.dataLength = decoder.Prepare(cdb.Pointer(), cdb.Length(), data.Pointer(), data.Length(),
                                     sense.Pointer(), sense.Length(), 0);
    std::string name;
    const uint32_t id = decoder.Identify(name);
    decoder.Decode(out.cdbFields, 0, id);
    decoder.Decode(out.dataFields, 1, id);
    return out;
}

TEST(DecodeRobustness, InputsThatOnceBrokeADecoder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        for (const Lists& lists : {ThroughDispatcher(c), ThroughCommonDecoder(c)}) {
            EXPECT_EQ(lists.dataLength, c.dataLength);
            for (const CLSFieldWndArray* list : {&lists.cdbFields, &lists.dataFields}) {
                for (const CLSFieldWnd& field : *list) {
                    EXPECT_LE(field.m_nStartByte, field.m_nEndByte) << field.m_strName;
                    EXPECT_TRUE(field.m_nStartBit >= 0 && field.m_nStartBit <= 7 && field.m_nEndBit >= 0 &&
                                field.m_nEndBit <= 7)
                        << field.m_strName;
                }
            }
        }
    }
}

} // namespace
