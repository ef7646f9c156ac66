// The CODE SET values of SPC-4: how a designator, a service buffer title or another field that
// names its own encoding is to be read.
#pragma once

#include "disklens/FieldTable.h"

namespace DatabaseEngine {

extern const ValueName kCodeSetNames[];

} // namespace DatabaseEngine
