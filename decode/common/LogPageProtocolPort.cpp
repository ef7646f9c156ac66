// Protocol-specific port log page (18h), with the SAS phy log descriptors of SAS-2.
#include "common/LogPageLayouts.h"
#include "common/SasPhyLayouts.h"
#include "tables/ProtocolIdentifiers.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr ValueName kAttachedDeviceTypeNames[] = {
    {0, "No Device Attached"},
    {1, "SAS or SATA Device"},
    {2, "Expander Device"},
    {3, "Fanout Expander Device"},
    kValueNameEnd,
};

} // namespace

// SPL-5 negotiated link rates.
const ValueName kLinkRateNames[] = {
    {0x0, "Unknown"},
    {0x1, "Disabled"},
    {0x2, "Phy Reset Problem"},
    {0x3, "Spinup Hold"},
    {0x4, "Port Selector"},
    {0x5, "Reset in Progress"},
    {0x6, "Unsupported Phy Attached"},
    {0x8, "1.5 Gbps"},
    {0x9, "3.0 Gbps"},
    {0xA, "6.0 Gbps"},
    {0xB, "12.0 Gbps"},
    {0xC, "22.5 Gbps"},
    kValueNameEnd,
};

namespace {

constexpr ValueName kPhyEventSourceNames[] = {
    {0x00, "No event"},
    {0x01, "Invalid dword count"},
    {0x02, "Running disparity error count"},
    {0x03, "Loss of dword synchronization count"},
    {0x04, "Phy reset problem count"},
    {0x05, "Elasticity buffer overflow count"},
    {0x06, "Received ERROR count"},
    {0x20, "Received address frame error count"},
    {0x21, "Transmitted abandon-class OPEN_REJECT count"},
    {0x22, "Received abandon-class OPEN_REJECT count"},
    {0x23, "Transmitted retry-class OPEN_REJECT count"},
    {0x24, "Received retry-class OPEN_REJECT count"},
    {0x25, "Received AIP (WAITING ON PARTIAL) count"},
    {0x26, "Received AIP (WAITING ON CONNECTION) count"},
    {0x27, "Transmitted BREAK count"},
    {0x28, "Received BREAK count"},
    {0x29, "Break Timeout count"},
    {0x2A, "Connection count"},
    {0x2B, "Peak transmitted pathway blocked count"},
    {0x2C, "Peak transmitted arbitration wait time"},
    {0x2D, "Peak arbitration time"},
    {0x2E, "Peak connection time"},
    {0x40, "Transmitted SSP frame count"},
    {0x41, "Received SSP frame count"},
    {0x42, "Transmitted SSP frame error count"},
    {0x43, "Received SSP frame error count"},
    {0x44, "Transmitted CREDIT_BLOCKED count"},
    {0x45, "Received CREDIT_BLOCKED count"},
    {0x50, "Transmitted SATA frame count"},
    {0x51, "Received SATA frame count"},
    {0x52, "SATA flow control buffer overflow count"},
    {0x60, "Transmitted SMP frame count"},
    {0x61, "Received SMP frame count"},
    {0x63, "Received SMP frame error count"},
    kValueNameEnd,
};

// From the parameter's first header byte.
constexpr FieldTableEntry kProtocolPort[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 0, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSasPort[] = {
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Generation Code", Hex, nullptr},
    {7, 7, 7, 0, "Number of Phys", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSasPhyLogDescriptor[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 0, "Phy Identifier", Hex, nullptr},
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "SAS Phy Log Descriptor Length", HexDecimal, nullptr},
    {4, 7, 4, 7, "Reserved", Binary, nullptr},
    {4, 6, 4, 4, "Attached Device Type", Enumerated, kAttachedDeviceTypeNames},
    {4, 3, 4, 0, "Attached Reason", Hex, nullptr},
    {5, 7, 5, 4, "Reason", Hex, nullptr},
    {5, 3, 5, 0, "Negotiated Logical Link Rate", Enumerated, kLinkRateNames},
    {6, 7, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 3, "Attached SSP Initiator Port", Binary, nullptr},
    {6, 2, 6, 2, "Attached STP Initiator Port", Binary, nullptr},
    {6, 1, 6, 1, "Attached SMP Initiator Port", Binary, nullptr},
    {6, 0, 6, 0, "Reserved", Binary, nullptr},
    {7, 7, 7, 4, "Reserved", Hex, nullptr},
    {7, 3, 7, 3, "Attached SSP Target Port", Binary, nullptr},
    {7, 2, 7, 2, "Attached STP Target Port", Binary, nullptr},
    {7, 1, 7, 1, "Attached SMP Target Port", Binary, nullptr},
    {7, 0, 7, 0, "Reserved", Binary, nullptr},
    {8, 7, 15, 0, "SAS Address", Hex, nullptr},
    {16, 7, 23, 0, "Attached SAS Address", Hex, nullptr},
    {24, 7, 24, 0, "Attached Phy Identifier", Hex, nullptr},
    {25, 7, 31, 0, "Reserved", Hex, nullptr},
    {32, 7, 35, 0, "Invalid DWORD Count", Hex, nullptr},
    {36, 7, 39, 0, "Running Disparity Error Count", Hex, nullptr},
    {40, 7, 43, 0, "Loss of DWORD Synchronization", Hex, nullptr},
    {44, 7, 47, 0, "Phy Reset Problem", Hex, nullptr},
    {48, 7, 49, 0, "Reserved", Hex, nullptr},
    {50, 7, 50, 0, "Phy Event Descriptor Length", HexDecimal, nullptr},
    {51, 7, 51, 0, "Number Of Phy Event Descriptors", HexDecimal, nullptr},
    kFieldTableEnd,
};

} // namespace

// SAS-1 descriptors carry no length (byte 3 is zero) and are always 48 bytes.
const FieldTableEntry kLegacySasPhyLogDescriptor[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 0, "Phy Identifier", Hex, nullptr},
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 7, "Reserved", Binary, nullptr},
    {4, 6, 4, 4, "Attached Device Type", Enumerated, kAttachedDeviceTypeNames},
    {4, 3, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 4, "Reserved", Hex, nullptr},
    {5, 3, 5, 0, "Negotiated Physical Link Rate", Enumerated, kLinkRateNames},
    {6, 7, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 3, "Attached SSP Initiator Port", Binary, nullptr},
    {6, 2, 6, 2, "Attached STP Initiator Port", Binary, nullptr},
    {6, 1, 6, 1, "Attached SMP Initiator Port", Binary, nullptr},
    {6, 0, 6, 0, "Reserved", Binary, nullptr},
    {7, 7, 7, 4, "Reserved", Hex, nullptr},
    {7, 3, 7, 3, "Attached SSP Target Port", Binary, nullptr},
    {7, 2, 7, 2, "Attached STP Target Port", Binary, nullptr},
    {7, 1, 7, 1, "Attached SMP Target Port", Binary, nullptr},
    {7, 0, 7, 0, "Reserved", Binary, nullptr},
    {8, 7, 15, 0, "SAS Address", Hex, nullptr},
    {16, 7, 23, 0, "Attached SAS Address", Hex, nullptr},
    {24, 7, 24, 0, "Attached Phy Identifier", Hex, nullptr},
    {25, 7, 31, 0, "Reserved", Hex, nullptr},
    {32, 7, 35, 0, "Invalid DWORD Count", Hex, nullptr},
    {36, 7, 39, 0, "Running Disparity Error Count", Hex, nullptr},
    {40, 7, 43, 0, "Loss of DWORD Synchronization", Hex, nullptr},
    {44, 7, 47, 0, "Phy Reset Problem", Hex, nullptr},
    kFieldTableEnd,
};

