/* A library that answers code 1 badly: it returns 0 for vendor-specific operation codes and
 * gives a reply shorter than 172 bytes for everything else, claiming every time. Sorted before
 * the example library, it must never be the one that decodes. */
#include "disklens/CdbIoControl.h"

#include <string.h>

int32_t CdbIoControl(int32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t* result) {
    const DisklensRequestBlock* request = (const DisklensRequestBlock*)in;
    if (code != DISKLENS_CODE_IDENTIFY || inSize < sizeof *request || out == NULL ||
        outSize < sizeof(DisklensIdentifyReply))
        return 0;
    DisklensIdentifyReply* reply = (DisklensIdentifyReply*)out;
    memset(reply, 0, sizeof *reply);
    reply->claim = DISKLENS_CLAIM_CDB_AND_DATA;
    reply->validDataLength = 0;
    reply->commandName[0] = u'X';
    *result = sizeof *reply;
    if (request->cdbLength > 0 && request->cdb[0] >= 0xC0) {
        reply->size = sizeof *reply;
        return 0;
    }
    reply->size = 100;
    return 1;
}
