// The SCSI answers of an NVMe namespace, built from Identify and SMART / Health fixtures: a
// consumer SSD's controller with one namespace, and a controller with two namespaces of different
// formats and identifiers. Every answer is checked field by field and decoded by the engine, which
// must find nothing wrong with it; every CDB outside the translated set is refused as SCSI does.
#include "disklens/device/NvmeTranslation.h"

#include "disklens/device/SystemErrors.h"
#include "disklens/device/VettedCommands.h"
#include "support/DecodeFixture.h"
#include "support/VettedCdbCases.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace DeviceAccess;
using DiskLensTest::Bytes;

namespace {

void PutLe(Bytes& data, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        data[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutText(Bytes& data, size_t at, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        data[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}
std::string Text(const Bytes& data, size_t at, size_t width) {
    return std::string(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + width));
}
uint64_t Be(const Bytes& data, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | data[at + i];
    return value;
}

struct ControllerFacts {
    uint16_t vid;
    std::string serial, model, firmware;
    uint32_t oui;
    uint8_t mdts;
    uint16_t wctemp, cctemp;
    uint32_t namespaces;
    uint16_t oncs;
    uint8_t vwc;
};

// An Identify controller data structure as a consumer SSD of NVMe 1.4 fills it: identity, limits,
// temperatures, queue entry sizes and five power states.
Bytes IdentifyController(const ControllerFacts& facts) {
    Bytes data(4096, 0);
    PutLe(data, 0, facts.vid, 2);
    PutLe(data, 2, facts.vid, 2);
    PutText(data, 4, facts.serial, 20);
    PutText(data, 24, facts.model, 40);
    PutText(data, 64, facts.firmware, 8);
    data[72] = 2; // RAB
    PutLe(data, 73, facts.oui, 3);
    data[77] = facts.mdts;
    PutLe(data, 78, 6, 2);          // CNTLID
    PutLe(data, 80, 0x00010400, 4); // VER 1.4
    PutLe(data, 84, 500000, 4);     // RTD3R
    PutLe(data, 88, 6000000, 4);    // RTD3E
    PutLe(data, 92, 0x00000200, 4); // OAES: firmware activation notices
    PutLe(data, 96, 0x00000002, 4); // CTRATT: non-operational power state permissive
    PutLe(data, 256, 0x0017, 2);    // OACS: security, format, firmware, self-test
    data[258] = 7;                  // ACL
    data[259] = 3;                  // AERL
    data[260] = 0x16;               // FRMW
    data[261] = 0x0F;               // LPA
    data[262] = 63;                 // ELPE: 64 error log entries
    data[263] = 4;                  // NPSS: five power states
    data[265] = 0x01;               // APSTA
    PutLe(data, 266, facts.wctemp, 2);
    PutLe(data, 268, facts.cctemp, 2);
    PutLe(data, 272, 0, 4);
    PutLe(data, 280, 1000204886016, 8); // TNVMCAP
    data[512] = 0x66;                   // SQES
    data[513] = 0x44;                   // CQES
    PutLe(data, 516, facts.namespaces, 4);
    PutLe(data, 520, facts.oncs, 2);
    data[525] = facts.vwc;
    PutLe(data, 536, 1, 4); // SGLS
    // Power state descriptors: maximum power in centiwatts, entry and exit latencies.
    const uint16_t power[] = {890, 760, 600, 50, 5};
    for (size_t state = 0; state < 5; ++state) {
        const size_t at = 2048 + 32 * state;
        PutLe(data, at, power[state], 2);
        if (state >= 3)
            data[at + 3] = 0x03; // non-operational
        PutLe(data, at + 4, state < 3 ? 0 : 1000 * state, 4);
        PutLe(data, at + 8, state < 3 ? 0 : 2000 * state, 4);
    }
    return data;
}

struct NamespaceFacts {
    uint64_t blocks;
    uint8_t format; // FLBAS index
    uint8_t dpc, dps;
    Bytes nguid, eui64;
};

// An Identify namespace data structure with two LBA formats: 512 bytes (0) and 4 KiB (1).
Bytes IdentifyNamespace(const NamespaceFacts& facts) {
    Bytes data(4096, 0);
    PutLe(data, 0, facts.blocks, 8);
    PutLe(data, 8, facts.blocks, 8);
    PutLe(data, 16, facts.blocks / 3, 8);
    data[25] = 1; // NLBAF: two formats
    data[26] = facts.format;
    data[28] = facts.dpc;
    data[29] = facts.dps;
    data[33] = 0x01; // DLFEAT: deallocated blocks read as zeros
    std::copy(facts.nguid.begin(), facts.nguid.end(), data.begin() + 104);
    std::copy(facts.eui64.begin(), facts.eui64.end(), data.begin() + 120);
    data[128 + 2] = 9; // LBAF0: 512 bytes
    data[128 + 3] = 0x02;
    data[132 + 2] = 12; // LBAF1: 4096 bytes, best performance
    return data;
}

// A SMART / Health Information log page.
Bytes SmartHealth(uint8_t criticalWarning, uint16_t kelvin) {
    Bytes data(512, 0);
    data[0] = criticalWarning;
    PutLe(data, 1, kelvin, 2);
    data[3] = 100; // available spare
    data[4] = 10;  // threshold
    data[5] = 3;   // percentage used
    PutLe(data, 32, 0x1234567, 8);
    PutLe(data, 128, 4321, 8); // power on hours
    PutLe(data, 200, kelvin + 2, 2);
    return data;
}

const ControllerFacts kConsumerSsd{
    0x144D, "S64ANS0T512345K", "Samsung SSD 980 1TB", "3B4QFXO7", 0x002538, 9, 0x0159, 0x015E, 1, 0x0057,
    0x07};
const ControllerFacts kTwoNamespaces{
    0x1B36, "TWONS-0001", "ACME Dual Namespace Controller 2TB", "1.2.3", 0x525400, 7, 0x0157, 0x0000, 2,
    0x0000, 0x00};

// A controller behind the issuer: its Identify data per namespace, its SMART page, and what it
// was asked.
struct FakeController {
    Bytes controller;
    std::map<uint32_t, Bytes> namespaces;
    Bytes smart;
    std::vector<NvmeAdminCommand> issued;
    uint16_t failStatus = 0;      // completion status of every command
    uint32_t failSystemError = 0; // the ioctl fails

    NvmeAdminIssuer Issuer() {
        return [this](const NvmeAdminCommand& command, std::span<uint8_t> data) {
            issued.push_back(command);
            EXPECT_TRUE(IsVettedNvmeAdminCommand(command));
            EXPECT_EQ(data.size(), command.m_nDataLength);
            if (failSystemError != 0)
                return NvmeAdminResult{failSystemError, 0};
            if (failStatus != 0)
                return NvmeAdminResult{0, failStatus};
            const Bytes* source = nullptr;
            if (command.m_nOpcode == NvmeAdminIdentify && command.m_nCdw10 == NvmeIdentifyController)
                source = &controller;
            else if (command.m_nOpcode == NvmeAdminIdentify)
                source =
                    namespaces.count(command.m_nNamespaceId) ? &namespaces[command.m_nNamespaceId] : nullptr;
            else if ((command.m_nCdw10 & 0xFF) == NvmeLogSmartHealth)
                source = &smart;
            if (source == nullptr)
                return NvmeAdminResult{0, 0x000B}; // invalid namespace or format
            std::copy(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(data.size()),
                      data.begin());
            return NvmeAdminResult{};
        };
    }
};

FakeController ConsumerSsd() {
    FakeController fake;
    fake.controller = IdentifyController(kConsumerSsd);
    fake.namespaces[1] =
        IdentifyNamespace({1953525168, 0, 0, 0, DiskLensTest::HexBytes("0000000000000001002538B51100ABCD"),
                           DiskLensTest::HexBytes("002538B51100ABCD")});
    fake.smart = SmartHealth(0x00, 311); // 38 degrees Celsius
    return fake;
}

FakeController TwoNamespaces() {
    FakeController fake;
    fake.controller = IdentifyController(kTwoNamespaces);
    // Namespace 1: 4 KiB blocks, protection type 1 enabled, EUI-64 only. Namespace 2: 512-byte
    // blocks, more than 2 TiB of them, neither NGUID nor EUI-64.
    fake.namespaces[1] =
        IdentifyNamespace({262144, 1, 0x07, 0x01, {}, DiskLensTest::HexBytes("5CD2E40000000001")});
    fake.namespaces[2] = IdentifyNamespace({0x123456789, 0, 0, 0, {}, {}});
    fake.smart = SmartHealth(0x02, 358); // over temperature: 85 degrees Celsius
    return fake;
}

struct Reply {
    int result = 0;
    uint32_t systemError = 0;
    uint8_t status = 0xFF;
    Bytes data;
    Bytes sense;
};

Reply Send(FakeController& fake, const Bytes& cdb, uint32_t nsid = 1, uint32_t bufferLength = 4096) {
    NvmeTarget target;
    target.m_nNamespaceId = nsid;
    for (const auto& [id, data] : fake.namespaces)
        target.m_arrNamespaceIds.push_back(id);
    Bytes buffer(bufferLength, 0xCC);
    PassThroughRequest request;
    request.CdbLength = static_cast<uint8_t>(cdb.size());
    std::copy(cdb.begin(), cdb.end(), request.Cdb);
    request.DataIn = ScsiIoctlDataIn;
    request.DataBuffer = buffer.data();
    request.DataTransferLength = bufferLength;
    request.SenseInfoLength = RequestSenseLength;
    Reply reply;
    reply.result = TranslateNvmeCommand(target, request, fake.Issuer(), reply.systemError);
    reply.status = request.ScsiStatus;
    reply.data.assign(buffer.begin(), buffer.begin() + request.DataTransferLength);
    reply.sense.assign(request.SenseData, request.SenseData + request.SenseInfoLength);
    return reply;
}

Bytes Inquiry(int page = -1, uint16_t allocation = 0x1000) {
    return {0x12,
            static_cast<uint8_t>(page < 0 ? 0 : 1),
            static_cast<uint8_t>(page < 0 ? 0 : page),
            static_cast<uint8_t>(allocation >> 8),
            static_cast<uint8_t>(allocation),
            0x00};
}
Bytes LogSense(uint8_t page, uint8_t pageControl = 1, uint16_t pointer = 0) {
    return {0x4D,
            0x00,
            static_cast<uint8_t>(pageControl << 6 | page),
            0x00,
            0x00,
            static_cast<uint8_t>(pointer >> 8),
            static_cast<uint8_t>(pointer),
            0x10,
            0x00,
            0x00};
}
const Bytes kReadCapacity10{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kReadCapacity16{0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0};
Bytes ReportLuns(uint8_t select = 0, uint32_t allocation = 0x100) {
    return {0xA0,
            0,
            select,
            0,
            0,
            0,
            static_cast<uint8_t>(allocation >> 24),
            static_cast<uint8_t>(allocation >> 16),
            static_cast<uint8_t>(allocation >> 8),
            static_cast<uint8_t>(allocation),
            0,
            0};
}

void ExpectSense(const Reply& reply, uint8_t key, uint8_t asc, uint8_t ascq) {
    EXPECT_EQ(reply.result, 1);
    EXPECT_EQ(reply.status, 0x02);
    EXPECT_TRUE(reply.data.empty());
    ASSERT_EQ(reply.sense.size(), 18u);
    EXPECT_EQ(reply.sense[0], 0x70);
    EXPECT_EQ(reply.sense[2], key);
    EXPECT_EQ(reply.sense[7], 0x0A);
    EXPECT_EQ(reply.sense[12], asc);
    EXPECT_EQ(reply.sense[13], ascq);
}

// The engine's reading of an answer, as the viewer would show it for this namespace.
std::string EngineFindings(const std::string& product, const Bytes& cdb, const Reply& reply) {
    const DiskLensTest::Device device{"NVMe", product, 0x00, 17};
    const DiskLensTest::Decoded decoded =
        DiskLensTest::DecodeWithMaster(device, cdb, reply.data, reply.sense);
    return DiskLensTest::Findings(decoded.cdbFields) + DiskLensTest::Findings(decoded.dataFields);
}

} // namespace

TEST(NvmeTranslation, StandardInquiryNamesTheControllerAsSpc4DirectAccess) {
    FakeController fake = ConsumerSsd();
    const Reply reply = Send(fake, Inquiry());
    ASSERT_EQ(reply.status, 0);
    ASSERT_EQ(reply.data.size(), 36u);
    EXPECT_EQ(reply.data[0], 0x00); // direct access, connected
    EXPECT_EQ(reply.data[1], 0x00); // not removable
    EXPECT_EQ(reply.data[2], 0x06); // SPC-4
    EXPECT_EQ(reply.data[3], 0x02);
    EXPECT_EQ(reply.data[4], 31);
    EXPECT_EQ(reply.data[5], 0x00); // no protection
    EXPECT_EQ(reply.data[7], 0x02); // CMDQUE
    EXPECT_EQ(Text(reply.data, 8, 8), "NVMe    ");
    EXPECT_EQ(Text(reply.data, 16, 16), "Samsung SSD 980 ");
    EXPECT_EQ(Text(reply.data, 32, 4), "3B4Q");

    // Protection supported by the namespace shows as PROTECT; a model padded with NUL reads as spaces.
    FakeController two = TwoNamespaces();
    two.controller[24 + 10] = 0x00;
    const Reply protectedReply = Send(two, Inquiry());
    EXPECT_EQ(protectedReply.data[5], 0x01);
    EXPECT_EQ(Text(protectedReply.data, 16, 16), "ACME Dual  amesp");
}

TEST(NvmeTranslation, VitalProductDataPagesFieldByField) {
    FakeController fake = ConsumerSsd();
    const Reply supported = Send(fake, Inquiry(0x00));
    EXPECT_EQ(supported.data, DiskLensTest::HexBytes("00 00 00 06 00 80 83 86 B0 B1"));

    const Reply serial = Send(fake, Inquiry(0x80));
    // The serial number without the padding NVMe puts after it: SCSI pads before, if at all.
    ASSERT_EQ(serial.data.size(), 19u);
    EXPECT_EQ(Be(serial.data, 2, 2), 15u);
    EXPECT_EQ(Text(serial.data, 4, 15), "S64ANS0T512345K");

    // NGUID, then EUI-64, both binary EUI-64 based designators of the logical unit.
    const Reply ids = Send(fake, Inquiry(0x83));
    EXPECT_EQ(ids.data, DiskLensTest::HexBytes("00 83 00 20"
                                               "01 02 00 10 0000000000000001002538B51100ABCD"
                                               "01 02 00 08 002538B51100ABCD"));

    const Reply extended = Send(fake, Inquiry(0x86));
    ASSERT_EQ(extended.data.size(), 64u);
    EXPECT_EQ(Be(extended.data, 2, 2), 0x3Cu);
    EXPECT_EQ(extended.data[4], 0x00); // no protection types, no checks
    EXPECT_EQ(extended.data[5], 0x01); // SIMPSUP
    EXPECT_EQ(extended.data[6], 0x01); // V_SUP: volatile write cache

    // MDTS 9 of 4 KiB pages is 2 MiB, 4096 blocks of 512 bytes; Dataset Management present.
    const Reply limits = Send(fake, Inquiry(0xB0));
    ASSERT_EQ(limits.data.size(), 64u);
    EXPECT_EQ(Be(limits.data, 8, 4), 4096u);
    EXPECT_EQ(Be(limits.data, 20, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Be(limits.data, 24, 4), 256u);

    const Reply characteristics = Send(fake, Inquiry(0xB1));
    ASSERT_EQ(characteristics.data.size(), 64u);
    EXPECT_EQ(Be(characteristics.data, 4, 2), 1u); // non-rotating

    // Protection types 1 to 3 supported, type 1 enabled; 4 KiB blocks halve nothing of MDTS 7.
    FakeController two = TwoNamespaces();
    const Reply protectedExtended = Send(two, Inquiry(0x86));
    EXPECT_EQ(protectedExtended.data[4], 0x3F); // SPT 111b, GRD_CHK, APP_CHK, REF_CHK
    EXPECT_EQ(protectedExtended.data[6], 0x00);
    const Reply twoLimits = Send(two, Inquiry(0xB0));
    EXPECT_EQ(Be(twoLimits.data, 8, 4), 128u);
    EXPECT_EQ(Be(twoLimits.data, 20, 8), 0u); // no Dataset Management: no UNMAP limits

    // A namespace without NGUID and EUI-64 is named by model, serial number and namespace ID.
    const Reply vendorId = Send(two, Inquiry(0x83), 2);
    ASSERT_EQ(vendorId.data.size(), 4u + 4 + 76);
    EXPECT_EQ(vendorId.data[4], 0x02); // ASCII
    EXPECT_EQ(vendorId.data[5], 0x01); // T10 vendor ID
    EXPECT_EQ(vendorId.data[7], 76);
    EXPECT_EQ(Text(vendorId.data, 8, 8), "NVMe    ");
    EXPECT_EQ(Text(vendorId.data, 16, 40), "ACME Dual Namespace Controller 2TB      ");
    EXPECT_EQ(Text(vendorId.data, 56, 20), "TWONS-0001          ");
    EXPECT_EQ(Text(vendorId.data, 76, 8), "00000002");
}

TEST(NvmeTranslation, LogPagesCarryTemperatureAndCriticalWarnings) {
    FakeController fake = ConsumerSsd();
    EXPECT_EQ(Send(fake, LogSense(0x00)).data, DiskLensTest::HexBytes("00 00 00 03 00 0D 2F"));
    // 311 K is 38 degrees, the warning threshold 345 K is 72.
    EXPECT_EQ(Send(fake, LogSense(0x0D)).data,
              DiskLensTest::HexBytes("8D 00 00 0C  0000 03 02 00 26  0001 03 02 00 48"));
    EXPECT_EQ(Send(fake, LogSense(0x2F)).data, DiskLensTest::HexBytes("AF 00 00 07  0000 03 03 00 00 26"));
    // The parameter pointer starts the list at the reference temperature.
    EXPECT_EQ(Send(fake, LogSense(0x0D, 1, 1)).data, DiskLensTest::HexBytes("8D 00 00 06  0001 03 02 00 48"));

    struct Case {
        uint8_t warning;
        uint16_t kelvin;
        uint8_t asc, ascq, celsius;
    };
    const Case cases[] = {
        {0x02, 358, 0x0B, 0x01, 85}, // temperature
        {0x01, 300, 0x5D, 0x00, 27}, // spare below threshold
        {0x0A, 300, 0x5D, 0x00, 27}, // read-only outranks temperature
        {0x00, 0, 0x00, 0x00, 0xFF}, // no temperature reported
        {0x00, 250, 0x00, 0x00, 0},  // below freezing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        fake.smart = SmartHealth(c.warning, c.kelvin);
        const Reply reply = Send(fake, LogSense(0x2F));
        ASSERT_EQ(reply.data.size(), 11u);
        EXPECT_EQ(reply.data[8], c.asc);
        EXPECT_EQ(reply.data[9], c.ascq);
        EXPECT_EQ(reply.data[10], c.celsius);
        EXPECT_EQ(Send(fake, LogSense(0x0D)).data[9], c.celsius);
    }
    // A controller without a warning threshold has no reference temperature.
    FakeController two = TwoNamespaces();
    EXPECT_EQ(Send(two, LogSense(0x0D)).data[15], 0x48 - 2);
    PutLe(two.controller, 266, 0, 2);
    EXPECT_EQ(Send(two, LogSense(0x0D)).data[15], 0xFF);
}

TEST(NvmeTranslation, CapacityAndLogicalUnits) {
    FakeController fake = ConsumerSsd();
    EXPECT_EQ(Send(fake, kReadCapacity10).data, DiskLensTest::HexBytes("74 70 6D AF 00 00 02 00"));
    const Reply sixteen = Send(fake, kReadCapacity16);
    ASSERT_EQ(sixteen.data.size(), 32u);
    EXPECT_EQ(Be(sixteen.data, 0, 8), 1953525167u);
    EXPECT_EQ(Be(sixteen.data, 8, 4), 512u);
    EXPECT_EQ(sixteen.data[12], 0x00);

    FakeController two = TwoNamespaces();
    const Reply protectedCapacity = Send(two, kReadCapacity16, 1);
    EXPECT_EQ(Be(protectedCapacity.data, 0, 8), 262143u);
    EXPECT_EQ(Be(protectedCapacity.data, 8, 4), 4096u);
    EXPECT_EQ(protectedCapacity.data[12], 0x01); // type 1: P_TYPE 0, PROT_EN
    // More blocks than READ CAPACITY (10) can count: FFFFFFFFh sends the caller to the 16-byte form.
    EXPECT_EQ(Send(two, kReadCapacity10, 2).data, DiskLensTest::HexBytes("FF FF FF FF 00 00 02 00"));
    EXPECT_EQ(Be(Send(two, kReadCapacity16, 2).data, 0, 8), 0x123456788u);

    EXPECT_EQ(Send(two, ReportLuns()).data,
              DiskLensTest::HexBytes("00 00 00 10 00 00 00 00  0000000000000000  0001000000000000"));
    EXPECT_EQ(Send(two, ReportLuns(0x01)).data, DiskLensTest::HexBytes("00 00 00 00 00 00 00 00"));
    // The list length stays the whole list's when the allocation length cuts the entries.
    EXPECT_EQ(Send(two, ReportLuns(0x02, 16)).data,
              DiskLensTest::HexBytes("00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00"));
    ExpectSense(Send(two, ReportLuns(0x00, 15)), 0x05, 0x24, 0x00);
    ExpectSense(Send(two, ReportLuns(0x10)), 0x05, 0x24, 0x00);
}

TEST(NvmeTranslation, AllocationLengthAndBufferCutTheAnswer) {
    FakeController fake = ConsumerSsd();
    const Reply full = Send(fake, Inquiry());
    const Reply five = Send(fake, Inquiry(-1, 5));
    EXPECT_EQ(five.data, Bytes(full.data.begin(), full.data.begin() + 5));
    EXPECT_TRUE(Send(fake, Inquiry(-1, 0)).data.empty());
    const Reply smallBuffer = Send(fake, Inquiry(0x83), 1, 10);
    EXPECT_EQ(smallBuffer.data.size(), 10u);
    EXPECT_EQ(Be(smallBuffer.data, 2, 2), 0x20u);
}

TEST(NvmeTranslation, RefusesWhatItDoesNotAnswer) {
    FakeController fake = ConsumerSsd();
    // Every command of the read-only set that is not translated: INVALID COMMAND OPERATION CODE.
    const std::vector<NvmeTranslatedCommand> translated = NvmeTranslatedCommands();
    for (const VettedCommand& command : VettedCommandSet()) {
        const bool answered =
            std::any_of(translated.begin(), translated.end(), [&](const NvmeTranslatedCommand& t) {
                return t.m_nOperationCode == command.m_nOperationCode &&
                       (t.m_nServiceAction < 0 || t.m_nServiceAction == command.m_nServiceAction);
            });
        if (answered || (command.m_nFamily != FamilyAll && command.m_nFamily != FamilyBlock))
            continue;
        SCOPED_TRACE(command.m_pszName);
        const Bytes cdb = DiskLensTest::CdbOf(command, false);
        fake.issued.clear();
        ExpectSense(Send(fake, cdb), 0x05, 0x20, 0x00);
        EXPECT_TRUE(fake.issued.empty());
    }
    // Outside the read-only set nothing is answered at all, and no admin command goes out.
    fake.issued.clear();
    Reply write = Send(fake, {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_EQ(write.result, 0);
    EXPECT_EQ(write.systemError, ErrorRefusedByPolicy);
    EXPECT_TRUE(fake.issued.empty());

    // Fields the translation does not answer: INVALID FIELD IN CDB.
    const Bytes invalidFields[] = {
        {0x12, 0x00, 0x80, 0x00, 0xFF, 0x00}, // page code without EVPD
        Inquiry(0x89),                        // ATA information: not an NVMe page
        LogSense(0x0D, 0),                    // threshold values
        LogSense(0x0D, 3),                    // default cumulative values
        LogSense(0x18),                       // a page the controller has no source for
        LogSense(0x0D, 1, 2),                 // parameter pointer past the last parameter
        LogSense(0x00, 1, 1),
        {0x4D, 0x02, 0x4D, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}, // PPC
        {0x4D, 0x00, 0x4D, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}, // a subpage
    };
    for (const Bytes& cdb : invalidFields) {
        SCOPED_TRACE(std::to_string(cdb[0]) + "/" + std::to_string(cdb[2]));
        ExpectSense(Send(fake, cdb), 0x05, 0x24, 0x00);
    }
}

TEST(NvmeTranslation, AdminFailuresBecomeSenseOrSystemErrors) {
    struct Case {
        uint16_t status;
        uint8_t key, asc;
    };
    const Case cases[] = {
        {0x0002, 0x05, 0x24}, // invalid field
        {0x4002, 0x05, 0x24}, // the same with Do Not Retry
        {0x0001, 0x05, 0x20}, // invalid opcode
        {0x0006, 0x04, 0x44}, // internal error
        {0x0109, 0x05, 0x24}, // invalid log page
        {0x0281, 0x0B, 0x00}, // media error: the command did not complete
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        FakeController fake = ConsumerSsd();
        fake.failStatus = c.status;
        ExpectSense(Send(fake, LogSense(0x0D)), c.key, c.asc, 0x00);
    }
    FakeController fake = ConsumerSsd();
    fake.failSystemError = ErrorAccessDenied;
    const Reply denied = Send(fake, Inquiry());
    EXPECT_EQ(denied.result, 0);
    EXPECT_EQ(denied.systemError, ErrorAccessDenied);
    EXPECT_EQ(fake.issued.size(), 1u); // the first failure ends the command

    // A LUN with no namespace behind it.
    FakeController two = TwoNamespaces();
    ExpectSense(Send(two, Inquiry(), 3), 0x05, 0x25, 0x00);
    two.namespaces[3] = Bytes(4096, 0); // allocated but inactive
    ExpectSense(Send(two, kReadCapacity16, 3), 0x05, 0x25, 0x00);
}

TEST(NvmeTranslation, AdminCommandsAreTheReadOnlyOnes) {
    EXPECT_TRUE(IsVettedNvmeAdminCommand(NvmeIdentify(NvmeIdentifyController, 0)));
    EXPECT_TRUE(IsVettedNvmeAdminCommand(NvmeIdentify(NvmeIdentifyNamespace, 1)));
    EXPECT_TRUE(IsVettedNvmeAdminCommand(NvmeGetLogPage(NvmeLogSmartHealth, 512)));
    EXPECT_TRUE(IsVettedNvmeAdminCommand(NvmeGetLogPage(NvmeLogErrorInformation, 64 * 4)));
    EXPECT_EQ(NvmeGetLogPage(NvmeLogSmartHealth, 512).m_nCdw10, 0x007F8002u);

    NvmeAdminCommand clearsEvent = NvmeGetLogPage(NvmeLogSmartHealth, 512);
    clearsEvent.m_nCdw10 &= ~0x8000u;
    NvmeAdminCommand firmwareSlots = NvmeGetLogPage(0x03, 512);
    NvmeAdminCommand shortLength = NvmeGetLogPage(NvmeLogSmartHealth, 512);
    shortLength.m_nDataLength = 256;
    NvmeAdminCommand nsList = NvmeIdentify(0x02, 0);
    NvmeAdminCommand broadcastNs = NvmeIdentify(NvmeIdentifyNamespace, NvmeAllNamespaces);
    NvmeAdminCommand setFeatures = NvmeIdentify(NvmeIdentifyController, 0);
    setFeatures.m_nOpcode = 0x09;
    NvmeAdminCommand withOffset = NvmeGetLogPage(NvmeLogSmartHealth, 512);
    withOffset.m_nCdw11 = 1;
    for (const NvmeAdminCommand& command :
         {clearsEvent, firmwareSlots, shortLength, nsList, broadcastNs, setFeatures, withOffset})
        EXPECT_FALSE(IsVettedNvmeAdminCommand(command));
}

// The engine reads every translated answer as a sound device's: not one finding.
TEST(NvmeTranslation, EngineFindsNothingWrongWithTheAnswers) {
    const Bytes cdbs[] = {Inquiry(),       Inquiry(0x00),   Inquiry(0x80),  Inquiry(0x83),  Inquiry(0x86),
                          Inquiry(0xB0),   Inquiry(0xB1),   LogSense(0x00), LogSense(0x0D), LogSense(0x2F),
                          kReadCapacity10, kReadCapacity16, ReportLuns(),   Inquiry(0x89),  LogSense(0x18)};
    struct Machine {
        const char* name;
        FakeController (*make)();
        uint32_t nsid;
    };
    const Machine machines[] = {{"consumer SSD", ConsumerSsd, 1},
                                {"two namespaces, first", TwoNamespaces, 1},
                                {"two namespaces, second", TwoNamespaces, 2}};
    for (const Machine& machine : machines) {
        FakeController fake = machine.make();
        const std::string product = Text(fake.controller, 24, 16);
        for (const Bytes& cdb : cdbs) {
            SCOPED_TRACE(std::string(machine.name) + " CDB " + std::to_string(cdb[0]) + "/" +
                         std::to_string(cdb[2]));
            const Reply reply = Send(fake, cdb, machine.nsid);
            ASSERT_EQ(reply.result, 1);
            EXPECT_EQ(EngineFindings(product, cdb, reply), "");
        }
    }
}
