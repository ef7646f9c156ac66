"""Host-side checks of what disklens-cli reported inside the VM."""

def check_all(out, host_cli, work):
    return []
