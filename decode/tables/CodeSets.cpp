#include "tables/CodeSets.h"

namespace DatabaseEngine {

const ValueName kCodeSetNames[] = {
    {0, "Reserved"}, {1, "Binary Values"}, {2, "ASCII"}, {3, "UTF-8 codes"}, kValueNameEnd,
};

} // namespace DatabaseEngine
