#!/usr/bin/env python3
"""Builds frontend/demo/demo-replay.json: the sample devices that `--demo` shows.

Every answer is put together here byte by byte from the SCSI standards (SPC-4, SBC-3, SSC-4,
MMC-6, SAT, SAF-TE), so the demo needs no hardware. Some answers carry the firmware faults the
decoders exist to find; the comments say which.
"""
import json
import pathlib

INQUIRY = "12 00 00 00 F0 00"          # the viewer's standard INQUIRY
INQUIRY_96 = "12 00 00 00 60 00"       # what device access sends to learn a unit's identity
VPD_PAGES = "12 01 00 00 F0 00"
LOG_PAGES = "4D 00 40 00 00 00 00 10 00 00"
TEMPERATURE = "4D 00 4D 00 00 00 00 10 00 00"
READ_CAPACITY_10 = "25 00 00 00 00 00 00 00 00 00"
READ_CAPACITY_16 = "9E 10 00 00 00 00 00 00 00 00 00 00 00 20 00 00"
GET_CONFIGURATION = "46 00 00 00 00 00 00 10 00 00"  # every feature, from 0000h on
READ_POSITION_LONG = "34 06 00 00 00 00 00 00 00 00"


def vpd_page_cdb(page):
    """The INQUIRY the viewer sends for a page the supported-pages list names."""
    return f"12 01 {page:02X} 10 00 00"


def hexs(data):
    return " ".join(f"{b:02X}" for b in data)


def ascii_field(text, length):
    raw = text.encode("ascii")
    assert len(raw) <= length, text
    return raw + b" " * (length - len(raw))


def be16(v):
    return bytes([(v >> 8) & 0xFF, v & 0xFF])


def standard_inquiry(pdt, rmb, version, flags5, flags6, flags7, vendor, product, revision,
                     tail=b"", descriptors=(), total=96):
    """Standard INQUIRY data: bytes 0-35, then bytes 36-55, the version descriptors at 58."""
    data = bytearray(total)
    data[0] = pdt
    data[1] = 0x80 if rmb else 0x00
    data[2] = version
    data[3] = 0x02                        # response data format 2, HiSup clear
    data[4] = total - 5                   # additional length
    data[5], data[6], data[7] = flags5, flags6, flags7
    data[8:16] = ascii_field(vendor, 8)
    data[16:32] = ascii_field(product, 16)
    data[32:36] = ascii_field(revision, 4)
    if total > 36:
        data[36:36 + len(tail)] = tail
    for i, code in enumerate(descriptors):
        data[58 + 2 * i:60 + 2 * i] = be16(code)
    return bytes(data)


def vpd_supported(pages):
    return bytes([0x00, 0x00]) + be16(len(pages)) + bytes(pages)


def pdt_vpd(pdt, pages):
    return bytes([pdt, 0x00]) + be16(len(pages)) + bytes(pages)


def unit_serial_number(pdt, serial):
    return bytes([pdt, 0x80]) + be16(len(serial)) + serial.encode("ascii")


def designator(protocol, code_set, piv, association, kind, value):
    """One designation descriptor of the device identification page (SPC-4 7.8.6.1)."""
    return (bytes([(protocol << 4) | code_set, (0x80 if piv else 0x00) | (association << 4) | kind, 0x00,
                   len(value)]) + value)


def device_identification(pdt, designators):
    body = b"".join(designators)
    return bytes([pdt, 0x83]) + be16(len(body)) + body


def feature(code, version, persistent, current, body=b""):
    """One feature descriptor of GET CONFIGURATION data (MMC-6 5.2.2)."""
    return be16(code) + bytes([(version << 2) | (0x02 if persistent else 0) | (0x01 if current else 0),
                               len(body)]) + body


def configuration(current_profile, features):
    body = b"".join(features)
    return (4 + len(body)).to_bytes(4, "big") + bytes(2) + be16(current_profile) + body


def log_page(page, body):
    return bytes([page, 0x00]) + be16(len(body)) + body


def log_param(code, control, value):
    return be16(code) + bytes([control, len(value)]) + value


def fixed_sense(key, asc, ascq, sksv=b"\x00\x00\x00"):
    # 18 bytes of current fixed-format sense, additional sense length 0Ah.
    return bytes([0x70, 0x00, key, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0, asc, ascq, 0]) + sksv


def answer(cdb, data=b"", status=0, sense=b""):
    return {"cdb": cdb, "status": status, "data": hexs(data), "sense": hexs(sense), "systemError": 0}


def illegal_request(cdb, asc=0x24, ascq=0x00, field_pointer=None):
    sksv = b"\x00\x00\x00" if field_pointer is None else bytes([0xC0]) + be16(field_pointer)
    return answer(cdb, status=2, sense=fixed_sense(0x05, asc, ascq, sksv))


# Parameter control byte of list and binary parameters: format and linking 11b.
BINARY = 0x03

