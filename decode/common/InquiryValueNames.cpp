#include "common/InquiryData.h"

namespace DatabaseEngine {

const ValueName kPeripheralDeviceTypeNames[] = {
    {0x00, "Direct-access device (e.g., magnetic disk)"},
    {0x01, "Sequential-access device (e.g., magnetic tape)"},
    {0x02, "Printer device"},
    {0x03, "Processor device"},
    {0x04, "Write-once device (e.g., some optical disks)"},
    {0x05, "CD/DVD/BD device"},
    {0x06, "Scanner device"},
    {0x07, "Optical memory device (e.g., some optical disks)"},
    {0x08, "Medium changer device (e.g., jukeboxes)"},
    {0x09, "Communications device"},
    {0x0A, "Defined by ASC IT8 (Graphic arts pre-press devices)"},
    {0x0C, "Storage array controller device (e.g., RAID)"},
    {0x0D, "Enclosure services device"},
    {0x0E, "Simplified direct-access device (e.g., magnetic disk)"},
    {0x0F, "Optical card reader/writer device"},
    {0x10, "Bridge Controller Commands"},
    {0x11, "Object-based Storage Device"},
    {0x12, "Automation/Drive interface"},
    {0x14, "Host managed zoned block device"},
    {0x1E, "Well known logical unit"},
    {0x1F, "Unknown or no device type"},
    kValueNameEnd,
};

const ValueName kInquiryVersionNames[] = {
    {0x00, "The device does not claim conformance to any standard"},
    {0x01, "Obsolete (SCSI=001b)"},
    {0x02, "The device complies to ANSI X3.131:1994"},
    {0x03, "The device complies to ANSI INCITS 301-1997 (SPC)"},
    {0x04, "The device complies to ANSI INCITS 351-2001 (SPC-2)"},
    {0x05, "The device complies to ANSI INCITS 408-2005 (SPC-3)"},
    {0x06, "The device complies to the SPC-4 standard"},
    {0x07, "The device complies to ANSI INCITS 502-2019 (SPC-5)"},
    {0x80, "The device complies to ISO/IEC 9316:1995"},
    {0x81, "Obsolete (SCSI=001b)"},
    {0x82, "The device complies to ISO/IEC 9316:1995 and to ANSI X3.131:1994"},
    {0x83, "The device complies to ISO/IEC 9316:1995 and to ANSI X3.301:1997"},
    {0x84, "The device complies to ISO/IEC 9316:1995 SPC-2"},
    kValueNameEnd,
};

} // namespace DatabaseEngine
