#include "FailureDetails.h"

#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "disklens/SenseCodes.h"
#include "disklens/SenseSummary.h"
#include "disklens/device/HexBytes.h"

namespace DiskLensApp {

namespace {

// The sense bytes decoded as the data of a REQUEST SENSE that returned them: the engine's sense
// decoder, with its findings, whatever command the sense came back for.
void AddSenseFields(const FailureAnswer& answer, const FailureIdentity& device,
                    std::vector<std::string>& lines) {
    const uint8_t requestSense[6] = {0x03, 0x00, 0x00, 0x00, static_cast<uint8_t>(answer.senseLength), 0x00};
    DatabaseEngine::CLSPluginTypeAll decoder;
    decoder.m_strVendorId = device.vendor;
    decoder.m_strProductId = device.product;
    decoder.m_nDeviceType = device.deviceType;
    decoder.Prepare(requestSense, 6, answer.sense, static_cast<int32_t>(answer.senseLength), nullptr, 0, 0);
    std::string name;
    const uint32_t id = decoder.Identify(name);
    if (id == 0)
        return;
    DatabaseEngine::CLSFieldWndArray fields;
    decoder.Decode(fields, 1, id);
    for (int32_t i = 0; i < fields.GetCount(); ++i) {
        const DatabaseEngine::CLSFieldWnd& field = fields[i];
        // Unset reserved bits say nothing; set ones carry a finding and are shown.
        if (field.m_strName == "Reserved" && field.m_strMessage.empty())
            continue;
        lines.push_back("  " + field.m_strName + ": " + field.m_strValue);
        if (!field.m_strMessage.empty())
            lines.push_back("    " + field.m_strMessage);
    }
}

} // namespace

std::string ScsiStatusName(uint8_t status) {
    switch (status) {
    case 0x00:
        return "GOOD";
    case 0x02:
        return "CHECK CONDITION";
    case 0x04:
        return "CONDITION MET";
    case 0x08:
        return "BUSY";
    case 0x18:
        return "RESERVATION CONFLICT";
    case 0x28:
        return "TASK SET FULL";
    case 0x30:
        return "ACA ACTIVE";
    case 0x40:
        return "TASK ABORTED";
    default:
        return "";
    }
}

std::vector<std::string> FailureDetails(const FailureAnswer& answer, const FailureIdentity& device) {
    std::vector<std::string> lines;
    if (answer.callSucceeded) {
        const std::string name = ScsiStatusName(answer.scsiStatus);
        lines.push_back("Status: " + DatabaseEngine::HexText(answer.scsiStatus, 2) +
                        (name.empty() ? "" : " (" + name + ")"));
    }
    const size_t senseLength = answer.sense != nullptr ? answer.senseLength : 0;
    const DatabaseEngine::SenseSummary sense = DatabaseEngine::SummarizeSense(answer.sense, senseLength);
    if (sense.m_bKeyValid) {
        const char* keyName =
            DatabaseEngine::FindValueName(DatabaseEngine::kSenseKeyNames, sense.m_nSenseKey);
        lines.push_back("Sense key: " + DatabaseEngine::HexText(sense.m_nSenseKey, 1) +
                        (keyName != nullptr ? std::string(" (") + keyName + ")" : ""));
    }
    if (sense.m_bCodeValid)
        lines.push_back("ASC/ASCQ: " + DatabaseEngine::LookupSenseCodeText(sense.AdditionalSenseCode(),
                                                                           device.vendor, device.product,
                                                                           device.deviceType));
    if (senseLength != 0) {
        lines.push_back("Sense: " + DeviceAccess::FormatHexBytes(answer.sense, senseLength));
        AddSenseFields(answer, device, lines);
    }
    if (answer.systemError != 0)
        lines.push_back("System error: " + std::to_string(answer.systemError));
    return lines;
}

} // namespace DiskLensApp
