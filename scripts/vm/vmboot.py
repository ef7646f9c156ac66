"""Boots a throw-away virtual machine with real SCSI devices under the host's Debian kernel.

The guest is the host's own kernel with an initramfs made here: a static busybox, the named
modules with their dependencies, the guest's /init script and whatever files the caller adds.
The guest writes its results as a tar stream to a virtio serial port ("results") that QEMU
stores in a file; its console goes to a log file.
"""

import ctypes
import gzip
import io
import lzma
import os
import re
import shutil
import signal
import subprocess
import sys
import tarfile
import tempfile
import time
from pathlib import Path

BUSYBOX_CANDIDATES = ["/bin/busybox", "/usr/bin/busybox"]
QEMU_BINARY = "qemu-system-x86_64"


class Unavailable(Exception):
    """Something the VM needs is not installed on this host."""


def find_kernel():
    """The newest /boot/vmlinuz-VERSION that has a module tree; returns (image, module dir)."""
    found = []
    for image in Path("/boot").glob("vmlinuz-*"):
        version = image.name[len("vmlinuz-"):]
        moddir = Path("/lib/modules") / version
        if (moddir / "modules.dep").is_file() and os.access(image, os.R_OK):
            found.append((_version_key(version), image, moddir))
    if not found:
        raise Unavailable("no readable /boot/vmlinuz-* with a matching /lib/modules tree "
                          "(package linux-image-amd64)")
    found.sort()
    return found[-1][1], found[-1][2]


def _version_key(version):
    return [int(p) if p.isdigit() else p for p in re.split(r"[.-]", version)]


def find_busybox():
    for candidate in BUSYBOX_CANDIDATES:
        path = Path(candidate)
        if path.is_file() and _is_static(path):
            return path
    raise Unavailable("no statically linked busybox (package busybox-static)")


def _is_static(path):
    # A dynamic executable names its interpreter in a PT_INTERP segment; the loader's path
    # shows up as plain text in the first pages of the file.
    with open(path, "rb") as f:
        head = f.read(4096)
    return head[:4] == b"\x7fELF" and b"ld-linux" not in head


def find_qemu():
    path = shutil.which(QEMU_BINARY)
    if not path:
        raise Unavailable(f"{QEMU_BINARY} not found (package qemu-system-x86)")
    return path


def read_module_deps(moddir):
    """modules.dep as {module path: [paths of the modules it needs]}."""
    deps = {}
    for line in (moddir / "modules.dep").read_text().splitlines():
        target, _, rest = line.partition(":")
        deps[target] = rest.split()
    return deps


def module_closure(deps, names):
    """Paths of the named modules and everything they need, dependencies first."""
    by_name = {_module_name(rel): rel for rel in deps}
    ordered = []

    def visit(rel):
        if rel in ordered:
            return
        for dep in deps.get(rel, []):
            visit(dep)
        ordered.append(rel)

    for name in names:
        rel = by_name.get(name.replace("-", "_"))
        if rel is None:
            raise Unavailable(f"module {name} is not in modules.dep")
        visit(rel)
    return ordered


def _module_name(rel):
    base = re.sub(r"\.ko(\.xz|\.zst|\.gz)?$", "", rel.rsplit("/", 1)[-1])
    return base.replace("-", "_")


def _plain_module(moddir, rel):
    """A module's path without its compression suffix and its uncompressed bytes: busybox
    modprobe loads plain .ko files only."""
    data = (moddir / rel).read_bytes()
    if rel.endswith(".xz"):
        return rel[:-3], lzma.decompress(data)
    if rel.endswith(".gz"):
        return rel[:-3], gzip.decompress(data)
    if rel.endswith(".zst"):
        raise Unavailable(f"{rel} is zstd-compressed, which this script cannot unpack")
    return rel, data


class Cpio:
    """A newc archive, which is what the kernel unpacks as an initramfs."""

    def __init__(self):
        self.out = io.BytesIO()
        self.ino = 1
        self.dirs = set()

    def _entry(self, name, mode, data=b"", nlink=1):
        name_bytes = name.encode() + b"\0"
        fields = [self.ino, mode, 0, 0, nlink, 0, len(data), 0, 0, 0, 0, len(name_bytes), 0]
        self.ino += 1
        self.out.write(b"070701" + b"".join(b"%08X" % v for v in fields))
        self.out.write(name_bytes)
        self._pad()
        self.out.write(data)
        self._pad()

    def _pad(self):
        self.out.write(b"\0" * (-self.out.tell() % 4))

    def directory(self, name):
        parts = name.strip("/").split("/")
        for i in range(1, len(parts) + 1):
            d = "/".join(parts[:i])
            if d and d not in self.dirs:
                self.dirs.add(d)
                self._entry(d, 0o040755, nlink=2)

    def file(self, name, data, mode=0o644):
        name = name.strip("/")
        if "/" in name:
            self.directory(name.rsplit("/", 1)[0])
        self._entry(name, 0o100000 | mode, data)

    def finish(self):
        self._entry("TRAILER!!!", 0)
        return self.out.getvalue()


