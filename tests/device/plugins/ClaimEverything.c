/* Claims the CDB and the data of every command under the name LIBRARY_NAME, so that two copies
 * show which library the program asks first. */
#include "disklens/CdbIoControl.h"

#include <string.h>

int32_t CdbIoControl(int32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t* result) {
    (void)in;
    (void)inSize;
    if (code == DISKLENS_CODE_IDENTIFY && out != NULL && outSize >= sizeof(DisklensIdentifyReply)) {
        DisklensIdentifyReply* reply = (DisklensIdentifyReply*)out;
        memset(reply, 0, sizeof *reply);
        reply->size = sizeof *reply;
        reply->claim = DISKLENS_CLAIM_CDB_AND_DATA;
        reply->validDataLength = 0xFFFFFFFFu;
        reply->commandName[0] = LIBRARY_NAME;
        *result = sizeof *reply;
        return 1;
    }
    if (code == DISKLENS_CODE_DECODE) {
        *result = 0;
        return 1;
    }
    return 0;
}
