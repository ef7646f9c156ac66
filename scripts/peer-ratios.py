#!/usr/bin/env python3
"""How disklens-cli compares with sg3_utils, decoding the same bytes as a whole process.

Each case runs our command and the peer's in turn, pair after pair, and reports the median of
the pairs' wall-time ratios (a pair shares whatever load the machine had at that moment, which
keeps the ratio steady when single timings are not) and the peak resident set sizes.

    scripts/peer-ratios.py [--build DIR] [--pairs N] [--report-only] [--only TEXT] [--instructions]

Without --report-only the exit status is 1 when a ratio misses its goal. CI runs it with
--report-only: timings on a shared machine inform, they never fail a build. --only keeps the cases
whose name holds TEXT. --instructions adds, per case, the instructions each whole process executes
(loader and start-up included) as callgrind counts them: unlike time, the count holds under load.
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def standard_inquiry() -> bytes:
    """A 96-byte standard INQUIRY answer of a SAS disk."""
    data = bytearray(96)
    data[0] = 0x00  # direct access block device, connected
    data[2] = 0x06  # SPC-4
    data[3] = 0x12  # HiSup, response data format 2
    data[4] = len(data) - 5
    data[6] = 0x10  # MultiP
    data[7] = 0x02  # CmdQue
    data[8:16] = b"SEAGATE "
    data[16:32] = b"ST4000NM0025    "
    data[32:36] = b"E004"
    data[36:56] = b"ZC1A2B3C0000C123ABCD"
    for i, descriptor in enumerate((0x00C0, 0x0600, 0x0C00, 0x20C0)):
        struct.pack_into(">H", data, 58 + 2 * i, descriptor)
    return bytes(data)


def device_identification() -> bytes:
    """VPD page 83h with the designators a dual-ported SAS disk reports."""
    designators = [
        (0x01, 0x03, bytes.fromhex("5000c500a1b2c3d4")),  # logical unit, NAA 5
        (0x61, 0x93, bytes.fromhex("5000c500a1b2c3d5")),  # target port, NAA, SAS
        (0x61, 0x94, bytes.fromhex("00000001")),  # relative target port
        (0x61, 0xA3, bytes.fromhex("5000c500a1b2c3d7")),  # target device, NAA
    ]
    body = b"".join(bytes([code, kind, 0, len(d)]) + d for code, kind, d in designators)
    return bytes([0x00, 0x83]) + struct.pack(">H", len(body)) + body


def error_counter_page(size: int) -> bytes:
    """LOG SENSE page 02h (write error counters) of about `size` bytes of 8-byte counters."""
    params = bytearray()
    code = 0
    while 4 + len(params) + 12 <= min(size, 0xFFFF):
        params += struct.pack(">HBBQ", code, 0x02, 8, code * 977)
        code += 1
    return bytes([0x02, 0x00]) + struct.pack(">H", len(params)) + bytes(params)


def run(argv):
    """Wall time of one run, from spawning the program to reaping it. posix_spawn starts it without
    a wrapper, whose own start-up would be counted on both sides of every pair and pull each ratio
    towards 1."""
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        proc = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        raise RuntimeError(f"{argv[0]} exited with {proc.returncode}: {proc.stderr.decode(errors='replace').strip()}")
    return elapsed


def peak_rss(argv):
    """Peak RSS (KiB) of one run, from GNU time, whose own small image is what the program starts
    from: a child spawned straight from this script would count the interpreter's pages in its peak."""
    with tempfile.NamedTemporaryFile(prefix="disklens-rss-") as rss:
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss.name] + argv,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if proc.returncode != 0:
            raise RuntimeError(f"{argv[0]} exited with {proc.returncode}: {proc.stderr.decode(errors='replace').strip()}")
        return int(Path(rss.name).read_text().split()[-1])


def instructions(argv):
    """Instructions the whole process executes, dynamic loader included, counted by callgrind."""
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in proc.stderr.splitlines():
        if "Collected :" in line:
            return int(line.rsplit(":", 1)[1])
    raise RuntimeError(f"callgrind gave no count for {argv[0]}: {proc.stderr.strip()[-300:]}")


def pair_ratios(a, b, pairs):
    # The peaks first, which also warms the page cache for both before any run is timed.
    rss_a = [peak_rss(a) for _ in range(3)]
    rss_b = [peak_rss(b) for _ in range(3)]
    times = []
    for _ in range(pairs):
        times.append(run(a) / run(b))
    return statistics.median(times), statistics.median(rss_a), statistics.median(rss_b)


