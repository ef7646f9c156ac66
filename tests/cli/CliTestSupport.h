// What the command line's tests share: running disklens-cli as a function, a scratch folder and a
// replay file of two devices.
#pragma once

#include "Cli.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace DiskLensCli::Testing {

using nlohmann::json;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Prepends the program name as argv[0], then points argv at the strings in args, which stay alive
// until RunCli returns; both output streams are captured and returned with the status.
inline CliRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), "disklens-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = RunCli(static_cast<int>(argv.size()), argv.data(), out, err, false);
    return {status, out.str(), err.str()};
}

class TempDir {
public:
    TempDir() {
        // The folder name joins the run's random seed and the current test's name, so each test
        // gets its own folder; a TempDir must be built while a test is running, because the name
        // comes from current_test_info().
        m_path = std::filesystem::temp_directory_path() /
                 ("disklens-cli-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_path);
    }
    // Deletes the folder with every file written into it.
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string Write(const std::string& name, const std::string& content) const {
        const auto file = m_path / name;
        // Binary mode writes the content byte for byte, and the temporary stream closes at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// 36 bytes of standard INQUIRY data of a direct-access device.
// The arguments as one line, for a failing case's trace.
inline std::string JoinArgs(const std::vector<std::string>& args) {
    std::string joined;
    for (const auto& a : args)
        joined += a + " ";
    return joined;
}

// Space-separated hex, the same form the replay file's "data" and "sense" fields use.
inline const std::string kInquiryData = "00 00 05 02 1F 00 00 02 41 43 4D 45 20 20 20 20 "
                                        "44 49 53 4B 20 20 20 20 20 20 20 20 20 20 20 20 31 2E 30 30";

// Two devices: a disk that answers INQUIRY and rejects LOG SENSE, and a tape.
inline std::string ReplayFile() {
    // Each response is matched by its CDB text; the two LOG SENSE answers carry status 2 with
    // sense and no data, and the tape records no responses at all.
    const json file = {
        {"format", "disklens-replay"},
        {"version", 1},
        {"devices",
         {{{"path", "/dev/sda"},
           {"vendor", "ACME"},
           {"product", "DISK"},
           {"revision", "1.00"},
           {"deviceType", 0},
           {"busType", 11},
           {"responses",
            {{{"cdb", "12 00 00 00 F0 00"},
              {"status", 0},
              {"data", kInquiryData},
              {"sense", ""},
              {"systemError", 0}},
             {{"cdb", "4D 00 40 00 00 00 00 10 00 00"},
              {"status", 2},
              {"data", ""},
              {"sense", "70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 00 00 00"},
              {"systemError", 0}},
             {{"cdb", "4D 00 4D 00 00 00 00 10 00 00"},
              {"status", 2},
              {"data", ""},
              {"sense", "70 00 02 00 00 00 00 0A 00 00 00 00 04 01 00 00 00 00"},
              {"systemError", 0}}}}},
          {{"path", "/dev/nst0"},
           {"vendor", "ACME"},
           {"product", "TAPE"},
           {"revision", "2.00"},
           {"deviceType", 1},
           {"busType", 10},
           {"responses", json::array()}}}},
    };
    // Compact JSON text, ready to pass to TempDir::Write.
    return file.dump();
}

} // namespace DiskLensCli::Testing
