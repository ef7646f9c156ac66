// Density codes of sequential-access media (SSC), as MODE SENSE block descriptors, REPORT DENSITY
// SUPPORT and the tape log pages report them.
#pragma once

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

extern const ValueName kDensityCodeNames[];

} // namespace DatabaseEngine
