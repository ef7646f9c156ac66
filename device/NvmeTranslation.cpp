// The SCSI answers of an NVMe namespace. One row per command, per VPD page and per log page; each
// builds the whole answer from Identify and SMART / Health data, and the allocation length cuts it.
#include "disklens/device/NvmeTranslation.h"

#include "disklens/device/LogPageBuilder.h"
#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace DeviceAccess {

namespace {

// Sense keys and additional sense codes the translation reports.
struct SenseCode {
    uint8_t m_nKey;
    uint8_t m_nAsc;
    uint8_t m_nAscq;
};
constexpr SenseCode kInvalidOperationCode{0x05, 0x20, 0x00};
constexpr SenseCode kInvalidFieldInCdb{0x05, 0x24, 0x00};
constexpr SenseCode kLogicalUnitNotSupported{0x05, 0x25, 0x00};
constexpr SenseCode kInternalTargetFailure{0x04, 0x44, 0x00};
constexpr SenseCode kAbortedCommand{0x0B, 0x00, 0x00};

constexpr uint8_t StatusCheckCondition = 0x02;

// Offsets in the Identify controller data structure.
enum : size_t {
    CtrlVid = 0,
    CtrlSn = 4,
    CtrlMn = 24,
    CtrlFr = 64,
    CtrlMdts = 77,
    CtrlWctemp = 266,
    CtrlOncs = 520,
    CtrlVwc = 525,
};
// Offsets in the Identify namespace data structure.
enum : size_t {
    NsNsze = 0,
    NsFeat = 24,
    NsFlbas = 26,
    NsDpc = 28,
    NsDps = 29,
    NsNguid = 104,
    NsEui64 = 120,
    NsLbaf = 128,
};
// Offsets in the SMART / Health Information log page.
enum : size_t {
    SmartCriticalWarning = 0,
    SmartCompositeTemperature = 1,
};

uint16_t Le16(const std::vector<uint8_t>& data, size_t at) {
    return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}
uint64_t Le64(const std::vector<uint8_t>& data, size_t at) {
    uint64_t value = 0;
    for (size_t i = 8; i-- > 0;)
        value = value << 8 | data[at + i];
    return value;
}
void PutBe(std::vector<uint8_t>& out, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}
bool AllZero(const std::vector<uint8_t>& data, size_t at, size_t length) {
    return std::all_of(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + length),
                       [](uint8_t b) { return b == 0; });
}
// An NVMe ASCII field copied into a SCSI ASCII field: SCSI allows printable characters only, and a
// controller that pads with NUL still means spaces.
void PutAscii(std::vector<uint8_t>& out, size_t at, const std::vector<uint8_t>& from, size_t fromAt,
              size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = from[fromAt + i];
        out[at + i] = c >= 0x20 && c <= 0x7E ? c : ' ';
    }
}
void AppendText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// A controller's temperature in kelvins as a temperature parameter's byte: none reported (0 K)
// is FFh.
uint8_t CelsiusByte(uint16_t kelvin) {
    return kelvin == 0 ? kNoTemperature : TemperatureByte(kelvin - 273);
}

// One command being answered: its CDB, the admin commands it needs (each issued at most once) and
// the answer or the reason there is none.
class CTranslation {
public:
    CTranslation(const NvmeTarget& target, const PassThroughRequest& request, const NvmeAdminIssuer& issue)
        : m_target(target), m_request(request), m_issue(issue) {}

    const uint8_t* Cdb() const { return m_request.Cdb; }
    const NvmeTarget& Target() const { return m_target; }

    // The data of an admin command; null when it failed (the failure is then recorded).
    const std::vector<uint8_t>* Controller() {
        return Fetch(m_controller, NvmeIdentify(NvmeIdentifyController, 0));
    }
    const std::vector<uint8_t>* Namespace() {
        return Fetch(m_namespace, NvmeIdentify(NvmeIdentifyNamespace, m_target.m_nNamespaceId));
    }
    const std::vector<uint8_t>* SmartHealth() {
        return Fetch(m_smart, NvmeGetLogPage(NvmeLogSmartHealth, NvmeSmartHealthLength));
    }

