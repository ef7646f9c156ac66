#include "tables/ProtocolIdentifiers.h"

namespace DatabaseEngine {

const ValueName kProtocolIdentifierNames[] = {
    {0x0, "Fibre Channel"},
    {0x1, "Parallel SCSI"},
    {0x2, "SSA"},
    {0x3, "IEEE 1394"},
    {0x4, "SCSI Remote Direct Memory Access Protocol"},
    {0x5, "Internet SCSI (iSCSI)"},
    {0x6, "SAS Serial SCSI Protocol"},
    {0x7, "Automation/Drive Interface Transport Protocol"},
    {0x8, "AT Attachment Interface (ATA/ATAPI)"},
    {0x9, "USB Attached SCSI (UAS)"},
    {0xA, "SCSI over PCI Express (SOP)"},
    {0xB, "PCI Express Protocols (PCIe)"},
    {0xF, "No specific protocol"},
    kValueNameEnd,
};

} // namespace DatabaseEngine
