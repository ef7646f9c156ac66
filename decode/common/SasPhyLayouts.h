// SAS phy layouts that the protocol-specific port log page (18h) and the Phy Control And Discover
// mode subpage (19h/01h) share.
#pragma once

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

// Physical and logical link rates of a SAS phy (SPL).
extern const ValueName kLinkRateNames[];
// The 48-byte SAS-1 phy log descriptor; its first 32 bytes are also those of a phy mode
// descriptor.
extern const FieldTableEntry kLegacySasPhyLogDescriptor[];

} // namespace DatabaseEngine
