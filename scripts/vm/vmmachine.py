"""The test machine: which units QEMU and scsi_debug provide, and what each should look like.

One table drives both the QEMU command line and the host-side expectations, so a unit's
identity is written down once.
"""

from dataclasses import dataclass, field

# Storage bus types as the device layer numbers them.
BUS_SCSI, BUS_ATAPI, BUS_USB, BUS_SATA, BUS_NVME = 1, 2, 7, 11, 17

# Modules the guest loads at boot, in this order; scsi_debug is loaded per scene.
BOOT_MODULES = [
    "virtio_pci", "virtio_scsi", "virtio_console",
    "sd_mod", "sr_mod", "st", "ch", "sg",
    "ahci", "xhci_pci", "usb_storage", "nvme",
]
SCENE_MODULE = "scsi_debug"


@dataclass
class Unit:
    key: str             # names the unit in messages
    vendor: str          # as INQUIRY reports it, trimmed
    product: str
    revision: str
    device_type: int
    bus_type: int
    proc_name: str       # of the SCSI host the kernel puts the unit on
    qemu: list = field(default_factory=list)  # QEMU arguments that create it
    # How the unit answers LOG SENSE: "ok", "illegal request" (not supported) or "not ready".
    log_sense: str = "illegal request"
    fixture: str = ""    # name of its whole-set capture under tests/fixtures/real
    answered_by: str = ""  # what produces its SCSI answers, when not the emulated device itself
    # How the temperature command ends when it differs from log_sense: "ok" for a temperature
    # page read another way, with the degrees Celsius it must show and where it came from.
    temperature: str = ""
    celsius: int = 0
    derived_from: str = ""
    serial: str = ""     # the unit serial number VPD page 80h must carry
    # Commands of the whole read-only set it must answer with GOOD status: an NVMe namespace
    # answers only the commands the translation has rows for.
    min_answered: int = 20
    eui64: str = ""      # the EUI-64 designator VPD page 83h must carry, in hex


def _null_drive(name, size):
    return ["-blockdev", f"driver=null-co,node-name={name},size={size},read-zeroes=on"]


MiB = 1 << 20

# The temperature QEMU's emulated ATA disk reports in SMART READ DATA: attribute BEh (airflow
# temperature) with raw value 1Fh; it has no attribute C2h and no device statistics log.
QEMU_ATA_CELSIUS = 31
QEMU_ATA_DERIVED_FROM = "Derived from ATA SMART attribute 190 (airflow temperature)"

QEMU_UNITS = [
    Unit("virtio-scsi disk", "DLQEMU", "VirtualDisk", "1.23", 0, BUS_SCSI, "virtio_scsi",
         _null_drive("hd0", 64 * MiB) + [
             "-device", "scsi-hd,bus=scsi0.0,scsi-id=0,lun=0,drive=hd0,vendor=DLQEMU,"
                        "product=VirtualDisk,ver=1.23,serial=DL-HD-0001"], fixture="qemu-scsi-hd"),
    Unit("virtio-scsi CD-ROM", "DLQEMU", "VirtualCD", "4.56", 5, BUS_SCSI, "virtio_scsi",
         _null_drive("cd0", 4 * MiB) + [
             "-device", "scsi-cd,bus=scsi0.0,scsi-id=1,lun=0,drive=cd0,vendor=DLQEMU,"
                        "product=VirtualCD,ver=4.56,serial=DL-CD-0001"], fixture="qemu-scsi-cd"),
    # No medium: the node opens only with O_NONBLOCK, and QEMU answers LOG SENSE with NOT READY.
    Unit("virtio-scsi CD-ROM without medium", "DLQEMU", "EmptyCD", "4.57", 5, BUS_SCSI,
         "virtio_scsi",
         ["-device", "scsi-cd,bus=scsi0.0,scsi-id=2,lun=0,vendor=DLQEMU,product=EmptyCD,ver=4.57,"
                     "serial=DL-CD-0002"], log_sense="not ready",
         fixture="qemu-scsi-cd-no-medium"),
    # libata's translation reports "ATA" as the vendor and the ATA model as the product.
    Unit("SATA disk", "ATA", "DLATA SataDisk", "DL01", 0, BUS_SATA, "ahci",
         _null_drive("sata0", 64 * MiB) + [
             "-device", "ide-hd,bus=ide.0,drive=sata0,model=DLATA SataDisk,serial=DL-SATA-1,ver=DL01"],
         fixture="qemu-ahci-disk-libata",
         answered_by="the guest kernel's libata SCSI-ATA translation over QEMU's emulated ATA disk",
         # libata refuses LOG SENSE; QEMU's SMART data carry the temperature attribute.
         temperature="ok", celsius=QEMU_ATA_CELSIUS, derived_from=QEMU_ATA_DERIVED_FROM),
    # QEMU's ATAPI INQUIRY has a fixed vendor and product; only the revision can be given.
    Unit("ATAPI CD-ROM", "QEMU", "QEMU DVD-ROM", "DL02", 5, BUS_ATAPI, "ahci",
         _null_drive("atapi0", 4 * MiB) + ["-device", "ide-cd,bus=ide.1,drive=atapi0,ver=DL02"],
         fixture="qemu-ahci-atapi-cd",
         answered_by="QEMU's ATAPI packet interface, passed through libata (which patches INQUIRY)"),
    Unit("USB disk", "DLUSB", "UsbDisk", "7.77", 0, BUS_USB, "usb-storage",
         _null_drive("usb0", 64 * MiB) + [
             "-device", "usb-bot,bus=xhci.0,id=bot0",
             "-device", "scsi-hd,bus=bot0.0,drive=usb0,vendor=DLUSB,product=UsbDisk,ver=7.77,"
                        "serial=DL-USB-1"], fixture="qemu-usb-bot-disk"),
]

