#!/usr/bin/env python3
"""Writes seed inputs for the decode fuzz targets.

Seeds come from two places: the hexadecimal byte strings of the decoder tests (a CDB paired with
the data that follows it in the same file, or a CDB that the data itself implies: the VPD page
code of VPD data, the log page code of log data) and a handful of typical responses below.

Each seed is in the fuzz targets' input layout (fuzz/FuzzInput.h): a 7-byte header, the CDB, the
sense data, then the data. Files are named by their SHA-1, so running the script twice changes
nothing; `scripts/fuzz.sh --minimise` merges them into the corpus afterwards.

usage: scripts/fuzz-seeds.py [OUTPUT_DIR ...]   (default: fuzz/corpus/plugin-master and
                                                  fuzz/corpus/plugin-type-all)
"""
import hashlib
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Header byte 2: index into kIdentities of fuzz/FuzzInput.h.
GENERIC, HITACHI_HUS, TANDBERG, HP_ULTRIUM, DLT7000, IDE, PLASMON, ATA, SAFTE = 0, 1, 4, 6, 8, 10, 11, 12, 15
# Header byte 5: index into kSystemErrors.
NO_ERROR, ERROR_TIMEOUT = 0, 5
MAX_DATA = 4096

HEX_LITERAL = re.compile(r'"((?:[0-9A-Fa-f]{2}[ ,]?)+)"')


def seed(cdb, data=b"", sense=b"", device_type=0, bus=1, identity=GENERIC, system_error=NO_ERROR, flags=0):
    cdb, sense = bytes(cdb)[:255], bytes(sense)[:255]
    header = bytes([device_type, bus, identity, len(cdb), len(sense), system_error, flags])
    return header + cdb + sense + bytes(data)[:MAX_DATA]


def hex_bytes(text):
    return bytes.fromhex(re.sub(r"[ ,]", "", text))


def ascii_field(text, width):
    return text.encode().ljust(width)[:width]


def implied_cdb(path, data):
    """The CDB that data of this test file answers, when the data says enough to tell."""
    name = path.name.lower()
    if len(data) >= 4 and name.startswith("vpd"):
        return bytes([0x12, 0x01, data[1], 0x00, 0xFF, 0x00])
    if len(data) >= 4 and name.startswith("log"):
        return bytes([0x4D, 0x00, 0x40 | (data[0] & 0x3F), data[1], 0, 0, 0, 0xFF, 0xFF, 0])
    if name.startswith("inquiry") and len(data) >= 5:
        return bytes([0x12, 0x00, 0x00, 0x00, 0xFF, 0x00])
    if name.startswith("sense") and len(data) >= 8:
        return bytes([0x03, 0x00, 0x00, 0x00, 0xFC, 0x00])
    return None


def looks_like_cdb(line, literal_start, data):
    before = line[:literal_start].lower()
    if "cdb" in before.split('"')[-1] or before.rstrip().endswith("cdb ="):
        return True
    return len(data) in (6, 10, 12, 16) and "data" not in before.split('"')[-1]


# The identities (device type, bus, identity) under which a test file's data is worth decoding:
# the drive families its decoders single out.
VARIANTS = {
    "inquiry": [(0, 1, GENERIC), (0, 11, ATA), (3, 1, SAFTE), (5, 2, IDE), (8, 1, PLASMON)],
    "vpd": [(0, 1, GENERIC), (0, 10, HITACHI_HUS), (1, 1, DLT7000), (1, 1, TANDBERG), (1, 1, HP_ULTRIUM)],
    "sense": [(0, 1, GENERIC), (1, 1, DLT7000), (5, 2, IDE)],
    "log": [(0, 1, GENERIC), (1, 1, DLT7000), (1, 1, TANDBERG), (1, 1, HP_ULTRIUM), (8, 1, PLASMON)],
}


def variants(path):
    name = path.name.lower()
    for prefix, identities in VARIANTS.items():
        if name.startswith(prefix):
            return identities
    return [(0, 1, GENERIC)]


def from_tests():
    seeds = []
    for path in sorted((ROOT / "tests").rglob("*.cpp")):
        last_cdb = None
        for line in path.read_text(errors="replace").splitlines():
            for match in HEX_LITERAL.finditer(line):
                try:
                    data = hex_bytes(match.group(1))
                except ValueError:
                    continue
                if len(data) < 2:
                    continue
                if looks_like_cdb(line, match.start(), data):
                    last_cdb = data
                    seeds.append(seed(data))
                    continue
                cdb = implied_cdb(path, data) or last_cdb
                if cdb is not None:
                    for device_type, bus, identity in variants(path):
                        seeds.append(seed(cdb, data, device_type=device_type, bus=bus, identity=identity))
                if path.name.lower().startswith("sense") and len(data) >= 14:
                    # The same sense data as the sense of a failed INQUIRY.
                    seeds.append(seed(hex_bytes("12 00 00 00 60 00"), bytes(96), data))
    return seeds


