// The commands of a whole-set capture and the follow-ups their answers call for.
#include "disklens/device/CapturePlan.h"

#include "disklens/device/HexBytes.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <sstream>

namespace DeviceAccess {

namespace {

// Big enough for every list page and most answers; a page that is longer comes back cut, which
// the decoders handle as any short transfer.
constexpr uint8_t kLongHigh = 0x10; // 4096 in a two-byte allocation length
constexpr uint16_t kFeatureQueryLength = 0x0400;

constexpr uint8_t kPcCumulative = 0x40; // LOG SENSE PC 01b: cumulative values
constexpr uint8_t kPcChangeable = 0x40; // MODE SENSE PC 01b: changeable values

ScsiCommand Inquiry(bool evpd, uint8_t page) {
    return MakeCommand({0x12, static_cast<uint8_t>(evpd ? 1 : 0), page, evpd ? kLongHigh : uint8_t{0},
                        evpd ? uint8_t{0} : uint8_t{0xFF}, 0x00});
}
ScsiCommand LogSense(uint8_t page, uint8_t subpage) {
    return MakeCommand(
        {0x4D, 0x00, static_cast<uint8_t>(kPcCumulative | page), subpage, 0, 0, 0, kLongHigh, 0, 0});
}
ScsiCommand ModeSense10(uint8_t pageControl, uint8_t page, uint8_t subpage) {
    return MakeCommand(
        {0x5A, 0x00, static_cast<uint8_t>(pageControl | page), subpage, 0, 0, 0, kLongHigh, 0x00, 0x00});
}
ScsiCommand ReceiveDiagnostic(uint8_t page) {
    return MakeCommand({0x1C, 0x01, page, kLongHigh, 0x00, 0x00});
}
ScsiCommand ReadDiscStructure(uint8_t mediaType, uint8_t format) {
    return MakeCommand({0xAD, mediaType, 0, 0, 0, 0, 0, format, kLongHigh, 0x00, 0x00, 0x00});
}

bool Is(const ScsiCommand& command, std::initializer_list<uint8_t> prefix) {
    return prefix.size() <= command.m_nCdbLength && std::equal(prefix.begin(), prefix.end(), command.m_abCdb);
}

// Bytes [from, from + count) of the answer that both the transfer and the answer's own length
// field hold.
std::vector<uint8_t> Listed(const CSCSIExchange& answer, size_t from, size_t announced) {
    const size_t end = std::min(answer.m_abData.size(), from + announced);
    if (end <= from)
        return {};
    return {answer.m_abData.begin() + static_cast<std::ptrdiff_t>(from),
            answer.m_abData.begin() + static_cast<std::ptrdiff_t>(end)};
}
uint32_t BigEndian(const std::vector<uint8_t>& data, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | (at + i < data.size() ? data[at + i] : 0);
    return value;
}

} // namespace

ScsiCommand MakeCommand(const std::vector<uint8_t>& cdb) {
    ScsiCommand command;
    command.m_nCdbLength = static_cast<uint8_t>(std::min<size_t>(cdb.size(), sizeof command.m_abCdb));
    std::copy_n(cdb.begin(), command.m_nCdbLength, command.m_abCdb);
    command.m_nDataLength = VettedAllocationLength(cdb.data(), cdb.size());
    return command;
}

ScsiCommand MakeCommand(std::initializer_list<uint8_t> cdb) {
    return MakeCommand(std::vector<uint8_t>(cdb));
}

ScsiCommand FeatureQueryCommand(uint16_t feature) {
    return MakeCommand({0x46, 0x02, static_cast<uint8_t>(feature >> 8), static_cast<uint8_t>(feature), 0, 0,
                        0, static_cast<uint8_t>(kFeatureQueryLength >> 8),
                        static_cast<uint8_t>(kFeatureQueryLength), 0x00});
}

std::vector<ScsiCommand> FirstRoundCommands(int deviceType) {
    std::vector<ScsiCommand> commands = {
        MakeCommand({0x00, 0, 0, 0, 0, 0}),    // TEST UNIT READY
        MakeCommand({0x03, 0, 0, 0, 0xFC, 0}), // REQUEST SENSE, fixed format
        MakeCommand({0x03, 1, 0, 0, 0xFC, 0}), // descriptor format
        Inquiry(false, 0x00), Inquiry(true, 0x00), LogSense(0x00, 0x00), LogSense(0x00, 0xFF),
        ModeSense10(0x00, 0x3F, 0xFF),
        // The other page controls and forms once, over all pages.
        ModeSense10(0x80, 0x3F, 0x00), ModeSense10(0xC0, 0x3F, 0x00),
        MakeCommand({0x5A, 0x08, 0x3F, 0x00, 0, 0, 0, kLongHigh, 0, 0}), // DBD
        MakeCommand({0x5A, 0x10, 0x3F, 0x00, 0, 0, 0, kLongHigh, 0, 0}), // LLBAA
        MakeCommand({0x1A, 0x00, 0x3F, 0x00, 0xFF, 0x00}),               // MODE SENSE (6)
        MakeCommand({0x1A, 0x08, 0x3F, 0x00, 0xFF, 0x00}),
        MakeCommand({0xA0, 0, 0x00, 0, 0, 0, 0, 0, kLongHigh, 0, 0, 0}), // REPORT LUNS
        MakeCommand({0xA0, 0, 0x02, 0, 0, 0, 0, 0, kLongHigh, 0, 0, 0}),
        MakeCommand({0xA3, 0x0C, 0x00, 0, 0, 0, 0, 0, 0x40, 0, 0, 0}), // REPORT SUPPORTED OPERATION CODES
        MakeCommand({0xA3, 0x0C, 0x80, 0, 0, 0, 0, 0, 0x40, 0, 0, 0}),
        MakeCommand({0xA3, 0x0C, 0x01, 0x12, 0, 0, 0, 0, 0x01, 0, 0, 0}), // one command: INQUIRY
        MakeCommand({0xA3, 0x0A, 0, 0, 0, 0, 0, 0, kLongHigh, 0, 0, 0}),  // REPORT TARGET PORT GROUPS
        MakeCommand({0x5E, 0x00, 0, 0, 0, 0, 0, kLongHigh, 0, 0}),        // PERSISTENT RESERVE IN
        MakeCommand({0x5E, 0x01, 0, 0, 0, 0, 0, kLongHigh, 0, 0}),
        MakeCommand({0x5E, 0x02, 0, 0, 0, 0, 0, kLongHigh, 0, 0}),
        MakeCommand({0x5E, 0x03, 0, 0, 0, 0, 0, kLongHigh, 0, 0}), ReceiveDiagnostic(0x00),
        MakeCommand({0x3C, 0x03, 0x00, 0, 0, 0, 0, 0, 0x04, 0}),             // READ BUFFER descriptor
        MakeCommand({0xA2, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0x02, 0x00, 0, 0}), // SECURITY PROTOCOL IN
        MakeCommand({0xAB, 0x01, 0, 0, 0, 0, 0, 0, 0x04, 0x00, 0, 0}),       // READ MEDIA SERIAL NUMBER
        MakeCommand({0x8C, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kLongHigh, 0, 0, 0}), // READ ATTRIBUTE values
        MakeCommand({0x8C, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kLongHigh, 0, 0, 0}), // supported attributes
    };
    const auto add = [&commands](std::initializer_list<uint8_t> cdb) {
        commands.push_back(MakeCommand(cdb));
    };
    switch (VettedFamilyOf(deviceType)) {
    case FamilyBlock:
        add({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0});                                 // READ CAPACITY (10)
        add({0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0});         // READ CAPACITY (16)
        add({0x9E, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kLongHigh, 0, 0, 0});    // GET LBA STATUS
        add({0x95, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kLongHigh, 0, 0x00, 0}); // REPORT ZONES
        add({0x95, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kLongHigh, 0, 0x80, 0});
        break;
    case FamilyStream:
        add({0x05, 0, 0, 0, 0, 0}); // READ BLOCK LIMITS
        add({0x05, 1, 0, 0, 0, 0});
        add({0x34, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}); // READ POSITION
        add({0x34, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
        add({0x34, 0x06, 0, 0, 0, 0, 0, 0, 0, 0});
        add({0x34, 0x08, 0, 0, 0, 0, 0, 0, 0x20, 0});
        add({0x44, 0x00, 0, 0, 0, 0, 0, kLongHigh, 0, 0}); // REPORT DENSITY SUPPORT
        add({0x44, 0x01, 0, 0, 0, 0, 0, kLongHigh, 0, 0});
        add({0x44, 0x02, 0, 0, 0, 0, 0, kLongHigh, 0, 0});
        add({0x44, 0x03, 0, 0, 0, 0, 0, kLongHigh, 0, 0});
        break;
    case FamilyMultimedia:
        add({0x46, 0x00, 0, 0, 0, 0, 0, kLongHigh, 0, 0});       // GET CONFIGURATION, every feature
        add({0x46, 0x01, 0, 0, 0, 0, 0, kLongHigh, 0, 0});       // current ones
        commands.push_back(FeatureQueryCommand(0x0000));         // the profile list, as the hook asks
        add({0x4A, 0x01, 0, 0, 0x7E, 0, 0, 0x01, 0x00, 0});      // GET EVENT STATUS NOTIFICATION
        add({0x4A, 0x01, 0, 0, 0x10, 0, 0, 0x01, 0x00, 0});      // media class alone
        add({0x43, 0x00, 0x00, 0, 0, 0, 0x00, kLongHigh, 0, 0}); // READ TOC/PMA/ATIP
        add({0x43, 0x02, 0x00, 0, 0, 0, 0x00, kLongHigh, 0, 0});
        add({0x43, 0x00, 0x01, 0, 0, 0, 0x00, kLongHigh, 0, 0});
        add({0x43, 0x02, 0x02, 0, 0, 0, 0x01, kLongHigh, 0, 0});
        add({0x43, 0x00, 0x03, 0, 0, 0, 0x00, kLongHigh, 0, 0});
        add({0x43, 0x02, 0x04, 0, 0, 0, 0x00, kLongHigh, 0, 0});
        add({0x43, 0x00, 0x05, 0, 0, 0, 0x00, kLongHigh, 0, 0});
        add({0x51, 0x00, 0, 0, 0, 0, 0, 0x01, 0x00, 0}); // READ DISC INFORMATION
        add({0x51, 0x01, 0, 0, 0, 0, 0, 0x01, 0x00, 0});
        add({0x51, 0x02, 0, 0, 0, 0, 0, 0x01, 0x00, 0});
        add({0x52, 0x01, 0, 0, 0, 0x01, 0, 0x01, 0x00, 0}); // READ TRACK INFORMATION, track 1
        add({0x52, 0x00, 0, 0, 0, 0x00, 0, 0x01, 0x00, 0}); // the track holding LBA 0
        commands.push_back(ReadDiscStructure(0x00, 0xFF));  // READ DISC STRUCTURE lists, DVD
        commands.push_back(ReadDiscStructure(0x01, 0xFF));  // and BD
        commands.push_back(ReadDiscStructure(0x00, 0x00));
        add({0x23, 0, 0, 0, 0, 0, 0, 0x00, 0xFC, 0});             // READ FORMAT CAPACITIES
        add({0xBD, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0, 0});       // MECHANISM STATUS
        add({0xAC, 0x10, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x00, 0}); // GET PERFORMANCE
        add({0xAC, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x03, 0}); // write speeds
        add({0xA4, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x08, 0});    // REPORT KEY, RPC state
        add({0x42, 0x02, 0x40, 0x01, 0, 0, 0x00, 0x00, 0x30, 0}); // READ SUB-CHANNEL
        add({0x42, 0x00, 0x40, 0x02, 0, 0, 0x00, 0x00, 0x30, 0});
        add({0x42, 0x00, 0x40, 0x03, 0, 0, 0x01, 0x00, 0x30, 0});
        break;
    case FamilyChanger:
        add({0xB8, 0x10, 0, 0, 0xFF, 0xFF, 0x02, 0x00, kLongHigh, 0x00, 0, 0}); // READ ELEMENT STATUS
        add({0xB8, 0x00, 0, 0, 0xFF, 0xFF, 0x03, 0x00, kLongHigh, 0x00, 0, 0});
        for (uint8_t type = 1; type <= 4; ++type)
            add({0xB8, type, 0, 0, 0xFF, 0xFF, 0x02, 0x00, kLongHigh, 0x00, 0, 0});
        break;
    case FamilyAll:
        break;
    }
    return commands;
}

std::vector<ScsiCommand> FollowUpCommands(const ScsiCommand& sent, const CSCSIExchange& answer) {
    std::vector<ScsiCommand> commands;
    const bool ok = answer.Succeeded();
    const std::vector<uint8_t>& data = answer.m_abData;
    if (Is(sent, {0x12, 0x01, 0x00}) && ok) {
        for (uint8_t page : Listed(answer, 4, BigEndian(data, 2, 2)))
            if (page != 0x00)
                commands.push_back(Inquiry(true, page));
    } else if (Is(sent, {0x4D, 0x00, kPcCumulative | 0x00, 0x00}) && ok) {
        for (uint8_t page : Listed(answer, 4, BigEndian(data, 2, 2)))
            if ((page & 0x3F) != 0x00)
                commands.push_back(LogSense(page & 0x3F, 0x00));
    } else if (Is(sent, {0x4D, 0x00, kPcCumulative | 0x00, 0xFF}) && ok) {
        const std::vector<uint8_t> pairs = Listed(answer, 4, BigEndian(data, 2, 2));
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i + 1] != 0x00 && pairs[i + 1] != 0xFF)
                commands.push_back(LogSense(pairs[i] & 0x3F, pairs[i + 1]));
    } else if (Is(sent, {0x5A, 0x00, 0x3F}) && (sent.m_abCdb[3] == 0xFF || sent.m_abCdb[3] == 0x00)) {
        if (!ok) {
            if (sent.m_abCdb[3] == 0xFF)
                commands.push_back(ModeSense10(0x00, 0x3F, 0x00)); // no subpages: all pages alone
            return commands;
        }
        // Mode parameter header (10), block descriptors, then pages: a page_0 page has its length
        // in byte 1, a subpage page (SPF) its subpage in byte 1 and its length in bytes 2-3.
        const size_t end = std::min<size_t>(data.size(), 2 + BigEndian(data, 0, 2));
        size_t at = 8 + BigEndian(data, 6, 2);
        while (at + 2 <= end) {
            const uint8_t page = data[at] & 0x3F;
            const bool spf = (data[at] & 0x40) != 0;
            const uint8_t subpage = spf ? data[at + 1] : 0;
            const size_t length = spf ? 4 + BigEndian(data, at + 2, 2) : 2 + data[at + 1];
            commands.push_back(ModeSense10(0x00, page, subpage));
            commands.push_back(ModeSense10(kPcChangeable, page, subpage));
            at += length;
        }
    } else if (Is(sent, {0x1C, 0x01, 0x00}) && ok) {
        for (uint8_t page : Listed(answer, 4, BigEndian(data, 2, 2)))
            if (page != 0x00)
                commands.push_back(ReceiveDiagnostic(page));
    } else if (Is(sent, {0x46, 0x00, 0x00, 0x00}) && ok) {
        const size_t end = std::min<size_t>(data.size(), 4 + BigEndian(data, 0, 4));
        for (size_t at = 8; at + 4 <= end; at += 4 + data[at + 3])
            if (const auto feature = static_cast<uint16_t>(BigEndian(data, at, 2)); feature != 0x0000)
                commands.push_back(FeatureQueryCommand(feature));
    } else if (Is(sent, {0xAD}) && sent.m_abCdb[7] == 0xFF && ok) {
        const size_t end = std::min<size_t>(data.size(), 2 + BigEndian(data, 0, 2));
        for (size_t at = 4; at + 4 <= end; at += 4)
            if (data[at] != 0xFF && data[at] != 0x00)
                commands.push_back(ReadDiscStructure(sent.m_abCdb[1], data[at]));
    }
    return commands;
}

bool ParseCommandList(const std::string& text, std::vector<ScsiCommand>& commands, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::vector<uint8_t> cdb;
        std::string reason;
        if (!ParseHexBytes(line, cdb, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        if (cdb.empty())
            continue;
        if (!IsVettedCdb(cdb.data(), cdb.size(), AnyDeviceType, reason)) {
            error = "line " + std::to_string(number) + ": refused: " + reason;
            return false;
        }
        commands.push_back(MakeCommand(cdb));
    }
    return true;
}

} // namespace DeviceAccess
