// The external decoder libraries, loaded from folders the build fills: the example library beside
// libraries that answer badly, and two libraries that both claim everything.
#include "disklens/device/DecoderLibraries.h"

#include "disklens/ExternalDecoders.h"
#include "support/DecodeFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

using DatabaseEngine::CLSFieldWndArray;
using DatabaseEngine::CLSPlugInHandlerMgr;
using DiskLensTest::Bytes;
using DiskLensTest::Decoded;
using DiskLensTest::DecodeWithMaster;
using DiskLensTest::FieldNamed;
using DiskLensTest::HexBytes;

// Loads `folder` afresh for the test and unloads it afterwards.
class DecoderLibraries : public ::testing::Test {
protected:
    int32_t Load(const std::string& folder) {
        m_diagnostics.str({});
        return CLSPlugInHandlerMgr::Get().LoadAfresh(
            [&] { return DeviceAccess::LoadDecoderLibraries(folder, m_diagnostics); });
    }
    void TearDown() override { CLSPlugInHandlerMgr::Get().LoadAfresh({}); }

    static bool AllExternal(const CLSFieldWndArray& fields, bool external) {
        for (const auto& field : fields)
            if (field.m_bExternal != external)
                return false;
        return !fields.IsEmpty();
    }

    std::ostringstream m_diagnostics;
};

TEST_F(DecoderLibraries, BadLibrariesAreSkippedSilentlyAndTheRestSorted) {
    ASSERT_EQ(Load(DISKLENS_TEST_PLUGINS), 2);
    EXPECT_EQ(m_diagnostics.str(), "");
    const auto& handlers = CLSPlugInHandlerMgr::Get().Handlers();
    EXPECT_EQ(handlers[0]->SortName(), "bad.so");
    EXPECT_EQ(handlers[1]->SortName(), "example.so");
}

TEST_F(DecoderLibraries, TheSortIgnoresCase) {
    ASSERT_EQ(Load(DISKLENS_TEST_PLUGIN_ORDER), 2);
    const Decoded decoded = DecodeWithMaster({}, HexBytes("00 00 00 00 00 00"));
    EXPECT_EQ(decoded.name, "A");
    EXPECT_EQ(decoded.id >> 16, 3u);
}

TEST_F(DecoderLibraries, NoFolderNoExternalDecoder) {
    const Bytes cdb = HexBytes("C0 01 00 00 00 00");
    ASSERT_EQ(Load("/nonexistent/plugins"), 0);
    const Decoded decoded = DecodeWithMaster({}, cdb);
    EXPECT_EQ(decoded.id >> 16, 0u);
    EXPECT_NE(decoded.name, "Example CDB Command");
    EXPECT_TRUE(AllExternal(decoded.cdbFields, false));
}

