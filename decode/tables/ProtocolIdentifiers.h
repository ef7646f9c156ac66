// SCSI transport protocol identifiers (SPC-6), shared by designators, port pages and log pages.
#pragma once

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

extern const ValueName kProtocolIdentifierNames[];

} // namespace DatabaseEngine
