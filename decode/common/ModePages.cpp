#include "common/ModePages.h"

#include "common/ModePageLayouts.h"
#include "disklens/Plugins.h"
#include "types/BlockModePages.h"
#include "types/ChangerModePages.h"
#include "types/MultimediaModePages.h"
#include "types/StreamModePages.h"

namespace DatabaseEngine {

namespace {

constexpr uint32_t kDisk = DeviceTypes({0x00, 0x04, 0x07, 0x0C, 0x0E});
constexpr uint32_t kDiskAndOptical = DeviceTypes({0x00, 0x04, 0x05, 0x07, 0x0C, 0x0E});
constexpr uint32_t kTape = DeviceTypes({0x01});
constexpr uint32_t kMultimedia = DeviceTypes({0x05});
constexpr uint32_t kChanger = DeviceTypes({0x08});
constexpr uint32_t kArrayController = DeviceTypes({0x0C});

constexpr const char* kReadWriteErrorRecovery = "Read/Write Error Recovery Page";

// Every mode page the engine knows, one row per page (and subpage) and device-type group.
//
// Three lookups read these rows, each taking the first row that matches:
//  - the decoder of a page: the first row of the page code (whatever its subpage) for the device
//    type whose decoder is not kCommandDecoder; so the rows that route a page to a decoder come
//    first, in the order in which they override one another;
//  - the layout and body of a page: the row of the exact subpage (kAnySubpage rows match every
//    subpage of the sub_page format) that has a layout or a body;
//  - the name of a page: the row of the exact page and subpage that has a name. Rows of the same
//    page for overlapping device types keep the order in which their names take precedence.
//
// Adding a page of a device type (a block, tape, multimedia or changer page) is one row here:
// its page, subpage, device types and name, kCommandDecoder (the device type's decoder decodes
// the MODE SENSE) or the index of the decoder that decodes it, and its layout (a FieldTableEntry
// table relative to the page's first byte, after the header) and/or a body function for what a
// table cannot say. That decoder's DecodeModePage calls DecodeModePageHeader and then applies
// what FindModePageLayout returns. When the page already has a name-only row below, give that
// row the layout instead of adding a second one.
constexpr ModePageRow kModePageRegistry[] = {
    // Pages of every device type, decoded by the common decoder.
    {0x02, 0x00, kAllDeviceTypes, "Disconnect-Reconnect Page", IndexTypeAll, kDisconnectReconnectPage,
     DecodeDisconnectReconnectBody},
    {0x09, 0x00, kAllDeviceTypes, "Peripheral Device Page", IndexTypeAll, kPeripheralDevicePage,
     DecodePeripheralDeviceBody},
    {0x0A, 0x00, kAllDeviceTypes, "Control Page", IndexTypeAll, kControlPage, nullptr},
    {0x0A, 0x01, kAllDeviceTypes, "Control Extension SubPage", IndexTypeAll, kControlExtensionPage, nullptr},
    {0x0A, 0xF0, kTape, "Control Data Protection SubPage", IndexTypeAll, kControlDataProtectionPage, nullptr},
    {0x1C, 0x00, kAllDeviceTypes, "Information Exceptions Control Page", IndexTypeAll,
     kInformationalExceptionsPage, nullptr},
    {0x1C, 0x01, kDisk, "Background Control Page", IndexTypeAll, kBackgroundControlPage,
     DecodeBackgroundControlBody},
    {0x1C, 0x02, DeviceTypes({0x00}), "Logical Block Provisioning Page", IndexTypeAll,
     kLogicalBlockProvisioningPage, DecodeProvisioningThresholds},
    {0x1A, 0x00, kAllDeviceTypes, "Power Condition Page", IndexTypeAll, kPowerConditionPage, nullptr},
    // MMC gives page 18h a layout of its own; this row comes before the row of every device type
    // so that a multimedia device's page 18h reaches the multimedia decoder.
    {0x18, 0x00, kMultimedia, "Feature Set Support & Version Page", IndexType5, kFeatureSetSupportPage,
     nullptr},
    {0x18, 0x00, kAllDeviceTypes, "Protocol Specific LUN Page", IndexTypeAll, nullptr,
     DecodeProtocolSpecificLunPage},
    {0x19, 0x00, kAllDeviceTypes, "Protocol Specific Port Page", IndexTypeAll, nullptr,
     DecodeProtocolSpecificPortPage},
    {0x19, kAnySubpage, kAllDeviceTypes, nullptr, IndexTypeAll, nullptr, DecodeProtocolSpecificPortPage},

    // Tape drives with a built-in medium changer report the changer's geometry and capabilities.
    {0x1E, kAnySubpage, kTape, nullptr, IndexType8, nullptr, nullptr},
    {0x1F, kAnySubpage, kTape, nullptr, IndexType8, nullptr, nullptr},
    // Multimedia devices and storage array controllers report pages of the block command set.
    {0x01, kAnySubpage, kMultimedia, nullptr, IndexType0, nullptr, nullptr},
    {0x01, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x03, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x04, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x05, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x07, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x08, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x0B, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x0C, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x0D, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x10, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x14, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},
    {0x1B, kAnySubpage, kArrayController, nullptr, IndexType0, nullptr, nullptr},

    // Pages decoded by the decoder that decoded the command.
    {0x00, 0x00, kAllDeviceTypes, "Vendor Specific", kCommandDecoder, nullptr, nullptr},
    // Tape drives lay the page out differently from block devices, under the same name.
    {0x01, 0x00, kTape, kReadWriteErrorRecovery, kCommandDecoder, kStreamErrorRecoveryPage, nullptr},
    // Multimedia devices keep the block layout's first nine fields and put EMCDR in byte 7.
    {0x01, 0x00, kMultimedia, kReadWriteErrorRecovery, kCommandDecoder, kOpticalErrorRecoveryPage, nullptr},
    {0x01, 0x00, kDisk, kReadWriteErrorRecovery, kCommandDecoder, kDiskErrorRecoveryPage, nullptr},
    {0x03, 0x00, kDisk, "Format Device Page", kCommandDecoder, kFormatDevicePage, nullptr},
    {0x03, 0x00, kMultimedia, "MRW Page", kCommandDecoder, kMrwPage, nullptr},
    {0x04, 0x00, kDisk, "Rigid Disk Geometry Page", kCommandDecoder, kRigidDiskGeometryPage, nullptr},
    {0x05, 0x00, kDisk, "Flexible Disk Page", kCommandDecoder, kFlexibleDiskPage, DecodeFlexibleDiskBody},
    {0x05, 0x00, kMultimedia, "Write Parameters Page", kCommandDecoder, kWriteParametersPage,
     DecodeWriteParametersBody},
    {0x07, 0x00, kDisk, "Verify Error Recovery Page", kCommandDecoder, kVerifyErrorRecoveryPage, nullptr},
    {0x07, 0x00, kMultimedia, "Verify Error Recovery Page", kCommandDecoder, nullptr, nullptr},
    {0x08, 0x00, kDisk, "Caching Page", kCommandDecoder, kCachingPage, nullptr},
    {0x08, 0x00, kMultimedia, "Caching Page", kCommandDecoder, kMultimediaCachingPage, nullptr},
    // Optical memory devices list optical media where the others list flexible disks.
    {0x0B, 0x00, DeviceTypes({0x07}), "Medium Types Supported Page", kCommandDecoder, kOpticalMediumTypesPage,
     nullptr},
    {0x0B, 0x00, kDisk, "Medium Types Supported Page", kCommandDecoder, kMediumTypesPage, nullptr},
    {0x0B, 0x00, kMultimedia, "Medium Types Supported Page", kCommandDecoder, nullptr, nullptr},
    {0x0C, 0x00, kDisk, "Notch And Partition Page", kCommandDecoder, kNotchPage, nullptr},
    {0x0D, 0x00, kDiskAndOptical, "Device Parameters Page", kCommandDecoder, nullptr, nullptr},
    // CD drives give the page a layout (the MSF units); the other devices only a name.
    {0x0D, 0x00, kMultimedia, nullptr, kCommandDecoder, kCdDeviceParametersPage, nullptr},
    {0x0E, 0x00, kMultimedia, "CD Audio Control Page", kCommandDecoder, kCdAudioControlPage,
     DecodeCdAudioControlBody},
    {0x0F, 0x00, kTape, "Data Compression Page", kCommandDecoder, kDataCompressionPage, nullptr},
    {0x10, 0x00, kDisk, "XOR Control Mode Page", kCommandDecoder, kXorControlPage, nullptr},
    {0x10, 0x00, kTape, "Device Configuration Page", kCommandDecoder, kDeviceConfigurationPage, nullptr},
    {0x10, 0x01, kTape, "Device Configuration Extension Page", kCommandDecoder,
     kDeviceConfigurationExtensionPage, nullptr},
    {0x11, 0x00, kTape, "Medium Partition Page 1", kCommandDecoder, kMediumPartitionPage, nullptr},
    {0x12, 0x00, kTape, "Medium Partition Page 2", kCommandDecoder, nullptr, nullptr},
    {0x13, 0x00, kTape, "Medium Partition Page 3", kCommandDecoder, nullptr, nullptr},
    {0x14, 0x00, kTape, "Medium Partition Page 4", kCommandDecoder, nullptr, nullptr},
    {0x14, 0x00, kDisk, "Enclosure Services Management Page", kCommandDecoder, nullptr, nullptr},
    {0x15, 0x00, kAllDeviceTypes, "Extended Page", kCommandDecoder, nullptr, nullptr},
    {0x16, 0x00, kAllDeviceTypes, "Extended Device-Type Specific Page", kCommandDecoder, nullptr, nullptr},
    {0x1B, 0x00, kDisk, "USB Removable Block Access Capabilities Page", kCommandDecoder,
     kRemovableBlockAccessPage, nullptr},
    {0x1D, 0x00, kMultimedia, "Time-out & Protect Page", kCommandDecoder, kTimeoutAndProtectPage, nullptr},
    {0x1D, 0x00, kChanger, "Element Address Assignment Page", kCommandDecoder, kElementAddressAssignmentPage,
     nullptr},
    {0x1D, 0x00, kTape, "Medium Configuration Page", kCommandDecoder, kMediumConfigurationPage, nullptr},
    {0x1E, 0x00, kChanger, "Transport Geometry Parameters Page", kCommandDecoder, nullptr,
     DecodeTransportGeometryBody},
    {0x1F, 0x00, kChanger, "Extended Device Capabilities Page", kCommandDecoder, kDeviceCapabilitiesPage,
     nullptr},
    {0x2A, 0x00, kMultimedia, "CD/DVD Capabilities & Mechanical Status Page", kCommandDecoder,
     kCapabilitiesPage, DecodeCapabilitiesBody},
    {0x2C, 0x00, kMultimedia, "MRW Mode Page (Legacy)", kCommandDecoder, kMrwPage, nullptr},
    // A vendor page of a few DVD+RW drives; the body names and lays it out only for them.
    {0x30, 0x00, kMultimedia, nullptr, kCommandDecoder, nullptr, DecodeBufferUnderrunFreeBody},
    {0x3F, 0x00, kAllDeviceTypes, "Return All Pages", kCommandDecoder, nullptr, nullptr},
    {0x3F, 0xFF, kAllDeviceTypes, "Return All Pages and Subpages", kCommandDecoder, nullptr, nullptr},
};

// That a nameless row decodes something is checked by the registry's tests: under GCC's
// -fsanitize=undefined, comparing the address of a layout defined elsewhere with null is not a
// constant expression.
constexpr bool RowsAreSound() {
    for (const ModePageRow& row : kModePageRegistry) {
        if (row.page > 0x3F || row.deviceTypes == 0)
            return false;
        // A name belongs to one page and subpage.
        if (row.subpage == kAnySubpage && row.name != nullptr)
            return false;
        if (row.decoder < kCommandDecoder || row.decoder > IndexTypeAll)
            return false;
    }
    return true;
}
static_assert(RowsAreSound(), "mode page rows: page codes 00h-3Fh, a device type, names for one subpage");

} // namespace

std::span<const ModePageRow> ModePageRows() {
    return kModePageRegistry;
}

namespace {

bool AppliesTo(const ModePageRow& row, int32_t deviceType) {
    return deviceType >= 0 && deviceType < 32 && ((row.deviceTypes >> deviceType) & 1) != 0;
}

} // namespace

ModePageDecode::ModePageDecode(const CLSDatabase& context, CLSFieldWndArray& fieldList, int32_t pageOffset,
                               int32_t pageHighlight)
    : view(context), fields(fieldList), offset(pageOffset), highlight(pageHighlight) {
    const uint8_t first = context.ByteAt(1, pageOffset);
    subpageFormat = (first & 0x40) != 0;
    page = first & 0x3F;
    headerLength = subpageFormat ? 4 : 2;
    subpage = subpageFormat ? context.ByteAt(1, pageOffset + 1) : 0;
    const int32_t lengthAt = subpageFormat ? pageOffset + 2 : pageOffset + 1;
    const int lengthBytes = subpageFormat ? 2 : 1;
    hasLength = context.Holds(1, lengthAt + lengthBytes - 1);
    length = hasLength ? static_cast<int32_t>(context.ReadAt(1, lengthAt, lengthBytes)) : 0;
    if (hasLength && static_cast<int64_t>(pageOffset) + headerLength + length < view.m_nDataLength)
        view.m_nDataLength = pageOffset + headerLength + length;
}

void ModePageDecode::AddLayout(const FieldTableEntry* table, int32_t base) const {
    DecodeFieldTable(view, fields, table, 1, offset + base, highlight);
}

int32_t FindModePageDecoder(int32_t deviceType, uint8_t page) {
    for (const ModePageRow& row : kModePageRegistry) {
        if (row.page == page && row.decoder != kCommandDecoder && AppliesTo(row, deviceType))
            return row.decoder;
    }
    return kCommandDecoder;
}

const ModePageRow* FindModePageLayout(int32_t deviceType, uint8_t page, bool subpageFormat, uint8_t subpage) {
    // Subpage 00h is the page_0 format; a sub_page header announcing it is malformed.
    if (subpageFormat && subpage == 0)
        return nullptr;
    for (const ModePageRow& row : kModePageRegistry) {
        if (row.page != page || !AppliesTo(row, deviceType) || (row.layout == nullptr && row.body == nullptr))
            continue;
        if (row.subpage == subpage || (subpageFormat && row.subpage == kAnySubpage))
            return &row;
    }
    return nullptr;
}

const char* FindModePageName(int32_t deviceType, uint8_t page, uint8_t subpage) {
    for (const ModePageRow& row : kModePageRegistry) {
        if (row.page == page && row.subpage == subpage && row.name != nullptr &&
            (deviceType == -1 || AppliesTo(row, deviceType)))
            return row.name;
    }
    return nullptr;
}

} // namespace DatabaseEngine