# A SATA SSD behind libata: SAT translates the commands; temperature is not among its log pages.
ssd_inquiry = standard_inquiry(0x00, False, 0x05, 0x00, 0x00, 0x02, "ATA", "Samsung SSD 870", "2B6Q",
                               descriptors=(0x0060, 0x0300, 0x0320, 0x1EA0))
ssd = {
    "path": "/dev/sda", "vendor": "ATA", "product": "Samsung SSD 870", "revision": "2B6Q",
    "deviceType": 0, "busType": 11,
    "responses": [
        answer(INQUIRY, ssd_inquiry),
        answer(INQUIRY_96, ssd_inquiry),
        answer(VPD_PAGES, vpd_supported([0x00, 0x80, 0x83, 0x89, 0xB0, 0xB1, 0xB2])),
        answer(LOG_PAGES, log_page(0x00, bytes([0x00, 0x10, 0x2F]))),
        # Page 0Dh is not supported: ILLEGAL REQUEST, invalid field in CDB, field pointer byte 2.
        illegal_request(TEMPERATURE, field_pointer=2),
        # SAT: the ATA serial number, 20 characters.
        answer(vpd_page_cdb(0x80), unit_serial_number(0x00, "S5SUNF0R123456A     ")),
        # 1,953,525,168 blocks of 512 bytes: 1 TB. SAT reports TRIM as logical block
        # provisioning (LBPME), without the zeros after it promised (LBPRZ clear).
        answer(READ_CAPACITY_10, bytes.fromhex("74706DAF00000200")),
        answer(READ_CAPACITY_16, bytes.fromhex("0000000074706DAF00000200") + bytes([0x00, 0x00, 0x80, 0x00]) +
               bytes(16)),
    ],
}

# A SAS disk. Its firmware reports SBC-3 twice among the version descriptors (a duplicate).
sas_tail = ascii_field("", 20)
sas_inquiry = standard_inquiry(0x00, False, 0x06, 0x10, 0x10, 0x02, "SEAGATE", "ST600MM0009", "N003",
                               tail=sas_tail, descriptors=(0x00A0, 0x0460, 0x04C0, 0x0C20, 0x04C0))
sas_log_pages = bytes([0x00, 0x02, 0x03, 0x05, 0x06, 0x0D, 0x0E, 0x0F, 0x10, 0x15, 0x18, 0x1A, 0x2F])
sas = {
    "path": "/dev/sdb", "vendor": "SEAGATE", "product": "ST600MM0009", "revision": "N003",
    "deviceType": 0, "busType": 10,
    "responses": [
        answer(INQUIRY, sas_inquiry),
        answer(INQUIRY_96, sas_inquiry),
        answer(VPD_PAGES, vpd_supported([0x00, 0x80, 0x83, 0x86, 0x87, 0x88, 0x8A, 0x90, 0x91, 0xB0, 0xB1, 0xB2])),
        answer(LOG_PAGES, log_page(0x00, sas_log_pages)),
        # 31 Celsius now, 68 Celsius reference.
        answer(TEMPERATURE, log_page(0x0D, log_param(0x0000, BINARY, bytes([0x00, 31])) +
                                     log_param(0x0001, BINARY, bytes([0x00, 68])))),
        answer(vpd_page_cdb(0x80), unit_serial_number(0x00, "S0M0ABCD0000K812ABCD")),
        # NAA 5 (IEEE registered, Seagate's OUI 000C50) names of the unit, of the SAS target port
        # the answer came through and of the target device, and the port's relative number.
        answer(vpd_page_cdb(0x83), device_identification(0x00, [
            designator(0x0, 0x1, False, 0, 0x3, bytes.fromhex("5000C5004A1B2C3D")),
            designator(0x6, 0x1, True, 1, 0x3, bytes.fromhex("5000C5004A1B2C3E")),
            designator(0x6, 0x1, True, 1, 0x4, bytes.fromhex("00000001")),
            designator(0x6, 0x1, True, 2, 0x3, bytes.fromhex("5000C5004A1B2C3F")),
        ])),
        # 1,172,123,568 blocks of 512 bytes: 600 GB.
        answer(READ_CAPACITY_10, bytes.fromhex("45DD2FAF00000200")),
        answer(READ_CAPACITY_16, bytes.fromhex("0000000045DD2FAF00000200") + bytes(20)),
    ],
}

# An ATAPI DVD writer: 36 bytes of INQUIRY data, no VPD pages, no LOG SENSE at all.
# Its features with the tray empty: no current profile, and none of the medium's features current.
dvd_profiles = [0x0012, 0x0011, 0x0015, 0x0016, 0x0013, 0x0014, 0x001A, 0x001B, 0x002B, 0x0010, 0x0009,
                0x000A, 0x0008]
