#include "Cli.h"

#include "ByteInput.h"
#include "CommandDecode.h"
#include "DeviceCommands.h"
#include "Output.h"

#include <CLI/CLI.hpp>
#include <string_view>

namespace DiskLensCli {

namespace {

constexpr size_t kMaxCdbLength = 260; // the longest variable-length CDB

struct DecodeOptions {
    std::string cdb;
    std::string data;
    std::string dataFile;
    std::string sense;
    int32_t deviceType = 0;
    // Parallel SCSI: the bus whose layouts hold for every device type. ATAPI (2) changes the
    // meaning of INQUIRY bits and has to be asked for.
    int32_t busType = 1;
    std::string vendor;
    std::string product;
    std::string engine = "full";
};

int RunDecode(const DecodeOptions& options, const OutputForm form, std::ostream& out, std::ostream& err,
              bool color) {
    std::vector<uint8_t> cdb, data, sense;
    std::string error;
    if (!HexOption("--cdb", options.cdb, cdb, error) ||
        (!options.data.empty() && !HexOption("--data", options.data, data, error)) ||
        (!options.dataFile.empty() && !ReadBytesFile(options.dataFile, data, error)) ||
        (!options.sense.empty() && !HexOption("--sense", options.sense, sense, error))) {
        err << "disklens-cli: " << error << '\n';
        return ExitUsage;
    }
    if (cdb.empty()) {
        err << "disklens-cli: --cdb: no bytes given\n";
        return ExitUsage;
    }
    if (cdb.size() > kMaxCdbLength) {
        err << "disklens-cli: --cdb: " << cdb.size() << " bytes is longer than the longest CDB (260 bytes)\n";
        return ExitUsage;
    }
    const DeviceIdentity device{options.vendor, options.product, options.deviceType, options.busType};
    const CommandDecode decode = DecodeOneCommand(device, cdb, data, sense, 0,
                                                  options.engine == "common" ? Engine::Common : Engine::Full);
    Print(out, decode, form, color);
    return ExitDecoded;
}

// The subcommand the arguments name: the first word that is neither an option nor the value of
// --replay. Empty when it is none of the four.
std::string NamedSubcommand(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--replay" || arg == "--iscsi" || arg == "--iscsi-discover" || arg == "--iscsi-timeout") {
            ++i;
            continue;
        }
        if (arg.starts_with("-"))
            continue;
        for (const char* name : {"list", "send", "decode", "capture"}) {
            if (arg == name)
                return name;
        }
        return {};
    }
    return {};
}

// Whether an argument is a short option or a cluster of them (-h among them), or --help: either
// may ask for help, which lists every option.
bool AsksForEveryOption(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || (arg.size() > 1 && arg[0] == '-' && arg[1] != '-'))
            return true;
    }
    return false;
}

// Whether some argument is the long option `option`, alone or as option=value.
bool NamesOption(int argc, const char* const* argv, std::string_view option) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with(option) && (arg.size() == option.size() || arg[option.size()] == '='))
            return true;
    }
    return false;
}

// The options that come before the subcommand's name.
void AddGlobalOptions(CLI::App& app, GlobalOptions& global) {
    app.set_version_flag("--version", "disklens-cli " DISKLENS_VERSION "\n" DISKLENS_COPYRIGHT);
    app.add_option("--replay", global.replay, "Use the devices and answers recorded in a replay file")
        ->check(CLI::ExistingFile);
    app.add_flag("--demo", global.demo, "Use the built-in sample devices");
    app.add_option("--iscsi", global.iscsi,
                   "Use an iSCSI LUN: iscsi://[user[%password]@]host[:port]/target-iqn/lun (repeatable; CHAP "
                   "credentials may come from LIBISCSI_CHAP_USERNAME and LIBISCSI_CHAP_PASSWORD)")
        ->allow_extra_args(false);
    app.add_option("--iscsi-discover", global.iscsiDiscover,
                   "Use every LUN of every target that the portal host[:port] reports");
    app.add_option("--iscsi-timeout", global.iscsiTimeOut,
                   "Seconds any iSCSI connect, login or command may take")
        ->check(CLI::Range(1, 3600));
}

} // namespace

