// libiscsi, opened the first time an iSCSI URL is used instead of when the program starts: the
// library brings libibverbs, librdmacm and libnl with it, and a command to a local disk should not
// pay for loading them.
#pragma once

extern "C" {
#include <iscsi/iscsi.h>
#include <iscsi/scsi-lowlevel.h>
}

#include <string>

namespace DeviceAccess::Iscsi {

// The libiscsi functions this back-end calls, typed by the library's own declarations.
struct LibIscsi {
    decltype(&::iscsi_create_context) create_context;
    decltype(&::iscsi_destroy_context) destroy_context;
    decltype(&::iscsi_parse_full_url) parse_full_url;
    decltype(&::iscsi_parse_portal_url) parse_portal_url;
    decltype(&::iscsi_destroy_url) destroy_url;
    decltype(&::iscsi_get_error) get_error;
    decltype(&::iscsi_get_fd) get_fd;
    decltype(&::iscsi_which_events) which_events;
    decltype(&::iscsi_service) service;
    decltype(&::iscsi_set_session_type) set_session_type;
    decltype(&::iscsi_set_targetname) set_targetname;
    decltype(&::iscsi_set_header_digest) set_header_digest;
    decltype(&::iscsi_set_initiator_username_pwd) set_initiator_username_pwd;
    decltype(&::iscsi_set_noautoreconnect) set_noautoreconnect;
    decltype(&::iscsi_set_timeout) set_timeout;
    decltype(&::iscsi_connect_async) connect_async;
    decltype(&::iscsi_login_async) login_async;
    decltype(&::iscsi_logout_async) logout_async;
    decltype(&::iscsi_is_logged_in) is_logged_in;
    decltype(&::iscsi_discovery_async) discovery_async;
    decltype(&::iscsi_scsi_command_async) scsi_command_async;
    decltype(&::scsi_create_task) create_task;
    decltype(&::scsi_free_scsi_task) free_scsi_task;
};

// The library, loaded on the first call; null with `error` saying why when it or one of its
// functions is missing. Later calls give the same answer without trying again.
const LibIscsi* LoadLibIscsi(std::string& error);

// The loaded library. Only for code that runs after LoadLibIscsi succeeded.
const LibIscsi& Lib();

} // namespace DeviceAccess::Iscsi