dvd_features = configuration(0x0000, [
    feature(0x0000, 0, True, True, b"".join(be16(p) + bytes(2) for p in dvd_profiles)),
    # Core: ATAPI (00000002h), INQUIRY data of the INQ2 kind, DBE.
    feature(0x0001, 2, True, True, bytes([0, 0, 0, 0x02, 0x03, 0, 0, 0])),
    # Morphing: OCEvent, no asynchronous notification.
    feature(0x0002, 1, True, True, bytes([0x02, 0, 0, 0])),
    # Removable Medium: a tray, Eject, Lock.
    feature(0x0003, 0, True, True, bytes([0x29, 0, 0, 0])),
    # Random Readable: 2048-byte blocks, blocking 16, page present.
    feature(0x0010, 0, False, False, bytes([0, 0, 0x08, 0x00, 0x00, 0x10, 0x01, 0])),
    feature(0x001D, 0, False, False),
    # CD Read: C2 error pointers and CD-Text.
    feature(0x001E, 2, False, False, bytes([0x03, 0, 0, 0])),
    # DVD Read: MULTI110 (it reads DVD-R, DVD-RW and DVD-RAM), dual-layer DVD-R.
    feature(0x001F, 1, False, False, bytes([0x01, 0, 0x01, 0])),
    feature(0x0100, 0, True, True),
])
dvd_inquiry = standard_inquiry(0x05, True, 0x00, 0x00, 0x00, 0x00, "HL-DT-ST", "DVD+-RW GH50N", "B103",
                               total=36)
dvd = {
    "path": "/dev/sr0", "vendor": "HL-DT-ST", "product": "DVD+-RW GH50N", "revision": "B103",
    "deviceType": 5, "busType": 2,
    "responses": [
        answer(INQUIRY, dvd_inquiry),
        answer(INQUIRY_96, dvd_inquiry),
        illegal_request(VPD_PAGES, field_pointer=1),
        # LOG SENSE itself is unknown to the drive: invalid command operation code.
        illegal_request(LOG_PAGES, asc=0x20, field_pointer=0),
        illegal_request(TEMPERATURE, asc=0x20, field_pointer=0),
        answer(GET_CONFIGURATION, dvd_features),
    ],
}

# An LTO-6 tape drive on SAS. Its firmware lists VPD page 03h after 83h: the supported pages
# must ascend.
tape_tail = ascii_field("", 20)
tape_inquiry = standard_inquiry(0x01, True, 0x06, 0x00, 0x00, 0x02, "IBM", "ULTRIUM-HH6", "J4D1",
                                tail=tape_tail, descriptors=(0x00A0, 0x0460, 0x0520, 0x0C20))
tape_log_pages = bytes([0x00, 0x02, 0x03, 0x0C, 0x0D, 0x11, 0x12, 0x13, 0x14, 0x16, 0x17, 0x18, 0x1B, 0x2E])
tape = {
    "path": "/dev/nst0", "vendor": "IBM", "product": "ULTRIUM-HH6", "revision": "J4D1",
    "deviceType": 1, "busType": 10,
    "responses": [
        answer(INQUIRY, tape_inquiry),
        answer(INQUIRY_96, tape_inquiry),
        answer(VPD_PAGES, pdt_vpd(0x01, [0x00, 0x80, 0x83, 0x03, 0xB0, 0xC0])),
        answer(LOG_PAGES, log_page(0x00, tape_log_pages)),
        answer(TEMPERATURE, log_page(0x0D, log_param(0x0000, BINARY, bytes([0x00, 35])))),
        answer(vpd_page_cdb(0x80), unit_serial_number(0x01, "1068012345")),
        # Partition 0, at logical object 1523, in the tape's third file (SSC-4 long form).
        answer(READ_POSITION_LONG, bytes(4) + (0).to_bytes(4, "big") + (1523).to_bytes(8, "big") +
               (2).to_bytes(8, "big") + bytes(8)),
    ],
}

# A SAF-TE enclosure processor on a parallel SCSI backplane, reached through its host.
safte_tail = (ascii_field("HSBP001", 7) + bytes([0x00]) + b"SAF-TE" + ascii_field("1.00", 4) +
              bytes([0x00, 0x00]))
safte_inquiry = standard_inquiry(0x03, False, 0x02, 0x00, 0x00, 0x00, "ESG-SHV", "SCA HSBP M27", "1.03",
                                 tail=safte_tail, descriptors=())
safte = {
    "path": "/dev/sg3", "vendor": "ESG-SHV", "product": "SCA HSBP M27", "revision": "1.03",
    "deviceType": 3, "busType": 1, "port": 2, "pathId": 0, "targetId": 6, "lun": 0,
    "responses": [
        answer(INQUIRY, safte_inquiry),
        answer(INQUIRY_96, safte_inquiry),
        illegal_request(VPD_PAGES, field_pointer=1),
        illegal_request(LOG_PAGES, asc=0x20, field_pointer=0),
        illegal_request(TEMPERATURE, asc=0x20, field_pointer=0),
    ],
}

replay = {"format": "disklens-replay", "version": 1, "devices": [dvd, ssd, sas, tape, safte]}
out = pathlib.Path(__file__).resolve().parent.parent / "frontend" / "demo" / "demo-replay.json"
out.write_text(json.dumps(replay, indent=2) + "\n")
print(out)
