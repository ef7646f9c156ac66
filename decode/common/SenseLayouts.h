// Pieces of the sense data decoder that the fixed and the descriptor format share.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldTable.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// RESPONSE CODE of both formats: 70h/71h fixed, 72h/73h descriptor; current or deferred.
extern const ValueName kSenseResponseCodes[];

// The three sense-key-specific bytes at `offset` in the data, laid out by SKSV (bit 7 of the
// first byte) and the sense key. A progress indication gets its percentage.
void DecodeSenseKeySpecific(const CLSDatabase& context, CLSFieldWndArray& fields, int32_t offset,
                            uint8_t senseKey, int32_t highlight);

// Descriptor-format sense data (72h/73h): the header and the walk over the sense data descriptors.
void DecodeDescriptorSense(const CLSDatabase& context, CLSFieldWndArray& fields);

} // namespace DatabaseEngine
