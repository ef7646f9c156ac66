// GET CONFIGURATION (MMC-6): the CDB, the feature header and the walk over the feature
// descriptors, each laid out by the catalogue of feature codes and versions that the Mt. Fuji
// (SFF-8090), MMC-4, MMC-5, MMC-6 and BDXL revisions define, and checked against the revision that
// defines it and against what the drive reports elsewhere.
#include "disklens/DeviceQuery.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "types/MultimediaCommands.h"
#include "types/MultimediaValues.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace DatabaseEngine {

namespace {

// Names for the two-bit Requested Type field in byte 1, bits 1..0 of the CDB; value 3 has no entry
// here.
constexpr ValueName kRequestedTypeNames[] = {
    {0x0, "Logical Unit shall return the Feature Header and all Feature Descriptors supported by the "
          "Logical Unit whether or not they are currently active."},
    {0x1, "Feature Header and only those Feature Descriptors that have their Current bit set shall be "
          "returned."},
    {0x2, "Exactly one Feature Header and zero or more Feature Descriptors be returned."},
    kValueNameEnd,
};

// GET CONFIGURATION CDB layout, decoded from source 0 by DecodeGetConfiguration after the
// operation code fields. Each entry gives a first byte and bit, a last byte and bit, a name, a
// display kind and an optional value-name table. Here Starting Feature Number spans bytes 2..3 and
// Allocation Length bytes 7..8, the same kind of span the descriptor tables below use.
constexpr FieldTableEntry kGetConfigurationCdb[] = {
    {1, 1, 1, 0, "Requested Type", Enumerated, kRequestedTypeNames},
    {2, 7, 3, 0, "Starting Feature Number", Enumerated, kFeatureNames},
    {7, 7, 8, 0, "Allocation Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Feature header at the start of the returned data: the four-byte Data Length at bytes 0..3 and
// the Current Profile at bytes 6..7, with no entry for bytes 4..5. DecodeConfigurationData lays it
// out and then reads the same four length bytes itself to check them.
constexpr FieldTableEntry kFeatureHeader[] = {
    {0, 7, 3, 0, "Feature Header Data Length", HexDecimal, nullptr},
    {6, 7, 7, 0, "Current Profile", Enumerated, kProfileNames},
    kFieldTableEnd,
};

// Header shared by every feature descriptor, laid out at each descriptor's offset g by
// CFeatureWalk::Decode. Version takes bits 5..2 of byte 2, which is why Decode shifts that byte
// right by two and masks it with 0x0F. Decode then finds the Feature Code, Version and Additional
// Length fields again by their first byte and bit.
constexpr FieldTableEntry kFeatureDescriptorHeader[] = {
    {0, 7, 1, 0, "Feature Code", Enumerated, kFeatureNames},
    {2, 7, 2, 6, "Reserved", Hex, nullptr},
    {2, 5, 2, 2, "Version", Hex, nullptr},
    {2, 1, 2, 1, "Persistent", Binary, nullptr},
    {2, 0, 2, 0, "Current", Binary, nullptr},
    {3, 7, 3, 0, "Additional Length", HexDecimal, nullptr},
    kFieldTableEnd,
};

// One two-byte profile number of the OSSC feature, renamed by its ordinal once laid out.
constexpr FieldTableEntry kOsscProfile[] = {
    {0, 7, 1, 0, "Profile Number", Enumerated, kProfileNames},
    kFieldTableEnd,
};

// The descriptor layouts, positions relative to the feature descriptor's first byte (to the
// profile descriptor for the Profile List, to the entry for the DCB entries).
// "Profile List" version 0
constexpr FieldTableEntry kFeature0000V0[] = {
    {0, 7, 1, 0, "Profile Number", Enumerated, kProfileNames},
    {2, 7, 2, 1, "Reserved", Hex, nullptr},
    {2, 0, 2, 0, "CurrentP", Binary, nullptr},
    {3, 7, 3, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// Values for the four-byte Physical Interface Standard of the Core feature. Value 7 is the one
// CheckBody expects for one product (kSerialAtapi), and 0xFFFF is the only named value above 8.
constexpr ValueName kPhysicalInterfaceNames[] = {
    {0x0, "Unspecified"}, {0x1, "SCSI Family"},      {0x2, "ATAPI"},      {0x3, "IEEE 1394 - 1995"},
    {0x4, "IEEE 1394A"},  {0x5, "Fibre Channel"},    {0x6, "IEEE 1394B"}, {0x7, "Serial ATAPI"},
    {0x8, "USB"},         {0xFFFF, "Vendor Unique"}, kValueNameEnd};
// "Core" version 0
constexpr FieldTableEntry kFeature0001V0[] = {
    {4, 7, 7, 0, "Physical Interface Standard", Enumerated, kPhysicalInterfaceNames},
    kFieldTableEnd,
};
// "Core" version 1
constexpr FieldTableEntry kFeature0001V1[] = {
    {4, 7, 7, 0, "Physical Interface Standard", Enumerated, kPhysicalInterfaceNames},
    {8, 7, 8, 1, "Reserved", Hex, nullptr},
    {8, 0, 8, 0, "DBEvent", Binary, nullptr},
    {9, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Core" version 2
constexpr FieldTableEntry kFeature0001V2[] = {
    {4, 7, 7, 0, "Physical Interface Standard", Enumerated, kPhysicalInterfaceNames},
    {8, 7, 8, 2, "Reserved", Hex, nullptr},
    {8, 1, 8, 1, "INQ2", Binary, nullptr},
    {8, 0, 8, 0, "DBEvent", Binary, nullptr},
    {9, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Morphing" version 0
constexpr FieldTableEntry kFeature0002V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "Async", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Morphing" version 1
constexpr FieldTableEntry kFeature0002V1[] = {
    {4, 7, 4, 2, "Reserved", Hex, nullptr},
    {4, 1, 4, 1, "OCEvent", Binary, nullptr},
    {4, 0, 4, 0, "Async", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// Values of the three-bit Loading Mechanism Type in byte 4, bits 7..5 of the Removable Medium
// feature; 3, 6 and 7 have no entry.
constexpr ValueName kLoadingMechanismNames[] = {{0x0, "Caddy/Slot type loading mechanism"},
                                                {0x1, "Tray type loading mechanism"},
                                                {0x2, "Pop-up type loading mechanism"},
                                                {0x4, "Embedded changer with individually changeable discs"},
                                                {0x5, "Embedded changer using a magazine mechanism"},
                                                kValueNameEnd};
// "Removable Medium" version 0
constexpr FieldTableEntry kFeature0003V0[] = {
    {4, 7, 4, 5, "Loading Mechanism Type", Enumerated, kLoadingMechanismNames},
    {4, 4, 4, 4, "Reserved", Binary, nullptr},
    {4, 3, 4, 3, "Eject", Binary, nullptr},
    {4, 2, 4, 2, "PvntJmpr", Binary, nullptr},
    {4, 1, 4, 1, "Reserved", Binary, nullptr},
    {4, 0, 4, 0, "Lock", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Removable Medium" version 1
constexpr FieldTableEntry kFeature0003V1[] = {
    {4, 7, 4, 5, "Loading Mechanism Type", Enumerated, kLoadingMechanismNames},
    {4, 4, 4, 4, "Load", Binary, nullptr},
    {4, 3, 4, 3, "Eject", Binary, nullptr},
    {4, 2, 4, 2, "PvntJmpr", Binary, nullptr},
    {4, 1, 4, 1, "Reserved", Binary, nullptr},
    {4, 0, 4, 0, "Lock", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Removable Medium" version 2
constexpr FieldTableEntry kFeature0003V2[] = {
    {4, 7, 4, 5, "Loading Mechanism Type", Enumerated, kLoadingMechanismNames},
    {4, 4, 4, 4, "Load", Binary, nullptr},
    {4, 3, 4, 3, "Eject", Binary, nullptr},
    {4, 2, 4, 2, "PvntJmpr", Binary, nullptr},
    {4, 1, 4, 1, "DBML", Binary, nullptr},
    {4, 0, 4, 0, "Lock", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Write Protect" version 0
constexpr FieldTableEntry kFeature0004V0[] = {
    {4, 7, 4, 2, "Reserved", Hex, nullptr},
    {4, 1, 4, 1, "SPWP", Binary, nullptr},
    {4, 0, 4, 0, "SSWPP", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Write Protect" version 1
constexpr FieldTableEntry kFeature0004V1[] = {
    {4, 7, 4, 3, "Reserved", Hex, nullptr}, {4, 2, 4, 2, "WDCB", Binary, nullptr},
    {4, 1, 4, 1, "SPWP", Binary, nullptr},  {4, 0, 4, 0, "SSWPP", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr}, kFieldTableEnd,
};
// "Write Protect" version 2
constexpr FieldTableEntry kFeature0004V2[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 3, "DWP", Binary, nullptr},
    {4, 2, 4, 2, "WDCB", Binary, nullptr},
    {4, 1, 4, 1, "SPWP", Binary, nullptr},
    {4, 0, 4, 0, "SSWPP", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Random Readable" version 0
constexpr FieldTableEntry kFeature0010V0[] = {
    {4, 7, 7, 0, "Logical Block Size", HexDecimal, nullptr},
    {8, 7, 9, 0, "Blocking", HexDecimal, nullptr},
    {10, 7, 10, 1, "Reserved", Hex, nullptr},
    {10, 0, 10, 0, "PP", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "CD Read" version 1
constexpr FieldTableEntry kFeature001EV1[] = {
    {4, 7, 4, 2, "Reserved", Binary, nullptr},
    {4, 1, 4, 1, "C2 Flags", Binary, nullptr},
    {4, 0, 4, 0, "CD-Text", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "CD Read" version 2
constexpr FieldTableEntry kFeature001EV2[] = {
    {4, 7, 4, 7, "DAP", Binary, nullptr},      {4, 6, 4, 2, "Reserved", Binary, nullptr},
    {4, 1, 4, 1, "C2 Flags", Binary, nullptr}, {4, 0, 4, 0, "CD-Text", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},    kFieldTableEnd,
};
// "DVD Read" version 1
constexpr FieldTableEntry kFeature001FV1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "MULTI110", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 1, "Reserved", Hex, nullptr},
    {6, 0, 6, 0, "Dual-R", Binary, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "DVD Read" version 2
constexpr FieldTableEntry kFeature001FV2[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},   {4, 0, 4, 0, "MULTI110", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},   {6, 7, 6, 2, "Reserved", Hex, nullptr},
    {6, 1, 6, 1, "Dual-RW", Binary, nullptr}, {6, 0, 6, 0, "Dual-R", Binary, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},   kFieldTableEnd,
};
// "Random Writable" version 0
constexpr FieldTableEntry kFeature0020V0[] = {
    {4, 7, 7, 0, "Last Logical Block Address", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "Random Writable" version 1
constexpr FieldTableEntry kFeature0020V1[] = {
    {4, 7, 7, 0, "Last Logical Block Address", HexDecimal, nullptr},
    {8, 7, 11, 0, "Logical Block Size", HexDecimal, nullptr},
    {12, 7, 13, 0, "Blocking", HexDecimal, nullptr},
    {14, 7, 14, 1, "Reserved", Hex, nullptr},
    {14, 0, 14, 0, "PP", Binary, nullptr},
    {15, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Incremental Streaming Writable" version 0
constexpr FieldTableEntry kFeature0021V0[] = {
    {4, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Number of Link Sizes", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "Incremental Streaming Writable" version 1
constexpr FieldTableEntry kFeature0021V1[] = {
    {4, 7, 5, 0, "Data Block Type Supported", Binary, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Number of Link Sizes", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "Incremental Streaming Writable" version 2
constexpr FieldTableEntry kFeature0021V2[] = {
    {4, 7, 5, 0, "Data Block Type Supported", Binary, nullptr},
    {6, 7, 6, 1, "Reserved", Hex, nullptr},
    {6, 0, 6, 0, "Zero Loss Linking Capable (BUF)", Binary, nullptr},
    {7, 7, 7, 0, "Number of Link Sizes", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "Incremental Streaming Writable" version 3
constexpr FieldTableEntry kFeature0021V3[] = {
    {4, 7, 5, 0, "Data Block Type Supported", Binary, nullptr},
    {6, 7, 6, 3, "Reserved", Hex, nullptr},
    {6, 2, 6, 2, "TRIO", Binary, nullptr},
    {6, 1, 6, 1, "ARSV", Binary, nullptr},
    {6, 0, 6, 0, "Zero Loss Linking Capable (BUF)", Binary, nullptr},
    {7, 7, 7, 0, "Number of Link Sizes", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "Formattable" version 1
constexpr FieldTableEntry kFeature0023V1[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},   {4, 3, 4, 3, "RENoSA", Binary, nullptr},
    {4, 2, 4, 2, "Expand", Binary, nullptr},  {4, 1, 4, 1, "QCert", Binary, nullptr},
    {4, 0, 4, 0, "Cert", Binary, nullptr},    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},   {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 1, "Reserved", Hex, nullptr},   {8, 0, 8, 0, "RRM", Binary, nullptr},
    {9, 7, 9, 0, "Reserved", Hex, nullptr},   {10, 7, 10, 0, "Reserved", Hex, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr}, kFieldTableEnd,
};
// "Formattable" version 2
constexpr FieldTableEntry kFeature0023V2[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 3, "RENoSA", Binary, nullptr},
    {4, 2, 4, 2, "Expand", Binary, nullptr},
    {4, 1, 4, 1, "QCert", Binary, nullptr},
    {4, 0, 4, 0, "Cert", Binary, nullptr},
    {5, 7, 5, 7, "FRF", Binary, nullptr},
    {5, 6, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 1, "Reserved", Hex, nullptr},
    {8, 0, 8, 0, "RRM", Binary, nullptr},
    {9, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 10, 0, "Reserved", Hex, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Hardware Defect Management" version 1
constexpr FieldTableEntry kFeature0024V1[] = {
    {4, 7, 4, 7, "SSA", Binary, nullptr},
    {4, 6, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Write Once" version 0
constexpr FieldTableEntry kFeature0025V0[] = {
    {4, 7, 7, 0, "Logical Block Size", HexDecimal, nullptr},
    {8, 7, 9, 0, "Blocking", HexDecimal, nullptr},
    {10, 7, 10, 1, "Reserved", Hex, nullptr},
    {10, 0, 10, 0, "PP", Binary, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "CD-RW CAV Write" version 0
constexpr FieldTableEntry kFeature0027V0[] = {
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "MRW" version 0
constexpr FieldTableEntry kFeature0028V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "CD Write", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "MRW" version 1
constexpr FieldTableEntry kFeature0028V1[] = {
    {4, 7, 4, 3, "Reserved", Hex, nullptr},     {4, 2, 4, 2, "DVD+ Write", Binary, nullptr},
    {4, 1, 4, 1, "DVD+ Read", Binary, nullptr}, {4, 0, 4, 0, "CD Write", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},     kFieldTableEnd,
};
// "Enhanced Defect Reporting" version 0
constexpr FieldTableEntry kFeature0029V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "DRT-DM", Binary, nullptr},
    {5, 7, 5, 0, "Number of DBI Cache Zones", HexDecimal, nullptr},
    {6, 7, 7, 0, "Number of Entries", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "DVD+RW" version 0
constexpr FieldTableEntry kFeature002AV0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "Write", Binary, nullptr},
    {5, 7, 5, 2, "Reserved", Hex, nullptr},
    {5, 1, 5, 1, "Quick Start", Binary, nullptr},
    {5, 0, 5, 0, "Close Only", Binary, nullptr},
    {6, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "DVD+R" version 0
constexpr FieldTableEntry kFeature002BV0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "Write", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Rigid Restricted Overwrite" version 0
constexpr FieldTableEntry kFeature002CV0[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 3, "DSDG", Binary, nullptr},
    {4, 2, 4, 2, "DSDR", Binary, nullptr},
    {4, 1, 4, 1, "Intermediate", Binary, nullptr},
    {4, 0, 4, 0, "Blank", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "CD Track at Once" version 0
constexpr FieldTableEntry kFeature002DV0[] = {
    {4, 7, 4, 5, "Reserved", Hex, nullptr},
    {4, 4, 4, 4, "R-W Raw", Binary, nullptr},
    {4, 3, 4, 3, "R-W Pack", Binary, nullptr},
    {4, 2, 4, 2, "Test Write", Binary, nullptr},
    {4, 1, 4, 1, "CD-RW", Binary, nullptr},
    {4, 0, 4, 0, "R-W Sub-code", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Data Block Type Supported", Binary, nullptr},
    kFieldTableEnd,
};
// "CD Track at Once" version 1
constexpr FieldTableEntry kFeature002DV1[] = {
    {4, 7, 4, 7, "Reserved", Binary, nullptr},
    {4, 6, 4, 6, "Zero Loss Linking Capable (BUF)", Binary, nullptr},
    {4, 5, 4, 5, "Reserved", Binary, nullptr},
    {4, 4, 4, 4, "R-W Raw", Binary, nullptr},
    {4, 3, 4, 3, "R-W Pack", Binary, nullptr},
    {4, 2, 4, 2, "Test Write", Binary, nullptr},
    {4, 1, 4, 1, "CD-RW", Binary, nullptr},
    {4, 0, 4, 0, "R-W Sub-code", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Data Type Supported", Binary, nullptr},
    kFieldTableEnd,
};
// "CD Mastering" version 0
constexpr FieldTableEntry kFeature002EV0[] = {
    {4, 7, 4, 6, "Reserved", Binary, nullptr},
    {4, 5, 4, 5, "SAO", Binary, nullptr},
    {4, 4, 4, 4, "Raw Multisession (RAW MS)", Binary, nullptr},
    {4, 3, 4, 3, "Raw Write (RAW)", Binary, nullptr},
    {4, 2, 4, 2, "Test Write", Binary, nullptr},
    {4, 1, 4, 1, "CD-RW", Binary, nullptr},
    {4, 0, 4, 0, "R-W", Binary, nullptr},
    {5, 7, 7, 0, "Maximum Cue Sheet Length", Hex, nullptr},
    kFieldTableEnd,
};
// "CD Mastering" version 1
constexpr FieldTableEntry kFeature002EV1[] = {
    {4, 7, 4, 7, "Reserved", Binary, nullptr},
    {4, 6, 4, 6, "Zero Loss Linking Capable (BUF)", Binary, nullptr},
    {4, 5, 4, 5, "SAO", Binary, nullptr},
    {4, 4, 4, 4, "Raw Multisession (RAW MS)", Binary, nullptr},
    {4, 3, 4, 3, "Raw Write (RAW)", Binary, nullptr},
    {4, 2, 4, 2, "Test Write", Binary, nullptr},
    {4, 1, 4, 1, "CD-RW", Binary, nullptr},
    {4, 0, 4, 0, "R-W", Binary, nullptr},
    {5, 7, 7, 0, "Maximum Cue Sheet Length", Hex, nullptr},
    kFieldTableEnd,
};
// "DVD-R/-RW Write" version 0
constexpr FieldTableEntry kFeature002FV0[] = {
    {4, 7, 4, 7, "Reserved", Binary, nullptr},
    {4, 6, 4, 6, "BUF", Binary, nullptr},
    {4, 5, 4, 3, "Reserved", Hex, nullptr},
    {4, 2, 4, 2, "Test Write", Binary, nullptr},
    {4, 1, 4, 0, "Reserved", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "DVD-R/-RW Write" version 1
constexpr FieldTableEntry kFeature002FV1[] = {
    {4, 7, 4, 7, "Reserved", Binary, nullptr}, {4, 6, 4, 6, "BUF", Binary, nullptr},
    {4, 5, 4, 3, "Reserved", Hex, nullptr},    {4, 2, 4, 2, "Test Write", Binary, nullptr},
    {4, 1, 4, 1, "DVD-RW", Binary, nullptr},   {4, 0, 4, 0, "Reserved", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},    kFieldTableEnd,
};
// "DVD-R/-RW Write" version 2
constexpr FieldTableEntry kFeature002FV2[] = {
    {4, 7, 4, 7, "Reserved", Binary, nullptr},
    {4, 6, 4, 6, "BUF", Binary, nullptr},
    {4, 5, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 3, "RDL", Binary, nullptr},
    {4, 2, 4, 2, "Test Write", Binary, nullptr},
    {4, 1, 4, 1, "DVD-RW", Binary, nullptr},
    {4, 0, 4, 0, "Reserved", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "DDCD-R Write" version 0
constexpr FieldTableEntry kFeature0031V0[] = {
    {4, 7, 4, 3, "Reserved", Hex, nullptr},
    {4, 2, 4, 2, "TestWR", Binary, nullptr},
    {4, 1, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "DDCD-RW Write" version 0
constexpr FieldTableEntry kFeature0032V0[] = {
    {4, 7, 4, 2, "Reserved", Hex, nullptr},
    {4, 1, 4, 1, "Intermediate", Binary, nullptr},
    {4, 0, 4, 0, "Blank", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Layer Jump Recording" version 0
constexpr FieldTableEntry kFeature0033V0[] = {
    {4, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Number of Link Sizes", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "LJ Rigid Restricted Overwrite" version 0
constexpr FieldTableEntry kFeature0034V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "CLJB", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Buffer Block Size", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "CD-RW Media Write Support" version 0
constexpr FieldTableEntry kFeature0037V0[] = {
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 7, "Subtype7", Binary, nullptr},
    {5, 6, 5, 6, "Subtype6", Binary, nullptr},
    {5, 5, 5, 5, "Subtype5", Binary, nullptr},
    {5, 4, 5, 4, "Subtype4", Binary, nullptr},
    {5, 3, 5, 3, "Subtype3", Binary, nullptr},
    {5, 2, 5, 2, "Subtype2", Binary, nullptr},
    {5, 1, 5, 1, "Subtype1", Binary, nullptr},
    {5, 0, 5, 0, "Subtype0", Binary, nullptr},
    {6, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "BD-R POW" version 0
constexpr FieldTableEntry kFeature0038V0[] = {
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "DVD+RW Dual Layer" version 0
constexpr FieldTableEntry kFeature003AV0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "Write", Binary, nullptr},
    {5, 7, 5, 2, "Reserved", Hex, nullptr},
    {5, 1, 5, 1, "Quick Start", Binary, nullptr},
    {5, 0, 5, 0, "Close Only", Binary, nullptr},
    {6, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "DVD+R Dual Layer" version 0
constexpr FieldTableEntry kFeature003BV0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "Write", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "BD Read" version 0
constexpr FieldTableEntry kFeature0040V0[] = {
    {4, 7, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 9, 3, "Reserved", Hex, nullptr},
    {9, 2, 9, 2, "RE2", Binary, nullptr},
    {9, 1, 9, 1, "RE1", Binary, nullptr},
    {9, 0, 9, 0, "Reserved", Binary, nullptr},
    {10, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 16, 0, "Reserved", Hex, nullptr},
    {17, 7, 17, 2, "Reserved", Hex, nullptr},
    {17, 1, 17, 1, "R", Binary, nullptr},
    {17, 0, 17, 0, "Reserved", Binary, nullptr},
    {18, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 24, 0, "Reserved", Hex, nullptr},
    {25, 7, 25, 2, "Reserved", Hex, nullptr},
    {25, 1, 25, 1, "ROM", Binary, nullptr},
    {25, 0, 25, 0, "Reserved", Binary, nullptr},
    {26, 7, 31, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "BD Read" version 1
constexpr FieldTableEntry kFeature0040V1[] = {
    {4, 0, 4, 0, "BCA Read", Binary, nullptr},   {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},      {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},      {8, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 9, 3, "Reserved", Hex, nullptr},      {9, 2, 9, 2, "RE2", Binary, nullptr},
    {9, 1, 9, 1, "RE1", Binary, nullptr},        {9, 0, 9, 0, "Reserved", Binary, nullptr},
    {10, 7, 15, 0, "Reserved", Hex, nullptr},    {16, 7, 16, 0, "Reserved", Hex, nullptr},
    {17, 7, 17, 2, "Reserved", Hex, nullptr},    {17, 1, 17, 1, "R", Binary, nullptr},
    {17, 0, 17, 0, "Reserved", Binary, nullptr}, {18, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 24, 0, "Reserved", Hex, nullptr},    {25, 7, 25, 2, "Reserved", Hex, nullptr},
    {25, 1, 25, 1, "ROM", Binary, nullptr},      {25, 0, 25, 0, "Reserved", Binary, nullptr},
    {26, 7, 31, 0, "Reserved", Hex, nullptr},    kFieldTableEnd,
};
// "BD Read" version 2
constexpr FieldTableEntry kFeature0040V2[] = {
    {4, 0, 4, 0, "BCA Read", Binary, nullptr},   {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},      {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},      {8, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 9, 4, "Reserved", Hex, nullptr},      {9, 3, 9, 3, "RE3", Binary, nullptr},
    {9, 2, 9, 2, "RE2", Binary, nullptr},        {9, 1, 9, 1, "RE1", Binary, nullptr},
    {9, 0, 9, 0, "Reserved", Binary, nullptr},   {10, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 16, 0, "Reserved", Hex, nullptr},    {17, 7, 17, 3, "Reserved", Hex, nullptr},
    {17, 2, 17, 2, "R2", Binary, nullptr},       {17, 1, 17, 1, "R", Binary, nullptr},
    {17, 0, 17, 0, "Reserved", Binary, nullptr}, {18, 7, 23, 0, "Reserved", Hex, nullptr},
    {24, 7, 24, 0, "Reserved", Hex, nullptr},    {25, 7, 25, 2, "Reserved", Hex, nullptr},
    {25, 1, 25, 1, "ROM", Binary, nullptr},      {25, 0, 25, 0, "Reserved", Binary, nullptr},
    {26, 7, 31, 0, "Reserved", Hex, nullptr},    kFieldTableEnd,
};
// "BD Write" version 0
constexpr FieldTableEntry kFeature0041V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},    {4, 0, 4, 0, "SVNR", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},    {8, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 9, 3, "Reserved", Hex, nullptr},    {9, 2, 9, 2, "RE2", Binary, nullptr},
    {9, 1, 9, 0, "Reserved", Binary, nullptr}, {10, 7, 15, 0, "Reserved", Hex, nullptr},
    {16, 7, 16, 0, "Reserved", Hex, nullptr},  {17, 7, 17, 2, "Reserved", Hex, nullptr},
    {17, 1, 17, 1, "R", Binary, nullptr},      {17, 0, 17, 0, "Reserved", Binary, nullptr},
    {18, 7, 23, 0, "Reserved", Hex, nullptr},  kFieldTableEnd,
};
// "BD Write" version 1
constexpr FieldTableEntry kFeature0041V1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},   {4, 0, 4, 0, "SVNR", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},   {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},   {8, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 9, 4, "Reserved", Hex, nullptr},   {9, 3, 9, 3, "RE3", Binary, nullptr},
    {9, 2, 9, 2, "RE2", Binary, nullptr},     {9, 1, 9, 0, "Reserved", Binary, nullptr},
    {10, 7, 15, 0, "Reserved", Hex, nullptr}, {16, 7, 16, 0, "Reserved", Hex, nullptr},
    {17, 7, 17, 3, "Reserved", Hex, nullptr}, {17, 2, 17, 2, "R2", Binary, nullptr},
    {17, 1, 17, 1, "R", Binary, nullptr},     {17, 0, 17, 0, "Reserved", Binary, nullptr},
    {18, 7, 23, 0, "Reserved", Hex, nullptr}, kFieldTableEnd,
};
// "HD DVD Read" version 0
constexpr FieldTableEntry kFeature0050V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "HD DVD-R", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 1, "Reserved", Hex, nullptr},
    {6, 0, 6, 0, "HD DVD-RAM", Binary, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "HD DVD Read" version 1
constexpr FieldTableEntry kFeature0050V1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "HD DVD-R SL", Binary, nullptr},
    {5, 7, 5, 1, "Reserved", Hex, nullptr},
    {5, 0, 5, 0, "HD DVD-R DL", Binary, nullptr},
    {6, 7, 6, 1, "Reserved", Hex, nullptr},
    {6, 0, 6, 0, "HD DVD-RAM", Binary, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 1, "Reserved", Hex, nullptr},
    {8, 0, 8, 0, "HD DVD-RW SL", Binary, nullptr},
    {9, 7, 9, 1, "Reserved", Hex, nullptr},
    {9, 0, 9, 0, "HD DVD-RW DL", Binary, nullptr},
    {10, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "HD DVD Write" version 0
constexpr FieldTableEntry kFeature0051V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "HD DVD-R", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 1, "Reserved", Hex, nullptr},
    {6, 0, 6, 0, "HD DVD-RAM", Binary, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "HD DVD Write" version 1
constexpr FieldTableEntry kFeature0051V1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "HD DVD-R SL", Binary, nullptr},
    {5, 7, 5, 1, "Reserved", Hex, nullptr},
    {5, 0, 5, 0, "HD DVD-R DL", Binary, nullptr},
    {6, 7, 6, 1, "Reserved", Hex, nullptr},
    {6, 0, 6, 0, "HD DVD-RAM", Binary, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 1, "Reserved", Hex, nullptr},
    {8, 0, 8, 0, "HD DVD-RW SL", Binary, nullptr},
    {9, 7, 9, 1, "Reserved", Hex, nullptr},
    {9, 0, 9, 0, "HD DVD-RW DL", Binary, nullptr},
    {10, 7, 11, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "HD DVD-RW Fragment Recording" version 0
constexpr FieldTableEntry kFeature0052V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "BGP", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Hybrid Disc" version 0
constexpr FieldTableEntry kFeature0080V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr}, {4, 0, 4, 0, "RI", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr}, {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr}, kFieldTableEnd,
};
// "Power Management" version 1
constexpr FieldTableEntry kFeature0100V1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "ZPS", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "S.M.A.R.T." version 0
constexpr FieldTableEntry kFeature0101V0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "PP", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Embedded Changer" version 0
constexpr FieldTableEntry kFeature0102V0[] = {
    {4, 7, 4, 5, "Reserved", Hex, nullptr},
    {4, 4, 4, 4, "SCC", Binary, nullptr},
    {4, 3, 4, 3, "Reserved", Binary, nullptr},
    {4, 2, 4, 2, "SDP", Binary, nullptr},
    {4, 1, 4, 0, "Reserved", Hex, nullptr},
    {5, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 5, "Reserved", Hex, nullptr},
    {7, 4, 7, 0, "Highest Slot Number", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "CD Audio Analog Play" version 0
constexpr FieldTableEntry kFeature0103V0[] = {
    {4, 7, 4, 3, "Reserved", Hex, nullptr},
    {4, 2, 4, 2, "SCAN Command Supported", Binary, nullptr},
    {4, 1, 4, 1, "Separate Channel Mute Capable", Binary, nullptr},
    {4, 0, 4, 0, "Separate Channel Volume Capable", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Number of Volume Levels", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "Microcode Upgrade" version 1
constexpr FieldTableEntry kFeature0104V1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "M5", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Time-out" version 1
constexpr FieldTableEntry kFeature0105V1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "Group 3", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Unit Length (number of sectors)", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "DVD-CSS" version 0
constexpr FieldTableEntry kFeature0106V0[] = {
    {4, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "CSS Version", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "DVD-CSS" version 1
constexpr FieldTableEntry kFeature0106V1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "BLTC", Binary, nullptr},
    {5, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "CSS Version", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "Real Time Streaming" version 1
constexpr FieldTableEntry kFeature0107V1[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "SW", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Real Time Streaming" version 2
constexpr FieldTableEntry kFeature0107V2[] = {
    {4, 7, 4, 4, "Reserved", Hex, nullptr},
    {4, 3, 4, 3, "SCS", Binary, nullptr},
    {4, 2, 4, 2, "MP2A", Binary, nullptr},
    {4, 1, 4, 1, "WSPD", Binary, nullptr},
    {4, 0, 4, 0, "SW", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Real Time Streaming" version 3
constexpr FieldTableEntry kFeature0107V3[] = {
    {4, 7, 4, 5, "Reserved", Hex, nullptr}, {4, 4, 4, 4, "RBCB", Binary, nullptr},
    {4, 3, 4, 3, "SCS", Binary, nullptr},   {4, 2, 4, 2, "MP2A", Binary, nullptr},
    {4, 1, 4, 1, "WSPD", Binary, nullptr},  {4, 0, 4, 0, "SW", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr}, kFieldTableEnd,
};
// "Real Time Streaming" version 5
constexpr FieldTableEntry kFeature0107V5[] = {
    {4, 7, 4, 6, "Reserved", Hex, nullptr},
    {4, 5, 4, 5, "SMP", Binary, nullptr},
    {4, 4, 4, 4, "RBCB", Binary, nullptr},
    {4, 3, 4, 3, "SCS", Binary, nullptr},
    {4, 2, 4, 2, "MP2A", Binary, nullptr},
    {4, 1, 4, 1, "WSPD", Binary, nullptr},
    {4, 0, 4, 0, "SW", Binary, nullptr},
    {5, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Drive Serial Number" version 0
constexpr FieldTableEntry kFeature0108V0[] = {
    {4, 7, 4, 0, "Serial Number", Ascii, nullptr},
    kFieldTableEnd,
};
// "Disc Control Blocks" version 0
constexpr FieldTableEntry kFeature010AV0[] = {
    {0, 7, 3, 0, "Supported DCB entry", HexAscii, nullptr},
    kFieldTableEnd,
};
// "DVD CPRM" version 0
constexpr FieldTableEntry kFeature010BV0[] = {
    {4, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "CPRM Version", HexDecimal, nullptr},
    kFieldTableEnd,
};
// "Firmware Information" version 0
constexpr FieldTableEntry kFeature010CV0[] = {
    {4, 7, 5, 0, "Century", Ascii, nullptr},
    {6, 7, 7, 0, "Year", Ascii, nullptr},
    {8, 7, 9, 0, "Month", Ascii, nullptr},
    {10, 7, 11, 0, "Day", Ascii, nullptr},
    {12, 7, 13, 0, "Hour", Ascii, nullptr},
    {14, 7, 15, 0, "Minute", Ascii, nullptr},
    {16, 7, 17, 0, "Second", Ascii, nullptr},
    {18, 7, 19, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "AACS" version 0
constexpr FieldTableEntry kFeature010DV0[] = {
    {4, 7, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "BNG", Binary, nullptr},
    {5, 7, 5, 0, "Block Count for Binding Nonce", HexDecimal, nullptr},
    {6, 7, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 0, "Number of AGIDs", HexDecimal, nullptr},
    {7, 7, 7, 0, "AACS Version", Hex, nullptr},
    kFieldTableEnd,
};
// "AACS" version 1
constexpr FieldTableEntry kFeature010DV1[] = {
    {4, 7, 4, 3, "Reserved", Hex, nullptr},
    {4, 2, 4, 2, "WBE", Binary, nullptr},
    {4, 1, 4, 1, "BEC", Binary, nullptr},
    {4, 0, 4, 0, "BNG", Binary, nullptr},
    {5, 7, 5, 0, "Block Count for Binding Nonce", HexDecimal, nullptr},
    {6, 7, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 0, "Number of AGIDs", HexDecimal, nullptr},
    {7, 7, 7, 0, "AACS Version", Hex, nullptr},
    kFieldTableEnd,
};
// "AACS" version 2
constexpr FieldTableEntry kFeature010DV2[] = {
    {4, 7, 4, 5, "Reserved", Hex, nullptr},
    {4, 4, 4, 4, "RDC", Binary, nullptr},
    {4, 3, 4, 3, "RMC", Binary, nullptr},
    {4, 2, 4, 2, "WBE", Binary, nullptr},
    {4, 1, 4, 1, "BEC", Binary, nullptr},
    {4, 0, 4, 0, "BNG", Binary, nullptr},
    {5, 7, 5, 0, "Block Count for Binding Nonce", HexDecimal, nullptr},
    {6, 7, 6, 4, "Reserved", Hex, nullptr},
    {6, 3, 6, 0, "Number of AGIDs", HexDecimal, nullptr},
    {7, 7, 7, 0, "AACS Version", Hex, nullptr},
    kFieldTableEnd,
};
// "DVD CSS Managed Recording" version 0
constexpr FieldTableEntry kFeature010EV0[] = {
    {4, 7, 4, 0, "Maximum # of Scramble Extent Information Entries", HexDecimal, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "Video Copy Protection System" version 0
constexpr FieldTableEntry kFeature0110V0[] = {
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};
// "OSSC Feature" version 0
constexpr FieldTableEntry kFeature0142V0[] = {
    {4, 7, 4, 7, "PSAU", Binary, nullptr},
    {4, 6, 4, 6, "LOSPB", Binary, nullptr},
    {4, 5, 4, 1, "Reserved", Hex, nullptr},
    {4, 0, 4, 0, "ME", Binary, nullptr},
    {5, 7, 5, 0, "Number of Profiles", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Catalogue length for a descriptor whose Additional Length varies, such as lists, strings and
// link sizes. These rows skip the length check in Decode and match any length when FindFeatureRows
// picks a fallback.
constexpr int32_t kAnyLength = -1;

// One catalogue row: a feature code and version, the Additional Length the revision that defines
// them gives (kAnyLength when the descriptor varies), that revision's name and the body layout.
struct FeatureRow {
    // Compared with the two-byte code read from the data. A uint16_t code never equals -1, so the
    // sentinel can never be matched.
    int32_t code; // -1 ends the catalogue
    // The four-bit value from byte 2 of the descriptor; within one code, rows rise strictly in
    // this field.
    uint16_t version;
    // Additional Length that this version requires, compared with byte 3 of the descriptor. It is
    // 0 for versions with no body and kAnyLength where the length varies.
    int32_t length;
    // Named in the length and reserved-field error messages, so it has to be set for every real
    // row.
    const char* revision; // the Mt. Fuji, MMC or BDXL document that defines this version
    // Body layout with positions counted from the descriptor's first byte, so its entries start at
    // byte 4. It is nullptr only on rows of length 0; Decode then shows any body bytes as plain
    // Data.
    const FieldTableEntry* layout;
};

// Every feature code and version the walk can decode, scanned front to back by FindFeatureRows up
// to the -1 sentinel. Where bodies match, versions share one layout, as 002Ah versions 0 and 1 or
// 0050h versions 1 and 2, yet each row still names its own revision in messages. A new row must
// keep code-then-version order and raise kFeatureRows; both are checked at compile time below.
constexpr FeatureRow kFeatureCatalogue[] = {
    {0x0000, 0, kAnyLength, "Mt. Fuji v7", kFeature0000V0},
    {0x0001, 0, 4, "Mt. Fuji v4", kFeature0001V0},
    {0x0001, 1, 8, "Mt. Fuji v5", kFeature0001V1},
    {0x0001, 2, 8, "Mt. Fuji v7", kFeature0001V2},
    {0x0002, 0, 4, "Mt. Fuji v4", kFeature0002V0},
    {0x0002, 1, 4, "Mt. Fuji v7", kFeature0002V1},
    {0x0003, 0, 4, "Mt. Fuji v6", kFeature0003V0},
    {0x0003, 1, 4, "Mt. Fuji v7", kFeature0003V1},
    {0x0003, 2, 4, "Mt. Fuji v7", kFeature0003V2},
    {0x0004, 0, 4, "Mt. Fuji v5", kFeature0004V0},
    {0x0004, 1, 4, "MMC-4", kFeature0004V1},
    {0x0004, 2, 4, "Mt. Fuji v7", kFeature0004V2},
    {0x0010, 0, 8, "Mt. Fuji v7", kFeature0010V0},
    {0x001D, 0, 0, "Mt. Fuji v6", nullptr},
    {0x001E, 0, 0, "Mt. Fuji v2", nullptr},
    {0x001E, 1, 4, "Mt. Fuji v5", kFeature001EV1},
    {0x001E, 2, 4, "Mt. Fuji v7", kFeature001EV2},
    {0x001F, 0, 0, "Mt. Fuji v5", nullptr},
    {0x001F, 1, 4, "Mt. Fuji v6", kFeature001FV1},
    {0x001F, 2, 4, "Mt. Fuji v7", kFeature001FV2},
    {0x0020, 0, 4, "Mt. Fuji v2", kFeature0020V0},
    {0x0020, 1, 12, "Mt. Fuji v7", kFeature0020V1},
    {0x0021, 0, kAnyLength, "Mt. Fuji v3", kFeature0021V0},
    {0x0021, 1, kAnyLength, "Mt. Fuji v4", kFeature0021V1},
    {0x0021, 2, kAnyLength, "Mt. Fuji v5", kFeature0021V2},
    {0x0021, 3, kAnyLength, "Mt. Fuji v7", kFeature0021V3},
    {0x0022, 0, 0, "Mt. Fuji v6", nullptr},
    {0x0023, 0, 0, "Mt. Fuji v5", nullptr},
    {0x0023, 1, 8, "Mt. Fuji v6", kFeature0023V1},
    {0x0023, 2, 8, "Mt. Fuji v7", kFeature0023V2},
    {0x0024, 0, 0, "Mt. Fuji v3", nullptr},
    {0x0024, 1, 4, "Mt. Fuji v7", kFeature0024V1},
    {0x0025, 0, 8, "Mt. Fuji v7", kFeature0025V0},
    {0x0026, 0, 0, "Mt. Fuji v7", nullptr},
    {0x0027, 0, 4, "Mt. Fuji v7", kFeature0027V0},
    {0x0028, 0, 4, "MMC-4", kFeature0028V0},
    {0x0028, 1, 4, "MMC-5", kFeature0028V1},
    {0x0029, 0, 4, "Mt. Fuji v7", kFeature0029V0},
    {0x002A, 0, 4, "MMC-4", kFeature002AV0},
    {0x002A, 1, 4, "MMC-5", kFeature002AV0},
    {0x002B, 0, 4, "MMC-5", kFeature002BV0},
    {0x002C, 0, 4, "Mt. Fuji v7", kFeature002CV0},
    {0x002D, 0, 4, "Mt. Fuji v4", kFeature002DV0},
    {0x002D, 1, 4, "Mt. Fuji v5 Draft", kFeature002DV1},
    {0x002D, 2, 4, "Mt. Fuji v7", kFeature002DV1},
    {0x002E, 0, 4, "Mt. Fuji v4", kFeature002EV0},
    {0x002E, 1, 4, "Mt. Fuji v7", kFeature002EV1},
    {0x002F, 0, 4, "Mt. Fuji v4", kFeature002FV0},
    {0x002F, 1, 4, "Mt. Fuji v5", kFeature002FV1},
    {0x002F, 2, 4, "Mt. Fuji v7", kFeature002FV2},
    {0x0030, 0, 0, "MMC-4", nullptr},
    {0x0031, 0, 4, "MMC-4", kFeature0031V0},
    {0x0032, 0, 4, "MMC-4", kFeature0032V0},
    {0x0033, 0, kAnyLength, "Mt. Fuji v7", kFeature0033V0},
    {0x0034, 0, 4, "Mt. Fuji v7", kFeature0034V0},
    {0x0035, 0, 0, "Mt. Fuji v7", nullptr},
    {0x0037, 0, 4, "MMC-5", kFeature0037V0},
    {0x0038, 0, 4, "MMC-5", kFeature0038V0},
    {0x003A, 0, 4, "MMC-5", kFeature003AV0},
    {0x003B, 0, 4, "MMC-5", kFeature003BV0},
    {0x0040, 0, 28, "MMC-5", kFeature0040V0},
    {0x0040, 1, 28, "MMC-6", kFeature0040V1},
    {0x0040, 2, 28, "BDXL", kFeature0040V2},
    {0x0041, 0, 20, "MMC-5", kFeature0041V0},
    {0x0041, 1, 20, "BDXL", kFeature0041V1},
    {0x0042, 0, 0, "MMC-5", nullptr},
    {0x0050, 0, 4, "Mt. Fuji v6", kFeature0050V0},
    {0x0050, 1, 8, "Mt. Fuji v7", kFeature0050V1},
    {0x0050, 2, 8, "Mt. Fuji v7", kFeature0050V1},
    {0x0051, 0, 4, "Mt. Fuji v6", kFeature0051V0},
    {0x0051, 1, 8, "Mt. Fuji v7", kFeature0051V1},
    {0x0051, 2, 8, "Mt. Fuji v7", kFeature0051V1},
    {0x0052, 0, 4, "Mt. Fuji v7", kFeature0052V0},
    {0x0080, 0, 4, "Mt. Fuji v7", kFeature0080V0},
    {0x0100, 0, 0, "Mt. Fuji v7", nullptr},
    {0x0100, 1, 4, "Mt. Fuji v8", kFeature0100V1},
    {0x0101, 0, 4, "Mt. Fuji v7", kFeature0101V0},
    {0x0102, 0, 4, "Mt. Fuji v7", kFeature0102V0},
    {0x0103, 0, 4, "Mt. Fuji v7", kFeature0103V0},
    {0x0104, 0, 0, "Mt. Fuji v5", nullptr},
    {0x0104, 1, 4, "Mt. Fuji v7", kFeature0104V1},
    {0x0105, 0, 0, "Mt. Fuji v4", nullptr},
    {0x0105, 1, 4, "Mt. Fuji v7", kFeature0105V1},
    {0x0106, 0, 4, "Mt. Fuji v7", kFeature0106V0},
    {0x0106, 1, 4, "Mt. Fuji v8", kFeature0106V1},
    {0x0107, 0, 0, "Mt. Fuji v3", nullptr},
    {0x0107, 1, 4, "Mt. Fuji v4", kFeature0107V1},
    {0x0107, 2, 4, "Mt. Fuji v5 Draft", kFeature0107V2},
    {0x0107, 3, 4, "Mt. Fuji v6", kFeature0107V3},
    {0x0107, 4, 4, "Mt. Fuji v7", kFeature0107V3},
    {0x0107, 5, 4, "Mt. Fuji v7", kFeature0107V5},
    {0x0108, 0, kAnyLength, "Mt. Fuji v7", kFeature0108V0},
    {0x0109, 0, 0, "MMC-5", nullptr},
    {0x010A, 0, kAnyLength, "Mt. Fuji v7", kFeature010AV0},
    {0x010B, 0, 4, "Mt. Fuji v7", kFeature010BV0},
    {0x010C, 0, 16, "Mt. Fuji v7", kFeature010CV0},
    {0x010D, 0, 4, "Mt. Fuji v6", kFeature010DV0},
    {0x010D, 1, 4, "Mt. Fuji v7", kFeature010DV1},
    {0x010D, 2, 4, "MMC-6", kFeature010DV2},
    {0x010E, 0, 4, "Mt. Fuji v7", kFeature010EV0},
    {0x0110, 0, 4, "Mt. Fuji v7", kFeature0110V0},
    {0x0113, 0, 0, "Mt. Fuji v7", nullptr},
    {0x0142, 0, kAnyLength, "MMC-6", kFeature0142V0},
    {-1, 0, 0, nullptr, nullptr},
};

// Number of rows before the sentinel. The static_asserts below stop the build if this count and
// the catalogue disagree.
constexpr size_t kFeatureRows = 103;

// The lookups below stop at the sentinel and take the first row of the highest version, so the
// rows stay sorted by code, then version, with no pair twice.
constexpr bool CatalogueIsOrdered() {
    // Starts at 1 so each row is compared with the one before it. The sentinel ends the loop, and
    // the second static_assert checks where the sentinel sits.
    for (size_t i = 1; kFeatureCatalogue[i].code != -1; ++i) {
        const FeatureRow& a = kFeatureCatalogue[i - 1];
        const FeatureRow& b = kFeatureCatalogue[i];
        // A lower code after a higher one breaks the order, and so does a repeated or falling
        // version within one code. For example, two rows for 0001h version 1 fail the >= test.
        if (a.code > b.code || (a.code == b.code && a.version >= b.version))
            return false;
    }
    // Reached only when every adjacent pair rises, so each (code, version) pair appears once.
    return true;
}
// std::size counts the sentinel too, hence the + 1.
static_assert(std::size(kFeatureCatalogue) == kFeatureRows + 1, "catalogue rows and sentinel");
static_assert(kFeatureCatalogue[kFeatureRows].code == -1, "catalogue sentinel");
// Runs at compile time because CatalogueIsOrdered is constexpr, so a misplaced row stops the build
// instead of giving wrong matches when the program runs.
static_assert(CatalogueIsOrdered(), "catalogue order");

// Serial numbers that drives return when the firmware never got one of its own: none at all, the
// placeholder of a common firmware kit and the first number of a batch. Matched in lower case.
constexpr const char* kPlaceholderSerialPatterns[] = {"", "????????firmware", "0001"};

// Codes from here up are vendor defined. Decode renames them and does not warn about their
// version, since the catalogue holds none of them.
constexpr uint16_t kFirstVendorFeature = 0xFF00;
// The Physical Interface Standard value that kPhysicalInterfaceNames names "Serial ATAPI".
constexpr uint8_t kSerialAtapi = 7;

// Attached to Additional Length when it is not a multiple of 4; a length of 6 gives 6 % 4 = 2 and
// triggers it.
constexpr const char* kMultipleOfFourError =
    "ERROR:  Firmware bug detected.  Feature Descriptors shall be a multiple of four bytes.";
// Used in two places: when the serial number descriptor has no body, and when its text matches a
// placeholder pattern.
constexpr const char* kNotUniqueSerialError = "ERROR:  Firmware bug detected.  The drive is NOT returning a "
                                              "unique Serial Number.  Both MMC and\nMt. Fuji "
                                              "define this field as being unique.";
// Attached to the Pad field once for each nonzero pad byte found in the data.
constexpr const char* kPadError = "ERROR:  Firmware bug detected.  The pad bytes should be all zeros.";
// Attached by CheckBody to the Core feature's Physical Interface Standard.
constexpr const char* kSerialAtapiError =
    "ERROR:  Firmware bug detected.  The drive should be returning a \"Serial ATAPI\" interface.";

// Result of FindFeatureRows; either pointer may be null.
struct RowMatch {
    // The row with the same code and version. There can be only one, because the catalogue order
    // forbids duplicates.
    const FeatureRow* exact = nullptr;
    // The highest-version row of the code whose length fits. Decode uses it only when exact is
    // null.
    const FeatureRow* fallback = nullptr;
};

// The row of this code and version, and, for a version the catalogue lacks, the first row of the
// highest version among those whose Additional Length fits the descriptor.
RowMatch FindFeatureRows(uint16_t code, uint8_t version, uint8_t length) {
    // Both pointers start null. An unknown code leaves both null, and Decode then shows the body
    // as plain Data.
    RowMatch match;
    // A linear scan up to the sentinel, run once for each descriptor.
    for (const FeatureRow* row = kFeatureCatalogue; row->code != -1; ++row) {
        if (row->code != code)
            continue;
        // At most one row can match here, since code-version pairs never repeat.
        if (row->version == version)
            match.exact = row;
        // Rows rise in version, so the strict > keeps the highest fitting version. For example,
        // Core (0001h) version 3 with Additional Length 8 fits versions 1 and 2 and falls back to
        // version 2. With length 4 only version 0 fits, and with length 6 nothing fits and
        // fallback stays null.
        if ((row->length == kAnyLength || row->length == length) &&
            (match.fallback == nullptr || row->version > match.fallback->version))
            match.fallback = row;
    }
    // The fallback is filled even when an exact row exists; Decode ignores it in that case.
    return match;
}

// "Bit n:  name" lines for every set bit of a Data Block Type bit map, lowest bit first.
void AttachDataBlockTypes(CLSFieldWnd* field, uint16_t bits) {
    // Adds nothing if the field is null (the bit map was not laid out) or the map is empty. Bits
    // 0x0009 add lines for bit 0 and then bit 3, each taken from kDataBlockTypeNames at that bit's
    // index, so that table needs sixteen entries.
    if (field == nullptr || bits == 0)
        return;
    // All lines are built first, so the separator below is added once rather than once per bit.
    std::string lines;
    for (int n = 0; n < 16; ++n) {
        if ((bits & (1u << n)) != 0)
            lines += StringPrintf("Bit %d:  %s\n", n, kDataBlockTypeNames[n]);
    }
    // A blank line keeps these lines apart from any message already on the field, such as an
    // error.
    if (!field->m_strMessage.empty())
        field->m_strMessage += "\n\n";
    // Each line ends in a newline, so the message ends with one too.
    field->m_strMessage += lines;
}

// True only when the profile query succeeds and every wanted profile number is among those
// returned; order does not matter. A failed query counts as "not listed", so the single check
// built on this stays silent rather than report something it cannot confirm.
bool ProfilesListed(const CLSDatabase& context, std::initializer_list<uint16_t> wanted) {
    std::vector<uint16_t> profiles;
    // A false return here means the list could not be obtained, which is different from an empty
    // list.
    if (!QueryProfileNumbers(context, profiles))
        return false;
    // With an empty wanted list, all_of gives true as long as the query succeeded.
    return std::all_of(wanted.begin(), wanted.end(), [&](uint16_t profile) {
        // Each wanted profile is searched for across the full returned list.
        return std::find(profiles.begin(), profiles.end(), profile) != profiles.end();
    });
}

// Takes its argument by value and returns the changed copy. The cast to unsigned char stops bytes
// above 0x7F from reaching std::tolower as negative values, which it does not accept.
std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The upper-case counterpart of LowerCase, with the same cast for the same reason; CheckBody uses
// it to match the product identification.
std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// One feature descriptor at g; returns its Additional Length.
class CFeatureWalk {
public:
    // Holds references to the command's database and its field list, so both must outlive the
    // walk. Every method appends to that same list.
    CFeatureWalk(CLSDatabase& context, CLSFieldWndArray& fields) : m_context(context), m_fields(fields) {}

    // Lays out the descriptor whose first byte is at g, giving all its fields the shade highlight.
    // Returns the Additional Length so the caller can step g by length + 4.
    uint8_t Decode(int32_t g, int32_t highlight);

private:
    // Whether the returned data (source 1) reaches the byte at index. It is tested before reads
    // and checks that go past the header, because a descriptor may run past the end of the data.
    bool InData(int64_t index) const { return m_context.Holds(1, index); }
    // Applies the row's layout and adds what a single table cannot express: profile descriptors,
    // the serial string, DCB entries, link sizes and OSSC profiles.
    void LayOutBody(const FeatureRow& row, int32_t g, uint8_t length, int32_t highlight);
    // Called only for Incremental Streaming Writable (0021h) and Layer Jump Recording (0033h).
    void AddLinkSizes(int32_t g, uint8_t length, int32_t highlight);
    // Checks only the fields with indices in [firstBodyField, endBodyField), which are the ones
    // LayOutBody added.
    void CheckBody(const FeatureRow& row, int32_t g, uint16_t code, uint8_t version, uint8_t length,
                   int32_t firstBodyField, int32_t endBodyField);

    // Every read in this class comes from source 1 of this database, the returned data.
    CLSDatabase& m_context;
    // Shared with DecodeConfigurationData, which lays out the header table into it first, so
    // descriptor fields follow the header's fields.
    CLSFieldWndArray& m_fields;
};

// Runs in this order: header, header checks, row choice, body, reserved tail, data block type
// lists, then the optional checks. For example, g = 8 with Additional Length 4 covers bytes 8..15,
// and the next descriptor begins at 16.
uint8_t CFeatureWalk::Decode(int32_t g, int32_t highlight) {
    // The two bytes at g are the Feature Code; values from kFirstVendorFeature up are vendor
    // defined.
    const auto code = static_cast<uint16_t>(m_context.ReadAt(1, g, 2));
    // Bits 5..2 of byte 2, giving 0..15, the same bits the header table shows as Version.
    const auto version = static_cast<uint8_t>((m_context.ByteAt(1, g + 2) >> 2) & 0x0F);
    // Number of bytes after byte 3, anywhere from 0 to 255. Nothing bounds it by the actual data
    // length, so last can lie past the end of the data.
    const uint8_t length = m_context.ByteAt(1, g + 3);
    const int32_t last = g + length + 3; // the descriptor's last byte

    // The header is laid out before the lookups below, which find its fields by first byte and
    // bit; each result is null-checked before use.
    DecodeFieldTable(m_context, m_fields, kFeatureDescriptorHeader, 1, g, highlight);
    CLSFieldWnd* codeField = FindField(m_fields, g, 7);
    CLSFieldWnd* versionField = FindField(m_fields, g + 2, 5);
    CLSFieldWnd* lengthField = FindField(m_fields, g + 3, 7);

    // Replaces the field's name and value, so a vendor code shows as plain hex such as FF10h
    // instead of going through kFeatureNames.
    if (code >= kFirstVendorFeature && codeField != nullptr) {
        codeField->m_strName = "Vendor Unique Feature Code";
        codeField->m_strValue = StringPrintf("%04Xh", code);
    }
    // Checked for every code, vendor codes included.
    if (length % 4 != 0 && lengthField != nullptr)
        AttachError(*lengthField, kMultipleOfFourError);

    const RowMatch match = FindFeatureRows(code, version, length);
    // Vendor codes are exempt because the catalogue never holds them. For any other code the
    // warning also appears when the code itself is unknown, and decoding carries on with the
    // fallback row.
    if (code < kFirstVendorFeature && match.exact == nullptr && versionField != nullptr)
        AttachWarning(
            *versionField,
            StringPrintf("WARNING:  The version of linkSCAN you are running does not include decoding "
                         "support for Feature Code\n%04Xh Version %02Xh.  We will attempt to decode the "
                         "feature using the information available within our CDB\ndatabase.  This is "
                         "either a firmware bug (firmware returning an invalid Version number) or you "
                         "are running\nan older version of linkSCAN that does not support decoding this "
                         "descriptor.",
                         code, version));
    // Only a fixed length can be wrong. For example, Core version 1 with length 4 is told its
    // revision requires 08h, and the layout still comes from the exact row.
    if (match.exact != nullptr && match.exact->length != kAnyLength && match.exact->length != length &&
        lengthField != nullptr)
        AttachError(
            *lengthField,
            StringPrintf("ERROR:  Firmware bug detected.  The returned \"Additional Length\" is incorrect.  "
                         "The %s\nspecification states that Feature Code %04Xh Version %02Xh shall return an "
                         "\"Additional Length\" of %02Xh.",
                         match.exact->revision, code, match.exact->version,
                         static_cast<unsigned>(match.exact->length)));

    // The exact row wins even when its length disagrees, so the body follows the version the drive
    // claims.
    const FeatureRow* row = match.exact != nullptr ? match.exact : match.fallback;
    // With no usable layout, the body bytes from g+4 to last are shown as Data. No checks and no
    // data block type list run for this descriptor.
    if (row == nullptr || row->layout == nullptr) {
        AddRepeatedFields(m_fields, m_context, g + 4, last, "Data", 1, highlight);
        return length;
    }

    // The field counts before and after the body bound the range CheckBody inspects, so neither
    // the header fields nor the reserved tail added below are judged by it.
    const int32_t firstBodyField = m_fields.GetCount();
    LayOutBody(*row, g, length, highlight);
    const int32_t endBodyField = m_fields.GetCount();

    // What the layout leaves of the descriptor is reserved. Where the data ends inside the
    // descriptor, the bytes after the last whole field may belong to a field that did not arrive
    // whole, so they are shown as they are and not judged.
    const int32_t covered = CoveredLength(m_fields) - 1;
    // Example: Removable Medium (0003h) version 0 sent with Additional Length 8 gets the length
    // error. Its layout ends at g+7 while last is g+11, so bytes g+8..g+11 become a Reserved tail.
    if (covered < last)
        AddRepeatedFields(m_fields, m_context, covered + 1, last, InData(last) ? "Reserved" : "Data", 1,
                          highlight);

    // CD Track at Once (002Dh) keeps its Data Block Type map at bytes 6..7. Byte g+7 must
    // therefore be in the data, and length > 3 ensures the descriptor holds bytes 4..7.
    if (code == 0x002D && InData(g + 7) && length > 3)
        AttachDataBlockTypes(FindField(m_fields, g + 6, 7),
                             static_cast<uint16_t>(m_context.ReadAt(1, g + 6, 2)));
    // Incremental Streaming Writable (0021h) keeps its map at bytes 4..5 from version 1 on;
    // version 0 has Reserved bytes there instead.
    if (code == 0x0021 && version > 0 && InData(g + 5) && length > 3)
        AttachDataBlockTypes(FindField(m_fields, g + 4, 7),
                             static_cast<uint16_t>(m_context.ReadAt(1, g + 4, 2)));

    // Bit 0 of the report mask turns the firmware checks on; the layout is the same either way.
    if ((CLSDecodeOptions::Get().m_nReportMask & 1) != 0)
        CheckBody(*row, g, code, version, length, firstBodyField, endBodyField);
    // Returned even when the body was cut short by the data, so the walk always steps over the
    // whole descriptor.
    return length;
}

// The switch chooses how the layout is applied. The two ifs after it add repeated items whose
// count comes from the data itself.
void CFeatureWalk::LayOutBody(const FeatureRow& row, int32_t g, uint8_t length, int32_t highlight) {
    // The same last byte that Decode computes.
    const int32_t last = g + length + 3;
    switch (row.code) {
    // Profile List (0000h) is a run of 4-byte profile descriptors from byte 4, and at + 3 <= last
    // keeps only whole ones. With length 8, last is g+11, so entries at g+4 and g+8 are laid out
    // and the loop stops at g+12. With length 6 there is one entry, and two bytes go to the
    // reserved tail.
    case 0x0000:
        for (int32_t at = g + 4; at + 3 <= last; at += 4)
            DecodeFieldTable(m_context, m_fields, row.layout, 1, at, highlight);
        break;
    // Drive Serial Number (0108h): the string fills the whole body, so it becomes one field from
    // g+4 to last rather than the table's one-byte entry.
    case 0x0108:
        // An empty body means the drive returned no serial number, so no field is added.
        // CheckBody's serial checks also skip length 0.
        if (length == 0) {
            if (CLSFieldWnd* lengthField = FindField(m_fields, g + 3, 7))
                AttachError(*lengthField, kNotUniqueSerialError);
            break;
        }
        // A single Ascii field spanning bytes g+4..last.
        AddField(m_fields, m_context, 1, "Serial Number", Ascii, g + 4, 7, last, 0, highlight);
        break;
    // Disc Control Blocks (010Ah) use 4-byte entries from byte 4, laid out with positions relative
    // to each entry, just as for 0000h.
    case 0x010A:
        // An entry that would run past the descriptor is left to the reserved tail.
        for (int32_t at = g + 4; at + 3 <= last; at += 4)
            DecodeFieldTable(m_context, m_fields, row.layout, 1, at, highlight);
        break;
    // Every other row gets one pass of its layout from g, limited to length + 4 bytes.
    default:
        // Entries past the descriptor's end (an Additional Length shorter than the version's)
        // belong to the next descriptor and are not laid out.
        DecodeFieldTable(m_context, m_fields, row.layout, 1, g, highlight, length + 4);
        break;
    }
    // Number of Link Sizes is byte 7 in both 0021h and 0033h. If that byte is not in the data,
    // both the list and the pad are skipped.
    if ((row.code == 0x0021 || row.code == 0x0033) && InData(g + 7))
        AddLinkSizes(g, length, highlight);
    // OSSC (0142h): Number of Profiles is byte 5, and two-byte profile numbers follow from byte 6.
    if (row.code == 0x0142 && InData(g + 5)) {
        // The count is capped at what the descriptor can hold. With length 8 the body after byte 5
        // is bytes 6..11, and (8 - 2) / 2 = 3, so a count of 5 lays out only 3. With length 0 or 1
        // the cap is -1 or 0, and nothing is laid out.
        const int32_t count = std::min<int32_t>(m_context.ByteAt(1, g + 5), (length - 2) / 2);
        for (int32_t i = 0; i < count; ++i) {
            // Renames only the first field the table added, and only if one was added, so a
            // profile cut off by the end of the data never renames an unrelated field; numbering
            // starts at 1.
            const int32_t before = m_fields.GetCount();
            DecodeFieldTable(m_context, m_fields, kOsscProfile, 1, g + 6 + 2 * i, highlight);
            if (m_fields.GetCount() > before)
                m_fields[before].m_strName = StringPrintf("Profile Number %d", i + 1);
        }
    }
}

// The link sizes the drive can write and the pad bytes that fill the descriptor to a multiple of
// four; neither runs past the descriptor.
void CFeatureWalk::AddLinkSizes(int32_t g, uint8_t length, int32_t highlight) {
    // The same last byte that Decode computes.
    const int32_t last = g + length + 3;
    // Number of Link Sizes; each link size is one byte, starting at byte 8.
    const uint8_t count = m_context.ByteAt(1, g + 7);
    // The link sizes end at byte 7 + count, clipped to the descriptor. Length 8 (last g+11) with
    // count 1 gives linkEnd g+8: one Link Size byte at g+8 and Pad at g+9..g+11. A count of 10
    // clips linkEnd to g+11 and leaves no pad.
    const int32_t linkEnd = std::min(g + 7 + count, last);
    // A count of 0 gives no Link Size field. The g+8 <= linkEnd test also fails when the
    // descriptor ends before byte 8.
    if (count != 0 && g + 8 <= linkEnd)
        AddField(m_fields, m_context, 1, "Link Size", Hex, g + 8, 7, linkEnd, 0, highlight);
    // No pad is added when the link sizes reach the last byte. It is also skipped when Additional
    // Length is below 4, because linkEnd is then last and lies below g+7.
    if (linkEnd + 1 > last || linkEnd < g + 7)
        return;
    // One Pad field spans all the pad bytes. A null return means it was not added, and then
    // nothing is checked.
    CLSFieldWnd* pad = AddField(m_fields, m_context, 1, "Pad", Hex, linkEnd + 1, 7, last, 0, highlight);
    if (pad == nullptr)
        return;
    // Reads pad bytes only while they are in the data, attaching the error once for each nonzero
    // byte.
    for (int32_t at = linkEnd + 1; at <= last && InData(at); ++at) {
        if (m_context.ByteAt(1, at) != 0)
            AttachError(*pad, kPadError);
    }
}

// Runs after the body is laid out, and only when bit 0 of the report mask is set.
void CFeatureWalk::CheckBody(const FeatureRow& row, int32_t g, uint16_t code, uint8_t version, uint8_t length,
                             int32_t firstBodyField, int32_t endBodyField) {
    // Any body field named exactly "Reserved" with nonzero data gets an error that names the
    // revision. The reserved tail lies outside this range, so it is never checked here.
    for (int32_t i = firstBodyField; i < endBodyField; ++i) {
        CLSFieldWnd& field = m_fields[i];
        if (field.m_strName == "Reserved" && IsFieldNonZero(field, m_context, 1))
            AttachError(field,
                        StringPrintf("ERROR:  Firmware bug detected.  Feature Code %04Xh Version %02Xh, as "
                                     "defined in the %s\nspecification, has defined this field as reserved.  "
                                     "The data should be zero.  This bug is often\ncaused by the device "
                                     "firmware returning an incorrect Version.",
                                     code, version, row.revision));
    }

    // DVD Read (001Fh) has MULTI110 at byte 4 bit 0 from version 1 on; version 0 has no body.
    if (code == 0x001F && version >= 1 && length != 0) {
        // Looked up by byte 4 and first bit 0, the position the version 1 and 2 layouts give it.
        CLSFieldWnd* multi110 = FindField(m_fields, g + 4, 0);
        // MULTI110 must be 1 when the drive lists all three of these profile numbers. If the
        // profile query fails, ProfilesListed returns false and no error is raised. The message
        // takes its wording from the field's own name.
        if (multi110 != nullptr && GetFieldValue(*multi110, m_context, 1) != 1 &&
            ProfilesListed(m_context, {0x0011, 0x0014, 0x0012}))
            AttachError(*multi110,
                        StringPrintf("ERROR:  Firmware bug detected.  Based on the known capabilities of "
                                     "this device, the %s field\nshould be set to %d",
                                     multi110->m_strName.c_str(), 1));
    }

    // The serial checks need a body. With length 0, LayOutBody has already attached the not-unique
    // error.
    if (code == 0x0108 && length != 0) {
        CLSFieldWnd* serial = FindField(m_fields, g + 4, 7);
        // Works only on the field LayOutBody named "Serial Number"; anything else at that position
        // is left alone.
        if (serial == nullptr || serial->m_strName != "Serial Number")
            return;
        // The character check runs first. If it raises an error, the remaining serial checks are
        // skipped, so the field never carries both errors.
        CheckAsciiField(m_context, *serial, AsciiGraphicPadded);
        const int32_t last = g + length + 3;
        // A serial cut short by the end of the data is not compared with the placeholder patterns.
        if (serial->m_nHighlight >= Error || !InData(last))
            return;
        std::string text;
        // Reading stops at the first zero byte, so zero padding after the text plays no part in
        // the match.
        for (int32_t at = g + 4; at <= last && m_context.ByteAt(1, at) != 0; ++at)
            text.push_back(static_cast<char>(m_context.ByteAt(1, at)));
        // Trimmed and lower-cased so that blank padding and letter case cannot stop a pattern from
        // matching.
        text = LowerCase(Trim(text));
        // The first matching pattern attaches the error once and ends the search.
        for (const char* pattern : kPlaceholderSerialPatterns) {
            if (GlobMatch(pattern, text)) {
                AttachError(*serial, kNotUniqueSerialError);
                break;
            }
        }
    }

    // Core (0001h) has its Physical Interface Standard at bytes 4..7, so byte g+7 must be in the
    // data.
    if (code == 0x0001 && InData(g + 7)) {
        CLSFieldWnd* physical = FindField(m_fields, g + 4, 7);
        // Raised only when the interface is not kSerialAtapi and the trimmed, upper-cased product
        // identification contains one fixed model string.
        if (physical != nullptr && GetFieldValue(*physical, m_context, 1) != kSerialAtapi &&
            UpperCase(Trim(m_context.m_strProductId)).find("BC-5500S") != std::string::npos)
            AttachError(*physical, kSerialAtapiError);
    }
}

// Walks the GET CONFIGURATION data: the header and its Data Length check, then each descriptor in
// turn, then a check that the Data Length covers all of them.
void DecodeConfigurationData(CLSDatabase& context, CLSFieldWndArray& fields) {
    // The number of bytes actually returned. Every bound in the walk comes from this, never from
    // the announced Data Length.
    const int32_t size = context.m_nDataLength;
    DecodeFieldTable(context, fields, kFeatureHeader, 1);
    // Data Length is read only when its four bytes are present; otherwise it counts as 0. In that
    // case size is at most 3, so neither length check runs.
    const uint32_t announced = size > 3 ? static_cast<uint32_t>(context.ReadAt(1, 0, 4)) : 0;
    CLSFieldWnd* lengthField = FindField(fields, 0, 7);
    // The header is 8 bytes, so a Data Length below 4 cannot even cover bytes 4..7.
    if (size > 3 && announced < 4 && lengthField != nullptr)
        AttachError(*lengthField,
                    StringPrintf("ERROR:  Firmware bug detected.  The returned \"%s\" is invalid.",
                                 lengthField->m_strName.c_str()));
    // Fewer than 8 bytes leave no room for any descriptor.
    if (size <= 7)
        return;

    // The end of the last descriptor according to the Additional Lengths, starting just after the
    // 8-byte header. It is 64-bit, so the sum cannot overflow.
    uint64_t computedEnd = 8;
    CFeatureWalk walk(context, fields);
    // Each descriptor gets the next shade so neighbouring descriptors stand apart; NextShade
    // decides the cycle.
    int32_t highlight = Shade1;
    // A descriptor is started only when its Additional Length byte (g+3) lies in the data, and
    // that byte alone finds the next one. A descriptor may still run past the end of the data;
    // Decode and its helpers handle that with InData.
    for (int64_t g = 8; g + 3 < size; highlight = NextShade(highlight)) {
        const uint8_t length = walk.Decode(static_cast<int32_t>(g), highlight);
        // Counted in full even when the data cuts the descriptor short.
        computedEnd += length + 4u;
        g += length + 4;
    }
    // Data Length counts the bytes after itself, so announced + 4 is the end it claims. A Data
    // Length of 0Ch claims an end of 16; one descriptor with Additional Length 4 ends at 16 and
    // passes, but a second pushes computedEnd to 24 and raises the error. A Data Length larger
    // than the data is not reported here.
    if (uint64_t{announced} + 4 < computedEnd && lengthField != nullptr)
        AttachError(*lengthField,
                    StringPrintf("ERROR:  Firmware bug detected.  The returned \"%s\" is too small for "
                                 "the available return data.",
                                 lengthField->m_strName.c_str()));
}

} // namespace

// Entry point for opcode 46h: an isData of 0 decodes the CDB (source 0), and any other value
// decodes the returned data.
void DecodeGetConfiguration(CLSDatabase& context, CLSFieldWndArray& fields, int isData) {
    if (isData == 0) {
        // The operation code fields come first, then the CDB table, whose entries start at byte 1.
        AddOperationCodeFields(context, fields);
        DecodeFieldTable(context, fields, kGetConfigurationCdb, 0);
        return;
    }
    // The returned data is decoded by DecodeConfigurationData.
    DecodeConfigurationData(context, fields);
}

} // namespace DatabaseEngine
