#include "tables/IdentifierTables.h"

#include "tables/Identifiers.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace DatabaseEngine;

namespace {

// Bisection only works over sorted tables, and a duplicated version descriptor code would make
// the second name unreachable.
TEST(IdentifierTables, SortedWithUsableNames) {
    const auto versions = VersionDescriptorTable();
    ASSERT_GE(versions.size(), 424u); // no smaller than T10's list of the SPC-4 era
    for (size_t i = 0; i < versions.size(); ++i) {
        ASSERT_NE(versions[i].name, nullptr) << i;
        EXPECT_GT(std::strlen(versions[i].name), 0u) << i;
        EXPECT_LE(versions[i].code, 0xFFFFu) << i;
        if (i > 0) {
            EXPECT_LT(versions[i - 1].code, versions[i].code) << "at " << std::hex << versions[i].code;
        }
    }
    EXPECT_EQ(versions.data()[versions.size()].name, nullptr); // the sentinel record

    const auto companies = CompanyIdTable();
    ASSERT_GE(companies.size(), 17909u);
    for (size_t i = 0; i < companies.size(); ++i) {
        EXPECT_GT(std::strlen(CompanyIdName(companies[i])), 0u) << i;
        EXPECT_LE(companies[i].oui, 0xFFFFFFu) << i;
        if (i > 0) {
            EXPECT_LE(companies[i - 1].oui, companies[i].oui) << "at " << std::hex << companies[i].oui;
        }
    }
}

TEST(IdentifierTables, VersionDescriptorLookups) {
    struct Case {
        uint32_t code;
        const char* name; // nullptr: not listed
    };
    for (const Case c : {
             Case{0x0000, "Version Descriptor Not Supported or No Standard Identified"},
             Case{0x0020, "SAM (no version claimed)"},
             Case{0x0260, "SPC-2 (no version claimed)"},
             Case{0x0300, "SPC-3 (no version claimed)"},
             Case{0x0460, "SPC-4 (no version claimed)"},
             Case{0x0461, "SPC-4 T10/BSR INCITS 513 revision 16"},
             Case{0x0960, "iSCSI (no version claimed)"},
             Case{0x1762, "ACS-2 ANSI INCITS 482-2013"},
             Case{0x1EA0, "SAT (no version claimed)"},
             Case{0x1728, "Universal Serial Bus Specification, Revision 1.1"},
             Case{0x1730, "USB Mass Storage Class Bulk-Only Transport, Revision 1.0"},
             Case{0x05C0, "SPC-5 (no version claimed)"}, // newer than SPC-4
             Case{0xFFC4, "IEEE 1667-2018"},             // the last code T10 lists
             Case{0x0001, nullptr},
             Case{0x0461 + 0x10000, nullptr}, // no partial (16-bit) matching
             Case{0xFFFF, nullptr},
         }) {
        const char* name = FindVersionDescriptor(c.code);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << std::hex << c.code;
        else
            EXPECT_STREQ(name, c.name) << std::hex << c.code;
    }
}

TEST(IdentifierTables, CompanyLookups) {
    struct Case {
        uint32_t oui;
        const char* name;
    };
    for (const Case c : {
             Case{0x000000, "XEROX CORPORATION"},
             Case{0x000001, "XEROX CORPORATION"},
             Case{0x0003E9, "Akara Canada, Inc."},
             Case{0x0001C8, "THOMAS CONRAD CORP."},          // first of two listings
             Case{0x080030, "NETWORK RESEARCH CORPORATION"}, // first of three
             Case{0xFCF8AE, "Intel Corporate"},
             Case{0xFCFBFB, "Cisco Systems, Inc"}, // the registry's current spelling
             Case{0x000C50, "Seagate Technology"},
             Case{0x0014EE, "Western Digital Technologies, Inc."},
             Case{0xFFFFFF, nullptr},
             Case{0x1000000, nullptr},
         }) {
        const char* name = FindCompanyName(c.oui);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << std::hex << c.oui;
        else
            EXPECT_STREQ(name, c.name) << std::hex << c.oui;
    }
}

} // namespace
