// SECURITY PROTOCOL IN (A2h) and SECURITY PROTOCOL OUT (B5h): the CDB of every security protocol,
// the security protocol information pages, SSC tape data encryption and the common framing of
// the IEEE 1667 transient storage device authentication protocol.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

void DecodeSecurityProtocolIn(CLSDatabase& context, CLSFieldWndArray& fields, int isData);
void DecodeSecurityProtocolOut(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

// Key-associated data descriptors from data byte `start` up to (not including) byte `end`, shades
// alternating from `highlight`.
void DecodeKeyDescriptors(const CLSDatabase& context, CLSFieldWndArray& fields, int64_t start, int64_t end,
                          int32_t highlight);

// Names a "Security Algorithm Code" field's value, or flags a value no algorithm may use.
void SetAlgorithmCodeText(const CLSDatabase& context, CLSFieldWnd& field);

} // namespace DatabaseEngine