def first_window(build: Path, pairs: int):
    """The viewer's start to its first window against a bare Qt program's, under Xvfb."""
    watcher = build / "bench" / "bench_first_window"
    viewer = build / "app" / "disklens"
    bare = build / "bench" / "bench_bare_window"
    if not (watcher.exists() and viewer.exists() and bare.exists()) or shutil.which("xvfb-run") is None:
        print("first window: skipped (needs the viewer, the bench targets and xvfb-run)")
        return []
    env = dict(os.environ, QT_QPA_PLATFORM="xcb")
    try:
        result = subprocess.run(
            ["xvfb-run", "-a", str(watcher), "--pairs", str(pairs), "--", str(viewer), "--demo", "--", str(bare)],
            env=env, capture_output=True, text=True, timeout=180)
    except subprocess.TimeoutExpired:
        print("first window: no figure within 3 minutes")
        return ["first window"]
    text = (result.stdout + result.stderr).strip()
    print(f"viewer vs bare Qt program, {text}")
    ratio = None
    if result.returncode == 0 and "ratio " in result.stdout:
        ratio = float(result.stdout.rsplit("ratio ", 1)[1].rstrip("x\n"))
    if ratio is None or ratio > 1.2:
        return ["first window"]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(HERE.parent / "build"), help="build folder (default: build)")
    parser.add_argument("--pairs", type=int, default=15, help="pairs of runs per case (default 15)")
    parser.add_argument("--report-only", action="store_true", help="print the figures, never fail")
    parser.add_argument("--only", default="", help="run only the cases whose name holds this text")
    parser.add_argument("--instructions", action="store_true",
                        help="also count each whole process's instructions with callgrind (slow on 64 KiB)")
    args = parser.parse_args()
    if args.instructions and shutil.which("valgrind") is None:
        print("peer-ratios: --instructions needs valgrind", file=sys.stderr)
        return 0 if args.report_only else 2

    cli = Path(args.build) / "cli" / "disklens-cli"
    if not cli.exists():
        print(f"peer-ratios: {cli} is missing: build the CLI first", file=sys.stderr)
        return 0 if args.report_only else 2
    missing = [tool for tool in ("sg_inq", "sg_vpd", "sg_logs", "/usr/bin/time") if shutil.which(tool) is None]
    if missing:
        print(f"peer-ratios: {', '.join(missing)} missing (apt-get install sg3-utils time)", file=sys.stderr)
        return 0 if args.report_only else 2

    with tempfile.TemporaryDirectory(prefix="disklens-peers-") as tmp:
        tmp = Path(tmp)
        files = {
            "inquiry": standard_inquiry(),
            "vpd83": device_identification(),
            "log4k": error_counter_page(4096),
            "log64k": error_counter_page(65536),
        }
        for name, data in files.items():
            (tmp / name).write_bytes(data)
        ours = [str(cli), "decode"]
        log_cdb = ["--cdb", "4d 00 42 00 00 00 00 ff ff 00"]
        cases = [
            # name, ours, peer, goal for the time ratio
            ("INQUIRY 96 bytes vs sg_inq",
             ours + ["--cdb", "12 00 00 00 60 00", "--data-file", str(tmp / "inquiry")],
             ["sg_inq", "--raw", f"--inhex={tmp / 'inquiry'}"], 1.0),
            ("VPD 83h vs sg_vpd",
             ours + ["--cdb", "12 01 83 00 fc 00", "--data-file", str(tmp / "vpd83")],
             ["sg_vpd", "--raw", f"--inhex={tmp / 'vpd83'}"], 1.0),
            ("LOG SENSE 02h 4 KiB vs sg_logs",
             ours + log_cdb + ["--data-file", str(tmp / "log4k")],
             ["sg_logs", "--raw", f"--in={tmp / 'log4k'}"], None),
            ("LOG SENSE 02h 64 KiB vs sg_logs",
             ours + log_cdb + ["--data-file", str(tmp / "log64k")],
             ["sg_logs", "--raw", f"--in={tmp / 'log64k'}"], 1.5),
            ("LOG SENSE 64 KiB: --json vs text",
             ours + log_cdb + ["--data-file", str(tmp / "log64k"), "--json"],
             ours + log_cdb + ["--data-file", str(tmp / "log64k")], 2.0),
        ]
        missed = []
        print(f"{'case':36} {'time ratio':>10} {'goal':>6} {'peak RSS':>16}")
        for name, a, b, goal in cases:
            if args.only not in name:
                continue
            ratio, rss_a, rss_b = pair_ratios(a, b, args.pairs)
            mark = ""
            if goal is not None and ratio > goal:
                mark = "  missed"
                missed.append(name)
            goal_text = f"{goal:.1f}x" if goal else "-"
            print(f"{name:36} {ratio:9.2f}x {goal_text:>6} {rss_a / 1024:6.1f} / {rss_b / 1024:5.1f} MB{mark}")
            if args.instructions:
                count_a, count_b = instructions(a), instructions(b)
                print(f"{'':36} instructions {count_a:,} / {count_b:,} ({count_a / count_b:.2f}x)")
            if name.startswith("LOG SENSE 02h 64 KiB") and rss_a > 4 * rss_b:
                missed.append(f"{name} (peak RSS above 4x)")
                print(f"{'':36} peak RSS {rss_a / rss_b:.1f}x the peer's (goal 4.0x)  missed")
    if args.only in "first window":
        missed += first_window(Path(args.build), args.pairs)
    if missed and not args.report_only:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
