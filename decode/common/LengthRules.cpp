#include "common/LengthRules.h"

namespace DatabaseEngine {

using Lengths = CLSPluginBase::Lengths;

Lengths AllocationAndAnnounced(const CLSPluginBase& c, int32_t minData, int32_t cdbIndex, int cdbCount,
                               int32_t dataIndex, int dataCount, uint32_t add) {
    Lengths lengths;
    const int32_t data = c.m_pData != nullptr ? c.m_nDataLength : 0;
    if (data < minData || !c.CdbValue(cdbIndex, cdbCount, lengths.allocation))
        return lengths;
    lengths.hasAllocation = true;
    lengths.hasAnnounced = true;
    lengths.announced = c.DataValue(dataIndex, dataCount, add);
    return lengths;
}

Lengths ModeSense6Lengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 1, 4, 1, 0, 1, 1);
}

Lengths ModeSense10Lengths(const CLSPluginBase& c) {
    return AllocationAndAnnounced(c, 2, 7, 2, 0, 2, 2);
}

Lengths ParameterListLength6(const CLSPluginBase& c) {
    Lengths lengths;
    lengths.hasNewLength = c.CdbValue(4, 1, lengths.newLength);
    return lengths;
}

Lengths ParameterListLength10(const CLSPluginBase& c) {
    Lengths lengths;
    lengths.hasNewLength = c.CdbValue(7, 2, lengths.newLength);
    return lengths;
}

} // namespace DatabaseEngine
