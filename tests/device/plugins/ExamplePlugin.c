/* An example decoder library whose answers depend on the operation code, so that one library
 * exercises every claim, a claim of nothing with a name, a shortened data length, a decode that
 * fails part way, and mode pages it decodes or leaves to the program. Plain C: it is also the
 * check that the interface header compiles as C. */
#include "disklens/CdbIoControl.h"

#include <string.h>

static void SetName(DisklensIdentifyReply* reply, const char16_t* name) {
    size_t i = 0;
    for (; name[i] != 0 && i + 1 < DISKLENS_COMMAND_NAME_UNITS; ++i)
        reply->commandName[i] = name[i];
    reply->commandName[i] = 0;
}

static void Add(const DisklensDecodeBlock* block, int32_t startByte, int32_t startBit, int32_t endByte,
                int32_t endBit, const char16_t* name, const char16_t* message, int32_t highlight) {
    DisklensFieldDescriptor field;
    memset(&field, 0, sizeof field);
    field.startByte = startByte;
    field.startBit = startBit;
    field.endByte = endByte;
    field.endBit = endBit;
    field.name = name;
    field.value = u"Example value";
    field.message = message;
    field.highlight = highlight;
    field.format = 6;
    block->addField(block->context, &field);
}

/* A field whose highlight and format are numbers the interface does not define. */
static void AddUndefinedNumbers(const DisklensDecodeBlock* block, int32_t byte) {
    DisklensFieldDescriptor field;
    memset(&field, 0, sizeof field);
    field.startByte = byte;
    field.startBit = 7;
    field.endByte = byte;
    field.endBit = 0;
    field.name = u"Example Undefined Numbers";
    field.value = u"Example value";
    field.message = u"";
    field.highlight = 42;
    field.format = 99;
    block->addField(block->context, &field);
}

static int32_t Identify(const DisklensRequestBlock* request, DisklensIdentifyReply* reply, uint32_t* result) {
    memset(reply, 0, sizeof *reply);
    reply->size = sizeof *reply;
    reply->validDataLength = 0xFFFFFFFFu;
    switch (request->cdb[0]) {
    case 0xC0:
        reply->claim = DISKLENS_CLAIM_CDB;
        SetName(reply, u"Example CDB Command");
        break;
    case 0xC1:
        reply->claim = DISKLENS_CLAIM_DATA;
        reply->validDataLength = 4;
        SetName(reply, u"Example Data Command");
        break;
    case 0xC2:
        reply->claim = DISKLENS_CLAIM_CDB_AND_DATA;
        SetName(reply, u"Example Failing Decode");
        break;
    case 0xC3:
        /* Leaves the result word at FFFFFFFFh, which is not below 172. */
        reply->claim = DISKLENS_CLAIM_CDB;
        SetName(reply, u"Example Unset Result");
        return 1;
    case 0x12:
        SetName(reply, u"Example Inquiry");
        break;
    case 0x4D:
        reply->validDataLength = 0;
        break;
    case 0x1A:
        reply->claim = DISKLENS_CLAIM_MODE_PAGES;
        break;
    default:
        return 0;
    }
    *result = sizeof *reply;
    return 1;
}

static int32_t Decode(const DisklensDecodeBlock* block, uint32_t* result) {
    const DisklensRequestBlock* request = &block->request;
    const int isData = block->selector == 1;
    switch (request->cdb[0]) {
    case 0xC0:
    case 0xC3:
        Add(block, 0, 7, 0, 0, u"Operation Code", u"", 0);
        Add(block, 1, 7, 1, 0, u"Example Parameter", u"WARNING:  Example warning.", 4);
        AddUndefinedNumbers(block, 2);
        break;
    case 0xC1:
        for (uint32_t i = 0; i < request->dataLength; ++i)
            Add(block, (int32_t)i, 7, (int32_t)i, 0, u"Example Byte", u"", 1 + (int32_t)(i % 2));
        /* Past the data: the program must not keep it. */
        Add(block, (int32_t)request->dataLength, 7, (int32_t)request->dataLength, 0, u"Example Overrun", u"",
            0);
        break;
    case 0xC2:
        Add(block, 0, 7, 0, 0, isData ? u"Example Data" : u"Operation Code", u"", 0);
        if (!isData)
            return 0; /* fails with the result word left alone */
        break;
    default:
        return 0;
    }
    *result = 0;
    return 1;
}

static int32_t DecodePage(const DisklensDecodeBlock* block, uint32_t* result) {
    const DisklensRequestBlock* request = &block->request;
    const uint32_t offset = block->selector;
    if (request->data == NULL || offset + 2 >= request->dataLength)
        return 0;
    const int32_t p = (int32_t)offset;
    if ((request->data[offset] & 0x3F) == 0x0A) {
        Add(block, p, 7, p, 0, u"Example Page Code", u"", 0);
        Add(block, p + 1, 7, p + 1, 0, u"Example Page Length", u"WARNING:  Example warning.", 4);
        Add(block, p + 2, 7, p + 2, 0, u"Example Page Byte", u"ERROR:  Example error.", 3);
        *result = 0;
        return 1;
    }
    /* Any other page: a field, then failure by the return value although the result word is 0. */
    Add(block, p, 7, p, 0, u"Example Abandoned", u"", 0);
    *result = 0;
    return 0;
}

int32_t CdbIoControl(int32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t* result) {
    if (in == NULL || result == NULL)
        return 0;
    switch (code) {
    case DISKLENS_CODE_IDENTIFY: {
        const DisklensRequestBlock* request = (const DisklensRequestBlock*)in;
        if (inSize < sizeof *request || request->size != sizeof *request || out == NULL ||
            outSize < sizeof(DisklensIdentifyReply) || request->cdb == NULL || request->cdbLength == 0)
            return 0;
        return Identify(request, (DisklensIdentifyReply*)out, result);
    }
    case DISKLENS_CODE_DECODE:
    case DISKLENS_CODE_DECODE_PAGE: {
        const DisklensDecodeBlock* block = (const DisklensDecodeBlock*)in;
        if (inSize < sizeof *block || block->size != sizeof *block ||
            block->requestOffset != offsetof(DisklensDecodeBlock, request))
            return 0;
        return code == DISKLENS_CODE_DECODE ? Decode(block, result) : DecodePage(block, result);
    }
    default:
        return 0;
    }
}
