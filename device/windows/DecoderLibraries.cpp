// Decoder libraries on Windows: every "*.dll" in the folder "plugins" beside the executable that
// exports CdbIoControl, loaded with LoadLibraryW.
#include "disklens/device/DecoderLibraries.h"

#include <filesystem>
#include <iostream>
#include <system_error>
#include <windows.h>

namespace DeviceAccess {

namespace {

class CLSPlugInHandlerDll : public DatabaseEngine::CLSPlugInHandler {
public:
    CLSPlugInHandlerDll(std::string path, DisklensCdbIoControlFn cdbIoControl, HMODULE module)
        : CLSPlugInHandler(std::move(path), cdbIoControl), m_hModule(module) {}
    ~CLSPlugInHandlerDll() override { FreeLibrary(m_hModule); }

private:
    HMODULE m_hModule;
};

} // namespace

// The folder's access control list, not an owner and mode, says who may write there; the
// installer's folder under Program Files is writable by administrators alone.
std::string UntrustedReason(const struct stat&, uid_t) {
    return {};
}

DatabaseEngine::CLSPlugInHandlerList LoadDecoderLibraries(const std::string& folder, std::ostream&) {
    DatabaseEngine::CLSPlugInHandlerList handlers;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::u8path(folder);
    if (folder.empty() || !std::filesystem::is_directory(root, error))
        return handlers;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        std::wstring extension = entry.path().extension().wstring();
        for (wchar_t& c : extension)
            c = static_cast<wchar_t>(towlower(c));
        if (extension != L".dll" || !entry.is_regular_file(error))
            continue;
        const HMODULE module = LoadLibraryW(entry.path().wstring().c_str());
        if (module == nullptr)
            continue;
        auto* entryPoint = reinterpret_cast<DisklensCdbIoControlFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "CdbIoControl")));
        if (entryPoint == nullptr) {
            FreeLibrary(module);
            continue;
        }
        const std::u8string path = entry.path().u8string();
        handlers.push_back(
            std::make_unique<CLSPlugInHandlerDll>(std::string(path.begin(), path.end()), entryPoint, module));
    }
    return handlers;
}

std::string DecoderLibraryFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    const std::u8string folder = (std::filesystem::path(path).parent_path() / "plugins").u8string();
    return std::string(folder.begin(), folder.end());
}

void InstallDecoderLibraryLoader() {
    DatabaseEngine::CLSPlugInHandlerMgr::Get().SetLoader(
        [] { return LoadDecoderLibraries(DecoderLibraryFolder(), std::cerr); });
}

} // namespace DeviceAccess