def standard_inquiry(vendor, product, device_type=0, version=6):
    data = bytearray(96)
    data[0] = device_type
    data[2] = version
    data[3] = 0x12
    data[4] = 91
    data[7] = 0x02
    data[8:16] = ascii_field(vendor, 8)
    data[16:32] = ascii_field(product, 16)
    data[32:36] = ascii_field("0001", 4)
    for i, descriptor in enumerate((0x00C0, 0x0460, 0x0960, 0x1EA0)):
        data[58 + 2 * i : 60 + 2 * i] = descriptor.to_bytes(2, "big")
    return bytes(data)


def log_page(page, subpage, parameters):
    body = b"".join(code.to_bytes(2, "big") + bytes([control, len(value)]) + value
                    for code, control, value in parameters)
    first = (page & 0x3F) | (0x40 if subpage else 0)
    return bytes([first, subpage]) + len(body).to_bytes(2, "big") + body


def typical():
    """Answers of ordinary devices, and the families the decoders single out."""
    inquiry = hex_bytes("12 00 00 00 60 00")
    seeds = [
        seed(inquiry, standard_inquiry("ATA", "ST2000DM001-1CH1"), identity=ATA, bus=11),
        seed(inquiry, standard_inquiry("HITACHI", "HUS724040ALE640"), identity=HITACHI_HUS, bus=10),
        seed(inquiry, standard_inquiry("TANDBERG", "LTO-4 HH", 1, 5), device_type=1, identity=TANDBERG),
        seed(inquiry, standard_inquiry("HP", "Ultrium 5-SCSI", 1, 5), device_type=1, identity=HP_ULTRIUM),
        seed(inquiry, standard_inquiry("QUANTUM", "DLT7000", 1, 2), device_type=1, identity=DLT7000),
        seed(inquiry, standard_inquiry("PLASMON", "G-Series", 8, 3), device_type=8, identity=PLASMON),
        seed(inquiry, standard_inquiry("IDE", "CD-ROM 52X", 5, 0), device_type=5, identity=IDE, bus=2),
        seed(inquiry, standard_inquiry("ESG-SHV", "SCA HSBP M18", 3, 2), device_type=3, identity=SAFTE),
        # CmdDt, and a device that ignores EVPD.
        seed(hex_bytes("12 02 12 00 FF 00"), hex_bytes("00 03 00 06 12 01 FF FF 00 07")),
        seed(hex_bytes("12 01 83 00 60 00"), standard_inquiry("ACME", "TEST")),
        # VPD pages: supported list, serial number, device identification, extended, block limits.
        seed(hex_bytes("12 01 00 00 FF 00"), hex_bytes("00 00 00 08 00 80 83 86 89 B0 B1 B2")),
        seed(hex_bytes("12 01 80 00 FF 00"), hex_bytes("00 80 00 08") + b"Z1E0ABCD"),
        seed(hex_bytes("12 01 83 00 FF 00"), hex_bytes(
            "00 83 00 48"
            " 01 03 00 08 50 00 C5 00 12 34 56 78"           # NAA 5, logical unit
            " 02 01 00 14 41 43 4D 45 20 20 20 20 54 45 53 54 20 20 20 20 30 30 30 31"  # T10 vendor id
            " 61 94 00 04 00 00 00 01"                        # relative target port
            " 61 95 00 04 00 00 00 02"                        # target port group
            " 63 A8 00 0C 6E 61 61 2E 35 30 30 30 43 35 00 00")),  # SCSI name string
        seed(hex_bytes("12 01 86 00 FF 00"), hex_bytes("00 86 00 3C 00 07 3F 00 00 00") + bytes(54)),
        seed(hex_bytes("12 01 89 00 FF FF"), hex_bytes("00 89 02 38") + b"linux   " + b"libata          "
             + b"1.00" + bytes(0x238 - 20)),
        seed(hex_bytes("12 01 B0 00 FF 00"), hex_bytes("00 B0 00 3C 00 00 00 08 00 00 FF FF 00 00 01 00")
             + bytes(48)),
        seed(hex_bytes("12 01 B1 00 FF 00"), hex_bytes("00 B1 00 3C 1C 20 00 05") + bytes(56)),
        seed(hex_bytes("12 01 B2 00 FF 00"), hex_bytes("00 B2 00 04 00 E0 02 00")),
        # REQUEST SENSE: fixed and descriptor format.
        seed(hex_bytes("03 00 00 00 12 00"), hex_bytes("70 00 05 00 00 00 00 0A 00 00 00 00 24 00 00 C0 00 02")),
        seed(hex_bytes("03 01 00 00 FC 00"), hex_bytes(
            "72 03 11 00 00 00 00 1C 00 0A 80 00 00 00 00 00 12 34 56 78"
            " 02 06 00 00 80 00 05 00 01 0A 00 00 00 00 00 00 00 00 00 00")),
        seed(hex_bytes("03 00 00 00 12 00"), hex_bytes("F0 00 03 00 12 34 56 0A 00 00 00 00 11 00 00 00 00 00"),
             device_type=1, identity=TANDBERG),
        # LOG SENSE: supported pages and subpages, temperature, tape capacity.
        seed(hex_bytes("4D 00 40 00 00 00 00 00 FF 00"), hex_bytes("00 00 00 06 00 02 03 0D 2F 30")),
        seed(hex_bytes("4D 00 40 FF 00 00 00 00 FF 00"), hex_bytes("40 FF 00 06 00 00 0D 00 0D 01")),
        seed(hex_bytes("4D 00 4D 00 00 00 00 00 FF 00"),
             log_page(0x0D, 0, [(0, 3, b"\x00\x28"), (1, 3, b"\x00\x46")])),
        seed(hex_bytes("4D 00 71 00 00 00 00 00 FF 00"),
             log_page(0x31, 0, [(1, 0x60, b"\x00\x00\x10\x00"), (2, 0x60, b"\x00\x00\x20\x00")]),
             device_type=1, identity=HP_ULTRIUM),
        seed(hex_bytes("4D 00 42 00 00 00 00 00 FF 00"),
             log_page(0x02, 0, [(code, 0x02, b"\x00\x00\x00\x05") for code in range(7)])),
        # MODE SENSE (6) and (10), REPORT LUNS.
        seed(hex_bytes("1A 00 3F 00 FF 00"), hex_bytes("23 00 00 08 00 00 00 00 00 00 02 00"
                                                      " 08 12 14 00 FF FF 00 00 FF FF FF FF 80 03 00 00 00 00 00 00")),
        seed(hex_bytes("5A 00 01 00 00 00 00 00 FF 00"), hex_bytes("00 12 00 00 00 00 00 00 01 0A C0 1F 00 00 00 00 00 00 FF FF")),
        seed(hex_bytes("A0 00 00 00 00 00 00 00 10 00 00 00"), hex_bytes("00 00 00 08 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00")),
        # Commands that failed: illegal request, unsupported LUN, no medium, time-out.
        seed(inquiry, standard_inquiry("ACME", "TEST"), hex_bytes("70 00 05 00 00 00 00 0A 00 00 00 00 24 00")),
        seed(inquiry, standard_inquiry("ACME", "TEST"), hex_bytes("70 00 05 00 00 00 00 0A 00 00 00 00 25 00")),
        seed(hex_bytes("4D 00 40 00 00 00 00 00 FF 00"), b"\xCC" * 64, hex_bytes("72 02 3A 00 00 00 00 00")),
        seed(hex_bytes("4D 00 4D 00 00 00 00 00 FF 00"), b"\xCC" * 64, system_error=ERROR_TIMEOUT),
        seed(hex_bytes("A3 0A 00 00 00 00 00 00 01 00 00 00"), b"\xCC" * 64),
        # A variable-length CDB.
        seed(hex_bytes("7F 00 00 00 00 00 00 18 18 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")),
    ]
    # Every operation code as an all-zero CDB of its group's length, for a block device and a tape.
    group_length = [6, 10, 10, 16, 16, 12, 10, 10]
    for op in range(256):
        cdb = bytes([op]) + bytes(group_length[op >> 5] - 1)
        seeds.append(seed(cdb, device_type=0 if op % 2 == 0 else 1))
    return seeds


