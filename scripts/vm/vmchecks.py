"""Host-side checks of what disklens-cli reported inside the VM.

For every scene the guest left: sysfs.txt (what the kernel shows), list.{json,rc,err} for
`list --json`, send-I-C.* for `send I C --json` on every listed index I and command C,
path-N-inquiry.* for `send PATH inquiry --json` on the N-th listed path, and replay.json from
`capture`; the tape scene also tape-hold.txt, tape-dd.{rc,err} and tape-node.txt from dd on
the drive while a device list was held open. The expectations come from vmmachine's unit table and from the guest's own sysfs
record, never from the CLI's output alone.
"""

import dataclasses
import json
import subprocess
from pathlib import Path

import vmmachine

NOT_SUPPORTED = "The selected device does not support the request."
NOT_SUCCESSFUL = ("The command sent was not successful.  "
                  "Detailed analysis is only available in linkSCAN.")

# The four commands by their command word, with the CDB each must send.
COMMANDS = {
    "inquiry": "12 00 00 00 F0 00",
    "vpd-pages": "12 01 00 00 F0 00",
    "log-pages": "4D 00 40 00 00 00 00 10 00 00",
    "temperature": "4D 00 4D 00 00 00 00 10 00 00",
}

SEND_KEYS = ["command", "decoderId", "direction", "expectedLength", "dataLength", "device", "cdb",
             "data", "errors", "warnings", "ok", "status", "sense", "systemError", "failure"]
LIST_KEYS = ["index", "group", "displayName", "path", "deviceType", "busType", "vendor", "product",
             "revision", "portDevice", "address"]
# What a replay must reproduce of a send; the device record is compared through the list.
REPLAY_KEYS = ["command", "decoderId", "direction", "expectedLength", "dataLength", "cdb", "data",
               "errors", "warnings", "ok", "status", "sense", "failure"]

NOT_READY, UNIT_ATTENTION, ILLEGAL_REQUEST = 2, 6, 5

# The temperature page of scsi_debug: parameter 0000h holds 38 degrees Celsius.
SCSI_DEBUG_TEMPERATURE = 38

# Upper-level drivers in the order the device list takes them, NVMe namespaces (disks without a
# SCSI unit) right after sd's disks; unclaimed units come last.
DRIVER_ORDER = ["sr", "sd", "nvme", "st", "ch", None]


GROUP_ORDER = ["Hard Drives / Optical Drives", "CD/DVD/BD Drives", "Tape Drives", "Other Device Types"]


def group_of(device_type):
    if device_type in (0, 7, 14):
        return "Hard Drives / Optical Drives"
    if device_type == 5:
        return "CD/DVD/BD Drives"
    if device_type == 1:
        return "Tape Drives"
    return "Other Device Types"


# ---------------------------------------------------------------------------------------------
# What the guest recorded


def _records(text, first):
    """The guest's blank-line separated records, each begun by a `first` line: [(its value,
    {key: [values]})], the `first` line itself among the keys."""
    records = []
    current = None
    for line in text.splitlines():
        if not line.strip():
            current = None
            continue
        key, _, value = line.partition(" ")
        if key == first:
            current = {}
            records.append((value, current))
        if current is not None:
            current.setdefault(key, []).append(value)
    return records


def parse_sysfs(text):
    """Units of the guest's sysfs record: {H:C:T:L: {key: [values]}}."""
    units = {}
    for address, record in _records(text, "unit"):
        del record["unit"]
        unit = units.setdefault(address, {})
        for key, values in record.items():
            unit.setdefault(key, []).extend(values)
    return units


def attr(unit, key):
    """An attribute recorded as "key [text]", without its brackets."""
    value = unit.get(key, [""])[0]
    return value[1:-1] if value.startswith("[") and value.endswith("]") else value


def is_nvme(unit):
    """Whether a record is an NVMe namespace of the guest's nvme.txt rather than a SCSI unit."""
    return "namespace" in unit


def parse_nvme(text):
    """Namespaces of the guest's nvme.txt: [{key: [values]}], "namespace" holding the node."""
    return [record for _, record in _records(text, "namespace")]


def nvme_celsius(rec):
    """The composite temperature as a SCSI temperature parameter carries it: the controller's
    kelvins less 273. The kernel's hwmon reports (kelvins - 273.15) in millidegrees."""
    milli = attr(rec, "temp1_input")
    return round(int(milli) / 1000 + 273.15) - 273 if milli.lstrip("-").isdigit() else None


