#include "disklens/device/DecoderLibraries.h"

#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace DeviceAccess {

namespace {

// A library opened with dlopen; closing it is the last thing done with it.
class CLSPlugInHandlerDl : public DatabaseEngine::CLSPlugInHandler {
public:
    CLSPlugInHandlerDl(std::string path, DisklensCdbIoControlFn cdbIoControl, void* module)
        : CLSPlugInHandler(std::move(path), cdbIoControl), m_pModule(module) {}
    ~CLSPlugInHandlerDl() override { dlclose(m_pModule); }

private:
    void* m_pModule;
};

bool EndsWithSo(const std::string& name) {
    return name.size() >= 3 && name.compare(name.size() - 3, 3, ".so") == 0;
}

} // namespace

std::string UntrustedReason(const struct stat& status, uid_t effectiveUid) {
    if (status.st_uid != 0 && status.st_uid != effectiveUid)
        return "owned by user " + std::to_string(status.st_uid) +
               (effectiveUid == 0 ? ", not by root" : ", neither root nor the user running the program");
    if ((status.st_mode & S_IWOTH) != 0)
        return "writable by others";
    if ((status.st_mode & S_IWGRP) != 0)
        return "writable by its group";
    return {};
}

DatabaseEngine::CLSPlugInHandlerList LoadDecoderLibraries(const std::string& folder,
                                                          std::ostream& diagnostics) {
    DatabaseEngine::CLSPlugInHandlerList handlers;
    struct stat status {};
    if (folder.empty() || stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return handlers;
    const uid_t effectiveUid = geteuid();
    if (const std::string reason = UntrustedReason(status, effectiveUid); !reason.empty()) {
        diagnostics << "Decoder libraries in " << folder << " not loaded: the folder is " << reason << ".\n";
        return handlers;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string path = entry.path().string();
        if (!EndsWithSo(entry.path().filename().string()))
            continue;
        // stat follows a symbolic link: what is loaded is its target.
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (const std::string reason = UntrustedReason(status, effectiveUid); !reason.empty()) {
            diagnostics << "Decoder library " << path << " not loaded: the file is " << reason << ".\n";
            continue;
        }
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            continue;
        auto* entryPoint = reinterpret_cast<DisklensCdbIoControlFn>(dlsym(module, "CdbIoControl"));
        if (entryPoint == nullptr) {
            dlclose(module);
            continue;
        }
        handlers.push_back(std::make_unique<CLSPlugInHandlerDl>(path, entryPoint, module));
    }
    return handlers;
}

std::string DecoderLibraryFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty())
        return {};
    // A build tree keeps the libraries beside the program; an installed program finds them under
    // its library folder, by the same relative path wherever the tree was unpacked.
    const std::filesystem::path beside = executable.parent_path() / "plugins";
    if (std::filesystem::is_directory(beside, error))
        return beside.string();
    return (executable.parent_path() / DISKLENS_INSTALLED_PLUGINS).lexically_normal().string();
}

void InstallDecoderLibraryLoader() {
    DatabaseEngine::CLSPlugInHandlerMgr::Get().SetLoader(
        [] { return LoadDecoderLibraries(DecoderLibraryFolder(), std::cerr); });
}

} // namespace DeviceAccess
