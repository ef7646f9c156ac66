// What a failed command's answer says beyond the one sentence: the SCSI status, the sense key,
// the additional sense code in words, the sense bytes and their decode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DiskLensApp {

struct FailureIdentity {
    std::string vendor;
    std::string product;
    int32_t deviceType = -1;
};

struct FailureAnswer {
    bool callSucceeded = false; // the system completed the request: the status is the device's
    uint8_t scsiStatus = 0;
    const uint8_t* sense = nullptr;
    size_t senseLength = 0;
    uint32_t systemError = 0;
};

// The name of a SCSI status (SAM-5), or empty for a value without one.
std::string ScsiStatusName(uint8_t status);

// One line a fact: "Status: 02h (CHECK CONDITION)", "Sense key: 5h (ILLEGAL REQUEST)",
// "ASC/ASCQ: ...", "Sense: 70 00 05 ...", then the sense data's fields as "name: value", and
// "System error: n" when the system gave one.
std::vector<std::string> FailureDetails(const FailureAnswer& answer, const FailureIdentity& device);

} // namespace DiskLensApp
