// Files written whole or not at all: nothing existing is replaced without asking, no symbolic
// link is followed, and a failed write leaves the old file as it was.
#include "disklens/device/OutputFile.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using DeviceAccess::COutputFile;
namespace fs = std::filesystem;

namespace {

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("disklens-output-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const char* name) const { return (m_dir / name).string(); }
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& file, const std::string& text) { std::ofstream(file) << text; }
    // Only the files the test made: no temporary file is left behind.
    size_t FileCount() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    fs::path m_dir;
};

TEST_F(OutputFileTest, NewFileIsWrittenWithTheUsualPermissions) {
    const std::string file = Path("capture.json");
    COutputFile output;
    std::string error;
    ASSERT_TRUE(output.Open(file, false, error)) << error;
    EXPECT_FALSE(fs::exists(file)) << "the target appears only when it is complete";
    ASSERT_TRUE(output.Commit("{}\n", error)) << error;
    EXPECT_EQ(Read(file), "{}\n");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(file).permissions()), 0666 & ~mask);
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(OutputFileTest, WhatExistsIsReplacedOnlyWhenAskedAndNeverThroughALink) {
    const std::string file = Path("old.json");
    const std::string victim = Path("victim");
    const std::string link = Path("link.json");
    Write(file, "old");
    Write(victim, "victim");
    fs::create_symlink(victim, link);
    fs::create_directory(Path("folder"));
    struct Row {
        std::string m_strTarget;
        bool m_bReplace;
        std::string m_strWant; // after the target's name
    };
    const Row rows[] = {
        {file, false, ": already exists (--force replaces it)"},
        {link, false, ": is a symbolic link"},
        {link, true, ": is a symbolic link"},
        {Path("folder"), true, ": exists and is not a regular file"},
        {Path("missing/x.json"), true, ": cannot be written: No such file or directory"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_strTarget);
        COutputFile output;
        std::string error;
        EXPECT_FALSE(output.Open(row.m_strTarget, row.m_bReplace, error));
        EXPECT_EQ(error.rfind(row.m_strTarget + row.m_strWant, 0), 0u) << error;
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Read(victim), "victim");
    EXPECT_TRUE(fs::is_symlink(link));

    fs::permissions(file, fs::perms(0640));
    COutputFile output;
    std::string error;
    ASSERT_TRUE(output.Open(file, true, error)) << error;
    ASSERT_TRUE(output.Commit("new", error)) << error;
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640)) << "a replaced file keeps its mode";
    EXPECT_EQ(FileCount(), 4u);
}

TEST_F(OutputFileTest, AnAbandonedOrFailedWriteLeavesTheOldFile) {
    const std::string file = Path("capture.json");
    Write(file, "old");
    {
        COutputFile output;
        std::string error;
        ASSERT_TRUE(output.Open(file, true, error)) << error;
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(FileCount(), 1u) << "the temporary file goes with an output never committed";

    // A full disk, played by a file size limit in a child process.
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        COutputFile output;
        std::string error;
        if (!output.Open(file, true, error))
            ::_exit(2);
        const struct rlimit limit { 16, 16 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool failed = !output.Commit(std::string(4096, 'x'), error) &&
                            error.rfind(file + ": cannot be written: ", 0) == 0;
        ::_exit(failed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(FileCount(), 1u);
}

} // namespace
