"""The whole-set captures the guest brought back, checked and written as test fixtures.

The guest leaves /out/captures/NAME.json (a replay file from `capture --commands all-safe`) and
NAME.run.{json,err,rc} for each capture: qemu-I for the I-th listed QEMU unit, scsi_debug-SCENE
for the scsi_debug unit of a scene. Each becomes one fixture named after its unit, with a
"source" member that says which emulator and options produced it.
"""

import json
import subprocess
import tempfile
from pathlib import Path

import vmboot
import vmmachine

# Bytes kept of an answer that left the whole buffer unwritten.
UNWRITTEN_KEPT = 64


def _qemu_version():
    try:
        text = subprocess.run([vmboot.find_qemu(), "--version"], capture_output=True, text=True,
                              timeout=10).stdout
        return text.splitlines()[0].strip() if text else "QEMU"
    except (OSError, subprocess.SubprocessError, vmboot.Unavailable):
        return "QEMU"


def _unit_of(name, device):
    if name.startswith("scsi_debug-"):
        scene = name[len("scsi_debug-"):]
        for s in vmmachine.SCENES:
            if s.name == scene:
                return s.unit, s
        return None, None
    for unit in vmmachine.QEMU_UNITS + vmmachine.NVME_UNITS:
        if device.get("vendor") == unit.vendor and device.get("product") == unit.product:
            return unit, None
    return None, None


def _source(unit, scene, kernel, qemu):
    if scene is not None:
        params = f"ptype={unit.device_type} dev_size_mb=4 {scene.options}".strip()
        return {
            "emulator": f"Linux {kernel} scsi_debug",
            "options": params,
            "identity": f"inq_vendor={unit.vendor} inq_product={unit.product} inq_rev={unit.revision}",
        }
    source = {
        "emulator": qemu,
        "options": " ".join(unit.qemu),
        "guestKernel": kernel,
        "host": unit.proc_name,
    }
    if unit.answered_by:
        source["answeredBy"] = unit.answered_by
    return source


def _announced(cdb_hex, data):
    """The length an SPC answer gives itself (INQUIRY, MODE SENSE, LOG SENSE); bytes past it
    are padding, not answer. Unbounded for other commands."""
    op = int(cdb_hex[:2], 16)
    def big(at, count):
        return int.from_bytes(data[at:at + count], "big") if len(data) >= at + count else None
    length = None
    if op == 0x12:
        evpd = int(cdb_hex[3:5], 16) & 1
        length = (4 + big(2, 2)) if evpd and big(2, 2) is not None else (5 + data[4] if len(data) > 4 else None)
    elif op == 0x5A and big(0, 2) is not None:
        length = 2 + big(0, 2)
    elif op == 0x1A and data:
        length = 1 + data[0]
    elif op == 0x4D and big(2, 2) is not None:
        length = 4 + big(2, 2)
    else:
        # (offset, width, bytes before the counted ones) of the length field of other lists.
        rule = {0x46: (0, 4, 4), 0x43: (0, 2, 2), 0x51: (0, 2, 2), 0x52: (0, 2, 2), 0xAD: (0, 2, 2),
                0x4A: (0, 2, 4), 0x44: (0, 2, 2), 0x1C: (2, 2, 4), 0xA0: (0, 4, 8), 0x8C: (0, 4, 4),
                0xB8: (5, 3, 8), 0xBD: (6, 2, 8), 0xAC: (0, 4, 4)}.get(op)
        if rule and big(rule[0], rule[1]) is not None:
            length = rule[2] + big(rule[0], rule[1])
    return length if length is not None else len(data)