def driver_of(unit):
    if is_nvme(unit):
        return "nvme"
    link = unit.get("driver", ["-"])[0]
    return None if link == "-" else link.rsplit("/", 1)[-1]


def path_of(name, unit):
    """The path the device list should show for this unit: the node of its upper-level driver,
    or for a unit no driver claimed, its SCSI host (the unit is then known by its address); for an
    NVMe namespace its block node."""
    if is_nvme(unit):
        return unit["namespace"][0]
    driver = driver_of(unit)
    if driver is None:
        return f"/sys/class/scsi_host/host{hctl(name)[0]}"
    entries = {"sd": "block", "sr": "block", "st": "scsi_tape", "ch": "scsi_changer"}.get(driver)
    if entries is None:
        return None
    names = unit.get(entries, [""])[0].split()
    if driver == "st":
        # The non-rewinding node of the default mode: "nst0", not "nst0a"/"nst0l"/"nst0m".
        names = [n for n in names if n.startswith("nst") and n[-1].isdigit()]
    return "/dev/" + names[0] if names else None


def hctl(name):
    return [int(x) for x in name.split(":")]


def sense_key(sense_hex):
    sense = hex_bytes(sense_hex)
    if len(sense) > 2 and sense[0] & 0x7F in (0x70, 0x71):
        return sense[2] & 0x0F
    if len(sense) > 1 and sense[0] & 0x7F in (0x72, 0x73):
        return sense[1] & 0x0F
    return None


def hex_bytes(value):
    """Bytes given as a hex string ("12 00 F0") or as a list of numbers."""
    if value is None:
        return []
    if isinstance(value, list):
        return [int(v) for v in value]
    return [int(t, 16) for t in str(value).replace(",", " ").split()]


class Output:
    """One CLI run in the guest: exit code, parsed JSON (or None) and standard error."""

    def __init__(self, base):
        self.base = base
        rc = Path(f"{base}.rc")
        self.rc = int(rc.read_text().strip()) if rc.exists() else None
        text = Path(f"{base}.json").read_text() if Path(f"{base}.json").exists() else ""
        self.err = Path(f"{base}.err").read_text().strip() if Path(f"{base}.err").exists() else ""
        try:
            self.json = json.loads(text) if text.strip() else None
        except json.JSONDecodeError as e:
            self.json = None
            self.err += f" (output is not JSON: {e})"

    def describe(self):
        return f"exit {self.rc}" + (f", stderr: {self.err[:300]}" if self.err else "")


# ---------------------------------------------------------------------------------------------
# Checks


class Report:
    def __init__(self):
        self.failures = []

    def fail(self, where, message):
        self.failures.append(f"{where}: {message}")

    def expect(self, condition, where, message):
        if not condition:
            self.fail(where, message)
        return condition


def check_all(out, host_cli, work):
    report = Report()
    errors = Path(out) / "guest-errors.txt"
    if errors.exists():
        report.fail("guest", errors.read_text().strip().replace("\n", "; "))
    for scene in vmmachine.SCENES:
        folder = Path(out) / scene.name
        if not (folder / "sysfs.txt").exists():
            report.fail(f"scene {scene.name}", "the guest recorded nothing")
            continue
        SceneCheck(scene, folder, host_cli, Path(work), report).run()
    check_nvme_identity(Path(out), report)
    check_unprivileged(Path(out) / "unprivileged", report)
    return report.failures


# The one finding QEMU's default EUI-64 draws, and rightly: 52h has the locally administered bit.
LOCAL_EUI64_WARNING = ("WARNING:  This IEEE COMPANY_ID is locally administered (bit 1 of its first byte is set) "
                       "and is no\ncompany ID the IEEE assigned: the EUI-64 is not unique worldwide.")