    void Fail(SenseCode sense) {
        if (!m_sense && m_nSystemError == ErrorSuccess)
            m_sense = sense;
    }
    bool Failed() const { return m_sense.has_value() || m_nSystemError != ErrorSuccess; }
    const std::optional<SenseCode>& Sense() const { return m_sense; }
    uint32_t SystemError() const { return m_nSystemError; }

private:
    const std::vector<uint8_t>* Fetch(std::optional<std::vector<uint8_t>>& cache,
                                      const NvmeAdminCommand& command) {
        if (cache)
            return &*cache;
        if (Failed())
            return nullptr;
        // The issuer is the last place before a controller: nothing outside the read-only admin
        // commands is handed to it, whatever asked for it.
        if (!IsVettedNvmeAdminCommand(command)) {
            m_nSystemError = ErrorRefusedByPolicy;
            return nullptr;
        }
        std::vector<uint8_t> data(command.m_nDataLength, 0);
        const NvmeAdminResult result = m_issue(command, data);
        if (result.m_nSystemError != ErrorSuccess) {
            m_nSystemError = result.m_nSystemError;
            return nullptr;
        }
        if (result.m_nStatus != 0) {
            Fail(SenseOfStatus(result.m_nStatus));
            return nullptr;
        }
        cache = std::move(data);
        return &*cache;
    }

    // The NVMe completion status as the sense a SCSI unit reports for the same cause.
    static SenseCode SenseOfStatus(uint16_t status) {
        const unsigned type = status >> 8 & 0x07;
        const unsigned code = status & 0xFF;
        if (type == 0) { // generic command status
            switch (code) {
            case 0x01: // invalid command opcode
                return kInvalidOperationCode;
            case 0x02: // invalid field in command
                return kInvalidFieldInCdb;
            case 0x06: // internal error
                return kInternalTargetFailure;
            case 0x0B: // invalid namespace or format
                return kLogicalUnitNotSupported;
            default:
                return kAbortedCommand;
            }
        }
        if (type == 1 && code == 0x09) // invalid log page
            return kInvalidFieldInCdb;
        return kAbortedCommand;
    }

    const NvmeTarget& m_target;
    const PassThroughRequest& m_request;
    const NvmeAdminIssuer& m_issue;
    std::optional<std::vector<uint8_t>> m_controller, m_namespace, m_smart;
    std::optional<SenseCode> m_sense;
    uint32_t m_nSystemError = ErrorSuccess;
};

using Builder = std::vector<uint8_t> (*)(CTranslation&);

// ---- INQUIRY ----------------------------------------------------------------------------------

std::vector<uint8_t> StandardInquiry(CTranslation& t) {
    const auto* controller = t.Controller();
    const auto* ns = t.Namespace();
    if (controller == nullptr || ns == nullptr)
        return {};
    std::vector<uint8_t> out(36, 0);
    out[0] = 0x00; // connected direct-access block device
    out[2] = 0x06; // SPC-4
    out[3] = 0x02; // response data format 2
    out[4] = 36 - 5;
    out[5] = ((*ns)[NsDpc] & 0x07) != 0 ? 0x01 : 0x00; // PROTECT
    out[7] = 0x02;                                     // CMDQUE: a controller queues commands
    std::memcpy(&out[8], "NVMe    ", 8);
    PutAscii(out, 16, *controller, CtrlMn, 16);
    PutAscii(out, 32, *controller, CtrlFr, 4);
    return out;
}

