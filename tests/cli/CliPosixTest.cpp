// The command line where it meets POSIX itself: symbolic links, setuid bits, rights raised at exec
// and decoder libraries loaded from a program's own folder.
#include "CliTestSupport.h"
#include "ElevatedRights.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DiskLensCli;
using namespace DiskLensCli::Testing;

namespace {

TEST(CliReplay, CaptureNeverReplacesOrFollowsWithoutBeingAsked) {
    const TempDir dir;
    const std::string replay = dir.Write("replay.json", ReplayFile());
    const std::string existing = dir.Write("existing.json", "keep me");
    const std::string victim = dir.Write("victim", "keep me too");
    const std::string link = dir.Path("link.json");
    std::filesystem::create_symlink(victim, link);
    const auto read = [](const std::string& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    const CliRun kept = Cli({"--replay", replay, "capture", "0", "-o", existing});
    EXPECT_EQ(kept.status, ExitUsage);
    EXPECT_EQ(kept.err, "disklens-cli: capture: " + existing + ": already exists (--force replaces it)\n");
    EXPECT_EQ(kept.out, "") << "refused before any command was sent";
    EXPECT_EQ(read(existing), "keep me");

    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--force"}}) {
        std::vector<std::string> args{"--replay", replay, "capture", "0", "-o", link};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun followed = Cli(args);
        EXPECT_EQ(followed.status, ExitUsage);
        EXPECT_NE(followed.err.find("is a symbolic link"), std::string::npos) << followed.err;
        EXPECT_EQ(followed.out, "");
    }
    EXPECT_EQ(read(victim), "keep me too");

    const CliRun replaced = Cli({"--replay", replay, "capture", "0", "-o", existing, "--force"});
    ASSERT_EQ(replaced.status, ExitDecoded) << replaced.err;
    EXPECT_EQ(Cli({"--replay", existing, "send", "0", "inquiry"}).status, ExitDecoded);
}

TEST(ElevatedRights, OnlyRightsFromARealLoginAreAccepted) {
    using DiskLensApp::ProcessRights;
    struct Row {
        const char* m_szName;
        ProcessRights m_rights;
        bool m_bRefused;
    };
    const Row rows[] = {
        {"an ordinary user", {false, 1000, 1000, 1000, 1000}, false},
        {"root", {false, 0, 0, 0, 0}, false},
        {"a file capability", {true, 1000, 1000, 1000, 1000}, true},
        {"setuid root", {true, 1000, 0, 1000, 1000}, true},
        {"setgid disk", {true, 1000, 1000, 1000, 6}, true},
        {"ids changed after exec", {false, 1000, 0, 1000, 1000}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_szName);
        const std::string refusal = DiskLensApp::ElevatedRightsRefusal("disklens", row.m_rights);
        EXPECT_EQ(!refusal.empty(), row.m_bRefused);
        if (row.m_bRefused) {
            EXPECT_EQ(refusal.rfind("disklens: refusing to run with rights raised by", 0), 0u) << refusal;
            EXPECT_NE(refusal.find("sudo or pkexec"), std::string::npos) << refusal;
        }
    }
}

TEST(ElevatedRights, ASetuidCopyOfTheProgramRefusesToRun) {
    const TempDir dir;
    const std::string copy = dir.Path("disklens-cli");
    std::filesystem::copy_file(DISKLENS_CLI_PROGRAM, copy);
    struct statvfs volume {};
    if (::geteuid() != 0 || ::chown(copy.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file to another user takes root";
    if (::statvfs(copy.c_str(), &volume) != 0 || (volume.f_flag & ST_NOSUID) != 0)
        GTEST_SKIP() << "the temporary folder ignores setuid bits";
    ASSERT_EQ(::chmod(copy.c_str(), 04755), 0);
    const std::string output = dir.Path("output.txt");
    const std::string command = copy + " --demo list >" + output + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ExitUsage);
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("disklens-cli: refusing to run with rights raised by", 0), 0u) << text;
}

// A copy of the program with the example decoder library in plugins/ beside it.
TEST(DecoderLibraries, TheFullEngineShowsTheLibrarysFields) {
    const TempDir dir;
    const std::string copy = dir.Path("disklens-cli");
    std::filesystem::copy_file(DISKLENS_CLI_PROGRAM, copy);
    std::filesystem::create_directory(dir.Path("plugins"));
    std::filesystem::copy_file(DISKLENS_EXAMPLE_PLUGIN, dir.Path("plugins/example.so"));
    ASSERT_EQ(::chmod(dir.Path("plugins").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.Path("plugins/example.so").c_str(), 0755), 0);
    const auto run = [&](const std::string& arguments) {
        const std::string output = dir.Path("output.json");
        const int status = std::system((copy + " decode " + arguments + " --json >" + output).c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << arguments;
        std::ifstream in(output);
        return json::parse(in);
    };

    const json cdbClaim = run("--cdb 'C0 01 00 00 00 00' --engine full");
    EXPECT_EQ(cdbClaim["command"], "Example CDB Command");
    EXPECT_EQ(cdbClaim["decoderId"].get<uint32_t>() >> 16, 1u);
    EXPECT_EQ(cdbClaim["cdb"]["fields"][0]["external"], true);
    EXPECT_EQ(cdbClaim["cdb"]["fields"][1]["name"], "Example Parameter");

    const json dataClaim = run("--cdb 'C1 00 00 00 08 00' --data '01 02 03 04 05 06 07 08' --engine full");
    EXPECT_EQ(dataClaim["decoderId"].get<uint32_t>() >> 16, 2u);
    EXPECT_EQ(dataClaim["dataLength"], 4);
    EXPECT_EQ(dataClaim["data"]["fields"][0]["external"], true);
    EXPECT_EQ(dataClaim["cdb"]["fields"][0]["external"], false);

    const json common = run("--cdb 'C0 01 00 00 00 00' --engine common");
    EXPECT_EQ(common["command"], "Vendor Unique CDB - C0h");
    EXPECT_EQ(common["decoderId"].get<uint32_t>() >> 16, 0u);
    for (const json& field : common["cdb"]["fields"])
        EXPECT_EQ(field["external"], false);
}

} // namespace
