#include "common/PeripheralDeviceTypes.h"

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
    {0x1F, "Unknown or no device type"},
    kValueNameEnd,
};

} // namespace DatabaseEngine
