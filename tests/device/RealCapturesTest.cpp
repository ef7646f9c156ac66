// Every exchange captured from a real SCSI stack (QEMU's emulated devices, libata, scsi_debug),
// replayed through the read-only command set and decoded by the full engine: no field may end
// past its buffer, no bit may belong to two fields, and every finding must be one that
// explained-findings.json, beside the captures, lists with the reason it is true.
#include "disklens/Plugins.h"
#include "disklens/device/CapturePlan.h"
#include "disklens/device/DeviceQuery.h"
#include "disklens/device/HexBytes.h"
#include "disklens/device/Replay.h"
#include "disklens/device/SCSIDevice.h"

#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

using namespace DeviceAccess;
using DatabaseEngine::CLSFieldWndArray;
using nlohmann::json;

namespace {

const std::filesystem::path kFolder = DISKLENS_REAL_FIXTURES;
constexpr const char* kExplanations = "explained-findings.json";

struct Explanation {
    std::string m_strFixtures; // a glob over fixture names
    std::string m_strCommand;  // the CDB, or the first bytes of it, in hex; "" for any
    std::string m_strList;     // "cdb" or "data"; "" for either
    std::string m_strField;
    std::string m_strFinding;
    int m_nUsed = 0;
};

std::vector<Explanation> LoadExplanations(std::string& error) {
    std::vector<Explanation> list;
    std::ifstream in(kFolder / kExplanations);
    if (!in) {
        error = std::string(kExplanations) + " is missing";
        return list;
    }
    try {
        for (const json& entry : json::parse(in)) {
            if (entry.value("why", "").empty())
                error += "an entry without \"why\": " + entry.dump() + "\n";
            list.push_back({entry.value("fixtures", "*"), entry.value("command", ""), entry.value("list", ""),
                            entry.at("field"), entry.at("finding")});
        }
    } catch (const json::exception& e) {
        error = std::string(kExplanations) + ": " + e.what();
    }
    return list;
}

std::vector<std::string> Paragraphs(const std::string& message) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < message.size()) {
        const size_t end = message.find("\n\n", start);
        out.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return out;
}

// Field shape faults of one list: bits out of order, an end past the buffer, a bit claimed twice.
std::vector<std::string> ShapeFaults(const CLSFieldWndArray& fields, int32_t length) {
    std::vector<std::string> faults;
    std::vector<uint8_t> claimed(static_cast<size_t>(std::max(length, 0)), 0);
    for (const auto& field : fields) {
        const std::string name = "\"" + field.m_strName + "\" (" + std::to_string(field.m_nStartByte) + "." +
                                 std::to_string(field.m_nStartBit) + "-" + std::to_string(field.m_nEndByte) +
                                 "." + std::to_string(field.m_nEndBit) + ")";
        const bool bitsValid =
            field.m_nStartBit >= 0 && field.m_nStartBit <= 7 && field.m_nEndBit >= 0 && field.m_nEndBit <= 7;
        const bool ordered = field.m_nStartByte >= 0 && field.m_nStartByte <= field.m_nEndByte &&
                             (field.m_nStartByte < field.m_nEndByte || field.m_nStartBit >= field.m_nEndBit);
        if (!bitsValid || !ordered) {
            faults.push_back(name + " is not a run of bits");
            continue;
        }
        if (field.m_nEndByte >= length) {
            faults.push_back(name + " ends past the " + std::to_string(length) + " bytes");
            continue;
        }
        for (int32_t byte = field.m_nStartByte; byte <= field.m_nEndByte; ++byte) {
            const int high = byte == field.m_nStartByte ? field.m_nStartBit : 7;
            const int low = byte == field.m_nEndByte ? field.m_nEndBit : 0;
            const auto bits = static_cast<uint8_t>((0xFF >> (7 - high)) & (0xFF << low));
            if ((claimed[static_cast<size_t>(byte)] & bits) != 0)
                faults.push_back(name + " shares bits of byte " + std::to_string(byte) +
                                 " with another field");
            claimed[static_cast<size_t>(byte)] |= bits;
        }
    }
    return faults;
}

} // namespace