void Print(std::ostream& out, const CommandDecode& decode, OutputForm form, bool color) {
    switch (form) {
    case OutputForm::Json:
        PrintJson(out, decode);
        break;
    case OutputForm::Grid:
        PrintGrid(out, decode, color);
        break;
    default:
        PrintText(out, decode);
        break;
    }
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool color,
           bool progress) {
    CLI::App app{"disklens-cli: what storage devices report about themselves, decoded field by field"};
    app.footer("Exit status: 0 decoded (findings do not change it), 1 the device or the command failed,\n"
               "2 bad usage or bad input. Each command takes --help. See disklens-cli(1).");
    app.require_subcommand(0, 1);
    // The same syntax on every system: CLI11 would otherwise read "/dev/sda" (a device of a replay
    // recorded on Linux) as a Windows-style option on Windows. Subcommands inherit it.
    app.allow_windows_style_options(false);

    // Only the subcommand named on the command line is built, with its options: building CLI11's
    // option tree for all four was most of the work of a one-page decode. All of them are built
    // when no known one is named, so the top-level help and its errors list every subcommand.
    const std::string named = NamedSubcommand(argc, argv);
    const auto wanted = [&named](const char* name) { return named.empty() || named == name; };

    // The top level's own options can only come before the subcommand's name: CLI11 hands nothing
    // after that name back to the top level. With the subcommand named first they could never
    // match, and they are not built.
    GlobalOptions global;
    if (named.empty() || argv[1] != named)
        AddGlobalOptions(app, global);

    CLI::App* list = nullptr;
    bool listJson = false;
    bool listHold = false;
    if (wanted("list")) {
        list = app.add_subcommand("list", "List the devices, grouped as the viewer groups them");
        list->add_flag("--json", listJson, "Print a JSON array");
        list->add_flag("--hold", listHold,
                       "Keep the device list until standard input ends, as the viewer keeps it while open");
    }

    CLI::App* send = nullptr;
    std::string sendDevice, sendCommand, sendCdb;
    bool sendJson = false, sendGrid = false;
    if (wanted("send")) {
        send = app.add_subcommand("send", "Send one of the viewer's four commands, or a CDB of the "
                                          "read-only command set, and decode the answer");
        send->add_option("DEVICE", sendDevice, "List index or device node")->required();
        auto* sendCommandOption =
            send->add_option("COMMAND", sendCommand, "1-4, inquiry, vpd-pages, log-pages or temperature");
        send->add_option("--cdb", sendCdb, "CDB bytes in hex; refused unless in the read-only command set")
            ->excludes(sendCommandOption);
        auto* sendJsonFlag = send->add_flag("--json", sendJson, "Print JSON");
        send->add_flag("--grid", sendGrid, "Print the byte/bit grid")->excludes(sendJsonFlag);
    }

    CLI::App* decode = nullptr;
    DecodeOptions decodeOptions;
    bool decodeJson = false, decodeGrid = false;
    if (wanted("decode")) {
        // Of decode's options only those the arguments name are built, with --cdb, which is
        // required: one left out could not have been set, and its value keeps its default all the
        // same. Any short option, -h among them, builds every one, so that the help lists them all.
        const auto built = [argc, argv, every = AsksForEveryOption(argc, argv)](std::string_view option) {
            return every || NamesOption(argc, argv, option);
        };
        decode = app.add_subcommand("decode", "Decode a CDB and its data given as hexadecimal bytes");
        decode->add_option("--cdb", decodeOptions.cdb, "CDB bytes in hex")->required();
        CLI::Option* dataOption = nullptr;
        if (built("--data"))
            dataOption = decode->add_option("--data", decodeOptions.data, "Data bytes in hex");
        if (built("--data-file")) {
            auto* dataFileOption =
                decode->add_option("--data-file", decodeOptions.dataFile, "Data from a binary or hex file");
            if (dataOption != nullptr)
                dataFileOption->excludes(dataOption);
        }
        if (built("--sense"))
            decode->add_option("--sense", decodeOptions.sense, "Sense bytes in hex");
        if (built("--type"))
            decode->add_option("--type", decodeOptions.deviceType, "Peripheral device type (default 0)")
                ->check(CLI::Range(-1, 0x1F));
        if (built("--bus"))
            decode
                ->add_option(
                    "--bus", decodeOptions.busType,
                    "Storage bus type (default 1 parallel SCSI, for every type; 2 ATAPI, 3 ATA, 9 iSCSI, "
                    "10 SAS, 11 SATA)")
                ->check(CLI::Range(0, 255));
        if (built("--vendor"))
            decode->add_option("--vendor", decodeOptions.vendor, "T10 vendor identification");
        if (built("--product"))
            decode->add_option("--product", decodeOptions.product, "Product identification");
        if (built("--engine"))
            decode
                ->add_option("--engine", decodeOptions.engine,
                             "full (every decoder) or common (the common decoder alone)")
                ->check(CLI::IsMember({"full", "common"}));
        CLI::Option* decodeJsonFlag = nullptr;
        if (built("--json"))
            decodeJsonFlag = decode->add_flag("--json", decodeJson, "Print JSON");
        if (built("--grid")) {
            auto* decodeGridFlag = decode->add_flag("--grid", decodeGrid, "Print the byte/bit grid");
            if (decodeJsonFlag != nullptr)
                decodeGridFlag->excludes(decodeJsonFlag);
        }
    }

    CLI::App* capture = nullptr;
    std::vector<std::string> captureDevices;
    std::string captureFile, captureCommands;
    bool captureForce = false;
    if (wanted("capture")) {
        capture = app.add_subcommand("capture",
                                     "Send commands to devices and write their answers to a replay file");
        capture->add_option("DEVICE", captureDevices, "List indices or device nodes")->required();
        capture->add_option("-o,--output", captureFile, "Replay file to write")->required();
        capture->add_option(
            "--commands", captureCommands,
            "all-safe (the whole read-only set the device lists) or a file of CDBs in hex, one "
            "a line; the viewer's four commands when not given");
        capture->add_flag("--force", captureForce, "Replace the output file if it exists");
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        return code == 0 ? ExitDecoded : ExitUsage;
    }
    if (app.get_subcommands().empty()) {
        err << "disklens-cli: a command is required (list, send, decode or capture; see --help)\n";
        return ExitUsage;
    }
    if (!global.replay.empty() && global.demo) {
        err << "disklens-cli: --replay and --demo cannot be used together\n";
        return ExitUsage;
    }
    if ((!global.iscsi.empty() || !global.iscsiDiscover.empty()) && (!global.replay.empty() || global.demo)) {
        err << "disklens-cli: --iscsi and --iscsi-discover cannot be used with --replay or --demo\n";
        return ExitUsage;
    }

    const auto chosen = [](const CLI::App* subcommand) {
        return subcommand != nullptr && subcommand->parsed();
    };
    if (chosen(decode))
        return RunDecode(decodeOptions,
                         decodeJson   ? OutputForm::Json
                         : decodeGrid ? OutputForm::Grid
                                      : OutputForm::Text,
                         out, err, color);
    if (chosen(list))
        return RunList(global, listJson, listHold, out, err);
    if (chosen(send)) {
        const OutputForm form = sendJson ? OutputForm::Json : sendGrid ? OutputForm::Grid : OutputForm::Text;
        if (!sendCdb.empty())
            return RunSendCdb(global, sendDevice, sendCdb, form, out, err, color);
        if (sendCommand.empty()) {
            err << "disklens-cli: send: give a COMMAND or --cdb\n";
            return ExitUsage;
        }
        return RunSend(global, sendDevice, sendCommand, form, out, err, color);
    }
    return RunCapture(global, captureDevices, captureFile, captureCommands, captureForce, out, err, progress);
}

} // namespace DiskLensCli