def check_nvme_identity(out, report):
    """VPD pages 80h and 83h of each NVMe namespace: the serial number and EUI-64 QEMU was given."""
    record = out / "nvme.txt"
    namespaces = parse_nvme(record.read_text()) if record.exists() else []
    for unit in vmmachine.NVME_UNITS:
        for rec in namespaces:
            if attr(rec, "model").strip() != unit.product:
                continue
            node = rec["namespace"][0].rsplit("/", 1)[-1]
            where = f"NVMe {node}"
            serial = Output(out / "nvme" / f"{node}-vpd-80")
            ident = Output(out / "nvme" / f"{node}-vpd-83")
            if not report.expect(isinstance(serial.json, dict) and serial.json.get("ok")
                                 and isinstance(ident.json, dict) and ident.json.get("ok"), where,
                                 f"VPD 80h: {serial.describe()}; 83h: {ident.describe()}"):
                continue
            data = hex_bytes(serial.json["data"].get("bytes"))
            shown = bytes(data[4:4 + ((data[2] << 8) | data[3])]).decode("ascii", "replace") if len(data) >= 4 else ""
            report.expect(shown == unit.serial, where, f"VPD 80h holds {shown!r}, not {unit.serial!r}")
            report.expect(not findings(serial.json), where, f"VPD 80h findings: {findings(serial.json)}")
            data = hex_bytes(ident.json["data"].get("bytes"))
            want = hex_bytes(unit.eui64)
            eui = [data[at + 4:at + 4 + data[at + 3]] for at in _designators(data) if data[at + 1] & 0x0F == 2]
            report.expect(eui == [want], where, f"VPD 83h EUI-64 designators {eui}, not [{unit.eui64}]")
            messages = [f.get("message") for f in ident.json["data"].get("fields", []) if f.get("message")]
            report.expect(messages == [LOCAL_EUI64_WARNING], where, f"VPD 83h findings: {messages}")


def _designators(page):
    """Offsets of the designation descriptors in a Device Identification page."""
    at, end = 4, min(len(page), 4 + ((page[2] << 8) | page[3]) if len(page) >= 4 else 0)
    while at + 4 <= end:
        yield at
        at += 4 + page[at + 3]


def check_unprivileged(folder, report):
    """disklens-cli as a user who may open no node: the kernel's cached copy, said once."""
    where = "unprivileged user"

    def run(name):
        rc = folder / f"{name}.rc"
        if not rc.exists():
            report.fail(where, f"{name}: the guest recorded nothing")
            return None, "", None
        err = (folder / f"{name}.err").read_text(errors="replace")
        try:
            out = json.loads((folder / f"{name}.json").read_text(errors="replace"))
        except ValueError:
            out = None
        return int(rc.read_text().strip() or -1), err, out

    code, err, listed = run("list")
    if code is None:
        return
    report.expect(code == 0 and isinstance(listed, list) and listed, where,
                  f"list: exit {code}, {err.strip()!r}")
    report.expect(err.count("cached copy in sysfs") == 1, where, f"list does not say once that it shows the "
                  f"kernel's cached copy: {err.strip()!r}")
    for name in ("send-inquiry", "send-serial"):
        code, err, answer = run(name)
        if code is None:
            continue
        ok = code == 0 and isinstance(answer, dict) and answer.get("ok") and answer.get("fromKernelCache")
        report.expect(ok, where, f"{name}: exit {code}, {err.strip()!r}, {str(answer)[:200]}")
        if ok and name == "send-inquiry":
            report.expect(answer.get("dataLength", 0) >= 36, where, f"{name}: {answer.get('dataLength')} bytes")
    code, err, answer = run("send-log-pages")
    if code is not None:
        report.expect(code == 1 and isinstance(answer, dict) and not answer.get("ok")
                      and "needs access" in answer.get("failure", ""), where,
                      f"send-log-pages: exit {code}, {str(answer)[:200]}")


