// Vital product data pages: the data of an INQUIRY with EVPD set.
#pragma once

#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>

namespace DatabaseEngine {

// Decodes the VPD page in the data buffer: the header, a check of the returned page code against
// the one the CDB asked for (CDB byte 2), then the body of the requested page. Reads only what the
// data holds; a page that announces more than arrived decodes as far as the bytes go.
void DecodeVpdPage(CLSFieldWndArray& fields, CLSDatabase& context);

// The field that begins at `byte` bit 7 gets "%02Xh (name)" with the page's name, or "%02Xh".
// Nothing happens when there is no such field.
void AddVpdPageName(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t byte, uint8_t page);

// Designator types of a designation descriptor (SPC-6 device identification).
enum DesignatorType : int32_t {
    DesignatorVendorSpecific = 0,
    DesignatorT10VendorId = 1,
    DesignatorEui64 = 2,
    DesignatorNaa = 3,
    DesignatorRelativeTargetPort = 4,
    DesignatorTargetPortGroup = 5,
    DesignatorLogicalUnitGroup = 6,
    DesignatorMd5LogicalUnit = 7,
    DesignatorScsiNameString = 8,
    DesignatorProtocolSpecificPort = 9,
    DesignatorUuid = 10,
};

// The fields of one designator whose identifier bytes are data bytes start .. start + length - 1,
// with `highlight`. Fields stay inside the designator's length; fixed-layout fields that the data
// does not hold are left out. NAA and EUI-64 designators get their IEEE company identifier looked
// up, with an ERROR finding when it is not a registered one.
void DecodeDesignator(CLSFieldWndArray& fields, const CLSDatabase& context, int32_t start, int32_t length,
                      int32_t type, int32_t highlight);

} // namespace DatabaseEngine