RAW_STRING = re.compile(r'R"\((.*?)\)"', re.S)
PLAIN_STRING = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def replay_seeds():
    seeds = []
    for path in sorted((ROOT / "app").rglob("*.json")) + sorted((ROOT / "tests").rglob("*.json")):
        text = path.read_text(errors="replace")
        seeds.append(text.encode())
        for device in json.loads(text).get("devices", []):
            for response in device.get("responses", []):
                seeds += [response.get(key, "").encode() for key in ("cdb", "data", "sense")]
    for path in sorted((ROOT / "tests").rglob("*.cpp")):
        text = path.read_text(errors="replace")
        for literal in RAW_STRING.findall(text):
            try:
                json.loads(literal)
            except ValueError:
                continue
            seeds.append(literal.encode())
        if path.parent.name == "device":
            for literal in PLAIN_STRING.findall(text):
                seeds.append(literal.encode().decode("unicode_escape").encode())
    return [seed for seed in seeds if seed]


def write(output, seeds):
    output.mkdir(parents=True, exist_ok=True)
    named = {hashlib.sha1(s).hexdigest(): s for s in seeds}
    for name, content in named.items():
        (output / name).write_bytes(content)
    print(f"{output}: {len(named)} seeds")


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "fuzz" / "corpus"
    decode = from_tests() + typical()
    write(root / "plugin-master", decode)
    write(root / "plugin-type-all", decode)
    write(root / "replay", replay_seeds())


if __name__ == "__main__":
    main()
