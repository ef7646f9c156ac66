#!/usr/bin/env python3
"""Runs disklens-cli against a real kernel's SCSI stack in a virtual machine and checks it.

Usage: run-vm-test.py --cli STATIC_CLI --host-cli HOST_CLI --work DIR [--timeout S] [--fixtures DIR]

The whole-set captures of every emulated unit are written as fixtures to DIR/fixtures, or to
--fixtures DIR (tests/fixtures/real to refresh the committed ones; also when the environment
sets DISKLENS_UPDATE_FIXTURES to a folder).

Exit status: 0 all checks passed, 1 a check failed or the VM did not report back, 77 the host
lacks something the VM needs (skipped; with DISKLENS_VM_REQUIRED=1 that is a failure too).
"""

import argparse
import os
import shutil
import sys
import time
from pathlib import Path

# Keep the source tree free of bytecode caches.
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import vmboot  # noqa: E402
import vmcaptures  # noqa: E402
import vmchecks  # noqa: E402
import vmmachine  # noqa: E402

SKIP = 77
# The guest writes a line at every step; a normal step, emulated, takes well under this.
STALL_SECONDS = 60


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="statically linked disklens-cli for the guest")
    parser.add_argument("--host-cli", help="disklens-cli to replay the guest's capture on the host")
    parser.add_argument("--work", required=True, help="scratch folder, emptied first")
    parser.add_argument("--timeout", type=float, default=420, help="seconds the VM may run")
    parser.add_argument("--fixtures", default=os.environ.get("DISKLENS_UPDATE_FIXTURES"),
                        help="folder for the fixtures made from the whole-set captures")
    args = parser.parse_args()

    here = Path(__file__).resolve().parent
    work = Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)

    started = time.monotonic()
    try:
        kernel, moddir = vmboot.find_kernel()
        vmboot.find_qemu()
        vmboot.find_busybox()
    except vmboot.Unavailable as e:
        print(f"vm: cannot run: {e}")
        return 1 if os.environ.get("DISKLENS_VM_REQUIRED") == "1" else SKIP
    if not Path(args.cli).is_file():
        print(f"vm: no such file: {args.cli}")
        return 1

    scenes = work / "scenes"
    scenes.write_text(vmmachine.scene_lines())
    nvme = work / "nvme-namespaces"
    nvme.write_text(f"{len(vmmachine.NVME_UNITS)}\n")
    modules = work / "modules"
    modules.write_text("\n".join(vmmachine.BOOT_MODULES) + "\n")
    initrd = work / "initrd.gz"
    vmboot.build_initramfs(initrd, here / "guest-init.sh", {
        "bin/disklens-cli": (args.cli, 0o755),
        "scenes": (scenes, 0o644),
        "modules": (modules, 0o644),
        "nvme-namespaces": (nvme, 0o644),
    }, moddir, vmmachine.BOOT_MODULES + [vmmachine.SCENE_MODULE])
    console = work / "console.log"
    results = work / "results.tar"
    command = vmboot.qemu_command(kernel, initrd, console, results, vmmachine.qemu_devices())
    (work / "qemu-command.txt").write_text(" ".join(command) + "\n")
    print(f"vm: kernel {kernel.name}, initramfs {initrd.stat().st_size // 1024} KiB "
          f"in {time.monotonic() - started:.1f} s")

    attempts = 3
    for attempt in range(1, attempts + 1):
        code, seconds, stderr = vmboot.run_vm(command, args.timeout, console, STALL_SECONDS)
        print(f"vm: QEMU ran {seconds:.1f} s" + (" and was stopped" if code is None else ""))
        if code is not None or seconds >= args.timeout or attempt == attempts:
            break
        # An emulated guest now and then stops waiting for a timer that never fires (a sleep in
        # the guest's own script hangs with the processor idle); another boot runs through.
        print(f"vm: the guest wrote nothing for {STALL_SECONDS} s; its console ended with:")
        print(_tail(console, 5))
        print("vm: booting it once more")
    if code not in (0, None):
        print(f"vm: QEMU exited with {code}: {stderr.strip()}")
    out = work / "out"
    out.mkdir()
    if not vmboot.unpack_results(results, out) or not (out / "complete").exists():
        print(f"vm: the guest did not report back; its console ({console}):")
        print(_tail(console, 40))
        return 1
    uptime = (out / "uptime.txt").read_text().strip()
    print(f"vm: the guest was done {uptime} s after boot")

    failures = vmchecks.check_all(out, args.host_cli, work)
    report = vmchecks.Report()
    fixtures = Path(args.fixtures) if args.fixtures else work / "fixtures"
    written = vmcaptures.collect(out, fixtures, moddir.name, report, args.host_cli)
    print(f"vm: {len(written)} whole-set captures written to {fixtures}")
    failures += report.failures
    for line in failures:
        print(f"FAIL: {line}")
    print(f"vm: {'all checks passed' if not failures else f'{len(failures)} check(s) failed'} "
          f"in {time.monotonic() - started:.1f} s; guest output in {out}")
    return 1 if failures else 0


def _tail(path, lines):
    try:
        return "\n".join(Path(path).read_text(errors="replace").splitlines()[-lines:])
    except OSError:
        return "(no console log)"


if __name__ == "__main__":
    sys.exit(main())