// A VPD page: header with the page length of its body.
std::vector<uint8_t> VpdPage(uint8_t page, std::vector<uint8_t> body) {
    std::vector<uint8_t> out(4, 0);
    out[1] = page;
    PutBe(out, 2, body.size(), 2);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> SupportedVpdPages(CTranslation& t);

std::vector<uint8_t> UnitSerialNumber(CTranslation& t) {
    const auto* controller = t.Controller();
    if (controller == nullptr)
        return {};
    // NVMe pads its serial number at the end, SCSI's is right-aligned: the page carries the
    // significant characters alone, which reads the same under both rules.
    std::vector<uint8_t> body(20, 0);
    PutAscii(body, 0, *controller, CtrlSn, 20);
    while (!body.empty() && body.back() == ' ')
        body.pop_back();
    return VpdPage(0x80, std::move(body));
}

// Designators of the namespace: its NGUID and its EUI-64 as EUI-64 based designators; a
// namespace with neither is named by a T10 vendor ID designator made from the controller's
// model, serial number and the namespace ID.
std::vector<uint8_t> DeviceIdentification(CTranslation& t) {
    const auto* controller = t.Controller();
    const auto* ns = t.Namespace();
    if (controller == nullptr || ns == nullptr)
        return {};
    std::vector<uint8_t> body;
    const auto designator = [&body](uint8_t codeSet, uint8_t type, const std::vector<uint8_t>& value) {
        body.push_back(codeSet); // protocol identifier 0, code set
        body.push_back(type);    // PIV 0, associated with the logical unit, designator type
        body.push_back(0x00);
        body.push_back(static_cast<uint8_t>(value.size()));
        body.insert(body.end(), value.begin(), value.end());
    };
    constexpr uint8_t CodeSetBinary = 0x01, CodeSetAscii = 0x02, TypeT10VendorId = 0x01, TypeEui64 = 0x02;
    if (!AllZero(*ns, NsNguid, 16))
        designator(CodeSetBinary, TypeEui64, {ns->begin() + NsNguid, ns->begin() + NsNguid + 16});
    if (!AllZero(*ns, NsEui64, 8))
        designator(CodeSetBinary, TypeEui64, {ns->begin() + NsEui64, ns->begin() + NsEui64 + 8});
    if (body.empty()) {
        std::vector<uint8_t> value(8 + 40 + 20, ' ');
        std::memcpy(value.data(), "NVMe    ", 8);
        PutAscii(value, 8, *controller, CtrlMn, 40);
        PutAscii(value, 48, *controller, CtrlSn, 20);
        char nsid[16];
        std::snprintf(nsid, sizeof nsid, "%08X", t.Target().m_nNamespaceId);
        AppendText(value, nsid);
        designator(CodeSetAscii, TypeT10VendorId, value);
    }
    return VpdPage(0x83, std::move(body));
}

std::vector<uint8_t> ExtendedInquiry(CTranslation& t) {
    const auto* controller = t.Controller();
    const auto* ns = t.Namespace();
    if (controller == nullptr || ns == nullptr)
        return {};
    std::vector<uint8_t> body(0x3C, 0);
    // SPT from the protection types the namespace supports (DPC bits 0-2: types 1, 2, 3).
    static constexpr uint8_t kSupportedProtection[8] = {0, 0, 2, 1, 4, 3, 5, 7};
    const uint8_t types = (*ns)[NsDpc] & 0x07;
    const uint8_t enabled = (*ns)[NsDps] & 0x07;
    uint8_t byte4 = static_cast<uint8_t>(kSupportedProtection[types] << 3);
    if (enabled != 0)
        byte4 |= 0x06 | (enabled != 3 ? 0x01 : 0x00); // GRD_CHK, APP_CHK; REF_CHK but for type 3
    body[0] = byte4;
    body[1] = 0x01;                          // SIMPSUP: one queue without ordering
    body[2] = (*controller)[CtrlVwc] & 0x01; // V_SUP: a volatile write cache is present
    return VpdPage(0x86, std::move(body));
}

// The logical block size of the namespace's current format; 0 when the format is not one a SCSI
// block length can state.
uint32_t BlockLength(const std::vector<uint8_t>& ns) {
    const uint8_t flbas = ns[NsFlbas];
    const size_t index = (flbas & 0x0Fu) | (flbas & 0x60u) >> 1;
    const uint8_t lbads = ns[NsLbaf + 4 * index + 2];
    return lbads >= 9 && lbads < 32 ? uint32_t{1} << lbads : 0;
}

std::vector<uint8_t> BlockLimits(CTranslation& t) {
    const auto* controller = t.Controller();
    const auto* ns = t.Namespace();
    if (controller == nullptr || ns == nullptr)
        return {};
    std::vector<uint8_t> body(0x3C, 0);
    // MDTS is a power of two in units of the minimum memory page size; 4 KiB is the size of every
    // controller's CAP.MPSMIN 0, and the register itself is out of an admin command's reach.
    const uint8_t mdts = (*controller)[CtrlMdts];
    const uint32_t blockLength = BlockLength(*ns);
    if (mdts != 0 && mdts < 20 && blockLength != 0)
        PutBe(body, 4, (uint64_t{4096} << mdts) / blockLength, 4);
    // Dataset Management deallocates up to 256 ranges of any length.
    if ((Le16(*controller, CtrlOncs) & 0x0004) != 0) {
        PutBe(body, 16, 0xFFFFFFFF, 4);
        PutBe(body, 20, 256, 4);
    }
    return VpdPage(0xB0, std::move(body));
}

std::vector<uint8_t> BlockDeviceCharacteristics(CTranslation&) {
    std::vector<uint8_t> body(0x3C, 0);
    PutBe(body, 0, 0x0001, 2); // non-rotating medium
    return VpdPage(0xB1, std::move(body));
}

struct VpdRow {
    uint8_t m_nPage;
    Builder m_pfnBuild;
};
constexpr VpdRow kVpdPages[] = {
    {0x00, SupportedVpdPages}, {0x80, UnitSerialNumber}, {0x83, DeviceIdentification},
    {0x86, ExtendedInquiry},   {0xB0, BlockLimits},      {0xB1, BlockDeviceCharacteristics},
};

std::vector<uint8_t> SupportedVpdPages(CTranslation&) {
    std::vector<uint8_t> body;
    for (const VpdRow& row : kVpdPages)
        body.push_back(row.m_nPage);
    return VpdPage(0x00, std::move(body));
}

std::vector<uint8_t> Inquiry(CTranslation& t) {
    const uint8_t* cdb = t.Cdb();
    if ((cdb[1] & 0x01) == 0) {
        if (cdb[2] != 0) {
            t.Fail(kInvalidFieldInCdb);
            return {};
        }
        return StandardInquiry(t);
    }
    for (const VpdRow& row : kVpdPages) {
        if (row.m_nPage == cdb[2])
            return row.m_pfnBuild(t);
    }
    t.Fail(kInvalidFieldInCdb);
    return {};
}

// ---- LOG SENSE --------------------------------------------------------------------------------

using LogBuilder = std::vector<LogParameter> (*)(CTranslation&);

std::vector<LogParameter> SupportedLogPages(CTranslation&);

std::vector<LogParameter> Temperature(CTranslation& t) {
    const auto* controller = t.Controller();
    const auto* smart = t.SmartHealth();
    if (controller == nullptr || smart == nullptr)
        return {};
    return TemperatureParameters(CelsiusByte(Le16(*smart, SmartCompositeTemperature)),
                                 CelsiusByte(Le16(*controller, CtrlWctemp)));
}

std::vector<LogParameter> InformationalExceptions(CTranslation& t) {
    const auto* smart = t.SmartHealth();
    if (smart == nullptr)
        return {};
    const uint8_t warning = (*smart)[SmartCriticalWarning];
    uint8_t asc = 0x00, ascq = 0x00;
    if ((warning & ~0x02) != 0) { // spare, reliability, read-only, volatile backup, PMR
        asc = 0x5D;               // FAILURE PREDICTION THRESHOLD EXCEEDED
    } else if ((warning & 0x02) != 0) {
        asc = 0x0B; // WARNING - SPECIFIED TEMPERATURE EXCEEDED
        ascq = 0x01;
    }
    return {{0x0000, {asc, ascq, CelsiusByte(Le16(*smart, SmartCompositeTemperature))}}};
}

struct LogRow {
    uint8_t m_nPage;
    bool m_bSavable; // DS clear
    LogBuilder m_pfnBuild;
};
constexpr LogRow kLogPages[] = {
    {0x00, true, SupportedLogPages},
    {0x0D, false, Temperature},
    {0x2F, false, InformationalExceptions},
};

std::vector<LogParameter> SupportedLogPages(CTranslation&) {
    // The supported pages page is a list of page codes, not of parameters: one byte each.
    std::vector<LogParameter> pages;
    for (const LogRow& row : kLogPages)
        pages.push_back({row.m_nPage, {}});
    return pages;
}

std::vector<uint8_t> LogSense(CTranslation& t) {
    const uint8_t* cdb = t.Cdb();
    const uint8_t pageControl = cdb[2] >> 6;
    const uint8_t page = cdb[2] & 0x3F;
    const uint16_t pointer = static_cast<uint16_t>(cdb[5] << 8 | cdb[6]);
    // Cumulative values only: a controller keeps no thresholds or defaults to report.
    if ((cdb[1] & 0x02) != 0 || pageControl != 0x01 || cdb[3] != 0x00) {
        t.Fail(kInvalidFieldInCdb);
        return {};
    }
    const LogRow* row = nullptr;
    for (const LogRow& candidate : kLogPages) {
        if (candidate.m_nPage == page)
            row = &candidate;
    }
    if (row == nullptr) {
        t.Fail(kInvalidFieldInCdb);
        return {};
    }
    const std::vector<LogParameter> parameters = row->m_pfnBuild(t);
    if (t.Failed())
        return {};
    if (page == 0x00) {
        if (pointer != 0) {
            t.Fail(kInvalidFieldInCdb);
            return {};
        }
        std::vector<uint8_t> out(4, 0);
        out[0] = static_cast<uint8_t>((row->m_bSavable ? 0x00 : 0x80) | page);
        for (const LogParameter& parameter : parameters)
            out.push_back(static_cast<uint8_t>(parameter.m_nCode));
        PutBe(out, 2, out.size() - 4, 2);
        return out;
    }
    // The list starts at the first parameter whose code is at least the parameter pointer.
    if (!parameters.empty() && pointer > parameters.back().m_nCode) {
        t.Fail(kInvalidFieldInCdb);
        return {};
    }
    return BuildLogPage(page, row->m_bSavable, parameters, pointer);
}

// ---- READ CAPACITY and REPORT LUNS ------------------------------------------------------------

// The namespace's block count and length; false (with the failure recorded) when it has none.
bool Capacity(CTranslation& t, uint64_t& blocks, uint32_t& blockLength, const std::vector<uint8_t>*& ns) {
    ns = t.Namespace();
    if (ns == nullptr)
        return false;
    blocks = Le64(*ns, NsNsze);
    blockLength = BlockLength(*ns);
    // An inactive namespace reads as all zeros: there is no unit behind the LUN.
    if (blocks == 0) {
        t.Fail(kLogicalUnitNotSupported);
        return false;
    }
    return true;
}

std::vector<uint8_t> ReadCapacity10(CTranslation& t) {
    uint64_t blocks = 0;
    uint32_t blockLength = 0;
    const std::vector<uint8_t>* ns = nullptr;
    if (!Capacity(t, blocks, blockLength, ns))
        return {};
    std::vector<uint8_t> out(8, 0);
    // FFFFFFFFh tells the caller to ask READ CAPACITY (16).
    PutBe(out, 0, std::min<uint64_t>(blocks - 1, 0xFFFFFFFF), 4);
    PutBe(out, 4, blockLength, 4);
    return out;
}

std::vector<uint8_t> ReadCapacity16(CTranslation& t) {
    uint64_t blocks = 0;
    uint32_t blockLength = 0;
    const std::vector<uint8_t>* ns = nullptr;
    if (!Capacity(t, blocks, blockLength, ns))
        return {};
    std::vector<uint8_t> out(32, 0);
    PutBe(out, 0, blocks - 1, 8);
    PutBe(out, 8, blockLength, 4);
    // Protection type 1, 2 or 3 as P_TYPE 0, 1 or 2 with PROT_EN.
    const uint8_t enabled = (*ns)[NsDps] & 0x07;
    if (enabled >= 1 && enabled <= 3)
        out[12] = static_cast<uint8_t>((enabled - 1) << 1 | 0x01);
    return out;
}

std::vector<uint8_t> ReportLuns(CTranslation& t) {
    const uint8_t select = t.Cdb()[2];
    // SPC: an allocation length below 16 is an invalid field.
    if (VettedAllocationLength(t.Cdb(), 12) < 16 || (select != 0x00 && select != 0x01 && select != 0x02)) {
        t.Fail(kInvalidFieldInCdb);
        return {};
    }
    std::vector<uint8_t> out(8, 0);
    if (select != 0x01) { // 01h asks for well-known LUNs only, and there are none
        for (const uint32_t nsid : t.Target().m_arrNamespaceIds) {
            // LUN = namespace ID - 1: single level peripheral addressing up to 255, flat space
            // addressing up to 16383; larger IDs have no single level LUN.
            const uint32_t lun = nsid - 1;
            if (nsid == 0 || lun > 0x3FFF)
                continue;
            std::vector<uint8_t> entry(8, 0);
            entry[0] = static_cast<uint8_t>(lun < 256 ? 0x00 : 0x40 | lun >> 8);
            entry[1] = static_cast<uint8_t>(lun);
            out.insert(out.end(), entry.begin(), entry.end());
        }
    }
    PutBe(out, 0, out.size() - 8, 4);
    return out;
}

// ---- The command table ------------------------------------------------------------------------

struct CommandRow {
    NvmeTranslatedCommand m_command;
    Builder m_pfnBuild;
};
constexpr CommandRow kCommands[] = {
    {{0x12, -1}, Inquiry},          {{0x4D, -1}, LogSense},   {{0x25, -1}, ReadCapacity10},
    {{0x9E, 0x10}, ReadCapacity16}, {{0xA0, -1}, ReportLuns},
};

const CommandRow* FindRow(const uint8_t* cdb, size_t length) {
    for (const CommandRow& row : kCommands) {
        if (row.m_command.m_nOperationCode != cdb[0])
            continue;
        if (row.m_command.m_nServiceAction < 0 ||
            (length > 1 && (cdb[1] & 0x1F) == row.m_command.m_nServiceAction))
            return &row;
    }
    return nullptr;
}

void CompleteWithSense(PassThroughRequest& request, SenseCode code) {
    request.ScsiStatus = StatusCheckCondition;
    request.DataTransferLength = 0;
    uint8_t sense[RequestSenseLength] = {};
    sense[0] = 0x70; // current error, fixed format
    sense[2] = code.m_nKey;
    sense[7] = RequestSenseLength - 8;
    sense[12] = code.m_nAsc;
    sense[13] = code.m_nAscq;
    const size_t length = std::min<size_t>({request.SenseInfoLength, sizeof sense, sizeof request.SenseData});
    std::memset(request.SenseData, 0, sizeof request.SenseData);
    std::memcpy(request.SenseData, sense, length);
    request.SenseInfoLength = static_cast<uint8_t>(length);
}

} // namespace

