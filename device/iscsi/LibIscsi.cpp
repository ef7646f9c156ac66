#include "LibIscsi.h"

#include <dlfcn.h>

namespace DeviceAccess::Iscsi {

namespace {

struct Loaded {
    LibIscsi m_lib{};
    bool m_bLoaded = false;
    std::string m_strError;
};

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (function == nullptr)
        error =
            std::string(DISKLENS_LIBISCSI_SONAME " has no ") + name + "; the iSCSI initiator cannot be used";
    return function != nullptr;
}

Loaded Load() {
    Loaded loaded;
    // Kept open for the rest of the process: sessions may live until exit.
    void* handle = dlopen(DISKLENS_LIBISCSI_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        loaded.m_strError = std::string("the iSCSI initiator library could not be loaded (") +
                            (why != nullptr ? why : DISKLENS_LIBISCSI_SONAME) + "); install libiscsi";
        return loaded;
    }
    LibIscsi& lib = loaded.m_lib;
    std::string& error = loaded.m_strError;
    const bool all =
        Resolve(handle, "iscsi_create_context", lib.create_context, error) &&
        Resolve(handle, "iscsi_destroy_context", lib.destroy_context, error) &&
        Resolve(handle, "iscsi_parse_full_url", lib.parse_full_url, error) &&
        Resolve(handle, "iscsi_parse_portal_url", lib.parse_portal_url, error) &&
        Resolve(handle, "iscsi_destroy_url", lib.destroy_url, error) &&
        Resolve(handle, "iscsi_get_error", lib.get_error, error) &&
        Resolve(handle, "iscsi_get_fd", lib.get_fd, error) &&
        Resolve(handle, "iscsi_which_events", lib.which_events, error) &&
        Resolve(handle, "iscsi_service", lib.service, error) &&
        Resolve(handle, "iscsi_set_session_type", lib.set_session_type, error) &&
        Resolve(handle, "iscsi_set_targetname", lib.set_targetname, error) &&
        Resolve(handle, "iscsi_set_header_digest", lib.set_header_digest, error) &&
        Resolve(handle, "iscsi_set_initiator_username_pwd", lib.set_initiator_username_pwd, error) &&
        Resolve(handle, "iscsi_set_noautoreconnect", lib.set_noautoreconnect, error) &&
        Resolve(handle, "iscsi_set_timeout", lib.set_timeout, error) &&
        Resolve(handle, "iscsi_connect_async", lib.connect_async, error) &&
        Resolve(handle, "iscsi_login_async", lib.login_async, error) &&
        Resolve(handle, "iscsi_logout_async", lib.logout_async, error) &&
        Resolve(handle, "iscsi_is_logged_in", lib.is_logged_in, error) &&
        Resolve(handle, "iscsi_discovery_async", lib.discovery_async, error) &&
        Resolve(handle, "iscsi_scsi_command_async", lib.scsi_command_async, error) &&
        Resolve(handle, "scsi_create_task", lib.create_task, error) &&
        Resolve(handle, "scsi_free_scsi_task", lib.free_scsi_task, error);
    if (all)
        loaded.m_bLoaded = true;
    else
        dlclose(handle);
    return loaded;
}

const Loaded& Once() {
    static const Loaded loaded = Load();
    return loaded;
}

} // namespace

const LibIscsi* LoadLibIscsi(std::string& error) {
    const Loaded& loaded = Once();
    if (!loaded.m_bLoaded) {
        error = loaded.m_strError;
        return nullptr;
    }
    return &loaded.m_lib;
}

const LibIscsi& Lib() {
    return Once().m_lib;
}

} // namespace DeviceAccess::Iscsi
