// The length rules that more than one operation-code table uses: the allocation length m a CDB
// gives, the length l the data announces, and the parameter list length of a data-out command.
#pragma once

#include "disklens/Plugins.h"

#include <cstdint>

namespace DatabaseEngine {

// m from CDB bytes cdbIndex.., l from data bytes dataIndex.. plus `add`; neither when the data is
// shorter than minData or the CDB does not hold m.
CLSPluginBase::Lengths AllocationAndAnnounced(const CLSPluginBase& c, int32_t minData, int32_t cdbIndex,
                                              int cdbCount, int32_t dataIndex, int dataCount, uint32_t add);

CLSPluginBase::Lengths ModeSense6Lengths(const CLSPluginBase& c);
CLSPluginBase::Lengths ModeSense10Lengths(const CLSPluginBase& c);

// MODE SELECT and LOG SELECT: the parameter list length is all there is.
CLSPluginBase::Lengths ParameterListLength6(const CLSPluginBase& c);
CLSPluginBase::Lengths ParameterListLength10(const CLSPluginBase& c);

} // namespace DatabaseEngine
