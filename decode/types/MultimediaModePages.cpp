// The mode pages of multimedia devices: the MMC layouts through the mode page registry, the write
// parameters, CD audio control and capabilities pages with their value texts, the capabilities
// page checked against the drive's GET CONFIGURATION features when the device can be asked, and
// raw chunks for every other page.
#include "types/MultimediaModePages.h"

#include "common/ModeParameters.h"
#include "disklens/DeviceQuery.h"
#include "disklens/FieldOps.h"
#include "disklens/FieldTable.h"
#include "disklens/Format.h"
#include "disklens/Plugins.h"
#include "types/MultimediaCommands.h"
#include "types/MultimediaValues.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

namespace DatabaseEngine {

namespace {

// Names for the four-bit Write Type field of the write parameters page; values 5 to 15 have no
// entry, and the list ends at the kValueNameEnd row.
constexpr ValueName kWriteTypeNames[] = {
    {0x0, "Packet/Incremental"},   {0x1, "Track-at-once"}, {0x2, "Session-at-once"}, {0x3, "RAW"},
    {0x4, "Layer Jump Recording"}, kValueNameEnd,
};

// Names for the two-bit Multi-session field (byte 3, bits 7-6); value 2 has no entry.
constexpr ValueName kMultiSessionNames[] = {
    {0x0, "No B0 pointer.  Next Session not allowed."},
    {0x1, "For CD media, B0 pointer = FF:FF:FF.  Next session not allowed. For the DDCD media, B0 pointer = "
          "F:FF:FF:FF.  Field reserved for non-CD media."},
    {0x3, "Next session allowed. B0 pointer = next possible program area."},
    kValueNameEnd,
};

// Names for the whole Session Format byte; only 00h, 10h and 20h are named.
constexpr ValueName kSessionFormatNames[] = {
    {0x00, "CD-DA, or CD-ROM or other data discs."},
    {0x10, "CD-I Disc."},
    {0x20, "CD-ROM XA Disc, DDCD Disc."},
    kValueNameEnd,
};

// Names for the four-bit Inactivity Timer Multiplier; every value from 0h to Fh has an entry.
constexpr ValueName kInactivityTimerNames[] = {
    {0x0, "Vendor-specific"}, {0x1, "125 msec"},  {0x2, "250 msec"},
    {0x3, "500 msec"},        {0x4, "1 second"},  {0x5, "2 seconds"},
    {0x6, "4 seconds"},       {0x7, "8 seconds"}, {0x8, "16 seconds"},
    {0x9, "32 seconds"},      {0xA, "1 minute"},  {0xB, "2 minutes"},
    {0xC, "4 minutes"},       {0xD, "8 minutes"}, {0xE, "16 minutes"},
    {0xF, "32 minutes"},      kValueNameEnd,
};

// Names for the five-bit channel selection fields of the CD audio control page; only 0-4 and 8 are
// named, so a combination such as 5 or 6 has no text.
constexpr ValueName kChannelSelectionNames[] = {
    {0x0, "Output port muted"},
    {0x1, "Connect audio channel 0 to this output port"},
    {0x2, "Connect audio channel 1 to this output port"},
    {0x3, "Connect audio channel 0 and audio channel 1 to this output port"},
    {0x4, "Connect audio channel 2 to this output port"},
    {0x8, "Connect audio channel 3 to this output port"},
    kValueNameEnd,
};

// Names for the three-bit Loading Mechanism Type (byte 6, bits 7-5); values 3, 6 and 7 have no
// entry.
constexpr ValueName kLoadingMechanismNames[] = {
    {0x0, "Caddy/Slot type loading mechanism"},
    {0x1, "Tray type loading mechanism"},
    {0x2, "Pop-up type loading mechanism"},
    {0x4, "Embedded changer with individually changeable discs"},
    {0x5, "Embedded changer using a magazine mechanism"},
    kValueNameEnd,
};

// Names shared by the two-bit rotation control fields of the capabilities page and of each write
// speed descriptor; values 2 and 3 have no entry.
constexpr ValueName kRotationControlNames[] = {
    {0x0, "CLV Recording"},
    {0x1, "CAV Recording"},
    kValueNameEnd,
};

// Bytes 26-31 of the capabilities page, present when the page is longer than 26 bytes.
constexpr FieldTableEntry kCapabilitiesWriteSpeedPart[] = {
    {26, 7, 26, 0, "Reserved", Hex, nullptr},
    {27, 7, 27, 2, "Reserved", Binary, nullptr},
    {27, 1, 27, 0, "Rotation Control Selected", Enumerated, kRotationControlNames},
    {28, 7, 29, 0, "Current Write Speed", HexDecimal, nullptr},
    {30, 7, 31, 0, "Number of Write Speed Performance Descriptor Tables", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Its offsets are relative to one descriptor: DecodeCapabilitiesBody adds it at 32 + 4 * i, so for
// the first descriptor the speed row {2..3} reads page bytes 34-35.
constexpr FieldTableEntry kWriteSpeedDescriptor[] = {
    {0, 7, 0, 0, "Reserved", Hex, nullptr},
    {1, 7, 1, 2, "Reserved", Binary, nullptr},
    {1, 1, 1, 0, "Rotation Control", Enumerated, kRotationControlNames},
    {2, 7, 3, 0, "Write Speed Supported (kBps)", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Layout of vendor page 30h, used only when DecodeBufferUnderrunFreeBody recognises the drive's
// product identification.
constexpr FieldTableEntry kBufferUnderrunFreePage[] = {
    {2, 7, 2, 6, "Reserved", Binary, nullptr},
    {2, 5, 2, 5, "Adjusting Write Speed Supported (AWSCS)", Binary, nullptr},
    {2, 4, 2, 2, "Reserved", Binary, nullptr},
    {2, 1, 2, 1, "Test Write Buffer Underrun Error Free Supported (TWBFS)", Binary, nullptr},
    {2, 0, 2, 0, "Buffer Underrun Error Free Supported (BUEFS)", Binary, nullptr},
    {3, 7, 3, 6, "Reserved", Binary, nullptr},
    {3, 5, 3, 5, "Adjusting Write Speed Control disable (AWSCD)", Binary, nullptr},
    {3, 4, 3, 1, "Reserved", Binary, nullptr},
    {3, 0, 3, 0, "Buffer Underrun Error Free Enable (BUEFE)", Binary, nullptr},
    {4, 7, 5, 0, "Link Counter", HexDecimal, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 0, "Reserved", Hex, nullptr},
    {8, 7, 8, 0, "Reserved", Hex, nullptr},
    {9, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 10, 0, "Reserved", Hex, nullptr},
    {11, 7, 11, 0, "Reserved", Hex, nullptr},
    {12, 7, 12, 0, "Reserved", Hex, nullptr},
    {13, 7, 13, 0, "Reserved", Hex, nullptr},
    {14, 7, 14, 0, "Reserved", Hex, nullptr},
    {15, 7, 15, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// The drives whose firmware defines vendor page 30h, by the start of their product
// identification (compared as the drive reports it, case and all).
constexpr std::string_view kBufferUnderrunFreeProducts[] = {
    "DVD+RW MP8160", "DVD+RW RW8160", "DVD+RW MP5240", "DVD+RW RW5240", "DVD Writer 200",
};

// Shown in the page code field of page 30h, after the page number.
constexpr const char* kBufferUnderrunFreePageName = "Buffer Underrun Error Free Control Format Page";

// The %s takes the name of the descriptor count field that overflows the page.
constexpr const char* kTooManyDescriptors =
    "ERROR:  Firmware bug detected.  The returned \"%s\"\nis larger than the amount of data available (as "
    "specified in the mode page length)";
// The %04X takes the rule's reported feature and the %d takes the value the feature implies.
constexpr const char* kFeatureMismatch =
    "ERROR:  Firmware bug detected.  When comparing the capabilities of this device, as returned in Feature\n"
    "Descriptor %04Xh, the drive should be returning %d in this field";
constexpr const char* kShouldBeZero = "ERROR:  Firmware bug detected.  This value should be zero.";

// Offset of the first write speed descriptor from the start of the capabilities page, header bytes
// included.
constexpr int32_t kFirstWriteSpeedDescriptor = 32;
// Each descriptor is four bytes, so the number that fit is (page bytes - 32) / 4.
constexpr int32_t kWriteSpeedDescriptorLength = 4;

// The rows of a layout from the row named `first` on; the layout's end when there is none.
const FieldTableEntry* RowsFrom(const FieldTableEntry* table, const char* first) {
    // A row with a negative startBit ends the layout, so a name that is not found returns that end
    // row instead of running past the table.
    while (table->startBit >= 0 && std::strcmp(table->name, first) != 0)
        ++table;
    return table;
}

// Adds a speed-factor text to the two-byte speed field at `byte`. It does nothing unless a field
// starts there at bit 7 and both bytes lie in the captured data. With `note` set, it also attaches
// the note used for the obsolete speed fields.
void AppendSpeedFactors(ModePageDecode& page, int32_t byte, bool note) {
    CLSFieldWnd* field = FindField(page.fields, page.offset + byte, 7);
    if (field == nullptr || !page.Holds(page.offset + byte + 1))
        return;
    field->m_strValue +=
        FormatSpeedFactors(static_cast<uint32_t>(page.view.ReadAt(1, page.offset + byte, 2)));
    if (note)
        AttachSpeedNote(*field);
}

// ---- The capabilities page checked against GET CONFIGURATION ----

enum class RuleKind : uint8_t {
    Feature, // the feature must be answered (and a byte 4 bit set, when named)
    Profile, // the profile must be in the profile list
    Zero,    // no condition; the field must be zero
};

// Marks a Feature rule that needs no byte 4 condition bit; it shares the value -1 with kOne, but
// the two go in different members.
constexpr int kNoBit = -1;
// With kOne, an answered feature is enough to require 1; otherwise the expected value is read from
// byte 4's bits.
constexpr int kOne = -1; // the expected value is 1 rather than bits of byte 4

// Each rule ties one capabilities-page field to a GET CONFIGURATION condition. ExpectedValue turns
// the condition into a value, and CrossCheckCapabilities compares that value with the page field
// and flags the field on a mismatch.
struct CapabilityRule {
    RuleKind kind;
    uint16_t number;  // the feature or profile number the condition names
    int conditionBit; // Feature: byte 4 bit that must be 1, or kNoBit
    int32_t byte;     // the page field: byte, start bit and end bit
    int startBit;
    int endBit;
    int expectedBit;   // kOne, or the lowest of byte 4's bits that give the expected value
    uint16_t reported; // the feature the message names
};

// Rows of one feature sit together so that CFeatureAnswers asks for it once. For example,
// {Feature, 0103h, kNoBit, 7, 1, 1, 1} requires page byte 7 bit 1 to equal bit 1 of that feature's
// byte 4. {Feature, 001Eh, 1, 5, 4, 4, kOne} requires byte 5 bit 4 to be 1 only when feature 1Eh's
// byte 4 has bit 1 set.
constexpr CapabilityRule kCapabilityRules[] = {
    {RuleKind::Feature, 0x001E, kNoBit, 2, 0, 0, kOne, 0x001E},
    {RuleKind::Feature, 0x001E, kNoBit, 2, 1, 1, kOne, 0x001E},
    {RuleKind::Feature, 0x001E, kNoBit, 2, 2, 2, kOne, 0x001E},
    {RuleKind::Feature, 0x001E, kNoBit, 5, 0, 0, kOne, 0x001E},
    {RuleKind::Feature, 0x001E, kNoBit, 5, 1, 1, kOne, 0x001E},
    {RuleKind::Feature, 0x001E, 1, 5, 4, 4, kOne, 0x001E},
    {RuleKind::Feature, 0x001E, kNoBit, 5, 5, 5, kOne, 0x001E},
    {RuleKind::Feature, 0x001E, kNoBit, 5, 6, 6, kOne, 0x001E},
    {RuleKind::Feature, 0x001E, 0, 7, 5, 5, kOne, 0x001E},
    {RuleKind::Feature, 0x001F, kNoBit, 2, 3, 3, kOne, 0x001F},
    {RuleKind::Feature, 0x001F, kNoBit, 2, 4, 4, kOne, 0x001F},
    {RuleKind::Feature, 0x001F, 0, 2, 5, 5, kOne, 0x001F},
    {RuleKind::Profile, 0x0009, kNoBit, 3, 0, 0, kOne, 0x001F},
    {RuleKind::Profile, 0x000A, kNoBit, 3, 1, 1, kOne, 0x001F},
    {RuleKind::Feature, 0x002D, 2, 3, 2, 2, kOne, 0x002D},
    {RuleKind::Feature, 0x002D, 6, 4, 7, 7, kOne, 0x002D},
    {RuleKind::Profile, 0x0011, kNoBit, 3, 4, 4, kOne, 0x002D},
    {RuleKind::Profile, 0x0012, kNoBit, 3, 5, 5, kOne, 0x002D},
    {RuleKind::Feature, 0x0103, kNoBit, 4, 0, 0, kOne, 0x0103},
    {RuleKind::Feature, 0x0103, kNoBit, 7, 0, 0, 0, 0x0103},
    {RuleKind::Feature, 0x0103, kNoBit, 7, 1, 1, 1, 0x0103},
    {RuleKind::Zero, 0, kNoBit, 4, 1, 1, kOne, 0},
    {RuleKind::Zero, 0, kNoBit, 4, 2, 2, kOne, 0},
    {RuleKind::Zero, 0, kNoBit, 4, 3, 3, kOne, 0},
    {RuleKind::Feature, 0x001D, kNoBit, 4, 4, 4, kOne, 0x001D},
    {RuleKind::Feature, 0x001D, kNoBit, 4, 5, 5, kOne, 0x001D},
    {RuleKind::Feature, 0x001D, kNoBit, 4, 6, 6, kOne, 0x001D},
    {RuleKind::Feature, 0x0003, kNoBit, 6, 0, 0, 0, 0x0003},
    {RuleKind::Feature, 0x0003, kNoBit, 6, 2, 2, 2, 0x0003},
    {RuleKind::Feature, 0x0003, kNoBit, 6, 3, 3, 3, 0x0003},
    {RuleKind::Feature, 0x0003, kNoBit, 6, 7, 5, 5, 0x0003},
    {RuleKind::Feature, 0x0102, kNoBit, 7, 2, 2, 2, 0x0102},
    {RuleKind::Feature, 0x0102, kNoBit, 7, 3, 3, kOne, 0x0102},
    {RuleKind::Feature, 0x0102, kNoBit, 7, 4, 4, 4, 0x0102},
};

// Asks for each feature once per page: the rules of one feature follow one another.
class CFeatureAnswers {
public:
    // Keeps a reference, so the context must outlive this object, which lives only for one
    // CrossCheckCapabilities call.
    explicit CFeatureAnswers(const CLSDatabase& context) : m_context(context) {}

    // The feature's bytes from descriptor byte 4 on; nullptr when it is not answered.
    const std::vector<uint8_t>* Get(uint16_t feature) {
        // Only the last feature asked is remembered; a feature that got no answer is remembered as
        // well and is not asked again by the rows that follow it.
        if (!m_bAsked || m_nFeature != feature) {
            m_bAsked = true;
            m_nFeature = feature;
            m_bAnswered = QueryFeatureBytes(m_context, feature, m_abBytes);
        }
        // The pointer refers to this object's buffer and stays valid only until Get is called for
        // a different feature.
        return m_bAnswered ? &m_abBytes : nullptr;
    }

private:
    const CLSDatabase& m_context;
    // Separate from m_nFeature so that the first call queries even when the feature number is 0.
    bool m_bAsked = false;
    uint16_t m_nFeature = 0;
    bool m_bAnswered = false;
    std::vector<uint8_t> m_abBytes;
};

// The value a rule expects; nothing when the rule does not apply or cannot be judged.
std::optional<int> ExpectedValue(const CapabilityRule& rule, const CLSDatabase& context,
                                 CFeatureAnswers& answers) {
    // Zero rules always expect 0. A Profile rule expects 1 only when the drive lists the profile;
    // an unlisted profile or a failed query leaves the field unjudged, not required to be 0.
    switch (rule.kind) {
    case RuleKind::Zero:
        return 0;
    case RuleKind::Profile: {
        std::vector<uint16_t> profiles;
        if (!QueryProfileNumbers(context, profiles) ||
            std::find(profiles.begin(), profiles.end(), rule.number) == profiles.end())
            return std::nullopt;
        return 1;
    }
    case RuleKind::Feature:
        break;
    }
    // Feature rules go on from here; a feature the drive does not answer leaves the field
    // unjudged.
    const std::vector<uint8_t>* bytes = answers.Get(rule.number);
    if (bytes == nullptr)
        return std::nullopt;
    // Byte 4 is needed for a condition bit or for an expected value taken from bits; a plain kOne
    // rule needs only the answer.
    const bool needsByte4 = rule.conditionBit != kNoBit || rule.expectedBit != kOne;
    // A descriptor without byte 4 says nothing about its flags.
    if (needsByte4 && bytes->empty())
        return std::nullopt;
    // The 0 fallback is reached only by rules that do not need byte 4, so it never decides a
    // value.
    const uint8_t byte4 = bytes->empty() ? 0 : (*bytes)[0];
    // A clear condition bit means the feature does not promise this capability, so the field is
    // not judged.
    if (rule.conditionBit != kNoBit && ((byte4 >> rule.conditionBit) & 1) == 0)
        return std::nullopt;
    if (rule.expectedBit == kOne)
        return 1;
    // The width comes from the page field and is applied at expectedBit. For a field with bits 7-5
    // (width 3, mask 7) and expectedBit 5, byte 4 = A0h gives (A0h >> 5) & 7 = 5.
    const int width = rule.startBit - rule.endBit + 1;
    return (byte4 >> rule.expectedBit) & ((1 << width) - 1);
}

// Only values the drive reports as its own can contradict its features: not the changeable-values
// mask (page control 01b), nor a page a host sends with MODE SELECT.
bool ReportsCapabilities(const CLSDatabase& context) {
    // MODE SENSE(6) and MODE SENSE(10) both keep the page control in bits 7-6 of CDB byte 2.
    constexpr uint8_t kModeSense6 = 0x1A;
    constexpr uint8_t kModeSense10 = 0x5A;
    constexpr uint8_t kChangeableValues = 1;
    // Any other operation code, a MODE SELECT for instance, makes this false.
    const uint8_t operationCode = context.ByteAt(0, 0);
    return (operationCode == kModeSense6 || operationCode == kModeSense10) &&
           (context.ByteAt(0, 2) >> 6) != kChangeableValues;
}

// Runs after the page's fields have been added, because mismatches are attached to the fields
// FindField returns.
void CrossCheckCapabilities(ModePageDecode& page) {
    const CLSDatabase& context = page.view;
    if (!ReportsCapabilities(context))
        return;
    // Checks are skipped when the page is no more than 8 bytes with its header, when it is not
    // wholly in the captured data, when no device query callback is set, or when bit 0 of the
    // report mask is clear.
    if (page.length + 2 <= 8 || !page.Holds(page.offset + page.length + 1) ||
        context.m_pfnDeviceQuery == nullptr || (CLSDecodeOptions::Get().m_nReportMask & 1) == 0)
        return;
    // One answers cache per page, so the first rule of a feature asks the drive for it and the
    // rows after reuse the reply.
    CFeatureAnswers answers(context);
    for (const CapabilityRule& rule : kCapabilityRules) {
        const std::optional<int> expected = ExpectedValue(rule, context, answers);
        if (!expected)
            continue;
        const int width = rule.startBit - rule.endBit + 1;
        // The page field is read the same way as the expected bits. For byte 6 bits 7-5, a byte of
        // 60h gives (60h >> 5) & 7 = 3.
        const int value = (page.Byte(page.offset + rule.byte) >> rule.endBit) & ((1 << width) - 1);
        if (value == *expected)
            continue;
        // A mismatch is shown only on a field that starts at the rule's byte and start bit;
        // otherwise it is dropped.
        CLSFieldWnd* field = FindField(page.fields, page.offset + rule.byte, rule.startBit);
        if (field == nullptr)
            continue;
        // Zero rules name no feature, so they get the fixed text; the others report the feature
        // and the value it implies.
        if (rule.kind == RuleKind::Zero)
            AttachError(*field, kShouldBeZero);
        else
            AttachError(*field, StringPrintf(kFeatureMismatch, rule.reported, *expected));
    }
}

} // namespace

// ---- Layouts ----

const FieldTableEntry kMrwPage[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 1, "Reserved", Binary, nullptr},
    {3, 0, 3, 0, "LBA Space", Binary, nullptr},
    {4, 7, 7, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Bytes 16-47 are not listed here: DecodeWriteParametersBody adds the catalog number and ISRC
// items there. The Track Mode and Data Block Type texts are replaced by that body.
const FieldTableEntry kWriteParametersPage[] = {
    {2, 7, 2, 7, "Reserved", Binary, nullptr},
    {2, 6, 2, 6, "Buffer Under-run Free Recording (BUFE)", Binary, nullptr},
    {2, 5, 2, 5, "Link Size Field Valid (LS_V)", Binary, nullptr},
    {2, 4, 2, 4, "Test Write Enabled", Binary, nullptr},
    {2, 3, 2, 0, "Write Type", Enumerated, kWriteTypeNames},
    {3, 7, 3, 6, "Multi-session", Enumerated, kMultiSessionNames},
    {3, 5, 3, 5, "Fixed Packet (FP)", Binary, nullptr},
    {3, 4, 3, 4, "Copy Bit Set", Binary, nullptr},
    {3, 3, 3, 0, "Track Mode", Hex, nullptr},
    {4, 7, 4, 4, "Reserved", Binary, nullptr},
    {4, 3, 4, 0, "Data Block Type", Enumerated, nullptr},
    {5, 7, 5, 0, "Link Size", HexDecimal, nullptr},
    {6, 7, 6, 0, "Reserved", Hex, nullptr},
    {7, 7, 7, 6, "Reserved", Binary, nullptr},
    {7, 5, 7, 0, "Initiator Application Code", HexDecimal, nullptr},
    {8, 7, 8, 0, "Session Format", Enumerated, kSessionFormatNames},
    {9, 7, 9, 0, "Reserved", Hex, nullptr},
    {10, 7, 13, 0, "Packet Size", HexDecimal, nullptr},
    {14, 7, 15, 0, "Audio Pause Length", HexDecimal, nullptr},
    {48, 7, 48, 0, "Sub-header Byte 0", HexDecimal, nullptr},
    {49, 7, 49, 0, "Sub-header Byte 1", HexDecimal, nullptr},
    {50, 7, 50, 0, "Sub-header Byte 2", HexDecimal, nullptr},
    {51, 7, 51, 0, "Sub-header Byte 3", HexDecimal, nullptr},
    {52, 7, 55, 0, "Vendor Specific", Hex, nullptr},
    kFieldTableEnd,
};

// Static layout of the caching page; no body adds to it here.
const FieldTableEntry kMultimediaCachingPage[] = {
    {2, 7, 2, 7, "Initiator Control Enable (IC)", Binary, nullptr},
    {2, 6, 2, 6, "Abort Pre-Fetch (ABPF)", Binary, nullptr},
    {2, 5, 2, 5, "Caching Analysis Permitted (CAP)", Binary, nullptr},
    {2, 4, 2, 4, "Discontinuity (DISC)", Binary, nullptr},
    {2, 3, 2, 3, "Size Enable (SIZE)", Binary, nullptr},
    {2, 2, 2, 2, "Write Cache Enable (WCE)", Binary, nullptr},
    {2, 1, 2, 1, "Multiplication Factor (MF)", Binary, nullptr},
    {2, 0, 2, 0, "Read Cache Disable (RCD)", Binary, nullptr},
    {3, 7, 3, 4, "Demand Read Retention Priority", Hex, nullptr},
    {3, 3, 3, 0, "Write Retention Priority", Hex, nullptr},
    {4, 7, 5, 0, "Disable Pre-Fetch Transfer Length", HexDecimal, nullptr},
    {6, 7, 7, 0, "Minimum Pre-Fetch", HexDecimal, nullptr},
    {8, 7, 9, 0, "Maximum Pre-Fetch", HexDecimal, nullptr},
    {10, 7, 11, 0, "Maximum Pre-Fetch Ceiling", HexDecimal, nullptr},
    {12, 7, 12, 7, "Force Sequential WRite (FSW)", Binary, nullptr},
    {12, 6, 12, 6, "Logical Block Cache Segment Size (LBCSS)", Binary, nullptr},
    {12, 5, 12, 5, "Disable Read-Ahead (DRA)", Binary, nullptr},
    {12, 4, 12, 3, "Vendor Specific (VS)", Binary, nullptr},
    {12, 2, 12, 0, "Reserved", Binary, nullptr},
    {13, 7, 13, 0, "Number of Cache Segments", HexDecimal, nullptr},
    {14, 7, 15, 0, "Cache Segment Size", HexDecimal, nullptr},
    {16, 7, 16, 0, "Reserved", Hex, nullptr},
    {17, 7, 19, 0, "Non Cache Segment Size", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Layout of the CD device parameters page, whose timer field uses kInactivityTimerNames.
const FieldTableEntry kCdDeviceParametersPage[] = {
    {2, 7, 2, 0, "Reserved", Hex, nullptr},
    {3, 7, 3, 4, "Reserved", Binary, nullptr},
    {3, 3, 3, 0, "Inactivity Timer Multiplier", Enumerated, kInactivityTimerNames},
    {4, 7, 5, 0, "Number Of MSF - S Units Per MSF - M Unit", HexDecimal, nullptr},
    {6, 7, 7, 0, "Number Of MSF - F Units Per MSF - S Unit", HexDecimal, nullptr},
    kFieldTableEnd,
};

// The four Output Port volume bytes (9, 11, 13, 15) get their texts from DecodeCdAudioControlBody.
const FieldTableEntry kCdAudioControlPage[] = {
    {2, 7, 2, 3, "Reserved", Binary, nullptr},
    {2, 2, 2, 2, "Immediate Bit", Binary, nullptr},
    {2, 1, 2, 1, "Stop On Track Crossing (SOTC)", Binary, nullptr},
    {2, 0, 2, 0, "Reserved", Binary, nullptr},
    {3, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 6, 0, "Obsolete (75)", Hex, nullptr},
    {7, 7, 7, 0, "Obsolete (75)", Hex, nullptr},
    {8, 7, 8, 5, "Reserved", Binary, nullptr},
    {8, 4, 8, 0, "CDDA Output Port 0 Channel Selection", Enumerated, kChannelSelectionNames},
    {9, 7, 9, 0, "Output Port 0", HexDecimal, nullptr},
    {10, 7, 10, 5, "Reserved", Binary, nullptr},
    {10, 4, 10, 0, "CDDA Output Port 1 Channel Selection", Enumerated, kChannelSelectionNames},
    {11, 7, 11, 0, "Output Port 1", HexDecimal, nullptr},
    {12, 7, 12, 5, "Reserved", Binary, nullptr},
    {12, 4, 12, 0, "CDDA Output Port 2 Channel Selection", Enumerated, kChannelSelectionNames},
    {13, 7, 13, 0, "Output Port 2", HexDecimal, nullptr},
    {14, 7, 14, 5, "Reserved", Binary, nullptr},
    {14, 4, 14, 0, "CDDA Output Port 3 Channel Selection", Enumerated, kChannelSelectionNames},
    {15, 7, 15, 0, "Output Port 3", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Each feature set is shown as a raw two-byte hex value.
const FieldTableEntry kFeatureSetSupportPage[] = {
    {2, 7, 3, 0, "DVD Core Feature Set", Hex, nullptr},
    {4, 7, 5, 0, "CD Audio", Hex, nullptr},
    {6, 7, 7, 0, "Embedded Changer", Hex, nullptr},
    {8, 7, 9, 0, "Packet SMART", Hex, nullptr},
    {10, 7, 11, 0, "Persistent Prevent (MESN)", Hex, nullptr},
    {12, 7, 13, 0, "Event Status Notification", Hex, nullptr},
    {14, 7, 15, 0, "Digital Output", Hex, nullptr},
    {16, 7, 17, 0, "CD Sequential Recordable", Hex, nullptr},
    {18, 7, 19, 0, "DVD Sequential Recordable", Hex, nullptr},
    {20, 7, 21, 0, "Random Recordable", Hex, nullptr},
    {22, 7, 23, 0, "Key Management", Hex, nullptr},
    {24, 7, 25, 0, "Partially Recorded CD Media Read", Hex, nullptr},
    {26, 7, 27, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// Layout of the time-out and protect page; both time-out groups are two-byte counts.
const FieldTableEntry kTimeoutAndProtectPage[] = {
    {2, 7, 3, 0, "Reserved", Hex, nullptr},
    {4, 7, 4, 4, "Reserved", Binary, nullptr},
    {4, 3, 4, 3, "G3Enable", Binary, nullptr},
    {4, 2, 4, 2, "TMOE", Binary, nullptr},
    {4, 1, 4, 1, "DISP", Binary, nullptr},
    {4, 0, 4, 0, "SWPP", Binary, nullptr},
    {5, 7, 5, 0, "Reserved", Hex, nullptr},
    {6, 7, 7, 0, "Group 1 Minimum Time-out (Seconds)", HexDecimal, nullptr},
    {8, 7, 9, 0, "Group 2 Minimum Time-out (Seconds)", HexDecimal, nullptr},
    {10, 7, 11, 0, "Group 3 Timeout (100 milliseconds)", HexDecimal, nullptr},
    kFieldTableEnd,
};

// Covers bytes 2-25 only; DecodeCapabilitiesBody adds bytes 26-31, the write speed descriptors and
// padding when the page length reaches them.
const FieldTableEntry kCapabilitiesPage[] = {
    {2, 7, 2, 6, "Reserved", Binary, nullptr},
    {2, 5, 2, 5, "DVD-RAM Read", Binary, nullptr},
    {2, 4, 2, 4, "DVD-R Read", Binary, nullptr},
    {2, 3, 2, 3, "DVD-ROM Read", Binary, nullptr},
    {2, 2, 2, 2, "Method 2", Binary, nullptr},
    {2, 1, 2, 1, "CD-RW Read", Binary, nullptr},
    {2, 0, 2, 0, "CD-R Read", Binary, nullptr},
    {3, 7, 3, 6, "Reserved", Binary, nullptr},
    {3, 5, 3, 5, "DVD-RAM Write", Binary, nullptr},
    {3, 4, 3, 4, "DVD-R Write", Binary, nullptr},
    {3, 3, 3, 3, "Reserved", Binary, nullptr},
    {3, 2, 3, 2, "Test Write", Binary, nullptr},
    {3, 1, 3, 1, "CD-RW Write", Binary, nullptr},
    {3, 0, 3, 0, "CD-R Write", Binary, nullptr},
    {4, 7, 4, 7, "BUF", Binary, nullptr},
    {4, 6, 4, 6, "MultiSession", Binary, nullptr},
    {4, 5, 4, 5, "Mode 2 Form 2", Binary, nullptr},
    {4, 4, 4, 4, "Mode 2 Form 1", Binary, nullptr},
    {4, 3, 4, 3, "Digital Port (2)", Binary, nullptr},
    {4, 2, 4, 2, "Digital Port (1)", Binary, nullptr},
    {4, 1, 4, 1, "Composite", Binary, nullptr},
    {4, 0, 4, 0, "Audio Play", Binary, nullptr},
    {5, 7, 5, 7, "Read Bar Code", Binary, nullptr},
    {5, 6, 5, 6, "UPC", Binary, nullptr},
    {5, 5, 5, 5, "ISRC", Binary, nullptr},
    {5, 4, 5, 4, "C2 Pointers Supported", Binary, nullptr},
    {5, 3, 5, 3, "R-W Deinterleaved & corrected", Binary, nullptr},
    {5, 2, 5, 2, "R-W Supported", Binary, nullptr},
    {5, 1, 5, 1, "CD-DA Stream is Accurate", Binary, nullptr},
    {5, 0, 5, 0, "CD-DA Commands Supported", Binary, nullptr},
    {6, 7, 6, 5, "Loading Mechanism Type", Enumerated, kLoadingMechanismNames},
    {6, 4, 6, 4, "Reserved", Binary, nullptr},
    {6, 3, 6, 3, "Eject (Individual or Magazine)", Binary, nullptr},
    {6, 2, 6, 2, "Prevent Jumper", Binary, nullptr},
    {6, 1, 6, 1, "Lock State", Binary, nullptr},
    {6, 0, 6, 0, "Lock", Binary, nullptr},
    {7, 7, 7, 6, "Reserved", Binary, nullptr},
    {7, 5, 7, 5, "R-W in Lead-in", Binary, nullptr},
    {7, 4, 7, 4, "Side Change Capable", Binary, nullptr},
    {7, 3, 7, 3, "S/W Slot Selection (SSS)", Binary, nullptr},
    {7, 2, 7, 2, "Changer Supports Disc Present", Binary, nullptr},
    {7, 1, 7, 1, "Separate Channel Mute", Binary, nullptr},
    {7, 0, 7, 0, "Separate Volume Levels", Binary, nullptr},
    {8, 7, 9, 0, "OBSOLETE - Maximum Read Speed (kBps)", HexDecimal, nullptr},
    {10, 7, 11, 0, "Number of Volume Levels Supported", HexDecimal, nullptr},
    {12, 7, 13, 0, "Buffer Size Supported", HexDecimal, nullptr},
    {14, 7, 15, 0, "OBSOLETE - Current Read Speed (kBps)", HexDecimal, nullptr},
    {16, 7, 16, 0, "Reserved", Hex, nullptr},
    {17, 7, 17, 6, "Reserved", Binary, nullptr},
    {17, 5, 17, 4, "Length", Binary, nullptr},
    {17, 3, 17, 3, "LSBF", Binary, nullptr},
    {17, 2, 17, 2, "RCK", Binary, nullptr},
    {17, 1, 17, 1, "BCKF", Binary, nullptr},
    {17, 0, 17, 0, "Reserved", Binary, nullptr},
    {18, 7, 19, 0, "OBSOLETE - Maximum Write Speed (kBps)", HexDecimal, nullptr},
    {20, 7, 21, 0, "OBSOLETE - Current Write Speed (kBps)", HexDecimal, nullptr},
    {22, 7, 23, 0, "Copy Management Revision Supported", HexDecimal, nullptr},
    {24, 7, 24, 0, "Reserved", Hex, nullptr},
    {25, 7, 25, 0, "Reserved", Hex, nullptr},
    kFieldTableEnd,
};

// ---- Bodies ----

void DecodeWriteParametersBody(ModePageDecode& page) {
    // The media catalog number and ISRC items are those READ SUB-CHANNEL returns from their valid
    // bit on, which sits at byte 4 of those layouts.
    page.AddLayout(RowsFrom(kMediaCatalogNumberLayout, "MCVal"), 16 - 4);
    // The offset 28 moves the ISRC layout's valid-bit row from its byte 4 to page byte 32, just as
    // 12 puts the catalog row at byte 16.
    page.AddLayout(RowsFrom(kTrackIsrcLayout, "TCVal"), 32 - 4);
    // Replaces the Hex text of the four-bit Track Mode with the control nibble's description.
    if (CLSFieldWnd* field = FindField(page.fields, page.offset + 3, 3))
        field->m_strValue = FormatControlNibble(page.Byte(page.offset + 3) & 0x0F);
    // The low nibble (0-15) selects the entry of kDataBlockTypeNames; type 8 shows as its
    // two-digit hex value followed by entry 8 in parentheses.
    if (CLSFieldWnd* field = FindField(page.fields, page.offset + 4, 3)) {
        const uint8_t type = page.Byte(page.offset + 4) & 0x0F;
        field->m_strValue = HexText(type, 2) + " (" + kDataBlockTypeNames[type] + ")";
    }
}

// Only the four volume bytes are rewritten, and only when the captured data reaches byte 15, the
// last of them.
void DecodeCdAudioControlBody(ModePageDecode& page) {
    if (!page.Holds(page.offset + 15))
        return;
    for (const int32_t byte : {9, 11, 13, 15}) {
        CLSFieldWnd* field = FindField(page.fields, page.offset + byte, 7);
        if (field == nullptr)
            continue;
        const uint8_t volume = page.Byte(page.offset + byte);
        // Zero is shown as muted, not as a dB value, because log10 of zero is undefined.
        if (volume == 0) {
            field->m_strValue = "Mute (Off)";
            continue;
        }
        // Attenuation is 20 * log10((v + 1) / 256). v = 127 gives 20 * log10(0.5) = -6.0 dB, and v
        // = FFh gives 0.0 dB.
        field->m_strValue = StringPrintf("Attenuation: %.1fdb", 20.0 * Log10((volume + 1) / 256.0));
        if (volume == 0xFF)
            field->m_strValue += " (On)";
    }
}

void DecodeCapabilitiesBody(ModePageDecode& page) {
    // page.length counts the bytes after the two header bytes; a length of 38 gives pageEnd 40.
    const int32_t pageEnd = page.length + 2; // bytes of the page, header included
    // A length over 24 puts bytes past 25 in the page. A length over 27 brings in both bytes 28-29
    // of Current Write Speed, which then gets its factor text.
    if (page.length > 24) {
        page.AddLayout(kCapabilitiesWriteSpeedPart);
        if (page.length > 27)
            AppendSpeedFactors(page, 28, false);
    }
    // There must be at least one page byte at offset 32 or beyond, and it must be in the captured
    // data.
    if (pageEnd > kFirstWriteSpeedDescriptor && page.Holds(page.offset + kFirstWriteSpeedDescriptor)) {
        const auto count = static_cast<int32_t>(page.view.ReadAt(1, page.offset + 30, 2));
        // room is how many whole descriptors fit. With pageEnd 40, room = (40 - 32) / 4 = 2, so a
        // count of 3 is flagged and only 2 descriptors are shown.
        const int32_t room = (pageEnd - kFirstWriteSpeedDescriptor) / kWriteSpeedDescriptorLength;
        if (count > room) {
            if (CLSFieldWnd* field = FindField(page.fields, page.offset + 30, 7))
                AttachError(*field, StringPrintf(kTooManyDescriptors, field->m_strName.c_str()));
        }
        // The count is capped at room so that no descriptor layout reaches past the page.
        const int32_t shown = std::min(count, room);
        for (int32_t i = 0; i < shown; ++i) {
            const int32_t at = kFirstWriteSpeedDescriptor + i * kWriteSpeedDescriptorLength;
            page.AddLayout(kWriteSpeedDescriptor, at);
            AppendSpeedFactors(page, at + 2, false);
        }
        // Bytes left after the shown descriptors become one-byte Padding fields up to pageEnd.
        // With pageEnd 42 and two descriptors, bytes 40 and 41 are padding; a count below room
        // leaves the unused descriptor bytes as padding too.
        for (int32_t byte = kFirstWriteSpeedDescriptor + shown * kWriteSpeedDescriptorLength; byte < pageEnd;
             ++byte)
            AddField(page.fields, page.view, 1, "Padding", Hex, page.offset + byte, 7, page.offset + byte, 0,
                     page.highlight);
    }
    // These four are the obsolete read and write speed fields, so each gets the speed note along
    // with its factors.
    for (const int32_t byte : {8, 14, 18, 20})
        AppendSpeedFactors(page, byte, true);
    // Must come last, after every field of the page exists, so that a mismatch can find its field.
    CrossCheckCapabilities(page);
}

void DecodeBufferUnderrunFreeBody(ModePageDecode& page) {
    // The product identification is compared by prefix, exactly as the drive reports it.
    const std::string& product = page.view.m_strProductId;
    const bool known =
        std::any_of(std::begin(kBufferUnderrunFreeProducts), std::end(kBufferUnderrunFreeProducts),
                    [&](std::string_view prefix) { return product.starts_with(prefix); });
    // For an unknown drive or the subpage format, the page body is shown as raw four-byte chunks
    // from the end of the header.
    if (!known || page.subpageFormat) {
        const int32_t first = page.offset + page.headerLength;
        AddRepeatedFields(page.fields, page.view, first, first + page.length - 1, "Page Data", 4,
                          page.highlight);
        return;
    }
    // The layout applies only for a listed drive using the plain page format.
    page.AddLayout(kBufferUnderrunFreePage);
    // The page code field, bits 5-0 of byte 0, is relabelled with the page number and the vendor
    // page name.
    if (CLSFieldWnd* field = FindField(page.fields, page.offset, 5))
        field->m_strValue = StringPrintf("%02Xh (%s)", page.page, kBufferUnderrunFreePageName);
}

// ---- The page walk's entry ----

void DecodeMultimediaModePage(CLSDatabase& context, CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                              int32_t highlight) {
    // The header is decoded on every call; the page body is decoded only on the data pass (isData
    // == 1) with a nonzero offset whose byte is captured.
    DecodeModePageHeader(context, fields, isData, pageOffset, highlight);
    if (isData != 1 || pageOffset == 0 || !context.Holds(1, pageOffset))
        return;
    ModePageDecode page(context, fields, pageOffset, highlight);
    // A page with no length field or a zero length shows only its header.
    if (!page.hasLength || page.length == 0)
        return;
    // The lookup uses the device type, page, subpage format and subpage, so the same page number
    // can map to different rows.
    const ModePageRow* row =
        FindModePageLayout(context.m_nDeviceType, page.page, page.subpageFormat, page.subpage);
    // Page 18h comes here by a row of its own that overrides the protocol-specific page.
    if (row != nullptr && (row->decoder == kCommandDecoder || row->decoder == IndexType5)) {
        // A row may carry only a layout, only a body, or both; when both are present the layout is
        // added first so the body can find and rewrite its fields.
        if (row->layout != nullptr)
            page.AddLayout(row->layout);
        if (row->body != nullptr)
            row->body(page);
        return;
    }
    // Pages without a usable row are shown as raw four-byte chunks covering exactly page.length
    // bytes after the header.
    const int32_t first = pageOffset + page.headerLength;
    const int32_t last = pageOffset + page.headerLength + page.length - 1;
    AddRepeatedFields(fields, page.view, first, last, "Page Data", 4, highlight);
}

void CLSPluginType5::DecodeModePage(CLSFieldWndArray& fields, int isData, int32_t pageOffset,
                                    int32_t highlight) {
    // Passes the plugin itself as the context, so the shared decoder reads the same CDB, data and
    // product identification.
    DecodeMultimediaModePage(*this, fields, isData, pageOffset, highlight);
}

} // namespace DatabaseEngine