// The example library's claims, each decided by the operation code; bad.so, asked first, never
// wins.
TEST_F(DecoderLibraries, ClaimsRouteTheCdbAndTheData) {
    ASSERT_EQ(Load(DISKLENS_TEST_PLUGINS), 2);
    struct Case {
        const char* what;
        const char* cdb;
        const char* data;
        uint32_t claim;
        const char* name;
        int32_t dataLength;
        bool externalCdb;
        bool externalData;
    };
    const Case cases[] = {
        {"claim 1", "C0 01 00 00 00 00", "", 1, "Example CDB Command", 0, true, false},
        {"result word left unset", "C3 01 00 00 00 00", "", 1, "Example Unset Result", 0, true, false},
        {"claim 2 with a shorter valid length", "C1 00 00 00 08 00", "01 02 03 04 05 06 07 08", 2,
         "Example Data Command", 4, false, true},
        {"claim 3, code 2 failing on the CDB", "C2 00 00 00 02 00", "AA BB", 3, "Example Failing Decode", 2,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded decoded = DecodeWithMaster({}, HexBytes(c.cdb), HexBytes(c.data));
        EXPECT_EQ(decoded.id >> 16, c.claim);
        EXPECT_EQ(decoded.name, c.name);
        EXPECT_EQ(decoded.dataLength, c.dataLength);
        EXPECT_EQ(decoded.direction, 3);
        EXPECT_EQ(decoded.expectedLength, -1);
        const auto* operationCode = FieldNamed(decoded.cdbFields, "Operation Code");
        ASSERT_NE(operationCode, nullptr);
        EXPECT_EQ(operationCode->m_bExternal, c.externalCdb);
        if (c.dataLength > 0) {
            EXPECT_EQ(decoded.dataFields[0].m_bExternal, c.externalData);
        }
    }

    // The library's fields come as given; a field past the data is not kept.
    const Decoded cdbClaim = DecodeWithMaster({}, HexBytes("C0 01 00 00 00 00"));
    const auto* parameter = FieldNamed(cdbClaim.cdbFields, "Example Parameter");
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->m_strValue, "Example value");
    EXPECT_EQ(parameter->m_nHighlight, DatabaseEngine::Warning);
    EXPECT_EQ(parameter->m_strMessage, "WARNING:  Example warning.");
    // Numbers the interface does not define read as plain hex without a fill, whatever they are.
    const auto* undefined = FieldNamed(cdbClaim.cdbFields, "Example Undefined Numbers");
    ASSERT_NE(undefined, nullptr);
    EXPECT_EQ(undefined->m_nFormat, DatabaseEngine::Hex);
    EXPECT_EQ(undefined->m_nHighlight, DatabaseEngine::None);
    // The dispatcher's checks still run over what the library left.
    EXPECT_NE(FieldNamed(cdbClaim.cdbFields, "CDB Padding"), nullptr);
    const Decoded dataClaim =
        DecodeWithMaster({}, HexBytes("C1 00 00 00 08 00"), HexBytes("01 02 03 04 05 06 07 08"));
    EXPECT_EQ(dataClaim.dataFields.GetCount(), 4);
    EXPECT_EQ(FieldNamed(dataClaim.dataFields, "Example Overrun"), nullptr);
    // The failed code 2 call keeps the field it added before failing.
    const Decoded failing = DecodeWithMaster({}, HexBytes("C2 00 00 00 02 00"), HexBytes("AA BB"));
    EXPECT_TRUE(failing.cdbFields[0].m_bExternal);
    EXPECT_EQ(failing.cdbFields[0].m_nEndByte, 0);
}

TEST_F(DecoderLibraries, ClaimZeroNamesOverTheBuiltInFields) {
    ASSERT_EQ(Load(DISKLENS_TEST_PLUGINS), 2);
    const Bytes data = HexBytes("00 00 06 02 1F 00 00 00 41 43 4D 45 20 20 20 20 54 45 53 54 20 20 20 20 "
                                "20 20 20 20 20 20 20 20 31 2E 30 30");
    const Decoded decoded = DecodeWithMaster({}, HexBytes("12 00 00 00 24 00"), data);
    EXPECT_EQ(decoded.name, "Example Inquiry");
    EXPECT_EQ(decoded.id >> 16, 0u);
    EXPECT_NE(decoded.id & 0xFFFF, 0u);
    EXPECT_TRUE(AllExternal(decoded.cdbFields, false));
    EXPECT_TRUE(AllExternal(decoded.dataFields, false));
    EXPECT_EQ(decoded.dataLength, 36);
}

TEST_F(DecoderLibraries, ValidLengthZeroTrimsEveryDecoder) {
    ASSERT_EQ(Load(DISKLENS_TEST_PLUGINS), 2);
    const Decoded decoded =
        DecodeWithMaster({}, HexBytes("4D 00 40 00 00 00 00 00 08 00"), HexBytes("00 00 00 04 00 0D 2F 00"));
    EXPECT_EQ(decoded.dataLength, 0);
    EXPECT_TRUE(decoded.dataFields.IsEmpty());
    EXPECT_EQ(decoded.id >> 16, 0u);
}

