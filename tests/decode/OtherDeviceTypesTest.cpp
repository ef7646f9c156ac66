// Processor devices (SEND, RECEIVE), storage array controller commands (SCC-2) and the DIFA
// IM-SCSI instrument that reports no device type.
#include "disklens/Plugins.h"
#include "support/DecodeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DatabaseEngine;
using namespace DiskLensTest;
using ::testing::IsEmpty;

namespace {

const Device kProcessor{"DLSIM", "SimProcessor", 3, BusSas};
const Device kDisk{"SEAGATE", "ST4000NM0025", 0, BusSas};
const Device kDifa{" difa ", "im-scsi", 0x1F, BusScsi};

std::vector<std::string> Names(const CLSFieldWndArray& fields) {
    std::vector<std::string> out;
    for (const CLSFieldWnd& f : fields)
        out.push_back(f.m_strName);
    return out;
}

TEST(ProcessorCommands, ReceiveAndSendOnlyOnProcessors) {
    const Decoded receive = DecodeWithMaster(kProcessor, HexBytes("08 00 00 01 00 00"));
    EXPECT_EQ(receive.id & 0xFFFF, static_cast<uint32_t>(IndexType3));
    EXPECT_EQ(receive.name, "Receive");
    EXPECT_EQ(ValueOf(receive.cdbFields, "Allocation Length"), "000100h (256)");
    EXPECT_THAT(Findings(receive.cdbFields), IsEmpty());
    const Decoded send = DecodeWithMaster(kProcessor, HexBytes("0A 00 00 00 40 00"), Bytes(64, 0x5A));
    EXPECT_EQ(send.name, "Send");
    EXPECT_TRUE(send.dataFields.IsEmpty());

    // The class itself gives nothing for another device type's command.
    const Bytes cdb = HexBytes("08 00 00 01 00 00");
    CLSPluginType3 decoder;
    decoder.m_nDeviceType = kDisk.deviceType;
    decoder.Prepare(cdb.data(), static_cast<int32_t>(cdb.size()), nullptr, 0, nullptr, 0, 0);
    CLSFieldWndArray fields;
    EXPECT_EQ(decoder.DecodeCommand(fields, 0, 0), 0);
    EXPECT_TRUE(fields.IsEmpty());
}

TEST(ArrayControllerCommands, LayoutsStartWithTheServiceActionAndIgnoreData) {
    const struct {
        const char* cdb;
        const char* name;
        const char* field;
        const char* value;
    } cases[] = {
        {"BA 00 00 00 00 01 00 00 10 00 00 00", "Report Redundancy Groups", "LUN_R", "0001h"},
        {"A3 06 00 05 00 02 00 00 01 00 10 00", "Report States", "Logical Unit Type",
         "05h (Redundancy group)"},
        {"A4 04 01 00 00 03 00 00 00 10 00 00", "Instruct Component Device", "Component Device Instruction",
         "01h (Turn selected component device on)"},
        {"BF 09 00 10 00 07 00 00 00 20 01 00", "Create/Modify Basic Volume Set", "EQSPRD", "1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster(kDisk, HexBytes(c.cdb), Bytes(32, 0xFF));
        EXPECT_EQ(d.id & 0xFFFF, static_cast<uint32_t>(IndexTypeSCC));
        EXPECT_EQ(d.name, c.name);
        const CLSFieldWnd* serviceAction = FieldNamed(d.cdbFields, "Service Action");
        ASSERT_NE(serviceAction, nullptr);
        EXPECT_EQ(serviceAction->m_nStartByte, 1);
        EXPECT_EQ(serviceAction->m_nStartBit, 4);
        EXPECT_EQ(ValueOf(d.cdbFields, c.field), c.value);
        EXPECT_THAT(Findings(d.cdbFields), IsEmpty());
        EXPECT_TRUE(d.dataFields.IsEmpty());
        EXPECT_EQ(d.dataLength, 32);
    }
}

TEST(DifaCommands, OnlyTheDifaInstrumentIsDecoded) {
    const Decoded named = DecodeWithMaster(kDifa, HexBytes("C0 00 00 00 14 00"), Bytes(20, 'A'));
    EXPECT_EQ(named.id & 0xFFFF, static_cast<uint32_t>(IndexType1F));
    EXPECT_EQ(named.name, "Send Scadas II Command");
    // The CONTROL byte follows the command's own layout, in byte 5.
    EXPECT_EQ(Names(named.cdbFields),
              (std::vector<std::string>{"Operation Code", "Transfer Length", "Vendor Specific", "Reserved",
                                        "NACA", "FLAG", "LINK", "Reserved", "Reserved"}));
    ASSERT_EQ(named.dataFields.GetCount(), 2);
    EXPECT_EQ(named.dataFields[0].m_nEndByte, 15);
    EXPECT_EQ(named.dataFields[1].m_nStartByte, 16);
    EXPECT_EQ(named.dataFields[1].m_nEndByte, 19);
    EXPECT_EQ(named.dataFields[0].m_nHighlight, Shade1);
    EXPECT_EQ(named.dataFields[1].m_nHighlight, Shade2);

    const Device other{"DIFA2", "IM-SCSI", 0x1F, BusScsi};
    const Decoded unnamed = DecodeWithMaster(other, HexBytes("C0 00 00 00 14 00"), Bytes(20, 'A'));
    EXPECT_NE(unnamed.id & 0xFFFF, static_cast<uint32_t>(IndexType1F));
    EXPECT_TRUE(unnamed.dataFields.IsEmpty());
}

TEST(DifaCommands, TransfersFollowTheCdbLength) {
    const struct {
        const char* cdb;
        int32_t dataLength;
        int chunks;
    } cases[] = {
        {"C1 00 00 00 10 00", 16, 1}, // bytes 3-4
        {"C3 00 00 01 00 00", 64, 4}, // more asked than arrived
        {"C4 00 00 00 02 00", 2, 0},  // byte 4
        {"C9 00 00 00 02 00", 64, 0}, // no rule
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cdb);
        const Decoded d = DecodeWithMaster(kDifa, HexBytes(c.cdb), Bytes(64, 0x31));
        EXPECT_EQ(d.dataLength, c.dataLength);
        int chunks = 0;
        for (const CLSFieldWnd& f : d.dataFields)
            chunks += f.m_strName == "Command" || f.m_strName == "GPIO Data" ? 1 : 0;
        EXPECT_EQ(chunks, c.chunks);
    }
    const Decoded timeout = DecodeWithMaster(kDifa, HexBytes("C8 00 00 00 04 00"), HexBytes("00 00 03 E8"));
    EXPECT_EQ(ValueOf(timeout.dataFields, "Timeout (msec)"), "000003E8h (1,000)");
}

} // namespace
