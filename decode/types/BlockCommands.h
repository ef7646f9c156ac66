// The block command set of direct-access devices: what other decoders and tests share of it.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <string>

namespace DatabaseEngine {

// The value text of a returned logical block address: "%08Xh (%s) - %.1f Mbytes" below 1 Gbyte,
// "%.2f Gbytes" above, from LBA x block length; the wide form shows an 8-byte address as two
// halves joined by a grave accent. Empty when the address is 0.
std::string FormatCapacity(uint64_t lba, uint32_t blockLength, bool wide);

// READ CAPACITY (10): the CDB, and the returned address and block length with the capacity.
void DecodeReadCapacity10(CLSDatabase& context, CLSFieldWndArray& fields, int isData);

} // namespace DatabaseEngine