class SceneCheck:
    def __init__(self, scene, folder, host_cli, work, report):
        self.scene = scene
        self.folder = folder
        self.host_cli = host_cli
        self.work = work
        self.report = report
        self.where = f"scene {scene.name}"
        # Per expected unit: (Unit, H:C:T:L, sysfs record).
        self.units = []

    def run(self):
        if not self.find_units():
            return
        listed = self.check_list()
        if listed is None:
            return
        for entry, unit, name, record in listed:
            self.check_sends(entry, unit, name, record)
        self.check_paths(listed)
        self.check_replay(listed)
        if self.scene.name == "tape":
            self.check_tape_left_free()

    def check_tape_left_free(self):
        """dd opened the tape drive while a device list that holds it was open."""
        where = f"{self.where} tape while listed"
        folder = self.folder
        hold = folder / "tape-hold.txt"
        rc = folder / "tape-dd.rc"
        if not self.report.expect(hold.exists() and "SimTape" in hold.read_text(errors="replace"),
                                  where, "the held device list does not show the tape"):
            return
        if not self.report.expect(rc.exists(), where, "dd did not run"):
            return
        err = (folder / "tape-dd.err").read_text(errors="replace").strip()
        node = (folder / "tape-node.txt").read_text().strip()
        self.report.expect(rc.read_text().strip() == "0", where,
                           f"dd on {node} failed while the list was open: {err}")

    # -- the machine as the kernel sees it ------------------------------------------------------

    def find_units(self):
        sysfs = parse_sysfs((self.folder / "sysfs.txt").read_text())
        ok = True
        for unit in vmmachine.QEMU_UNITS + [self.scene.unit]:
            matches = [(name, rec) for name, rec in sysfs.items()
                       if attr(rec, "vendor").strip() == unit.vendor
                       and attr(rec, "model").strip() == unit.product]
            if len(matches) != 1:
                self.report.fail(self.where, f"the VM shows {len(matches)} units for the {unit.key}")
                ok = False
                continue
            name, rec = matches[0]
            # These describe the VM, not DiskLens: a mismatch means the harness needs fixing.
            ok &= self.report.expect(attr(rec, "type") == str(unit.device_type), self.where,
                                     f"VM set-up: {unit.key} has type {attr(rec, 'type')}")
            ok &= self.report.expect(rec.get("proc_name", [""])[0] == unit.proc_name, self.where,
                                     f"VM set-up: {unit.key} is on a {rec.get('proc_name')} host")
            ok &= self.report.expect(path_of(name, rec) is not None, self.where,
                                     f"VM set-up: {unit.key} has no node in sysfs")
            self.units.append((unit, name, rec))
        extra = len(sysfs) - len(self.units)
        self.report.expect(extra <= 0, self.where, f"VM set-up: {extra} unexpected unit(s) in sysfs")
        return ok and self.find_namespaces()

    def find_namespaces(self):
        """The NVMe namespaces, as the kernel recorded them; the unit table's entry takes the
        revision and temperature that QEMU derives itself (from its version, a constant)."""
        record = self.folder.parent / "nvme.txt"
        namespaces = parse_nvme(record.read_text()) if record.exists() else []
        ok = True
        for unit in vmmachine.NVME_UNITS:
            matches = [rec for rec in namespaces if attr(rec, "model").strip() == unit.product]
            if len(matches) != 1:
                self.report.fail(self.where, f"the VM shows {len(matches)} namespaces for the {unit.key}")
                ok = False
                continue
            rec = matches[0]
            ok &= self.report.expect(attr(rec, "serial").strip() == unit.serial, self.where,
                                     f"VM set-up: {unit.key} has serial {attr(rec, 'serial')!r}")
            celsius = nvme_celsius(rec)
            ok &= self.report.expect(celsius is not None, self.where,
                                     f"VM set-up: no hwmon temperature for the {unit.key}")
            unit = dataclasses.replace(unit, revision=attr(rec, "firmware_rev").strip(), celsius=celsius or 0)
            self.units.append((unit, "nvme", rec))
        extra = len(namespaces) - len(vmmachine.NVME_UNITS)
        self.report.expect(extra <= 0, self.where, f"VM set-up: {extra} unexpected NVMe namespace(s)")
        return ok

    # -- list --json -----------------------------------------------------------------------------

    def check_list(self):
        out = Output(self.folder / "list")
        where = f"{self.where}, list --json"
        if not self.report.expect(out.rc == 0 and isinstance(out.json, list), where,
                                  f"no device array ({out.describe()})"):
            return None
        entries = out.json
        for entry in entries:
            missing = [k for k in LIST_KEYS if not isinstance(entry, dict) or k not in entry]
            if missing:
                self.report.fail(where, f"entry {entry!r:.120} lacks {', '.join(missing)}")
                return None
        by_path = {}
        for entry in entries:
            by_path.setdefault(entry["path"], []).append(entry)
        expected_paths = set()
        listed = []
        for unit, name, rec in self.units:
            node = path_of(name, rec)
            expected_paths.add(node)
            found = by_path.get(node, [])
            if not self.report.expect(len(found) == 1, where,
                                      f"{unit.key} ({node}) listed {len(found)} times"):
                continue
            entry = found[0]
            self.check_entry(entry, unit, name, rec, f"{where}, {unit.key} {node}")
            listed.append((entry, unit, name, rec))
        for path in sorted(set(by_path) - expected_paths):
            self.report.fail(where, f"lists {path}, which is none of the VM's devices as the list "
                                    "should show them")
        indices = [e["index"] for e in entries]
        self.report.expect(len(set(indices)) == len(indices), where, f"indices repeat: {indices}")
        # The list shows the viewer's groups; the indices keep the order of discovery: units
        # claimed by sr first, then sd, st and ch, then the unclaimed ones.
        rank = {path_of(n, r): DRIVER_ORDER.index(driver_of(r)) for _, n, r in self.units}
        in_order = sorted(entries, key=lambda e: e["index"])
        ranks = [rank[e["path"]] for e in in_order if e["path"] in rank]
        self.report.expect(ranks == sorted(ranks), where,
                           f"indices not in driver order sr, sd, nvme, st, ch, unclaimed: "
                           f"{[e['path'] for e in in_order]}")
        groups = [GROUP_ORDER.index(e["group"]) if e["group"] in GROUP_ORDER else -1 for e in entries]
        self.report.expect(groups == sorted(groups), where,
                           f"not in the viewer's group order: {[e['group'] for e in entries]}")
        return listed

    def check_entry(self, entry, unit, name, rec, where):
        claimed = driver_of(rec) is not None
        if is_nvme(rec):
            # No SCSI address: the namespace is reached through its controller.
            self.report.expect(entry["address"] is None, where, f"address {entry['address']!r}, not null")
        want = {
            "group": group_of(unit.device_type),
            "displayName": f"{unit.vendor} {unit.product}",
            "deviceType": unit.device_type,
            "busType": unit.bus_type,
            "vendor": unit.vendor,
            "product": unit.product,
            "revision": unit.revision,
            "portDevice": not claimed,
        }
        for key, value in want.items():
            self.report.expect(entry.get(key) == value, where, f"{key} is {entry.get(key)!r}, not {value!r}")
        if is_nvme(rec):
            return
        h, c, t, l = hctl(name)
        address = {"port": h, "pathId": c, "targetId": t, "lun": l}
        if claimed:
            ok = entry["address"] is None or entry["address"] == address
            self.report.expect(ok, where, f"address {entry['address']!r} is neither null nor {address}")
        else:
            self.report.expect(entry["address"] == address, where,
                               f"address {entry['address']!r}, not {address}")

    # -- send --------------------------------------------------------------------------------------

    def expected_outcome(self, unit, rec, command):
        """"ok", or the sense key that the failure must carry."""
        if command in ("inquiry", "vpd-pages"):
            return "ok"
        if command == "temperature" and unit.temperature:
            return unit.temperature
        if unit.log_sense == "illegal request":
            return ILLEGAL_REQUEST
        if unit.log_sense == "not ready":
            return NOT_READY
        # No upper-level driver has sent this unit anything but INQUIRY, which leaves the
        # power-on unit attention pending: the first other command (the supported log pages,
        # sent before the temperature page) receives it.
        if command == "log-pages" and driver_of(rec) is None:
            return UNIT_ATTENTION
        return "ok"

    def check_sends(self, entry, unit, name, rec):
        for command in COMMANDS:
            out = Output(self.folder / f"send-{entry['index']}-{command}")
            where = f"{self.where}, send {entry['index']} {command} ({unit.key} {entry['path']})"
            self.check_send(out, entry, unit, command, self.expected_outcome(unit, rec, command), where)

    def check_send(self, out, entry, unit, command, outcome, where):
        r = self.report
        j = out.json
        if not r.expect(isinstance(j, dict), where, f"no JSON object ({out.describe()})"):
            return
        missing = [k for k in SEND_KEYS if k not in j]
        if not r.expect(not missing, where, f"lacks {', '.join(missing)}"):
            return
        cdb = COMMANDS[command]
        r.expect(isinstance(j["command"], str) and j["command"], where, f"command is {j['command']!r}")
        r.expect(hex_bytes(j["cdb"].get("bytes")) == hex_bytes(cdb), where,
                 f"CDB {j['cdb'].get('bytes')!r}, not {cdb}")
        # The identity the decoders were given.
        device = j["device"] or {}
        for key in ("vendor", "product", "deviceType", "busType"):
            r.expect(device.get(key) == entry[key], where,
                     f"device {key} {device.get(key)!r} differs from the list's {entry[key]!r}")
        if outcome == "ok":
            if not r.expect(out.rc == 0 and j["ok"] is True and j["status"] == 0, where,
                            f"failed: {j['failure']!r}, status {j['status']}, sense {j['sense']!r}, "
                            f"systemError {j['systemError']} ({out.describe()})"):
                return
            r.expect(not j["failure"], where, f"succeeded with a failure text {j['failure']!r}")
            for finding in findings(j):
                r.fail(where, f"finding on a sound device: {finding}")
            data = hex_bytes(j["data"].get("bytes"))
            getattr(self, "check_" + command.replace("-", "_"))(j, data, unit, where)
            return
        key = outcome
        text = NOT_SUPPORTED if key == ILLEGAL_REQUEST else NOT_SUCCESSFUL
        r.expect(out.rc == 1 and j["ok"] is False, where, f"expected a failure, got {out.describe()}, "
                                                          f"ok {j['ok']!r}")
        r.expect(j["failure"] == text, where, f"failure text {j['failure']!r}, not {text!r}")
        r.expect(j["status"] == 2 and sense_key(j["sense"]) == key, where,
                 f"status {j['status']} sense {j['sense']!r}: expected CHECK CONDITION, sense key {key}")

    def check_inquiry(self, j, data, unit, where):
        fields = {f["name"]: f for f in j["data"].get("fields", [])}
        # INQUIRY holds four characters of revision; an NVMe controller's firmware revision has 8.
        for name, value in (("Vendor ID", unit.vendor), ("Product ID", unit.product),
                            ("Product Revision Level", unit.revision[:4].strip())):
            field = fields.get(name)
            shown = field and str(field.get("value", "")).strip().strip('"').strip()
            self.report.expect(shown == value, where, f"{name} shows {shown!r}, not {value!r}")
        self.report.expect(data[:1] and data[0] & 0x1F == unit.device_type, where,
                           f"INQUIRY data starts {data[:1]}")

    def check_vpd_pages(self, j, data, unit, where):
        self.report.expect(len(data) >= 4 and data[1] == 0 and data[0] & 0x1F == unit.device_type,
                           where, f"not a supported-pages page: {data[:8]}")

    def check_log_pages(self, j, data, unit, where):
        pages = data[4:4 + ((data[2] << 8) | data[3])] if len(data) >= 4 else []
        self.report.expect(len(data) >= 4 and data[0] & 0x3F == 0 and 0x0D in pages, where,
                           f"no temperature page in the supported log pages {data[:16]}")

    def check_temperature(self, j, data, unit, where):
        celsius = unit.celsius or SCSI_DEBUG_TEMPERATURE
        want = f"{celsius} Celsius or {celsius * 9 / 5 + 32:.1f} Fahrenheit"
        self.report.expect(len(data) > 9 and data[9] == celsius, where,
                           f"temperature byte 9 is {data[9:10]}, not {celsius}")
        fields = j["data"].get("fields", [])
        shown = [f.get("value") for f in fields if f.get("name") == "Temperature" and f.get("startByte") == 9]
        self.report.expect(shown == [want], where, f"the Temperature field at byte 9 shows {shown}, not {want!r}")
        # A page read another way says where from: in the JSON and in a note of the decode.
        self.report.expect(j.get("derivedFrom", "") == unit.derived_from, where,
                           f"derivedFrom is {j.get('derivedFrom')!r}, not {unit.derived_from!r}")
        if unit.derived_from:
            first = (fields[0].get("message") or "") if fields else ""
            self.report.expect(f"Note:  {unit.derived_from}" in first, where,
                               f"the decode's first field carries no note of the source: {first[:120]!r}")

    # -- a device addressed by its node -----------------------------------------------------------

    def check_paths(self, listed):
        entries = Output(self.folder / "list").json
        for n, entry in enumerate(entries):
            by_path = Output(self.folder / f"path-{n}-inquiry")
            by_index = Output(self.folder / f"send-{entry['index']}-inquiry")
            where = f"{self.where}, send {entry['path']} inquiry"
            if self.report.expect(by_path.json is not None, where, f"no JSON ({by_path.describe()})"):
                differ = differing_keys(by_path.json, by_index.json, SEND_KEYS)
                self.report.expect(not differ, where, f"differs from send {entry['index']} in {differ}")

    # -- capture, then replay on the host ---------------------------------------------------------

    def check_replay(self, listed):
        where = f"{self.where}, capture"
        out = Output(self.folder / "capture")
        replay = self.folder / "replay.json"
        if not self.report.expect(out.rc == 0 and replay.exists(), where, f"no replay file ({out.describe()})"):
            return
        try:
            content = json.loads(replay.read_text())
        except json.JSONDecodeError as e:
            self.report.fail(where, f"replay file is not JSON: {e}")
            return
        self.report.expect(content.get("format") == "disklens-replay" and content.get("version") == 1,
                           where, "replay file lacks format disklens-replay, version 1")
        if not self.host_cli:
            return
        where = f"{self.where}, --replay list --json"
        rlist = self.host(["--replay", str(replay), "list", "--json"], where)
        if not isinstance(rlist, list):
            return
        by_path = {e.get("path"): e for e in rlist if isinstance(e, dict)}
        self.report.expect(len(by_path) == len(listed), where,
                           f"{len(rlist)} devices, the VM listed {len(listed)}")
        for entry, unit, _, _ in listed:
            replayed = by_path.get(entry["path"])
            if not self.report.expect(replayed is not None, where, f"{entry['path']} is missing"):
                continue
            differ = differing_keys(replayed, entry, ["group", "displayName", "deviceType", "busType",
                                                      "vendor", "product", "revision"])
            self.report.expect(not differ, where, f"{entry['path']} differs in {differ}")
            for command in COMMANDS:
                vm = Output(self.folder / f"send-{entry['index']}-{command}").json
                if not isinstance(vm, dict) or sense_key(vm.get("sense")) == UNIT_ATTENTION:
                    # A unit attention is reported once; the capture ran after it was cleared.
                    continue
                w = f"{self.where}, --replay send {entry['path']} {command}"
                host = self.host(["--replay", str(replay), "send", str(replayed["index"]), command,
                                  "--json"], w, ok_codes=(0, 1))
                if isinstance(host, dict):
                    differ = differing_keys(host, vm, REPLAY_KEYS)
                    self.report.expect(not differ, w, "differs from the VM's decode in " + ", ".join(
                        f"{k}: {_short(host.get(k))} vs {_short(vm.get(k))}" for k in differ))

    def host(self, args, where, ok_codes=(0,)):
        try:
            run = subprocess.run([self.host_cli, *args], capture_output=True, text=True, timeout=60)
        except (OSError, subprocess.TimeoutExpired) as e:
            self.report.fail(where, f"cannot run {self.host_cli}: {e}")
            return None
        if run.returncode not in ok_codes:
            self.report.fail(where, f"exit {run.returncode}: {run.stderr.strip()[:300]}")
            return None
        try:
            return json.loads(run.stdout)
        except json.JSONDecodeError as e:
            self.report.fail(where, f"output is not JSON: {e}")
            return None


def findings(j):
    """ERROR and WARNING findings of a decode: its lists and every field's message."""
    found = []
    for key in ("errors", "warnings"):
        value = j.get(key)
        if isinstance(value, list):
            found += [f"{key}: {v}" for v in value]
        elif value:
            found.append(f"{key}: {value}")
    for part in ("cdb", "data"):
        for f in (j.get(part) or {}).get("fields", []):
            message = f.get("message") or ""
            if "ERROR:" in message or "WARNING:" in message or f.get("highlight") in (3, 4):
                found.append(f"{part} field {f.get('name')!r} = {f.get('value')!r}: {message.strip()[:300]}")
    # The lists and the fields may report the same finding; each once is enough.
    return list(dict.fromkeys(found))


def differing_keys(a, b, keys):
    if not isinstance(a, dict) or not isinstance(b, dict):
        return ["(not both objects)"]
    return [k for k in keys if a.get(k) != b.get(k)]


def _short(value):
    text = json.dumps(value)
    return text if len(text) <= 120 else text[:117] + "..."