bool IsVettedNvmeAdminCommand(const NvmeAdminCommand& command) {
    if (command.m_nDataLength == 0 || command.m_nDataLength > NvmeIdentifyLength)
        return false;
    if (command.m_nOpcode == NvmeAdminIdentify) {
        const uint32_t cns = command.m_nCdw10;
        if (command.m_nCdw11 != 0 || command.m_nDataLength != NvmeIdentifyLength)
            return false;
        return (cns == NvmeIdentifyController && command.m_nNamespaceId == 0) ||
               (cns == NvmeIdentifyNamespace && command.m_nNamespaceId != 0 &&
                command.m_nNamespaceId != NvmeAllNamespaces);
    }
    if (command.m_nOpcode == NvmeAdminGetLogPage) {
        // CDW10: log page identifier (bits 7-0), log specific field (11-8), RAE (15), NUMDL (31-16).
        const uint8_t logId = command.m_nCdw10 & 0xFF;
        const uint32_t dwords = (command.m_nCdw10 >> 16) + 1;
        const bool retainsEvent = (command.m_nCdw10 & 0x8000) != 0;
        const bool onlyKnownBits = (command.m_nCdw10 & 0x7F00) == 0;
        if (!retainsEvent || !onlyKnownBits || command.m_nCdw11 != 0 || dwords * 4 != command.m_nDataLength)
            return false;
        if (command.m_nNamespaceId != NvmeAllNamespaces)
            return false;
        return (logId == NvmeLogSmartHealth && command.m_nDataLength == NvmeSmartHealthLength) ||
               (logId == NvmeLogErrorInformation && command.m_nDataLength % NvmeErrorEntryLength == 0);
    }
    return false;
}

