// What the diagnostic page and buffer command tests share: the checks every decode must pass
// and field lookups by name.
#pragma once

#include "LogPageFixture.h"
#include "support/DecodeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace DiskLensTest {

// No finding, no field past the data, no bit decoded twice.
inline void ExpectSound(const Decoded& decoded) {
    EXPECT_EQ(Findings(decoded.cdbFields), "");
    EXPECT_EQ(Findings(decoded.dataFields), "");
    EXPECT_TRUE(FieldsInside(decoded.dataFields, decoded.dataLength));
    EXPECT_THAT(OverlappingBits(decoded.cdbFields), ::testing::IsEmpty());
    EXPECT_THAT(OverlappingBits(decoded.dataFields), ::testing::IsEmpty());
}

// Value texts of the fields of this name, in list order.
inline std::vector<std::string> ValuesOf(const DatabaseEngine::CLSFieldWndArray& fields,
                                         const std::string& name) {
    std::vector<std::string> out;
    for (const auto& field : fields) {
        if (field.m_strName == name)
            out.push_back(field.m_strValue);
    }
    return out;
}

} // namespace DiskLensTest