namespace {

constexpr FieldTableEntry kPhyEventDescriptor[] = {
    {0, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Phy Event Source", Enumerated, kPhyEventSourceNames},
    {4, 7, 7, 0, "Phy Event", Hex, nullptr},
    {8, 7, 11, 0, "Peak Value Detector Threshold", Hex, nullptr},
    kFieldTableEnd,
};

constexpr uint8_t kSasProtocol = 0x6;
constexpr int32_t kLegacyDescriptorSize = 48;
constexpr int32_t kPhyEventsOffset = 52;
constexpr int32_t kPhyEventSize = 12;

// While a descriptor is decoded the parameter's view ends where the descriptor ends, so a
// descriptor length too small for the layout cannot make two descriptors claim the same bytes.
void DecodeSasPhyDescriptors(LogPageDecode& page, const LogParameter& parameter) {
    CLSDatabase& view = page.parameter;
    const int32_t parameterEnd = view.m_nDataLength;
    const int32_t p = parameter.offset;
    const int32_t phys = view.ByteAt(1, p + 7);
    int64_t descriptor = p + 8;
    for (int32_t n = 0; n < phys; ++n) {
        if (!view.Holds(1, descriptor + 3))
            break;
        const auto d = static_cast<int32_t>(descriptor);
        const uint8_t length = view.ByteAt(1, d + 3);
        if (length == 0) {
            AddParameterLayout(page, parameter, kLegacySasPhyLogDescriptor, d);
            descriptor += kLegacyDescriptorSize;
            continue;
        }
        view.m_nDataLength = static_cast<int32_t>(std::min<int64_t>(parameterEnd, descriptor + 4 + length));
        AddParameterLayout(page, parameter, kSasPhyLogDescriptor, d);
        const int32_t events = view.ByteAt(1, d + 51);
        for (int32_t e = 0; e < events; ++e) {
            const int32_t event = d + kPhyEventsOffset + e * kPhyEventSize;
            if (!view.Holds(1, event))
                break;
            AddParameterLayout(page, parameter, kPhyEventDescriptor, event);
        }
        view.m_nDataLength = parameterEnd;
        descriptor += 4 + length;
    }
}

} // namespace

void DecodeProtocolSpecificPortPage(LogPageDecode& page) {
    WalkParameters(page, ParameterWalk{}, [&](const LogParameter& parameter) {
        const int32_t p = parameter.offset;
        AddParameterLayout(page, parameter, kProtocolPort, p);
        if (!page.Holds(p + 4))
            return false;
        if ((page.Byte(p + 4) & 0x0F) != kSasProtocol) {
            AddParameterChunks(page, parameter, p + 5, parameter.LastByte(), "Transport Protocol Data", 4);
            return true;
        }
        AddParameterLayout(page, parameter, kSasPort, p);
        DecodeSasPhyDescriptors(page, parameter);
        return true;
    });
}

} // namespace DatabaseEngine
