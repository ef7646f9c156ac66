// External decoder libraries: the loaded libraries, the process-wide list of them, and the
// decoder that asks them about each command. The engine never opens a library itself: the
// programs install a loader (the device layer has the platform's), so the engine stays free of
// platform calls.
#pragma once

#include "disklens/CdbIoControl.h"
#include "disklens/Database.h"
#include "disklens/FieldWnd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DatabaseEngine {

// One loaded library. The loader's subclass owns the module and unloads it when destroyed.
class CLSPlugInHandler {
public:
    CLSPlugInHandler(std::string path, DisklensCdbIoControlFn cdbIoControl)
        : m_strPath(std::move(path)), m_pfnCdbIoControl(cdbIoControl) {}
    virtual ~CLSPlugInHandler() = default;
    CLSPlugInHandler(const CLSPlugInHandler&) = delete;
    CLSPlugInHandler& operator=(const CLSPlugInHandler&) = delete;

    std::string m_strPath; // full path of the loaded file
    DisklensCdbIoControlFn m_pfnCdbIoControl = nullptr;

    // The part of the path after its last '/', by which libraries are asked in order.
    std::string SortName() const;
};

using CLSPlugInHandlerList = std::vector<std::unique_ptr<CLSPlugInHandler>>;
// Finds and loads the libraries; returns those that export CdbIoControl, in any order.
using PlugInLoader = std::function<CLSPlugInHandlerList()>;

// The process-wide list of loaded libraries. Libraries stay loaded until the process ends.
class CLSPlugInHandlerMgr {
public:
    static CLSPlugInHandlerMgr& Get();

    // The programs install the platform's loader before their first dispatcher; without one no
    // library is ever loaded.
    void SetLoader(PlugInLoader loader);
    // Loads on the first call only; every call returns the number of libraries.
    int32_t LoadAll();
    // Test seam: unloads everything and loads afresh with `loader`. Dispatchers built before
    // keep pointers into the old list and must not decode afterwards.
    int32_t LoadAfresh(const PlugInLoader& loader);

    const CLSPlugInHandlerList& Handlers() const { return m_arrHandlers; }

    // Sorts by SortName without regard to (ASCII) case, keeping the loader's order among equals.
    static void Sort(CLSPlugInHandlerList& handlers);

private:
    CLSPlugInHandlerMgr() = default;
    PlugInLoader m_pfnLoader;
    CLSPlugInHandlerList m_arrHandlers;
    bool m_bLoaded = false;
};

// The decoder that forwards a command to the library that claims it. The dispatcher holds one
// only when a library is loaded.
class CLSPluginTypeDLL : public CLSDatabase {
public:
    explicit CLSPluginTypeDLL(const CLSPlugInHandlerList& handlers) : m_arrHandlers(handlers) {}

    // Stores the buffers and asks each library in order with code 1; the first good answer
    // chooses the handler, names the command and may shorten the data. Returns the data length.
    int32_t Prepare(const uint8_t* cdb, int32_t cdbLength, const uint8_t* data, int32_t dataLength,
                    const uint8_t* sense, int32_t senseLength, uint32_t systemError);
    // The claim in the upper half; the name is the library's (may be empty).
    uint32_t Identify(std::string& name) override;
    int32_t DecodeCommand(CLSFieldWndArray& fields, int isData, uint32_t id) override;
    // One mode page through code 3; false when there is no handler or the call failed.
    bool DecodeExternalModePage(CLSFieldWndArray& fields, int32_t pageOffset, int32_t highlight);

    uint32_t Claim() const { return m_nClaim; }

private:
    int32_t Call(int32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                 uint32_t& result) const;
    // Fills the request block; the strings it points to live in this object.
    void FillRequest(DisklensRequestBlock& request);
    bool CallDecode(CLSFieldWndArray& fields, int32_t code, uint32_t selector);
    static void AddField(void* context, const DisklensFieldDescriptor* descriptor);

    const CLSPlugInHandlerList& m_arrHandlers;
    const CLSPlugInHandler* m_pHandler = nullptr;
    CLSFieldWndArray* m_pFields = nullptr; // set only during a code 2 or 3 call
    uint32_t m_nClaim = 0;
    int32_t m_nPageHighlight = 0; // 1 or 2 during a code 3 call, else 0
    int m_nCurrentIsData = 0;     // the buffer the fields of the call in progress lie in
    std::u16string m_strVendor16;
    std::u16string m_strProduct16;
};

// The numbers a claim may hold.
enum ExternalClaim : uint32_t {
    ClaimNone = DISKLENS_CLAIM_NONE,
    ClaimCdb = DISKLENS_CLAIM_CDB,
    ClaimData = DISKLENS_CLAIM_DATA,
    ClaimCdbAndData = DISKLENS_CLAIM_CDB_AND_DATA,
    ClaimModePages = DISKLENS_CLAIM_MODE_PAGES,
};

} // namespace DatabaseEngine