// MODE SENSE (6) of all pages: Caching, which the library declines after adding a field, then
// Control, which it decodes as the second page.
TEST_F(DecoderLibraries, ModePagesGoToTheLibraryFirst) {
    ASSERT_EQ(Load(DISKLENS_TEST_PLUGINS), 2);
    const Bytes data = HexBytes("23 00 00 00 "
                                "08 12 14 00 FF FF 00 00 FF FF FF FF 80 14 00 00 00 00 00 00 "
                                "0A 0A 02 00 00 00 00 00 00 00 00 00");
    const Decoded decoded = DecodeWithMaster({}, HexBytes("1A 00 3F 00 FF 00"), data);
    EXPECT_EQ(decoded.id >> 16, 4u);
    EXPECT_EQ(FieldNamed(decoded.dataFields, "Example Abandoned"), nullptr);
    bool builtInCaching = false;
    for (const auto& field : decoded.dataFields) {
        if (field.m_nStartByte >= 4 && field.m_nEndByte < 22) {
            builtInCaching = builtInCaching || !field.m_bExternal;
        }
        if (field.m_nStartByte >= 22) {
            EXPECT_TRUE(field.m_bExternal) << field.m_strName;
        }
    }
    EXPECT_TRUE(builtInCaching);
    struct Expect {
        const char* name;
        int32_t highlight;
    };
    for (const Expect& e :
         {Expect{"Example Page Code", 2}, Expect{"Example Page Length", 4}, Expect{"Example Page Byte", 3}}) {
        const auto* field = FieldNamed(decoded.dataFields, e.name);
        ASSERT_NE(field, nullptr) << e.name;
        EXPECT_EQ(field->m_nHighlight, e.highlight) << e.name;
    }
}

// Loading code is a privilege boundary: only files and folders nobody else can have written.
TEST(DecoderLibraryTrust, OwnersAndModes) {
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        uid_t effectiveUid;
        const char* reason;
    };
    const Case cases[] = {
        {"root's file, user running", 0, 0755, 1000, ""},
        {"the user's own file", 1000, 0700, 1000, ""},
        {"another user's file", 1001, 0755, 1000,
         "owned by user 1001, neither root nor the user running the program"},
        {"a user's file, root running", 1000, 0755, 0, "owned by user 1000, not by root"},
        {"group-writable", 0, 0775, 1000, "writable by its group"},
        {"world-writable", 1000, 0757, 1000, "writable by others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct stat status {};
        status.st_uid = c.owner;
        status.st_mode = S_IFREG | c.mode;
        EXPECT_EQ(DeviceAccess::UntrustedReason(status, c.effectiveUid), c.reason);
    }
}

TEST_F(DecoderLibraries, UntrustedFilesAndFoldersAreSkippedWithALine) {
    char pattern[] = "/tmp/disklens-plugins-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path library = folder / "example.so";
    std::filesystem::copy_file(DISKLENS_EXAMPLE_PLUGIN, library);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(library.c_str(), 0755), 0);
    EXPECT_EQ(Load(folder), 1);
    EXPECT_EQ(m_diagnostics.str(), "");

    ASSERT_EQ(chmod(library.c_str(), 0775), 0);
    EXPECT_EQ(Load(folder), 0);
    EXPECT_EQ(m_diagnostics.str(),
              "Decoder library " + library.string() + " not loaded: the file is writable by its group.\n");
    ASSERT_EQ(chmod(library.c_str(), 0755), 0);

    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(Load(folder), 0);
    EXPECT_EQ(m_diagnostics.str(),
              "Decoder libraries in " + folder.string() + " not loaded: the folder is writable by others.\n");
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);

    if (geteuid() == 0 && chown(library.c_str(), 1000, 1000) == 0) {
        EXPECT_EQ(Load(folder), 0);
        EXPECT_EQ(m_diagnostics.str(), "Decoder library " + library.string() +
                                           " not loaded: the file is owned by user 1000, not by root.\n");
    }
    std::filesystem::remove_all(folder);
}

} // namespace