# NVMe namespaces: no SCSI unit in sysfs, listed as disks after the SCSI ones and answered by
# DiskLens' own translation. QEMU names the controller's model itself and takes its firmware
# revision from its own version; the namespace gets QEMU's default EUI-64.
NVME_UNITS = [
    Unit("NVMe namespace", "NVMe", "QEMU NVMe Ctrl", "", 0, BUS_NVME, "nvme",
         _null_drive("nvm0", 64 * MiB) + [
             "-device", "nvme,id=nvme0,serial=DL-NVME-0001",
             "-device", "nvme-ns,bus=nvme0,drive=nvm0,nsid=1,eui64-default=on"],
         log_sense="ok", fixture="qemu-nvme-namespace", serial="DL-NVME-0001", min_answered=12,
         # QEMU's default: its locally administered prefix 52-54-00, then a count of namespaces.
         eui64="52 54 00 00 00 00 00 01",
         answered_by="DiskLens' SCSI-to-NVMe translation over QEMU's emulated NVMe controller"),
]

# Controllers the units above hang on. q35 brings its own AHCI controller (bus "ide").
QEMU_CONTROLLERS = [
    "-device", "virtio-scsi-pci,id=scsi0",
    "-device", "qemu-xhci,id=xhci",
]


@dataclass
class Scene:
    name: str
    unit: Unit
    options: str = ""  # further scsi_debug parameters, space-separated


def _sim(name, ptype, product, revision, options=""):
    return Scene(name, Unit(f"scsi_debug {name}", "DLSIM", product, revision, ptype, BUS_SCSI,
                            "scsi_debug", log_sense="ok", fixture=f"scsi-debug-{name}"), options)


# Each scene reloads scsi_debug as one kind of unit while the QEMU units stay: a disk (whose
# LOG SENSE has a temperature page), a tape (st), a changer (ch) and a processor, which no
# upper-level driver claims and which is reached through its sg node only.
SCENES = [
    _sim("disk", 0, "SimDisk", "0101"),
    _sim("tape", 1, "SimTape", "0102"),
    _sim("changer", 8, "SimChanger", "0103"),
    _sim("processor", 3, "SimProcessor", "0104"),
    # The same disk with the options that change its answers: a host-managed zoned unit (type
    # 14h), type 1 protection information with DIX, and logical block provisioning.
    _sim("zoned", 0x14, "SimZoned", "0105", "zbc=host-managed zone_size_mb=1"),
    _sim("protection", 0, "SimProtected", "0106", "dif=1 dix=1"),
    _sim("provisioning", 0, "SimThin", "0107", "lbpu=1 lbpws=1 lbprz=1"),
]


def scene_lines():
    """The guest's /scenes: NAME UNITS PTYPE VENDOR PRODUCT REVISION OPTIONS per line, OPTIONS
    comma-separated or "-"; the first line only waits for QEMU's units."""
    total = len(QEMU_UNITS) + 1
    return f"qemu {len(QEMU_UNITS)} - - - - -\n" + "".join(
        f"{s.name} {total} {s.unit.device_type} {s.unit.vendor} {s.unit.product} {s.unit.revision} "
        f"{','.join(s.options.split()) or '-'}\n" for s in SCENES)


def qemu_devices():
    args = list(QEMU_CONTROLLERS)
    for unit in QEMU_UNITS + NVME_UNITS:
        args += unit.qemu
    return args
