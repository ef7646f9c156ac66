// ATA temperature as a SCSI temperature log page (ACS-4 device statistics and SMART READ DATA).
#include "disklens/device/AtaTemperature.h"

#include "disklens/device/LogPageBuilder.h"
#include "disklens/device/SCSIDevice.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>

namespace DeviceAccess {

namespace {

constexpr uint32_t AtaBlock = 512;

// ATA PASS-THROUGH (16) with PIO data-in of one block, its length in the COUNT field.
ScsiCommand AtaPassThrough(bool extend, uint8_t features, uint8_t lbaLow, uint8_t lbaMid, uint8_t lbaHigh,
                           uint8_t command) {
    ScsiCommand out;
    out.m_nCdbLength = 16;
    out.m_abCdb[0] = 0x85;
    out.m_abCdb[1] = static_cast<uint8_t>(4 << 1 | (extend ? 1 : 0)); // PIO data-in, EXTEND
    out.m_abCdb[2] = 0x0E;                                            // T_DIR in, BYT_BLOK, T_LENGTH: COUNT
    out.m_abCdb[4] = features;
    out.m_abCdb[6] = 1;
    out.m_abCdb[8] = lbaLow;
    out.m_abCdb[10] = lbaMid;
    out.m_abCdb[12] = lbaHigh;
    out.m_abCdb[14] = command;
    out.m_nDataLength = AtaBlock;
    return out;
}

std::vector<uint8_t> TemperaturePage(uint8_t temperature, uint8_t reference) {
    return BuildLogPage(0x0D, false, TemperatureParameters(temperature, reference));
}

// The supported VPD pages, asked for with the allocation length the derivation uses.
ScsiCommand SupportedVpdPagesCommand() {
    return {6, {0x12, 0x01, 0x00, 0x00, 0xFF, 0x00}, 0xFF};
}

uint64_t Qword(std::span<const uint8_t> data, size_t at) {
    uint64_t value = 0;
    for (size_t i = 8; i-- > 0;)
        value = value << 8 | data[at + i];
    return value;
}

} // namespace

ScsiCommand AtaDeviceStatisticsTemperatureCommand() {
    return AtaPassThrough(true, 0x00, 0x04, 0x05, 0x00, 0x2F);
}

ScsiCommand AtaSmartReadDataCommand() {
    return AtaPassThrough(false, 0xD0, 0x00, 0x4F, 0xC2, 0xB0);
}

std::vector<uint8_t> TemperaturePageFromDeviceStatistics(std::span<const uint8_t> page) {
    // Header: revision (bits 15-0, never 0) and page number (bits 23-16).
    if (page.size() < AtaBlock)
        return {};
    const uint64_t header = Qword(page, 0);
    if ((header & 0xFFFF) == 0 || (header >> 16 & 0xFF) != 0x05)
        return {};
    // A statistic counts when SUPPORTED (bit 63) and VALID (bit 62) are set; its value is the
    // signed low byte.
    const auto statistic = [&page](size_t at, int& celsius) {
        const uint64_t value = Qword(page, at);
        if ((value >> 62) != 0x3)
            return false;
        celsius = static_cast<int8_t>(value & 0xFF);
        return true;
    };
    constexpr size_t CurrentTemperature = 0x08, SpecifiedMaximum = 0x58;
    int current = 0, maximum = 0;
    if (!statistic(CurrentTemperature, current))
        return {};
    const uint8_t reference =
        statistic(SpecifiedMaximum, maximum) ? TemperatureByte(maximum) : kNoTemperature;
    return TemperaturePage(TemperatureByte(current), reference);
}

std::vector<uint8_t> TemperaturePageFromSmartData(std::span<const uint8_t> data, const char** source) {
    if (data.size() < AtaBlock)
        return {};
    uint8_t sum = 0;
    for (size_t i = 0; i < AtaBlock; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    if (sum != 0)
        return {};
    // 30 attributes of 12 bytes from byte 2: ID, flags (2), value, worst, raw value (6), reserved.
    const auto raw = [&data](uint8_t id) -> int {
        for (size_t at = 2; at + 12 <= 2 + 30 * 12; at += 12) {
            if (data[at] == id)
                return data[at + 5];
        }
        return -1;
    };
    constexpr struct {
        uint8_t m_nId;
        const char* m_pszSource;
    } kTemperatureAttributes[] = {{0xC2, kDerivedFromSmartData}, {0xBE, kDerivedFromSmartAirflow}};
    for (const auto& attribute : kTemperatureAttributes) {
        if (const int celsius = raw(attribute.m_nId); celsius >= 0) {
            if (source != nullptr)
                *source = attribute.m_pszSource;
            return TemperaturePage(TemperatureByte(celsius), kNoTemperature);
        }
    }
    return {};
}

namespace {

// The temperature page of a unit behind a SCSI/ATA translation, from its device statistics or
// else its SMART data; returns the kDerivedFrom... text of the source, or null without a page.
const char* DerivedTemperaturePage(CSCSIDevice& device, CPassThroughSession& session,
                                   std::vector<uint8_t>& page) {
    // Only a unit behind a SCSI/ATA translation lists the ATA Information page.
    const CSCSIExchange pages = SendCommand(device, SupportedVpdPagesCommand(), session);
    if (!pages.Succeeded() || pages.m_abData.size() < 4)
        return nullptr;
    const auto listEnd = static_cast<std::ptrdiff_t>(
        std::min<size_t>(pages.m_abData.size(), 4 + (pages.m_abData[2] << 8 | pages.m_abData[3])));
    if (std::find(pages.m_abData.begin() + 4, pages.m_abData.begin() + listEnd, 0x89) ==
        pages.m_abData.begin() + listEnd)
        return nullptr;
    const CSCSIExchange statistics = SendCommand(device, AtaDeviceStatisticsTemperatureCommand(), session);
    if (statistics.Succeeded())
        page = TemperaturePageFromDeviceStatistics(statistics.m_abData);
    if (!page.empty())
        return kDerivedFromDeviceStatistics;
    const CSCSIExchange smart = SendCommand(device, AtaSmartReadDataCommand(), session);
    const char* source = nullptr;
    if (smart.Succeeded())
        page = TemperaturePageFromSmartData(smart.m_abData, &source);
    return page.empty() ? nullptr : source;
}

} // namespace

bool IsTemperaturePageRequest(const ScsiCommand& command) {
    const uint8_t* cdb = command.m_abCdb;
    return command.m_nCdbLength == 10 && cdb[0] == 0x4D && cdb[2] == 0x4D && cdb[3] == 0x00;
}

std::vector<ScsiCommand> AtaTemperatureCommands(const ScsiCommand& command, const CSCSIExchange& answer) {
    if (!IsTemperaturePageRequest(command) || !answer.m_bCallSucceeded || !answer.IsNotSupported())
        return {};
    return {SupportedVpdPagesCommand(), AtaDeviceStatisticsTemperatureCommand(), AtaSmartReadDataCommand()};
}

CSCSIExchange SendWithAtaTemperature(CSCSIDevice& device, const ScsiCommand& command,
                                     CPassThroughSession& session, std::string& derivedFrom) {
    derivedFrom.clear();
    CSCSIExchange exchange = SendCommand(device, command, session);
    if (AtaTemperatureCommands(command, exchange).empty())
        return exchange;
    // The session ends up describing the command asked for, as after a plain SendCommand: its
    // own request block and answer, or the derived page with GOOD status.
    const PassThroughRequest asked = session.m_request;
    std::vector<uint8_t> page;
    const char* source = DerivedTemperaturePage(device, session, page);
    session.m_request = asked;
    if (source == nullptr)
        return exchange;
    page.resize(std::min<size_t>(page.size(), VettedAllocationLength(command.m_abCdb, command.m_nCdbLength)));
    std::copy(page.begin(), page.end(), session.Data());
    session.m_request.ScsiStatus = 0;
    session.m_request.DataTransferLength = static_cast<uint32_t>(page.size());
    std::fill(std::begin(session.m_request.SenseData), std::end(session.m_request.SenseData), uint8_t{0});
    exchange.m_nScsiStatus = 0;
    exchange.m_abSense.clear();
    exchange.m_nSystemError = 0;
    exchange.m_abData = page;
    exchange.m_nTransferredLength = static_cast<uint32_t>(page.size());
    derivedFrom = source;
    return exchange;
}

} // namespace DeviceAccess
