// The one reading of sense key and ASC/ASCQ that the dispatcher, the device layer, the viewer and
// the command line share.
#include "disklens/SenseSummary.h"

#include "support/DecodeFixture.h"

#include <gtest/gtest.h>

using namespace DatabaseEngine;
using DiskLensTest::HexBytes;

namespace {

TEST(SenseSummary, ReadsKeyAndCodeOnlyWhereTheFormatHoldsThem) {
    struct Case {
        const char* what;
        const char* sense;
        bool keyValid;
        uint8_t key;
        bool codeValid;
        uint32_t asc; // ASC << 8 | ASCQ
        bool descriptor;
        bool deferred;
    };
    const Case cases[] = {
        {"fixed, current", "70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 00 00 00", true, 5, true, 0x2400,
         false, false},
        {"fixed, deferred, VALID bit set", "F1 00 03 00 00 12 34 0A 00 00 00 00 11 00 00 00 00 00", true, 3,
         true, 0x1100, false, true},
        {"fixed, ILI and FILEMARK bits around the key", "70 00 E2 00 00 00 00 0A 00 00 00 00 3A 01", true, 2,
         true, 0x3A01, false, false},
        {"fixed, cut before ASCQ", "70 00 05 00 00 00 00 0A 00 00 00 00 24", true, 5, false, 0, false, false},
        {"fixed, additional sense length stops before ASC", "70 00 06 00 00 00 00 04 00 00 00 00 29 00", true,
         6, false, 0, false, false},
        {"fixed, additional sense length reaches ASCQ", "70 00 06 00 00 00 00 06 00 00 00 00 29 00", true, 6,
         true, 0x2900, false, false},
        {"fixed, three bytes", "70 00 02", true, 2, false, 0, false, false},
        {"fixed, two bytes", "70 00", false, 0, false, 0, false, false},
        {"descriptor, current", "72 05 24 00 00 00 00 00", true, 5, true, 0x2400, true, false},
        {"descriptor, deferred", "73 04 44 00 00 00 00 00", true, 4, true, 0x4400, true, true},
        {"descriptor, header cut after ASCQ", "72 0B 47 03", true, 0x0B, true, 0x4703, true, false},
        {"descriptor, key only", "72 02", true, 2, false, 0, true, false},
        {"response code 00h", "00 00 05 00 00 00 00 0A 00 00 00 00 24 00", false, 0, false, 0, false, false},
        {"vendor specific 7Fh", "7F 00 05 00 00 00 00 0A 00 00 00 00 24 00", false, 0, false, 0, false,
         false},
        {"reserved 74h", "74 05 24 00 00 00 00 00", false, 0, false, 0, false, false},
        {"the CCh fill of a buffer nothing was written to", "CC CC CC CC CC CC CC CC CC CC CC CC CC CC",
         false, 0, false, 0, false, false},
        {"nothing", "", false, 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DiskLensTest::Bytes sense = HexBytes(c.sense);
        const SenseSummary s = SummarizeSense(sense.empty() ? nullptr : sense.data(), sense.size());
        EXPECT_EQ(s.m_bKeyValid, c.keyValid);
        EXPECT_EQ(s.m_bCodeValid, c.codeValid);
        if (c.keyValid) {
            EXPECT_EQ(s.m_nSenseKey, c.key);
            EXPECT_EQ(s.m_bDescriptor, c.descriptor);
            EXPECT_EQ(s.m_bDeferred, c.deferred);
        }
        if (c.codeValid) {
            EXPECT_EQ(s.AdditionalSenseCode(), c.asc);
        }
    }
}

TEST(SenseSummary, NeverReadsPastTheBytesGiven) {
    // Every prefix of full fixed and descriptor sense, each in a buffer of exactly its length.
    for (const char* text :
         {"70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 00 00 00", "72 05 24 00 00 00 00 00"}) {
        const DiskLensTest::Bytes full = HexBytes(text);
        for (size_t length = 0; length <= full.size(); ++length) {
            const std::vector<uint8_t> prefix(full.begin(),
                                              full.begin() + static_cast<std::ptrdiff_t>(length));
            const SenseSummary s = SummarizeSense(prefix.empty() ? nullptr : prefix.data(), prefix.size());
            EXPECT_EQ(s.m_bCodeValid, length >= (full[0] == 0x70 ? 14u : 4u)) << text << " / " << length;
        }
    }
}

} // namespace
