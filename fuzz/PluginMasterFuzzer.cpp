// The full engine as a caller that wants the device-type decoders drives it: one dispatcher, the
// device identity, the buffers, the choice of decoder and both lists.
#include "FuzzInput.h"
#include "disklens/Plugins.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    DiskLensFuzz::Request request;
    if (!DiskLensFuzz::ReadRequest(input, size, request))
        return 0;
    DiskLensFuzz::ApplyOptions(request);

    DatabaseEngine::CLSPluginMaster master;
    master.SetDeviceInfo(request.vendor, request.product, request.deviceType, request.busType);
    master.SetBuffers(request.CdbPointer(), request.cdb.length, request.data.Pointer(), request.DataLength(),
                      request.sense.Pointer(), request.sense.length, request.systemError);
    std::string name;
    int32_t expectedLength = -1;
    int32_t direction = 3;
    const uint32_t id = master.Identify(name, &expectedLength, &direction);

    DatabaseEngine::CLSFieldWndArray cdbFields;
    DatabaseEngine::CLSFieldWndArray dataFields;
    master.Decode(cdbFields, 0, id);
    master.Decode(dataFields, 1, id);
    DiskLensFuzz::CheckFields(cdbFields);
    DiskLensFuzz::CheckFields(dataFields);
    return 0;
}
