// Mode pages of every device type: Disconnect-Reconnect, Peripheral Device, Control and its
// subpages, Power Condition, Informational Exceptions Control and its block-device subpages, and
// the protocol-specific logical unit and port pages of parallel SCSI, Fibre Channel and SAS.
#include "common/ModePageLayouts.h"
#include "common/ModeParameters.h"
#include "common/SasPhyLayouts.h"
#include "disklens/FieldOps.h"
#include "disklens/Format.h"
#include "tables/ProtocolIdentifiers.h"

#include <algorithm>

namespace DatabaseEngine {

namespace {

constexpr uint8_t kFibreChannel = 0x0;
constexpr uint8_t kParallelScsi = 0x1;
constexpr uint8_t kSas = 0x6;

constexpr ValueName kTaskSetTypeNames[] = {
    {0, "Task set per logical unit for all initiators"},
    {1, "Task set per initiator per logical unit"},
    kValueNameEnd,
};

constexpr ValueName kQueueAlgorithmNames[] = {
    {0, "Restricted reordering"},
    {1, "Unrestricted reordering allowed"},
    kValueNameEnd,
};

constexpr ValueName kAutoLoadModeNames[] = {
    {0, "Medium shall be loaded for full access"},
    {1, "Medium shall be loaded for medium auxiliary memory access only"},
    {2, "Medium shall not be loaded"},
    kValueNameEnd,
};

constexpr ValueName kMrieNames[] = {
    {0, "No reporting of informational exception condition"},
    {1, "Asynchronous event reporting"},
    {2, "Generate unit attention"},
    {3, "Conditionally generate recovered error"},
    {4, "Unconditionally generate recovered error"},
    {5, "Generate no sense"},
    {6, "Only report informational exception condition on request"},
    kValueNameEnd,
};

constexpr ValueName kRrTovUnitNames[] = {
    {0, "No timer specified"}, {1, "0.001 seconds"}, {3, "0.1 seconds"}, {5, "10 seconds"}, kValueNameEnd,
};

constexpr ValueName kTransferWidthNames[] = {
    {0, "Specifies 8 bit data bus (narrow transfer agreement)"},
    {1, "Specifies 16 bit data bus (wide transfer agreement)"},
    {2, "Obsolete"},
    kValueNameEnd,
};

constexpr ValueName kTransceiverModeNames[] = {
    {0, "Unknown (e.g. device not capable of reporting bus mode)"},
    {1, "Single Ended"},
    {2, "Low Voltage Differential"},
    {3, "High Voltage Differential"},
    kValueNameEnd,
};

constexpr const char* kOffset3Error =
    "ERROR:  Firmware bug detected.  The firmware appears to be using offset 3 for the Protocol Identifier.\n"
    "It should be using offset 2 in conformance to the appropriate T10 specifications.";

// ---- Protocol Specific Logical Unit (18h) ----

constexpr FieldTableEntry kSasLogicalUnit[] = {
    {2, 7, 2, 5, "Reserved", Hex, nullptr},
    {2, 4, 2, 4, "Transport Layer Retries", Binary, nullptr},
    {2, 3, 2, 0, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kOtherLogicalUnit[] = {
    {2, 7, 2, 4, "Protocol Specific", Hex, nullptr},
    {2, 3, 2, 0, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    kFieldTableEnd,
};

// ---- Protocol Specific Port (19h), short format ----

constexpr FieldTableEntry kShortPortProtocol[] = {
    {2, 7, 2, 4, "Protocol Specific", Hex, nullptr},
    {2, 3, 2, 0, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    kFieldTableEnd,
};

constexpr FieldTableEntry kFibreChannelPort[] = {
    {3, 7, 3, 7, "DTFD", Binary, nullptr},
    {3, 6, 3, 6, "PLPB", Binary, nullptr},
    {3, 5, 3, 5, "DDIS", Binary, nullptr},
    {3, 4, 3, 4, "DLM", Binary, nullptr},
    {3, 3, 3, 3, "RHA", Binary, nullptr},
    {3, 2, 3, 2, "ALWI", Binary, nullptr},
    {3, 1, 3, 1, "DTIPE", Binary, nullptr},
    {3, 0, 3, 0, "DTOLI", Binary, nullptr},
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 3, "Reserved", Hex, nullptr},
    {6, 2, 6, 0, "RR_TOV Units", Enumerated, kRrTovUnitNames},
    {7, 7, 7, 0, "Sequence Initiative Resource Recovery Timeout Value", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kParallelScsiPort[] = {
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 5, 0, "Synchronous Transfer Timeout", HexDecimal, nullptr},
    {6, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSasPort[] = {
    {2, 7, 2, 7, "Reserved", Binary, nullptr},
    {2, 6, 2, 6, "Continue AWT", Binary, nullptr},
    {2, 5, 2, 5, "Broadcast Asynchronous Event", Binary, nullptr},
    {2, 4, 2, 4, "Ready LED Meaning", Binary, nullptr},
    {2, 3, 2, 0, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 5, 0, "I_T Nexus Loss Time", HexDecimal, nullptr},
    {6, 7, 7, 0, "Initiator Response Timeout", HexDecimal, nullptr},
    {8, 7, 9, 0, "Reject to Open Limit", HexDecimal, nullptr},
    {10, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// ---- Protocol Specific Port (19h), long format ----

constexpr FieldTableEntry kLongPortHeader[] = {
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 4, "Protocol Specific", Hex, nullptr},
    {5, 3, 5, 0, "Protocol Identifier", Enumerated, kProtocolIdentifierNames},
    kFieldTableEnd,
};

// Parallel SCSI subpages (SPI-5); positions relative to byte 6 of the page.
constexpr FieldTableEntry kMarginControl[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 4, "Driver Strength", Hex, nullptr},
    {1, 3, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 2, 4, "Driver Asymmetry", Hex, nullptr},
    {2, 3, 2, 0, "Driver Precompensation", Hex, nullptr},
    {3, 7, 3, 4, "Driver Slew Rate", Hex, nullptr},
    {3, 3, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Vendor Specific", Hex, nullptr},
    {8, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kSavedTrainingConfiguration[] = {
    {0, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "DB(0) Value", Hex, nullptr},
    {8, 7, 11, 0, "DB(1) Value", Hex, nullptr},
    {12, 7, 15, 0, "DB(2) Value", Hex, nullptr},
    {16, 7, 19, 0, "DB(3) Value", Hex, nullptr},
    {20, 7, 23, 0, "DB(4) Value", Hex, nullptr},
    {24, 7, 27, 0, "DB(5) Value", Hex, nullptr},
    {28, 7, 31, 0, "DB(6) Value", Hex, nullptr},
    {32, 7, 35, 0, "DB(7) Value", Hex, nullptr},
    {36, 7, 39, 0, "DB(8) Value", Hex, nullptr},
    {40, 7, 43, 0, "DB(9) Value", Hex, nullptr},
    {44, 7, 47, 0, "DB(10) Value", Hex, nullptr},
    {48, 7, 51, 0, "DB(11) Value", Hex, nullptr},
    {52, 7, 55, 0, "DB(12) Value", Hex, nullptr},
    {56, 7, 59, 0, "DB(13) Value", Hex, nullptr},
    {60, 7, 63, 0, "DB(14) Value", Hex, nullptr},
    {64, 7, 67, 0, "DB(15) Value", Hex, nullptr},
    {68, 7, 71, 0, "P_CRCA Value", Hex, nullptr},
    {72, 7, 75, 0, "P1 Value", Hex, nullptr},
    {76, 7, 79, 0, "BSY Value", Hex, nullptr},
    {80, 7, 83, 0, "SEL Value", Hex, nullptr},
    {84, 7, 87, 0, "RST Value", Hex, nullptr},
    {88, 7, 91, 0, "REQ Value", Hex, nullptr},
    {92, 7, 95, 0, "ACK Value", Hex, nullptr},
    {96, 7, 99, 0, "ATN Value", Hex, nullptr},
    {100, 7, 103, 0, "C/D Value", Hex, nullptr},
    {104, 7, 107, 0, "I/O Value", Hex, nullptr},
    {108, 7, 111, 0, "MSG Value", Hex, nullptr},
    kFieldTableEnd,
};
// The saved training configuration ends in reserved bytes up to the page's byte 233.
constexpr int32_t kTrainingReservedFirst = 118;
constexpr int32_t kTrainingReservedLast = 233;

constexpr FieldTableEntry kNegotiatedSettings[] = {
    {0, 7, 0, 0, "Transfer Period Factor", Hex, nullptr},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 2, 0, "REQ/ACK Offset", Hex, nullptr},
    {3, 7, 3, 0, "Transfer Width Exponent", Enumerated, kTransferWidthNames},
    {4, 7, 4, 7, "PCOMP_EN", Binary, nullptr},
    {4, 6, 4, 6, "RTI", Binary, nullptr},
    {4, 5, 4, 5, "RD_STRM", Binary, nullptr},
    {4, 4, 4, 4, "WR_FLOW", Binary, nullptr},
    {4, 3, 4, 3, "HOLD_MCS", Binary, nullptr},
    {4, 2, 4, 2, "QAS_REQ", Binary, nullptr},
    {4, 1, 4, 1, "DT_REQ", Binary, nullptr},
    {4, 0, 4, 0, "IU_REQ", Binary, nullptr},
    {5, 7, 5, 4, "Reserved", Hex, nullptr},
    {5, 3, 5, 2, "Transceiver Mode", Enumerated, kTransceiverModeNames},
    {5, 1, 5, 1, "Sent PCOMP_EN", Binary, nullptr},
    {5, 0, 5, 0, "Received PCOMP_EN", Binary, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kReportTransferCapabilities[] = {
    {0, 7, 0, 0, "Minimum Transfer Period Factor", Hex, nullptr},
    {1, 7, 1, 0, "Reserved", Hex, nullptr},
    {2, 7, 2, 0, "Maximum REQ/ACK Offset", Hex, nullptr},
    {3, 7, 3, 0, "Maximum Transfer Width Exponent", Hex, nullptr},
    {4, 7, 4, 0, "Protocol Options Bits Supported", Hex, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// SAS subpages (SPL); positions relative to the page's first byte.
constexpr FieldTableEntry kPhyControlAndDiscover[] = {
    {6, 7, 6, 0, "Generation Code", HexDecimal, nullptr},
    {7, 7, 7, 0, "Number of Phys", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Bytes 32-47 of a phy mode descriptor; bytes 0-31 are those of the SAS-1 phy log descriptor.
constexpr FieldTableEntry kPhyModeDescriptorTail[] = {
    {32, 7, 32, 4, "Programmed Minimum Physical Link Rate", Enumerated, kLinkRateNames},
    {32, 3, 32, 0, "Hardware Minimum Physical Link Rate", Enumerated, kLinkRateNames},
    {33, 7, 33, 4, "Programmed Maximum Physical Link Rate", Enumerated, kLinkRateNames},
    {33, 3, 33, 0, "Hardware Maximum Physical Link Rate", Enumerated, kLinkRateNames},
    {34, 7, 41, 0, "Reserved", Hex, nullptr},
    {42, 7, 43, 0, "Vendor Specific", Hex, nullptr},
    {44, 7, 47, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kPhyModeDescriptorSize = 48;
constexpr int32_t kPhyLogDescriptorShared = 32;

constexpr FieldTableEntry kSharedPortControl[] = {
    {6, 7, 7, 0, "Power Loss Timeout", Hex, nullptr},
    {8, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 9, 0, "Power Grant Timeout", Hex, nullptr},
    {10, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kEnhancedPhyControl[] = {
    {6, 7, 6, 0, "Generation Code", Hex, nullptr},
    {7, 7, 7, 0, "Number of Phys", Hex, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kEnhancedPhyDescriptor[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 0, "Phy Identifier", Hex, nullptr},
    {2, 7, 3, 0, "Descriptor Length", HexDecimal, nullptr},
    {4, 7, 7, 0, "Programmed Phy Capabilities", Hex, nullptr},
    {8, 7, 11, 0, "Current Phy Capabilities", Hex, nullptr},
    {12, 7, 15, 0, "Attached Phy Capabilities", Hex, nullptr},
    {16, 7, 17, 0, "Reserved", Hex, nullptr},
    {18, 7, 18, 5, "Reserved", Hex, nullptr},
    {18, 4, 18, 4, "Negotiated SSC", Binary, nullptr},
    {18, 3, 18, 0, "Negotiated Physical Link Rate", Enumerated, kLinkRateNames},
    {19, 7, 19, 1, "Reserved", Hex, nullptr},
    {19, 0, 19, 0, "Hardware Muxing Support", Binary, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kEnhancedPhyDescriptorSize = 20;

// ---- Threshold descriptors of the Logical Block Provisioning page (SBC-4) ----

constexpr FieldTableEntry kThresholdDescriptor[] = {
    {0, 7, 0, 7, "Enabled", Binary, nullptr},
    {0, 6, 0, 6, "Reserved", Binary, nullptr},
    {0, 5, 0, 3, "Threshold Type", Hex, nullptr},
    {0, 2, 0, 0, "Threshold Arming", Hex, nullptr},
    {1, 7, 1, 0, "Threshold Resource", Hex, nullptr},
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Threshold Count", HexDecimal, nullptr},
    kFieldTableEnd,
};
constexpr int32_t kFirstThresholdDescriptor = 16;
constexpr int32_t kThresholdDescriptorSize = 8;

// The newest field of the page at this position: the page's own, never an earlier page's.
CLSFieldWnd* PageField(ModePageDecode& page, int32_t byte, int32_t bit) {
    for (int32_t i = page.fields.GetCount(); i-- > 0;) {
        CLSFieldWnd& field = page.fields[i];
        if (field.m_nStartByte < page.offset)
            break;
        if (field.m_nStartByte == byte && field.m_nStartBit == bit)
            return &field;
    }
    return nullptr;
}

// The speed class that a parallel SCSI transfer period factor stands for.
const char* TransferSpeed(uint32_t factor) {
    if (factor <= 0x05)
        return nullptr;
    if (factor <= 0x09) {
        static constexpr const char* kFastest[] = {"Fast-640", "Fast-320", "Fast-160", "Fast-80"};
        return kFastest[factor - 0x06];
    }
    if (factor <= 0x0B)
        return "Fast-40";
    if (factor <= 0x18)
        return "Fast-20";
    if (factor <= 0x31)
        return "Fast-10";
    return "Fast-5";
}

void DecodeNegotiatedSettings(ModePageDecode& page, int32_t base) {
    CLSFieldWnd* factor = PageField(page, page.offset + base, 7);
    if (factor == nullptr)
        return;
    if (const char* speed = TransferSpeed(page.Byte(page.offset + base)))
        factor->m_strValue += StringPrintf(" (%s)", speed);
}

void DecodeSavedTraining(ModePageDecode& page, int32_t /*base*/) {
    AddRepeatedFields(page.fields, page.view, page.offset + kTrainingReservedFirst,
                      page.offset + kTrainingReservedLast, "Reserved", 4, page.highlight);
}

// Phy mode descriptors: the SAS-1 phy log descriptor up to byte 31, with the fields that SAS-2
// defined in its reserved bits, then the link rate limits.
void DecodePhyModeDescriptors(ModePageDecode& page, int32_t /*base*/) {
    if (!page.Holds(page.offset + 7))
        return;
    const int32_t phys = page.Byte(page.offset + 7);
    for (int32_t n = 0; n < phys; ++n) {
        const int32_t descriptor = page.offset + 8 + n * kPhyModeDescriptorSize;
        if (!page.Holds(descriptor))
            break;
        const int32_t first = page.fields.GetCount();
        DecodeFieldTable(page.view, page.fields, kLegacySasPhyLogDescriptor, 1, descriptor, page.highlight,
                         kPhyLogDescriptorShared);
        for (int32_t i = first; i < page.fields.GetCount(); ++i) {
            CLSFieldWnd& field = page.fields[i];
            if (field.m_nStartByte == descriptor + 4 && field.m_nStartBit == 3)
                field.m_strName = "Attached Reason";
            else if (field.m_nStartByte == descriptor + 5 && field.m_nStartBit == 7)
                field.m_strName = "Reason";
            else if (field.m_nStartByte == descriptor + 5 && field.m_nStartBit == 3)
                field.m_strName = "Negotiated Logical Link Rate";
        }
        DecodeFieldTable(page.view, page.fields, kPhyModeDescriptorTail, 1, descriptor, page.highlight);
    }
}

void DecodeEnhancedPhyDescriptors(ModePageDecode& page, int32_t /*base*/) {
    if (!page.Holds(page.offset + 7))
        return;
    const int32_t phys = page.Byte(page.offset + 7);
    for (int32_t n = 0; n < phys; ++n) {
        const int32_t descriptor = page.offset + 8 + n * kEnhancedPhyDescriptorSize;
        if (!page.Holds(descriptor))
            break;
        DecodeFieldTable(page.view, page.fields, kEnhancedPhyDescriptor, 1, descriptor, page.highlight);
    }
}

// One subpage of the long format: its protocol, the value text of its "Sub-Page Code", its
// layout at `base` and what the layout cannot say.
struct PortSubpage {
    uint8_t protocol;
    uint8_t subpage;
    const char* text;
    const FieldTableEntry* layout;
    int32_t base;
    void (*body)(ModePageDecode& page, int32_t base);
};

constexpr PortSubpage kPortSubpages[] = {
    {kParallelScsi, 0x01, "01h (Margin Control Subpage)", kMarginControl, 6, nullptr},
    {kParallelScsi, 0x02, "02h (Saved Training Configuration Subpage)", kSavedTrainingConfiguration, 6,
     DecodeSavedTraining},
    {kParallelScsi, 0x03, "03h (Negotiated Settings Subpage)", kNegotiatedSettings, 6,
     DecodeNegotiatedSettings},
    {kParallelScsi, 0x04, "04h (Report Transfer Capabilities Subpage)", kReportTransferCapabilities, 6,
     nullptr},
    {kSas, 0x01, "01h (Phy Control And Discover Subpage)", kPhyControlAndDiscover, 0,
     DecodePhyModeDescriptors},
    {kSas, 0x02, "02h (Shared Port Control Subpage)", kSharedPortControl, 0, nullptr},
    {kSas, 0x03, "03h (Enhanced Phy Control mode page)", kEnhancedPhyControl, 0,
     DecodeEnhancedPhyDescriptors},
};

void DecodeShortPortPage(ModePageDecode& page) {
    const int32_t o = page.offset;
    if (!page.Holds(o + 2))
        return;
    const uint8_t protocol = page.Byte(o + 2) & 0x0F;
    if (protocol != kSas)
        page.AddLayout(kShortPortProtocol);
    if (protocol == kFibreChannel)
        page.AddLayout(kFibreChannelPort);
    else if (protocol == kParallelScsi)
        page.AddLayout(kParallelScsiPort);
    else if (protocol == kSas)
        page.AddLayout(kSasPort);
    // Byte 3 of a Fibre Channel port page holds flags, so only a device that is not on Fibre
    // Channel can be told to have put its protocol identifier one byte late.
    if (protocol == kFibreChannel && (page.Byte(o + 3) & 0x0F) != 0 && page.Holds(o + 3) &&
        page.view.m_nBusType != BusFibre) {
        if (CLSFieldWnd* field = PageField(page, o + 2, 3))
            AttachError(*field, kOffset3Error);
    }
}

void DecodeLongPortPage(ModePageDecode& page) {
    const int32_t o = page.offset;
    if (!page.Holds(o + 5))
        return;
    page.AddLayout(kLongPortHeader);
    const uint8_t protocol = page.Byte(o + 5) & 0x0F;
    for (const PortSubpage& entry : kPortSubpages) {
        if (entry.protocol != protocol || entry.subpage != page.subpage)
            continue;
        if (CLSFieldWnd* subpageField = PageField(page, o + 1, 7))
            subpageField->m_strValue = entry.text;
        else if (protocol == kSas)
            return;
        page.AddLayout(entry.layout, entry.base);
        if (entry.body != nullptr)
            entry.body(page, entry.base);
        return;
    }
}

} // namespace

// ---- Layouts of the registry rows; positions relative to the page's first byte ----

const FieldTableEntry kDisconnectReconnectPage[] = {
    {2, 7, 2, 0, "Buffer Full Ratio", HexDecimal, nullptr},
    {3, 7, 3, 0, "Buffer Empty Ratio", HexDecimal, nullptr},
    {4, 7, 5, 0, "Bus Inactivity Limit", HexDecimal, nullptr},
    {6, 7, 7, 0, "Disconnect Time Limit", HexDecimal, nullptr},
    {8, 7, 9, 0, "Connect Time Limit", HexDecimal, nullptr},
    {10, 7, 11, 0, "Maximum Burst Size", HexDecimal, nullptr},
    {12, 7, 12, 7, "EMDP", Binary, nullptr},
    {12, 6, 12, 4, "Fair Arbitration", Binary, nullptr},
    {12, 3, 12, 3, "DIMM", Binary, nullptr},
    {12, 2, 12, 0, "DTDC", Binary, nullptr},
    {13, 7, 13, 0, "Reserved", Hex, nullptr},
    {14, 7, 15, 0, "First Burst Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kPeripheralDevicePage[] = {
    {2, 7, 3, 0, "Interface Identifier", Hex, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kControlPage[] = {
    {2, 7, 2, 5, "TST", Enumerated, kTaskSetTypeNames},
    {2, 4, 2, 4, "TMF_ONLY", Binary, nullptr},
    {2, 3, 2, 3, "DPICZ", Binary, nullptr},
    {2, 2, 2, 2, "D_SENSE", Binary, nullptr},
    {2, 1, 2, 1, "GLTSD", Binary, nullptr},
    {2, 0, 2, 0, "RLEC", Binary, nullptr},
    {3, 7, 3, 4, "Queue Algorithm Modifier", Enumerated, kQueueAlgorithmNames},
    {3, 3, 3, 3, "NUAR", Hex, nullptr},
    {3, 2, 3, 1, "QErr", Binary, nullptr},
    {3, 0, 3, 0, "DQue (Obsolete)", Binary, nullptr},
    {4, 7, 4, 7, "VS", Binary, nullptr},
    {4, 6, 4, 6, "RAC", Binary, nullptr},
    {4, 5, 4, 4, "UA_INTLCK_CTRL", Binary, nullptr},
    {4, 3, 4, 3, "SWP", Binary, nullptr},
    {4, 2, 4, 2, "RAERP (Obsolete)", Binary, nullptr},
    {4, 1, 4, 1, "UAAERP (Obsolete)", Binary, nullptr},
    {4, 0, 4, 0, "EAERP (Obsolete)", Binary, nullptr},
    {5, 7, 5, 7, "ATO", Binary, nullptr},
    {5, 6, 5, 6, "TAS", Binary, nullptr},
    {5, 5, 5, 5, "ATMPE", Binary, nullptr},
    {5, 4, 5, 4, "RWWP", Binary, nullptr},
    {5, 3, 5, 3, "SBLP", Binary, nullptr}, // SPC-5
    {5, 2, 5, 0, "Auto-Load Mode", Enumerated, kAutoLoadModeNames},
    {6, 7, 7, 0, "Ready AER Holdoff Period (Obsolete)", HexDecimal, nullptr},
    {8, 7, 9, 0, "Busy Timeout Period", HexDecimal, nullptr},
    {10, 7, 11, 0, "Extended Self-Test Completion Time", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kControlExtensionPage[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 3, "DLC", Binary, nullptr}, // SPC-5
    {4, 2, 4, 2, "TCMOS", Binary, nullptr},
    {4, 1, 4, 1, "SCSIP", Binary, nullptr},
    {4, 0, 4, 0, "IALUAE", Binary, nullptr},
    {5, 7, 5, 4, "Reserved", Hex, nullptr},
    {5, 3, 5, 0, "Initial Command Priority", Hex, nullptr},
    {6, 7, 6, 0, "Maximum Sense Data Length", HexDecimal, nullptr},
    {7, 7, 14, 0, "Reserved", Hex, nullptr},
    {15, 7, 22, 0, "Reserved", Hex, nullptr},
    {23, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kControlDataProtectionPage[] = {
    {4, 7, 4, 0, "Logical Block Protection Method", Hex, nullptr},
    {5, 7, 5, 6, "Reserved", Hex, nullptr},
    {5, 5, 5, 0, "Logical Block Protection Information Length", Hex, nullptr},
    {6, 7, 6, 7, "LBP_W", Binary, nullptr},
    {6, 6, 6, 6, "LBP_R", Binary, nullptr},
    {6, 5, 6, 5, "RBDP", Binary, nullptr},
    {6, 4, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kPowerConditionPage[] = {
    {2, 7, 2, 6, "PM_BG_Precedence", Hex, nullptr},
    {2, 5, 2, 1, "Reserved", Hex, nullptr},
    {2, 0, 2, 0, "Standby_Y", Binary, nullptr},
    {3, 7, 3, 4, "Reserved", Hex, nullptr},
    {3, 3, 3, 3, "Idle_C", Binary, nullptr},
    {3, 2, 3, 2, "Idle_B", Binary, nullptr},
    {3, 1, 3, 1, "Idle_A", Binary, nullptr},
    {3, 0, 3, 0, "Standby_Z", Binary, nullptr},
    {4, 7, 7, 0, "Idle_A Condition Timer", Hex, nullptr},
    {8, 7, 11, 0, "Standby_Z Condition Timer", Hex, nullptr},
    {12, 7, 15, 0, "Idle_B Condition Timer", Hex, nullptr},
    {16, 7, 19, 0, "Idle_C Condition Timer", Hex, nullptr},
    {20, 7, 23, 0, "Standby_Y Condition Timer", Hex, nullptr},
    {24, 7, 38, 0, "Reserved", Hex, nullptr},
    {39, 7, 39, 6, "FIDCPC", Binary, nullptr},
    {39, 5, 39, 4, "FSBCPC", Binary, nullptr},
    {39, 3, 39, 2, "FSTCPC", Binary, nullptr},
    {39, 1, 39, 0, "Reserved", Binary, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kInformationalExceptionsPage[] = {
    {2, 7, 2, 7, "PERF", Binary, nullptr},
    {2, 6, 2, 6, "Reserved", Hex, nullptr},
    {2, 5, 2, 5, "EBF", Binary, nullptr},
    {2, 4, 2, 4, "EWasc", Binary, nullptr},
    {2, 3, 2, 3, "DExcpt", Binary, nullptr},
    {2, 2, 2, 2, "TEST", Binary, nullptr},
    {2, 1, 2, 1, "EBackErr", Binary, nullptr},
    {2, 0, 2, 0, "LogErr", Binary, nullptr},
    {3, 7, 3, 4, "Reserved", Hex, nullptr},
    {3, 3, 3, 0, "MRIE", Enumerated, kMrieNames},
    {4, 7, 7, 0, "Interval Timer", HexDecimal, nullptr},
    {8, 7, 11, 0, "Report Count", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kBackgroundControlPage[] = {
    {4, 7, 4, 3, "Reserved", Hex, nullptr},
    {4, 2, 4, 2, "S_L_FULL", Binary, nullptr},
    {4, 1, 4, 1, "LOWIR", Binary, nullptr},
    {4, 0, 4, 0, "EN_BMS", Binary, nullptr},
    {5, 7, 5, 1, "Reserved", Hex, nullptr},
    {5, 0, 5, 0, "EN_PS", Binary, nullptr},
    {6, 7, 7, 0, "Background Medium Scan Interval Time", HexDecimal, nullptr},
    {8, 7, 9, 0, "Background Pre-Scan Time Limit", Hex, nullptr},
    {10, 7, 11, 0, "Minimum Idle Time Before Background Scan", Hex, nullptr},
    {12, 7, 13, 0, "Maximum Time to Suspend Background Scan", Hex, nullptr},
    {14, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kLogicalBlockProvisioningPage[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "SITUA", Binary, nullptr},
    {5, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// ---- Bodies of the registry rows ----

void DecodeDisconnectReconnectBody(ModePageDecode& page) {
    const int32_t last = page.offset + page.length + 1;
    if (page.length <= 14 || !page.Holds(last))
        return;
    CLSFieldWnd* field = AddField(page.fields, page.view, 1, "Vendor Unique", Hex, page.offset + 16, 7, last,
                                  0, page.highlight);
    if (field != nullptr)
        field->m_strValue = "See the device's product manual";
}

void DecodePeripheralDeviceBody(ModePageDecode& page) {
    if (!page.Holds(page.offset + 1) || page.length <= 6)
        return;
    AddRepeatedFields(page.fields, page.view, page.offset + 8, page.offset + page.length + 1,
                      "Vendor Specific", 16, page.highlight);
}

void DecodeBackgroundControlBody(ModePageDecode& page) {
    const int32_t o = page.offset;
    for (int32_t at : {o + 6, o + 8}) {
        if (CLSFieldWnd* field = PageField(page, at, 7))
            SetHoursText(*field, static_cast<uint32_t>(page.view.ReadAt(1, at, 2)));
    }
    for (int32_t at : {o + 10, o + 12}) {
        if (CLSFieldWnd* field = PageField(page, at, 7))
            SetMillisecondsText(*field, static_cast<uint32_t>(page.view.ReadAt(1, at, 2)));
    }
}

void DecodeProvisioningThresholds(ModePageDecode& page) {
    for (int32_t d = page.offset + kFirstThresholdDescriptor; page.Holds(d); d += kThresholdDescriptorSize)
        DecodeFieldTable(page.view, page.fields, kThresholdDescriptor, 1, d, page.highlight);
}

void DecodeProtocolSpecificLunPage(ModePageDecode& page) {
    const int32_t o = page.offset;
    if (!page.Holds(o + 2))
        return;
    page.AddLayout((page.Byte(o + 2) & 0x0F) == kSas ? kSasLogicalUnit : kOtherLogicalUnit);
    const int32_t last = std::min(o + page.length + 1, page.view.m_nDataLength - 1);
    if (page.length >= 2 && last >= o + 3)
        AddField(page.fields, page.view, 1, "Protocol Specific Mode Parameters", Hex, o + 3, 7, last, 0,
                 page.highlight);
}

void DecodeProtocolSpecificPortPage(ModePageDecode& page) {
    if (page.subpageFormat)
        DecodeLongPortPage(page);
    else
        DecodeShortPortPage(page);
}

} // namespace DatabaseEngine
