#include "common/CdbOnlyTables.h"
#include "common/DiagnosticPages.h"
#include "common/Inquiry.h"
#include "common/LogPages.h"
#include "common/ModeParameters.h"
#include "common/OtherCommands.h"
#include "common/SecurityProtocol.h"
#include "common/SenseData.h"
#include "common/UnrecognizedCommand.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "tables/OperationCodes.h"
#include "tables/PageNames.h"

namespace DatabaseEngine {

namespace {

constexpr int32_t kScannerDevice = 6;

const char* ScannerCommandName(uint8_t operationCode) {
    switch (operationCode) {
    case 0x1B:
        return "Scan";
    case 0x24:
        return "Set Window";
    case 0x25:
        return "Get Window";
    case 0x28:
        return "Read";
    case 0x2A:
        return "Send";
    case 0x31:
        return "Object Position";
    case 0x34:
        return "Get Data Buffer Status";
    default:
        return nullptr;
    }
}

const char* ReadAttributeServiceActionName(uint8_t serviceAction) {
    switch (serviceAction) {
    case 0:
        return "Attribute Values";
    case 1:
        return "Attribute List";
    case 2:
        return "Volume List";
    case 3:
        return "Partition List";
    default:
        return nullptr;
    }
}

} // namespace

const OperationCodeEntry* CLSPluginTypeAll::OperationCodes() const {
    return kCommonOperationCodes;
}

void CLSPluginTypeAll::CompleteCommandName() {
    if (m_nCdbLength < 1)
        return;
    const uint8_t operationCode = m_pCdb[0];
    auto append = [this](const std::string& suffix) {
        if (!suffix.empty())
            m_strCommandName += " - " + suffix;
    };
    if (!m_strCommandName.empty()) {
        switch (operationCode) {
        case 0x12:
            if (m_nCdbLength >= 6 && (m_pCdb[1] & 0x03) == 0x01)
                append(GetVpdPageName(*this, m_pCdb[2]));
            else if (m_nCdbLength >= 6 && (m_pCdb[1] & 0x03) == 0x02)
                append("CmdDt");
            break;
        case 0x1A:
        case 0x5A:
            append(ModeSensePageName(*this));
            break;
        case 0x4D:
            if (m_nCdbLength >= 6)
                append(GetLogPageName(*this, m_pCdb[2] & 0x3F, m_pCdb[3]));
            break;
        case 0x8C:
            if (m_nCdbLength >= 2) {
                if (const char* name = ReadAttributeServiceActionName(m_pCdb[1] & 0x1F))
                    append(name);
            }
            break;
        default:
            break;
        }
    }
    if (!m_strCommandName.empty())
        return;
    if (operationCode >= 0xC0) {
        m_strCommandName = StringPrintf("Vendor Unique CDB - %02Xh", operationCode);
    } else if (m_nDeviceType == kScannerDevice && ScannerCommandName(operationCode) != nullptr) {
        m_strCommandName = ScannerCommandName(operationCode);
    } else {
        m_strCommandName = StringPrintf("Unrecognized CDB - %02Xh", operationCode);
    }
}

CLSPluginBase::Lengths CLSPluginTypeAll::ComputeLengths() const {
    Lengths lengths;
    if (m_nCdbLength < 1)
        return lengths;
    const uint8_t operationCode = m_pCdb[0];
    const uint8_t serviceAction = ByteAt(0, 1) & 0x1F;
    const int32_t data = m_pData != nullptr ? m_nDataLength : 0;
    // m from the CDB and l from the data, each only when both buffers hold their fields.
    auto rule = [&](int32_t minData, int32_t cdbIndex, int cdbCount, int32_t dataIndex, int dataCount,
                    uint32_t add) {
        if (data < minData || !CdbValue(cdbIndex, cdbCount, lengths.allocation))
            return;
        lengths.hasAllocation = true;
        lengths.hasAnnounced = true;
        lengths.announced = DataValue(dataIndex, dataCount, add);
    };
    switch (operationCode) {
    case 0x03: // REQUEST SENSE
        rule(8, 4, 1, 7, 1, 8);
        break;
    case 0x12: { // INQUIRY
        const InquiryLengths inquiry = InquiryLengthRule(*this);
        lengths.hasAllocation = inquiry.hasAllocation;
        lengths.allocation = inquiry.allocation;
        lengths.hasAnnounced = inquiry.hasAnnounced;
        lengths.announced = inquiry.announced;
        lengths.hasNewLength = inquiry.hasNewLength;
        lengths.newLength = inquiry.newLength;
        break;
    }
    case 0x15: // MODE SELECT (6): the parameter list length is all there is
        lengths.hasNewLength = CdbValue(4, 1, lengths.newLength);
        break;
    case 0x1A: // MODE SENSE (6)
        rule(1, 4, 1, 0, 1, 1);
        break;
    case 0x4C: // LOG SELECT: the parameter list length is all there is
        lengths.hasNewLength = CdbValue(7, 2, lengths.newLength);
        break;
    case 0x4D: // LOG SENSE
        rule(4, 7, 2, 2, 2, 4);
        break;
    case 0x55: // MODE SELECT (10)
        lengths.hasNewLength = CdbValue(7, 2, lengths.newLength);
        break;
    case 0x5A: // MODE SENSE (10)
        rule(2, 7, 2, 0, 2, 2);
        break;
    case 0xA0: // REPORT LUNS
        rule(4, 6, 4, 0, 4, 8);
        break;
    case 0xA2: // SECURITY PROTOCOL IN
    case 0xB5: // SECURITY PROTOCOL OUT
        if (!CdbValue(6, 4, lengths.allocation))
            break;
        lengths.hasAllocation = true;
        if (ByteAt(0, 4) & 0x80) { // INC_512: the length counts 512-byte blocks
            lengths.allocation =
                static_cast<uint32_t>(std::min<uint64_t>(uint64_t{lengths.allocation} * 512, UINT32_MAX));
        } else {
            const uint8_t protocol = ByteAt(0, 1);
            const uint32_t specific = static_cast<uint32_t>(ReadAt(0, 2, 2));
            if (protocol == 0x00 && specific == 0 && data >= 8) {
                lengths.hasAnnounced = true;
                lengths.announced = DataValue(6, 2, 8);
            } else if ((protocol == 0x00 || protocol == 0x20) && data >= 4) {
                lengths.hasAnnounced = true;
                lengths.announced = DataValue(2, 2, 4);
            } else if (protocol == 0xEE && data >= 4) {
                lengths.hasAnnounced = true;
                lengths.announced = DataValue(0, 4, 0);
            }
        }
        lengths.hasNewLength = true;
        lengths.newLength =
            std::min(lengths.allocation, lengths.hasAnnounced ? lengths.announced : UINT32_MAX);
        break;
    case 0xA3: // MAINTENANCE IN
        if (serviceAction != 0x05 && (serviceAction < 0x0A || serviceAction > 0x0F))
            break;
        if (serviceAction == 0x0C && (ByteAt(0, 2) & 0x07) >= 1 && (ByteAt(0, 2) & 0x07) <= 3) {
            // One command: CDB usage data, then the command timeouts descriptor when CTDP is set.
            rule(4, 6, 4, 2, 2, (ByteAt(1, 1) & 0x80) != 0 ? 4 + 12 : 4);
        } else if (serviceAction == 0x0D) {
            rule(4, 6, 4, 3, 1, 4);
        } else {
            rule(4, 6, 4, 0, 4, 4);
        }
        // Bytes 0-3 all CCh: the fill of a buffer that received nothing.
        if (lengths.hasAnnounced && lengths.announced == 0xCCCCCCD0u) {
            lengths.allocation = lengths.announced = 0;
            lengths.hasNewLength = true;
            lengths.newLength = 0;
        }
        break;
    case 0xA4: // MAINTENANCE OUT
        if (serviceAction == 0x06 && CdbValue(6, 4, lengths.allocation)) {
            lengths.hasAllocation = lengths.hasAnnounced = lengths.hasNewLength = true;
            lengths.announced = lengths.newLength = lengths.allocation;
        }
        break;
    default:
        break;
    }
    return lengths;
}

int32_t CLSPluginTypeAll::DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t /*id*/) {
    if (m_pCdb == nullptr || m_nCdbLength < 6)
        return 0;
    const uint8_t operationCode = m_pCdb[0];
    const uint8_t serviceAction = m_pCdb[1] & 0x1F;
    auto cdbOnly = [&] {
        if (isData == 0)
            DecodeCdbOnly(*this, fields);
    };
    switch (operationCode) {
    case 0x00:
    case 0x01:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x1E:
    case 0x39:
    case 0x3A:
    case 0x40:
    case 0x56:
    case 0x57:
    case 0x86:
    case 0x87:
    case 0x8D:
        cdbOnly();
        break;
    case 0x03:
        DecodeRequestSense(*this, fields, isData);
        break;
    case 0x12:
        DecodeInquiry(fields, *this, isData);
        break;
    case 0x15:
    case 0x1A:
    case 0x55:
    case 0x5A:
        DecodeModeCommand(*this, fields, isData);
        break;
    case 0x1C:
    case 0x1D:
        DecodeDiagnosticCommand(*this, fields, isData);
        break;
    case 0x3B:
    case 0x3C:
        DecodeBufferCommand(*this, fields, isData);
        break;
    case 0x4C:
        if (isData == 0)
            DecodeCdbOnly(*this, fields);
        else
            DecodeLogPage(*this, fields, isData);
        break;
    case 0x4D:
        DecodeLogPage(*this, fields, isData);
        break;
    case 0x5E:
    case 0x5F:
        DecodePersistentReserve(*this, fields, isData);
        break;
    case 0x83:
        if (serviceAction == 0x00)
            DecodeExtendedCopy(*this, fields, isData);
        else if (serviceAction == 0x01 || serviceAction == 0x1C)
            cdbOnly();
        break;
    case 0x84:
        if (serviceAction == 0x07)
            DecodeRodTokenInformation(*this, fields, isData);
        else if (FindCdbOnlyTable(operationCode, serviceAction) != nullptr)
            cdbOnly();
        break;
    case 0x8C:
        DecodeReadAttribute(*this, fields, isData);
        break;
    case 0xA0:
        DecodeReportLuns(*this, fields, isData);
        break;
    case 0xA2:
    case 0xB5:
        DecodeSecurityProtocol(*this, fields, isData);
        break;
    case 0xA3:
        if (serviceAction == 0x05 || serviceAction == 0x0A || serviceAction == 0x0C ||
            serviceAction == 0x0D || serviceAction == 0x0F)
            DecodeMaintenanceIn(*this, fields, isData);
        else if (FindCdbOnlyTable(operationCode, serviceAction) != nullptr)
            cdbOnly();
        break;
    case 0xA4:
        if (serviceAction == 0x06 || serviceAction == 0x0F)
            DecodeMaintenanceOut(*this, fields, isData);
        else if (FindCdbOnlyTable(operationCode, serviceAction) != nullptr)
            cdbOnly();
        break;
    case 0xAB:
        if (serviceAction == 0x01)
            DecodeReadMediaSerialNumber(*this, fields, isData);
        break;
    default:
        if (m_nDeviceType == kScannerDevice && ScannerCommandName(operationCode) != nullptr)
            DecodeScannerCommand(*this, fields, isData);
        else
            DecodeUnrecognizedCommand(*this, fields, isData);
        break;
    }
    return CoveredLength(fields);
}

} // namespace DatabaseEngine
