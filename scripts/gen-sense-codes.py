#!/usr/bin/env python3
"""Writes decode/tables/AdditionalSenseCodes.cpp from T10's list of additional sense codes.

T10 publishes the list in upper case; the decoder shows the texts in mixed case: an initial
capital, acronyms and proper names in capitals. The word list below does the casing; every
generated line was read afterwards. Texts that DiskLens words differently from T10, codes that
T10 assigns as ranges (40h, 4Dh, 70h) and a few codes missing from the transcribed list are
listed explicitly.

The input is scripts/data/t10-asc-ascq.tsv (T10's assignment list as tab-separated asc, ascq,
text), kept in the repository so that the table can always be generated again from it.

usage: gen-sense-codes.py [T10-asc-ascq.tsv] > decode/tables/AdditionalSenseCodes.cpp
"""
import pathlib
import re
import sys

DEFAULT_INPUT = pathlib.Path(__file__).resolve().parent / "data" / "t10-asc-ascq.tsv"

# Words that are acronyms or names, by their lower-case spelling.
UPPER_WORDS = {
    "aca": "ACA", "ack/nak": "ACK/NAK", "acs": "ACS", "ata": "ATA", "cdb": "CDB", "circ": "CIRC", "crc": "CRC",
    "ecc": "ECC", "ecrc": "ECRC", "esn": "ESN", "i_t": "I_T", "id": "ID", "lba": "LBA", "lu": "LU",
    "luns": "LUNs", "lvd": "LVD", "nak": "NAK", "phy": "PHY", "ram": "RAM", "rod": "ROD",
    "rpl": "RPL", "scsi": "SCSI", "st": "ST", "tlp": "TLP", "xcdb": "XCDB", "iscsi": "iSCSI",
    "ip": "IP", "pcie": "PCIe", "sa": "SA", "worm": "WORM", "rma/pma": "RMA/PMA", "rmz": "RMZ",
    "rdz": "RDZ", "cd": "CD", "upc/ean": "UPC/EAN", "isrc": "ISRC", "l-ec": "L-EC", "acl": "ACL",
    "lun": "LUN", "orwrite": "ORWRITE", "iucrc": "iuCRC", "ultra-dma/32": "Ultra-DMA/32",
    "i/o": "I/O",
}

# Records whose DiskLens wording differs from a plain recasing of T10's text.
FIXED = {
    0x2200: "Illegal function (use 20 00, 24 00, or 26 00)",
    0x4000: "RAM failure (should use 40 nn)",
    0x4100: "Data path failure (should use 40 nn)",
    0x4200: "Power-on or self-test failure (should use 40 nn)",
    0x0017: "Cleaning requested",
    0x4700: "SCSI parity error",
    0x477F: "Some commands cleared by iSCSI protocol event",
    0x4471: "ATA device failed set features",
    0x5DFF: "Failure prediction threshold exceeded (false)",
    # Missing from the transcribed list.
    0x0402: "Logical unit not ready, initializing command required",
    0x0403: "Logical unit not ready, manual intervention required",
    0x040A: "Logical unit not accessible, asymmetric access state transition",
    0x040B: "Logical unit not accessible, target port in standby state",
    0x040C: "Logical unit not accessible, target port in unavailable state",
    0x0410: "Logical unit not ready, auxiliary memory not accessible",
    0x0411: "Logical unit not ready, notify (enable spinup) required",
    0x041C: "Logical unit not ready, additional power use not yet granted",
    0x2303: "Invalid token operation, remote ROD token creation not supported",
    0x6F00: "Copy protection key exchange failure - authentication failure",
}

# 5Dh: impending-failure reports, one block of qualifiers per failing part.
IMPENDING_PARTS = {0x10: "Hardware", 0x20: "Controller", 0x30: "Data channel", 0x40: "Servo",
                   0x50: "Spindle", 0x60: "Firmware"}
IMPENDING_CAUSES = {0x1: "drive error rate too high", 0x2: "data error rate too high",
                    0x3: "seek error rate too high", 0x5: "access times too high",
                    0x6: "start unit times too high"}
for base, part in IMPENDING_PARTS.items():
    for offset, cause in IMPENDING_CAUSES.items():
        FIXED[0x5D00 | base | offset] = f"{part} impending failure {cause}"

# Ranges that the table spells out, one record per qualifier; the rest of each range stays
# unrecognised.
for q in range(0x80, 0x92):
    FIXED[0x4000 | q] = f"Diagnostic failure on component {q:02X}"
for q in range(0x00, 0x08):
    FIXED[0x4D00 | q] = f"Tagged overlapped commands ({q:02X} = Queue Tag)"
for q in range(0x00, 0x04):
    FIXED[0x7000 | q] = f"Decompression exception short algorithm ID of {q:02X}"


def recase(text):
    out = []
    for index, word in enumerate(text.split(" ")):
        lead, core, tail = re.fullmatch(r"([(]?)(.*?)([),.]?)", word).groups()
        if core.lower() in UPPER_WORDS:
            core = UPPER_WORDS[core.lower()]
        else:
            core = core.lower()
            if index == 0:
                core = core[:1].upper() + core[1:]
        out.append(lead + core + tail)
    return " ".join(out)


def main(path):
    codes = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("#") or not line.strip():
            continue
        asc, ascq, text = line.rstrip("\n").split("\t")
        code = int(asc, 16) << 8 | int(ascq, 16)
        if code in codes:
            sys.exit(f"duplicate code {code:04X}")
        codes[code] = recase(text)
    codes.update(FIXED)
    print(HEADER.strip("\n"))
    for code in sorted(codes):
        text = codes[code].replace("\\", "\\\\").replace('"', '\\"')
        print(f'    {{0x{code:04X}, "{text}"}},')
    print(FOOTER.strip("\n"))


HEADER = """
// Generated by scripts/gen-sense-codes.py from T10's list of additional sense codes
// (scripts/data/t10-asc-ascq.tsv); the casing was reviewed by hand. Change the script or its
// input and run it again rather than editing this file.
#include "tables/AdditionalSenseCodes.h"

namespace DatabaseEngine {

namespace {

constexpr SenseCodeText kAdditionalSenseCodes[] = {
"""

FOOTER = """
};

static_assert(IsStrictlyAscending(kAdditionalSenseCodes), "additional sense codes must be sorted and unique");

} // namespace

std::span<const SenseCodeText> AdditionalSenseCodes() {
    return kAdditionalSenseCodes;
}

} // namespace DatabaseEngine
"""

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else DEFAULT_INPUT)