TEST(RealCaptures, EveryExchangeDecodesSoundlyWithOnlyExplainedFindings) {
    std::string error;
    std::vector<Explanation> explanations = LoadExplanations(error);
    ASSERT_TRUE(error.empty()) << error;

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        if (entry.path().extension() == ".json" && entry.path().filename() != kExplanations)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 8u) << "captures of at least eight emulated units";

    std::set<int> deviceTypes;
    std::vector<std::string> unexplained;
    int exchanges = 0;
    for (const auto& file : files) {
        const std::string fixture = file.stem().string();
        SCOPED_TRACE(fixture);
        std::ifstream in(file);
        const json content = json::parse(in, nullptr, false);
        ASSERT_FALSE(content.is_discarded());
        EXPECT_TRUE(content.contains("source")) << "each capture says which emulator produced it";
        const auto platform = LoadReplayPlatform(file.string(), error);
        ASSERT_NE(platform, nullptr) << error;
        CSCSIDeviceArray devices(platform);
        devices.Enumerate();
        ASSERT_EQ(devices.GetCount(), 1);
        CSCSIDevice& device = devices[0];
        deviceTypes.insert(device.m_nDeviceType);
        std::string product = device.m_strProductId;
        if (device.IsSafteDevice())
            product += "_SAFTE_";

        CPassThroughSession session;
        CDeviceQuery query(device);
        for (const json& response : content["devices"][0]["responses"]) {
            std::vector<uint8_t> cdb;
            ASSERT_TRUE(ParseHexBytes(response.at("cdb").get<std::string>(), cdb, error)) << error;
            const std::string cdbText = FormatHexBytes(cdb);
            SCOPED_TRACE(cdbText);
            const CSCSIExchange exchange = SendCommand(device, MakeCommand(cdb), session);
            ASSERT_NE(exchange.m_nSystemError, 1260u) << "a captured CDB outside the read-only set";
            ++exchanges;

            DatabaseEngine::CLSPluginMaster master;
            master.SetDeviceInfo(device.m_strVendorId, product, device.m_nDeviceType, device.m_nBusType);
            master.SetDeviceQuery(&CDeviceQuery::Answer, &query);
            const std::vector<uint8_t>& data = exchange.m_abData;
            const std::vector<uint8_t>& sense = exchange.m_abSense;
            const int32_t dataLength = master.SetBuffers(
                cdb.data(), static_cast<int32_t>(cdb.size()), data.empty() ? nullptr : data.data(),
                static_cast<int32_t>(data.size()), sense.empty() ? nullptr : sense.data(),
                static_cast<int32_t>(sense.size()), exchange.m_nSystemError);
            std::string name;
            const uint32_t id = master.Identify(name);
            if (id == 0)
                continue;
            CLSFieldWndArray cdbFields, dataFields;
            master.Decode(cdbFields, 0, id);
            master.Decode(dataFields, 1, id);
            for (const std::string& fault : ShapeFaults(cdbFields, static_cast<int32_t>(cdb.size())))
                ADD_FAILURE() << name << " CDB: " << fault;
            for (const std::string& fault :
                 ShapeFaults(dataFields, std::min(dataLength, static_cast<int32_t>(data.size()))))
                ADD_FAILURE() << name << " data: " << fault;

            for (const CLSFieldWndArray* list : {&cdbFields, &dataFields}) {
                const std::string listName = list == &cdbFields ? "cdb" : "data";
                for (const auto& field : *list) {
                    for (const std::string& finding : Paragraphs(field.m_strMessage)) {
                        // Notes such as "UNRECOGNIZED CDB" say what the engine does not know
                        // yet; only ERROR and WARNING paragraphs judge the device.
                        if (!finding.starts_with("ERROR") && !finding.starts_with("WARNING"))
                            continue;
                        bool explained = false;
                        for (Explanation& e : explanations) {
                            if (fnmatch(e.m_strFixtures.c_str(), fixture.c_str(), 0) == 0 &&
                                cdbText.starts_with(e.m_strCommand) &&
                                (e.m_strList.empty() || e.m_strList == listName) &&
                                e.m_strField == field.m_strName && e.m_strFinding == finding) {
                                ++e.m_nUsed;
                                explained = true;
                            }
                        }
                        if (!explained)
                            unexplained.push_back(json{
                                {"fixtures", fixture},
                                {"command", cdbText},
                                {"list", listName},
                                {"field", field.m_strName},
                                {"finding", finding},
                                {"why", ""}}.dump());
                    }
                }
            }
        }
    }
    EXPECT_GE(deviceTypes.size(), 4u) << "captures of at least four device types";
    std::ostringstream list;
    for (const std::string& entry : unexplained)
        list << "  " << entry << ",\n";
    EXPECT_TRUE(unexplained.empty())
        << unexplained.size() << " findings that " << kExplanations
        << " does not explain (investigate each; a false one is a decoder bug):\n"
        << list.str();
    for (const Explanation& e : explanations) {
        if (e.m_nUsed == 0)
            std::cout << "note: no finding matches the explanation of \"" << e.m_strFinding << "\" on "
                      << e.m_strField << " (" << e.m_strFixtures << "); the decoder may have been fixed\n";
    }
    std::cout << exchanges << " exchanges of " << files.size() << " captures decoded\n";
}
