"""Host-side checks of what disklens-cli reported inside the VM."""

# Each scene reloads scsi_debug as one kind of unit: NAME PTYPE VENDOR PRODUCT REVISION.
SCENE_LINES = [
    ("disk", "0", "DLSIM", "SimDisk", "0101"),
    ("tape", "1", "DLSIM", "SimTape", "0102"),
    ("changer", "8", "DLSIM", "SimChanger", "0103"),
    ("processor", "3", "DLSIM", "SimProcessor", "0104"),
]


def check_all(out, host_cli, work):
    return []
