// Mode pages of direct-access block devices: the SBC-4 pages through the mode page registry, the
// vendor page 00h of IBM and Hitachi Ultrastar disks, and raw chunks for every other page.
#include "types/BlockModePages.h"

#include "common/ModeParameters.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"

namespace DatabaseEngine {

namespace {

constexpr ValueName kFlexibleMediumNames[] = {
    {0x0, "Default"},
    {0x1, "Flexible disk, single-sided; unspecified medium"},
    {0x2, "Flexible disk, double-sided; unspecified medium"},
    kValueNameEnd,
};

constexpr ValueName kOpticalMediumNames[] = {
    {0x0, "Default"},
    {0x1, "Optical read-only memory"},
    {0x2, "Optical write-only memory"},
    {0x3, "Optical reversible or erasable medium"},
    {0x4, "Combination of read-only and write-only medium"},
    {0x5, "Combination of read-only and reversible or erasable medium"},
    {0x6, "Combination of write-once and reversible or erasable medium"},
    kValueNameEnd,
};

constexpr FieldTableEntry kIbmVendorPage[] = {
    {2, 7, 2, 7, "QPE", Binary, nullptr},
    {2, 6, 2, 6, "SSM", Binary, nullptr},
    {2, 5, 2, 5, "Ignored", Binary, nullptr},
    {2, 4, 2, 4, "UAI", Binary, nullptr},
    {2, 3, 2, 3, "MRG", Binary, nullptr},
    {2, 2, 2, 1, "Ignored", Binary, nullptr},
    {2, 0, 2, 0, "ARHES", Binary, nullptr},
    {3, 7, 3, 7, "ASDPE", Binary, nullptr},
    {3, 6, 3, 6, "Ignored", Binary, nullptr},
    {3, 5, 3, 5, "CMDAC", Binary, nullptr},
    {3, 4, 3, 2, "Ignored", Binary, nullptr},
    {3, 1, 3, 1, "RRNDE", Binary, nullptr},
    {3, 0, 3, 0, "[CPE]", Binary, nullptr},
    {4, 7, 4, 0, "Ignored", Hex, nullptr},
    {5, 7, 5, 5, "Ignored", Binary, nullptr},
    {5, 4, 5, 4, "FDD", Binary, nullptr},
    {5, 3, 5, 2, "Ignored", Binary, nullptr},
    {5, 1, 5, 1, "CAEN", Binary, nullptr},
    {5, 0, 5, 0, "Ignored", Binary, nullptr},
    {6, 7, 6, 7, "IGRA", Binary, nullptr},
    {6, 6, 6, 6, "AVERP", Binary, nullptr},
    {6, 5, 6, 3, "Ignored", Binary, nullptr},
    {6, 2, 6, 2, "ECRC", Binary, nullptr},
    {6, 1, 6, 1, "QM", Binary, nullptr},
    {6, 0, 6, 0, "Ignored", Binary, nullptr},
    {7, 7, 7, 0, "Ignored", Hex, nullptr},
    {8, 7, 8, 7, "Ignored", Binary, nullptr},
    {8, 6, 8, 6, "[ADC]", Binary, nullptr},
    {8, 5, 8, 4, "Ignored", Binary, nullptr},
    {8, 3, 8, 0, "LED Mode", Hex, nullptr},
    {9, 7, 9, 0, "Temperature", Hex, nullptr},
    {10, 7, 11, 0, "Command Aging Limit", HexDecimal, nullptr},
    {12, 7, 12, 0, "Read Reporting Threshold", HexDecimal, nullptr},
    {13, 7, 13, 0, "Write Reporting Threshold", HexDecimal, nullptr},
    {14, 7, 14, 7, "DRRT", Binary, nullptr},
    {14, 6, 14, 4, "Ignored", Binary, nullptr},
    {14, 3, 14, 3, "FFMT", Binary, nullptr},
    {14, 2, 14, 0, "Ignored", Binary, nullptr},
    {15, 7, 15, 6, "Ignored", Binary, nullptr},
    {15, 5, 15, 5, "FCERT", Binary, nullptr},
    {15, 4, 15, 3, "Ignored", Binary, nullptr},
    {15, 2, 15, 2, "HADR", Binary, nullptr},
    {15, 1, 15, 1, "IRT", Binary, nullptr},
    {15, 0, 15, 0, "IVR", Binary, nullptr},
    kFieldTableEnd,
};

constexpr FieldTableEntry kHitachiVendorPage[] = {
    {2, 7, 2, 5, "Ignored", Hex, nullptr},
    {2, 4, 2, 4, "UAI", Binary, nullptr},
    {2, 3, 2, 3, "MRG", Binary, nullptr},
    {2, 2, 2, 0, "Ignored", Hex, nullptr},
    {3, 7, 3, 7, "ASDPE", Binary, nullptr},
    {3, 6, 3, 6, "VGMDE", Binary, nullptr},
    {3, 5, 3, 5, "CMDAC", Binary, nullptr},
    {3, 4, 3, 2, "Ignored", Hex, nullptr},
    {3, 1, 3, 1, "RRNDE", Binary, nullptr},
    {3, 0, 3, 0, "Ignored", Binary, nullptr},
    {4, 7, 4, 0, "Ignored", Hex, nullptr},
    {5, 7, 5, 5, "Ignored", Hex, nullptr},
    {5, 4, 5, 4, "FDD", Binary, nullptr},
    {5, 3, 5, 3, "DPSDP", Binary, nullptr},
    {5, 2, 5, 2, "Ignored", Binary, nullptr},
    {5, 1, 5, 1, "CAEN", Binary, nullptr},
    {5, 0, 5, 0, "Ignored", Binary, nullptr},
    {6, 7, 6, 7, "IGRA", Binary, nullptr},
    {6, 6, 6, 6, "AVERP", Binary, nullptr},
    {6, 5, 6, 4, "Ignored", Hex, nullptr},
    {6, 3, 7, 0, "Overall Command Timer", Hex, nullptr},
    {8, 7, 8, 4, "Ignored", Hex, nullptr},
    {8, 3, 8, 0, "LED Mode", Hex, nullptr},
    {9, 7, 9, 0, "Temperature Threshold", Hex, nullptr},
    {10, 7, 11, 0, "Command Aging Limit", Hex, nullptr},
    {12, 7, 12, 0, "Read Reporting Threshold", Hex, nullptr},
    {13, 7, 13, 0, "Write Reporting Threshold", Hex, nullptr},
    {14, 7, 14, 7, "DRRT", Binary, nullptr},
    {14, 6, 14, 4, "Ignored", Hex, nullptr},
    {14, 3, 14, 3, "FFMT", Binary, nullptr},
    {14, 2, 14, 0, "Ignored", Hex, nullptr},
    {15, 7, 15, 6, "Ignored", Hex, nullptr},
    {15, 5, 15, 5, "FCERT", Binary, nullptr},
    {15, 4, 15, 2, "Ignored", Hex, nullptr},
    {15, 1, 15, 0, "Unknown", Hex, nullptr},
    kFieldTableEnd,
};

// Page 00h of disks whose vendor page layout is known.
bool IsIbmVendor(const std::string& vendor) {
    return vendor.compare(0, 3, "IBM") == 0;
}

} // namespace

const FieldTableEntry kDiskErrorRecoveryPage[] = {
    {2, 7, 2, 7, "Automatic Write Reallocation Enabled (AWRE)", Binary, nullptr},
    {2, 6, 2, 6, "Automatic Read Reallocation Enabled (ARRE)", Binary, nullptr},
    {2, 5, 2, 5, "Transfer Block (TB)", Binary, nullptr},
    {2, 4, 2, 4, "Read Continuous (RC)", Binary, nullptr},
    {2, 3, 2, 3, "EER", Binary, nullptr},
    {2, 2, 2, 2, "Post Error (PER)", Binary, nullptr},
    {2, 1, 2, 1, "Disable Transfer on Error (DTE)", Binary, nullptr},
    {2, 0, 2, 0, "Disable Correction (DCR)", Binary, nullptr},
    {3, 7, 3, 0, "Read Retry Count", HexDecimal, nullptr},
    {4, 7, 4, 0, "Correction Span (Obsolete)", HexDecimal, nullptr},
    {5, 7, 5, 0, "Head Offset Count (Obsolete)", HexDecimal, nullptr},
    {6, 7, 6, 0, "Data Strobe Offset Count (Obsolete)", HexDecimal, nullptr},
    {7, 7, 7, 7, "TPERE", Binary, nullptr},
    {7, 6, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 0, "Write Retry Count", HexDecimal, nullptr},
    {9, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 11, 0, "Recovery Time Limit", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kOpticalErrorRecoveryPage[] = {
    {2, 7, 2, 7, "Automatic Write Reallocation Enabled (AWRE)", Binary, nullptr},
    {2, 6, 2, 6, "Automatic Read Reallocation Enabled (ARRE)", Binary, nullptr},
    {2, 5, 2, 5, "Transfer Block (TB)", Binary, nullptr},
    {2, 4, 2, 4, "Read Continuous (RC)", Binary, nullptr},
    {2, 3, 2, 3, "EER", Binary, nullptr},
    {2, 2, 2, 2, "Post Error (PER)", Binary, nullptr},
    {2, 1, 2, 1, "Disable Transfer on Error (DTE)", Binary, nullptr},
    {2, 0, 2, 0, "Disable Correction (DCR)", Binary, nullptr},
    {3, 7, 3, 0, "Read Retry Count", HexDecimal, nullptr},
    {4, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 2, "Reserved", Hex, nullptr},
    {7, 1, 7, 0, "EMCDR", Hex, nullptr},
    {8, 7, 8, 0, "Write Retry Count", HexDecimal, nullptr},
    {9, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kFormatDevicePage[] = {
    {2, 7, 3, 0, "Tracks per Zone", HexDecimal, nullptr},
    {4, 7, 5, 0, "Alternate Sectors per Zone", HexDecimal, nullptr},
    {6, 7, 7, 0, "Alternate Tracks per Zone", HexDecimal, nullptr},
    {8, 7, 9, 0, "Alternate Tracks per Logical Unit", HexDecimal, nullptr},
    {10, 7, 11, 0, "Sectors per Track", HexDecimal, nullptr},
    {12, 7, 13, 0, "Data Bytes per Physical Sector", HexDecimal, nullptr},
    {14, 7, 15, 0, "Interleave", HexDecimal, nullptr},
    {16, 7, 17, 0, "Track Skew Factor", HexDecimal, nullptr},
    {18, 7, 19, 0, "Cylinder Skew Factor", HexDecimal, nullptr},
    {20, 7, 20, 7, "SSEC", Binary, nullptr},
    {20, 6, 20, 6, "HSEC", Binary, nullptr},
    {20, 5, 20, 5, "RMB", Binary, nullptr},
    {20, 4, 20, 4, "SURF", Binary, nullptr},
    {20, 3, 20, 0, "Reserved", Hex, nullptr},
    {21, 7, 23, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kRigidDiskGeometryPage[] = {
    {2, 7, 4, 0, "Number of Cylinders", HexDecimal, nullptr},
    {5, 7, 5, 0, "Number of Heads", HexDecimal, nullptr},
    {6, 7, 8, 0, "Starting Cylinder - Write Precompensation", HexDecimal, nullptr},
    {9, 7, 11, 0, "Starting Cylinder - Reduced Write Current", HexDecimal, nullptr},
    {12, 7, 13, 0, "Device Step Rate", HexDecimal, nullptr},
    {14, 7, 16, 0, "Landing Zone Cylinder", HexDecimal, nullptr},
    {17, 7, 17, 2, "Reserved", Hex, nullptr},
    {17, 1, 17, 0, "RPL", Binary, nullptr},
    {18, 7, 18, 0, "Rotational Offset", HexDecimal, nullptr},
    {19, 7, 19, 0, "Reserved", Hex, nullptr},
    {20, 7, 21, 0, "Medium Rotation Rate", HexDecimal, nullptr},
    {22, 7, 23, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kFlexibleDiskPage[] = {
    {2, 7, 3, 0, "Transfer Rate", HexDecimal, nullptr},
    {4, 7, 4, 0, "Number of Heads", HexDecimal, nullptr},
    {5, 7, 5, 0, "Sectors per Track", HexDecimal, nullptr},
    {6, 7, 7, 0, "Data Bytes per Sector", HexDecimal, nullptr},
    {8, 7, 9, 0, "Number of Cylinders", HexDecimal, nullptr},
    {10, 7, 11, 0, "Starting Cylinder - Write Precompensation", HexDecimal, nullptr},
    {12, 7, 13, 0, "Starting Cylinder - Reduced Write Current", HexDecimal, nullptr},
    {14, 7, 15, 0, "Device Step Rate", HexDecimal, nullptr},
    {16, 7, 16, 0, "Device Step Pulse Width", HexDecimal, nullptr},
    {17, 7, 18, 0, "Head Settle Delay", HexDecimal, nullptr},
    {19, 7, 19, 0, "Motor On Delay", HexDecimal, nullptr},
    {20, 7, 20, 0, "Motor Off Delay", HexDecimal, nullptr},
    {21, 7, 21, 7, "TRDY", Binary, nullptr},
    {21, 6, 21, 6, "SSN", Binary, nullptr},
    {21, 5, 21, 5, "MO", Binary, nullptr},
    {21, 4, 21, 0, "Reserved", Hex, nullptr},
    {22, 7, 22, 4, "Reserved", Hex, nullptr},
    {22, 3, 22, 0, "SPC", Hex, nullptr},
    {23, 7, 23, 0, "Write Compensation", Hex, nullptr},
    {24, 7, 24, 0, "Head Load Delay", HexDecimal, nullptr},
    {25, 7, 25, 0, "Head Unload Delay", HexDecimal, nullptr},
    {26, 7, 26, 4, "PIN 34", Binary, nullptr},
    {26, 3, 26, 0, "PIN 2", Binary, nullptr},
    {27, 7, 27, 4, "PIN 4", Binary, nullptr},
    {27, 3, 27, 0, "PIN 1", Binary, nullptr},
    {28, 7, 29, 0, "Medium Rotation Rate", HexDecimal, nullptr},
    {30, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kVerifyErrorRecoveryPage[] = {
    {2, 7, 2, 4, "Reserved", Hex, nullptr},
    {2, 3, 2, 3, "EER", Binary, nullptr},
    {2, 2, 2, 2, "Post Error (PER)", Binary, nullptr},
    {2, 1, 2, 1, "Disable Transfer on Error (DTE)", Binary, nullptr},
    {2, 0, 2, 0, "Disable Correction (DCR)", Binary, nullptr},
    {3, 7, 3, 0, "Verify Retry Count", HexDecimal, nullptr},
    {4, 7, 4, 0, "Verify Correction Span (Obsolete)", HexDecimal, nullptr},
    {5, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 11, 0, "Verify Recovery Time Limit", Hex, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kCachingPage[] = {
    {2, 7, 2, 7, "IC", Binary, nullptr},
    {2, 6, 2, 6, "ABPF", Binary, nullptr},
    {2, 5, 2, 5, "CAP", Binary, nullptr},
    {2, 4, 2, 4, "DISC", Binary, nullptr},
    {2, 3, 2, 3, "SIZE", Binary, nullptr},
    {2, 2, 2, 2, "WCE", Binary, nullptr},
    {2, 1, 2, 1, "MF", Binary, nullptr},
    {2, 0, 2, 0, "RCD", Binary, nullptr},
    {3, 7, 3, 4, "Demand Read Retention Priority", Hex, nullptr},
    {3, 3, 3, 0, "Write Retention Priority", Hex, nullptr},
    {4, 7, 5, 0, "Disable Pre-Fetch Transfer Length", HexDecimal, nullptr},
    {6, 7, 7, 0, "Minimum Pre-Fetch", HexDecimal, nullptr},
    {8, 7, 9, 0, "Maximum Pre-Fetch", HexDecimal, nullptr},
    {10, 7, 11, 0, "Maximum Pre-Fetch Ceiling", HexDecimal, nullptr},
    {12, 7, 12, 7, "FSW", Binary, nullptr},
    {12, 6, 12, 6, "LBCSS", Binary, nullptr},
    {12, 5, 12, 5, "DRA", Binary, nullptr},
    {12, 4, 12, 3, "Vendor Specific", Binary, nullptr},
    {12, 2, 12, 1, "SYNC_PROG", Binary, nullptr},
    {12, 0, 12, 0, "NV_DIS", Binary, nullptr},
    {13, 7, 13, 0, "Number of Cache Segments", HexDecimal, nullptr},
    {14, 7, 15, 0, "Cache Segment Size", HexDecimal, nullptr},
    {16, 7, 16, 0, "Reserved", Hex, nullptr},
    {17, 7, 19, 0, "Non-Cache Segment Size (Obsolete)", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kMediumTypesPage[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 0, "Medium Type One Supported", Enumerated, kFlexibleMediumNames},
    {5, 7, 5, 0, "Medium Type Two Supported", Enumerated, kFlexibleMediumNames},
    {6, 7, 6, 0, "Medium Type Three Supported", Enumerated, kFlexibleMediumNames},
    {7, 7, 7, 0, "Medium Type Four Supported", Enumerated, kFlexibleMediumNames},
    kFieldTableEnd,
};

const FieldTableEntry kOpticalMediumTypesPage[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 0, "Medium Type One Supported", Enumerated, kOpticalMediumNames},
    {5, 7, 5, 0, "Medium Type Two Supported", Enumerated, kOpticalMediumNames},
    {6, 7, 6, 0, "Medium Type Three Supported", Enumerated, kOpticalMediumNames},
    {7, 7, 7, 0, "Medium Type Four Supported", Enumerated, kOpticalMediumNames},
    kFieldTableEnd,
};

const FieldTableEntry kNotchPage[] = {
    {2, 7, 2, 7, "ND", Binary, nullptr},
    {2, 6, 2, 6, "LPN", Binary, nullptr},
    {2, 5, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 5, 0, "Maximum Number of Notches", HexDecimal, nullptr},
    {6, 7, 7, 0, "Active Notch", HexDecimal, nullptr},
    {8, 7, 11, 0, "Starting Boundary", HexDecimal, nullptr},
    {12, 7, 15, 0, "Ending Boundary", HexDecimal, nullptr},
    {16, 7, 23, 0, "Pages Notched", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kXorControlPage[] = {
    {2, 7, 2, 2, "Reserved", Hex, nullptr},
    {2, 1, 2, 1, "XORDIS", Binary, nullptr},
    {2, 0, 2, 0, "Reserved", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 7, 0, "Maximum XOR Write Size", HexDecimal, nullptr},
    {8, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 15, 0, "Maximum Regenerate Size (Obsolete)", HexDecimal, nullptr},
    {16, 7, 19, 0, "Maximum Rebuild Transfer Size (Obsolete)", HexDecimal, nullptr},
    {20, 7, 21, 0, "Reserved", Hex, nullptr},
    {22, 7, 23, 0, "Rebuild Delay (Obsolete)", HexDecimal, nullptr},
    kFieldTableEnd,
};

const FieldTableEntry kRemovableBlockAccessPage[] = {
    {2, 7, 2, 7, "SFLP", Binary, nullptr},
    {2, 6, 2, 6, "SRFP", Binary, nullptr},
    {2, 5, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 7, "NCD", Binary, nullptr},
    {3, 6, 3, 6, "SML", Binary, nullptr},
    {3, 5, 3, 3, "Reserved", Hex, nullptr},
    {3, 2, 3, 0, "TLUN", Hex, nullptr},
    {4, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

void DecodeFlexibleDiskBody(ModePageDecode& page) {
    if (!page.Holds(page.offset + 3))
        return;
    const auto rate = static_cast<uint32_t>(page.view.ReadAt(1, page.offset + 2, 2));
    // FFFFh is not a rate.
    if (rate == 0xFFFF)
        return;
    if (CLSFieldWnd* field = FindField(page.fields, page.offset + 2, 7))
        field->m_strValue += StringPrintf(" - %u kbit/second", rate);
}

// The registry row of the page gives the layout; page 00h of IBM and Hitachi Ultrastar disks has
// a vendor layout; every other page is shown as raw chunks.
void CLSPluginType0::DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                                    int32_t highlight) {
    DecodeModePageHeader(*this, fields, isData, pageOffset, highlight);
    if (isData != 1 || pageOffset == 0 || !Holds(1, pageOffset))
        return;
    ModePageDecode page(*this, fields, pageOffset, highlight);
    if (!page.hasLength || page.length == 0)
        return;
    const ModePageRow* row = FindModePageLayout(m_nDeviceType, page.page, page.subpageFormat, page.subpage);
    if (row != nullptr && row->decoder == kCommandDecoder) {
        if (row->layout != nullptr)
            page.AddLayout(row->layout);
        if (row->body != nullptr)
            row->body(page);
        return;
    }
    // The vendors number their page 00h in the page_0 range whatever the SPF bit says.
    if (page.page == 0x00) {
        const char* vendorName = nullptr;
        const FieldTableEntry* layout = nullptr;
        if (IsIbmVendor(m_strVendorId)) {
            vendorName = "IBM Vendor Unique Page %02Xh";
            layout = kIbmVendorPage;
        } else if (IsHitachiHusDisk()) {
            vendorName = "Hitachi Ultrastar Vendor Unique Page %02Xh";
            layout = kHitachiVendorPage;
        }
        if (layout != nullptr) {
            if (CLSFieldWnd* field = FindField(fields, pageOffset, 5))
                field->m_strValue = StringPrintf(vendorName, 0);
            page.AddLayout(layout);
            return;
        }
    }
    const int32_t first = pageOffset + page.headerLength;
    const int32_t last = pageOffset + page.headerLength + page.length - 1;
    AddRepeatedFields(fields, page.view, first, last, "Page Data", 4, highlight);
}

} // namespace DatabaseEngine
