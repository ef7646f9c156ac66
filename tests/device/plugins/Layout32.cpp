// Compiled for a 32-bit target only: the interface header's own assertions then hold the blocks
// to the documented layout. Nothing here runs.
#include "disklens/CdbIoControl.h"

static_assert(sizeof(void*) == 4, "compile this for a 32-bit target");
static_assert(sizeof(DisklensRequestBlock) == 32 && sizeof(DisklensDecodeBlock) == 56 &&
                  sizeof(DisklensFieldDescriptor) == 40 && sizeof(DisklensIdentifyReply) == 172,
              "the documented sizes");
