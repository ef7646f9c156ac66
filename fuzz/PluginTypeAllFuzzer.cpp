// The common decoder alone, as the field view drives it: identity members, Prepare, Identify and
// the two lists, without the dispatcher's checks.
#include "FuzzInput.h"
#include "disklens/Plugins.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    DiskLensFuzz::Request request;
    if (!DiskLensFuzz::ReadRequest(input, size, request))
        return 0;
    DiskLensFuzz::ApplyOptions(request);

    DatabaseEngine::CLSPluginTypeAll decoder;
    decoder.m_strVendorId = request.vendor;
    decoder.m_strProductId = request.product;
    decoder.m_nDeviceType = request.deviceType;
    decoder.m_nBusType = request.busType;
    decoder.Prepare(request.CdbPointer(), request.cdb.length, request.data.Pointer(), request.DataLength(),
                    request.sense.Pointer(), request.sense.length, request.systemError);
    std::string name;
    const uint32_t id = decoder.Identify(name);

    DatabaseEngine::CLSFieldWndArray cdbFields;
    DatabaseEngine::CLSFieldWndArray dataFields;
    decoder.Decode(cdbFields, 0, id);
    decoder.Decode(dataFields, 1, id);
    DiskLensFuzz::CheckFields(cdbFields);
    DiskLensFuzz::CheckFields(dataFields);
    return 0;
}