def build_initramfs(dest, init_script, extra_files, moddir, modules):
    """Writes a gzip'd initramfs to dest. extra_files: {guest path: (host path, mode)}."""
    archive = Cpio()
    for d in ("bin", "dev", "proc", "sys", "tmp", "out"):
        archive.directory(d)
    archive.file("bin/busybox", find_busybox().read_bytes(), 0o755)
    archive.file("init", Path(init_script).read_bytes(), 0o755)
    version = moddir.name
    deps = read_module_deps(moddir)
    packed = module_closure(deps, modules)
    plain = {}
    for rel in packed:
        plain[rel], data = _plain_module(moddir, rel)
        archive.file(f"lib/modules/{version}/{plain[rel]}", data)
    # A modules.dep of just what is packed, under the names it is packed as.
    dep_text = "".join(f"{plain[rel]}: {' '.join(plain[d] for d in deps[rel])}\n" for rel in packed)
    archive.file(f"lib/modules/{version}/modules.dep", dep_text.encode())
    for guest_path, (host_path, mode) in extra_files.items():
        archive.file(guest_path, Path(host_path).read_bytes(), mode)
    Path(dest).write_bytes(gzip.compress(archive.finish(), compresslevel=1))


# Without IA32_ARCH_CAPABILITIES: some hosts' KVM refuses the value QEMU's "max" model writes to
# it, and QEMU aborts before the guest starts. Nothing in the guest needs it.
CPU_MODEL = "max,arch-capabilities=off"
KVM_PROBE_SECONDS = 20
# Emulated, the plain 64-bit model: the guest's timers misbehave now and then under "max".
TCG_CPU_MODEL = "qemu64"


def _kvm_usable(kernel):
    """Whether KVM runs this kernel: /dev/kvm can be opened on hosts whose KVM (nested, most often)
    aborts QEMU or stops the guest in its first instructions. The probe boots the kernel without
    a root file system; reaching the panic that follows proves the CPU runs it. A second or two
    where KVM works; TCG is used when it does not."""
    if not os.access("/dev/kvm", os.R_OK | os.W_OK):
        return False
    with tempfile.TemporaryDirectory(prefix="disklens-kvm-probe-") as tmp:
        log = Path(tmp) / "console.log"
        command = [
            find_qemu(), "-machine", "q35,accel=kvm", "-cpu", CPU_MODEL, "-m", "256", "-smp", "1",
            "-nodefaults", "-nographic", "-no-reboot", "-display", "none",
            "-kernel", str(kernel), "-append", "console=ttyS0 loglevel=4 panic=-1",
            "-chardev", f"file,id=console,path={log}", "-serial", "chardev:console",
        ]
        code, _, _ = run_vm(command, KVM_PROBE_SECONDS)
        booted = code is not None and log.exists() and b"Kernel panic" in log.read_bytes()
    if not booted:
        print("vm: KVM does not run the guest on this host; using TCG (slower)", file=sys.stderr)
    return booted


def qemu_command(kernel, initrd, console_log, results, devices):
    accel = "kvm" if _kvm_usable(kernel) else "tcg"
    return [
        find_qemu(),
        "-machine", f"q35,accel={accel}", "-cpu", CPU_MODEL if accel == "kvm" else TCG_CPU_MODEL,
        "-m", "512", "-smp", "1",
        "-nodefaults", "-nographic", "-no-reboot", "-display", "none",
        "-kernel", str(kernel), "-initrd", str(initrd),
        "-append", "console=ttyS0 panic=-1 loglevel=4",
        "-chardev", f"file,id=console,path={console_log}", "-serial", "chardev:console",
        "-device", "virtio-serial-pci",
        "-chardev", f"file,id=results,path={results}",
        "-device", "virtserialport,chardev=results,name=results",
        *devices,
    ]


def _die_with_parent():
    # QEMU must not outlive the harness, whatever kills the harness (even SIGKILL).
    libc = ctypes.CDLL(None, use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def run_vm(command, timeout, console=None, stall=None):
    """Runs QEMU until the guest powers off or the time is up; QEMU never survives this call.
    With `console` and `stall`, a guest whose console has not grown for `stall` seconds is
    stopped as well.

    Returns (exit code or None when stopped, seconds taken, QEMU's standard error)."""
    start = time.monotonic()
    proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, preexec_fn=_die_with_parent)
    previous = {}

    def on_signal(signum, _frame):
        proc.kill()
        raise SystemExit(128 + signum)

    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        previous[sig] = signal.signal(sig, on_signal)
    try:
        deadline = start + timeout
        size, grew = -1, start
        while True:
            now = time.monotonic()
            try:
                _, err = proc.communicate(timeout=max(0.0, min(1.0, deadline - now)))
                return proc.returncode, time.monotonic() - start, err.decode(errors="replace")
            except subprocess.TimeoutExpired:
                pass
            now = time.monotonic()
            if console is not None and stall is not None:
                current = Path(console).stat().st_size if Path(console).exists() else 0
                if current != size:
                    size, grew = current, now
                elif now - grew >= stall:
                    break
            if now >= deadline:
                break
        proc.kill()
        proc.communicate()
        return None, time.monotonic() - start, ""
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        for sig, handler in previous.items():
            signal.signal(sig, handler)


def unpack_results(results, dest):
    """Unpacks the guest's tar stream; returns False when the stream is missing or cut short."""
    data = Path(results).read_bytes() if Path(results).exists() else b""
    if not data:
        return False
    try:
        with tarfile.open(fileobj=io.BytesIO(data), mode="r:") as tar:
            if hasattr(tarfile, "data_filter"):
                tar.extractall(dest, filter="data")
            else:
                tar.extractall(dest)
    except (tarfile.TarError, EOFError):
        return False
    return True