NvmeAdminCommand NvmeIdentify(uint8_t cns, uint32_t namespaceId) {
    NvmeAdminCommand command;
    command.m_nOpcode = NvmeAdminIdentify;
    command.m_nNamespaceId = namespaceId;
    command.m_nCdw10 = cns;
    command.m_nDataLength = NvmeIdentifyLength;
    return command;
}

NvmeAdminCommand NvmeGetLogPage(uint8_t logId, uint32_t length) {
    NvmeAdminCommand command;
    command.m_nOpcode = NvmeAdminGetLogPage;
    command.m_nNamespaceId = NvmeAllNamespaces;
    // Retain Asynchronous Event: reading the page must not acknowledge a warning the system's own
    // monitoring is waiting for.
    command.m_nCdw10 = ((length / 4 - 1) & 0xFFFF) << 16 | 0x8000 | logId;
    command.m_nDataLength = length;
    return command;
}

std::vector<NvmeTranslatedCommand> NvmeTranslatedCommands() {
    std::vector<NvmeTranslatedCommand> commands;
    for (const CommandRow& row : kCommands)
        commands.push_back(row.m_command);
    return commands;
}

int TranslateNvmeCommand(const NvmeTarget& target, PassThroughRequest& request, const NvmeAdminIssuer& issue,
                         uint32_t& systemError) {
    if (const uint32_t refusal = RefusalOf(request, 0x00); refusal != ErrorSuccess) {
        systemError = refusal;
        return 0;
    }
    CTranslation translation(target, request, issue);
    const CommandRow* row = FindRow(request.Cdb, request.CdbLength);
    std::vector<uint8_t> answer;
    if (row == nullptr)
        translation.Fail(kInvalidOperationCode);
    else
        answer = row->m_pfnBuild(translation);
    if (translation.SystemError() != ErrorSuccess) {
        systemError = translation.SystemError();
        return 0;
    }
    systemError = ErrorSuccess;
    if (translation.Sense()) {
        CompleteWithSense(request, *translation.Sense());
        return 1;
    }
    request.ScsiStatus = 0;
    request.SenseInfoLength = 0;
    size_t length = 0;
    if (request.DataIn == ScsiIoctlDataIn && request.DataBuffer != nullptr) {
        length = std::min<size_t>({answer.size(), request.DataTransferLength,
                                   VettedAllocationLength(request.Cdb, request.CdbLength)});
        std::memcpy(request.DataBuffer, answer.data(), length);
    }
    request.DataTransferLength = static_cast<uint32_t>(length);
    return 1;
}

} // namespace DeviceAccess