def _trim(response, device, host_cli):
    """What of one recorded answer the fixture keeps: no data for a failed command (some hosts
    report the whole buffer as transferred with CHECK CONDITION, and decoders drop the data of a
    failed command anyway), and no fill past both the length the answer gives itself and the
    length the engine decodes (QEMU pads to the allocation length with zeros; libata leaves the
    buffer's CCh fill and reports it transferred)."""
    response = dict(response)
    if response.get("status") != 0 or response.get("systemError"):
        response["data"] = ""
        response["transferred"] = 0
        return response
    data = bytes.fromhex(response.get("data", "").replace(" ", ""))
    if len(data) > UNWRITTEN_KEPT and data == bytes([0xCC]) * len(data):
        # GOOD status, yet not one byte of the buffer's CCh fill overwritten (libata answers
        # some commands so): a little of it shows that as well as all of it.
        response["data"] = " ".join(["CC"] * UNWRITTEN_KEPT)
        response["transferred"] = UNWRITTEN_KEPT
        return response
    # The fill after the answer: QEMU's zeros, or the CCh the buffer held where a host reports
    # bytes it never wrote as transferred (libata does).
    used = len(data.rstrip(b"\xcc").rstrip(b"\0"))
    if used == len(data) or not host_cli:
        return response
    # The data goes through a file: an answer of 64 KiB in hex is longer than one argument may be.
    with tempfile.NamedTemporaryFile("w", suffix=".hex") as hex_file:
        hex_file.write(response["data"])
        hex_file.flush()
        run = subprocess.run([host_cli, "decode", "--cdb", response["cdb"], "--data-file", hex_file.name,
                              "--type", str(device.get("deviceType", 0)), "--vendor", device.get("vendor", ""),
                              "--product", device.get("product", ""), "--json"],
                             capture_output=True, text=True, timeout=30)
    try:
        decoded = json.loads(run.stdout)["dataLength"]
    except (ValueError, KeyError, TypeError):
        return response
    keep = max(used, min(int(decoded), _announced(response["cdb"], data), len(data)))
    if keep < len(data):
        response["data"] = " ".join(f"{b:02X}" for b in data[:keep])
        response["transferred"] = keep
    return response


def _dump(replay):
    """The replay with one response per line: small diffs when a capture is taken again."""
    head = {k: v for k, v in replay.items() if k != "devices"}
    lines = ["{" + json.dumps(head, ensure_ascii=False)[1:-1] + ',\n "devices": [']
    for d, device in enumerate(replay["devices"]):
        fields = {k: v for k, v in device.items() if k != "responses"}
        lines.append("  {" + json.dumps(fields, ensure_ascii=False)[1:-1] + ', "responses": [')
        responses = device.get("responses", [])
        for r, response in enumerate(responses):
            lines.append("   " + json.dumps(response, ensure_ascii=False) + ("," if r + 1 < len(responses) else ""))
        lines.append("  ]}" + ("," if d + 1 < len(replay["devices"]) else ""))
    lines.append("]}")
    return "\n".join(lines) + "\n"


def collect(out, dest, kernel, report, host_cli=None):
    """Checks every expected capture and writes the fixtures to dest; returns their names."""
    folder = Path(out) / "captures"
    dest = Path(dest)
    dest.mkdir(parents=True, exist_ok=True)
    qemu = _qemu_version()
    written = []
    expected = ({u.fixture for u in vmmachine.QEMU_UNITS + vmmachine.NVME_UNITS}
                | {s.unit.fixture for s in vmmachine.SCENES})
    for path in sorted(folder.glob("*.json")) if folder.is_dir() else []:
        if path.name.endswith(".run.json"):
            continue
        name = path.stem
        where = f"capture {name}"
        rc = (folder / f"{name}.run.rc").read_text().strip() if (folder / f"{name}.run.rc").exists() else "?"
        if not report.expect(rc == "0", where, f"capture exited {rc}: "
                             f"{(folder / f'{name}.run.err').read_text(errors='replace').strip()[:300] if (folder / f'{name}.run.err').exists() else ''}"):
            continue
        try:
            replay = json.loads(path.read_text())
        except ValueError as e:
            report.fail(where, f"not JSON: {e}")
            continue
        devices = replay.get("devices", [])
        if not report.expect(len(devices) == 1, where, f"{len(devices)} devices, not 1"):
            continue
        unit, scene = _unit_of(name, devices[0])
        if not report.expect(unit is not None, where, f"no unit is {devices[0].get('vendor')} "
                                                      f"{devices[0].get('product')}"):
            continue
        answered = [r for r in devices[0].get("responses", []) if r.get("status") == 0 and not r.get("systemError")]
        report.expect(len(answered) >= unit.min_answered, where,
                      f"only {len(answered)} commands answered with GOOD status")
        devices[0]["responses"] = [_trim(r, devices[0], host_cli) for r in devices[0].get("responses", [])]
        fixture = {"format": replay.get("format"), "version": replay.get("version"),
                   "source": _source(unit, scene, kernel, qemu), "devices": devices}
        (dest / f"{unit.fixture}.json").write_text(_dump(fixture))
        written.append(unit.fixture)
        expected.discard(unit.fixture)
    for missing in sorted(expected):
        report.fail("captures", f"no whole-set capture of {missing}")
    return written
