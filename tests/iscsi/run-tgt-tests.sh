#!/usr/bin/env bash
# The iSCSI back-end against a real target: tgtd on a free loopback port, with a disk, a CD, a
# tape and a changer behind one target and a disk behind a second target that wants CHAP.
#
#   run-tgt-tests.sh DISKLENS_CLI DROP_PROBE
#
# Exits 77 (skipped) without root or without tgtd, unless DISKLENS_ISCSI_REQUIRED=1. With
# DISKLENS_UPDATE_FIXTURES set to a folder, the captures of the LUNs are written there as
# tgt-{disk,cd,tape,changer}.json. tgtd is stopped whatever happens.
set -uo pipefail
cli=$(realpath "$1")
probe=$(realpath "$2")

skip() {
    if [ "${DISKLENS_ISCSI_REQUIRED:-0}" = 1 ]; then
        echo "iscsi: $1, but DISKLENS_ISCSI_REQUIRED=1" >&2
        exit 1
    fi
    echo "iscsi: skipped: $1" >&2
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "tgtd needs root"
command -v tgtd >/dev/null && command -v tgtadm >/dev/null && command -v tgtimg >/dev/null ||
    skip "tgt is not installed"

work=$(mktemp -d)
tgtd_pid=""
listener_pid=""
cleanup() {
    # tgtd ignores SIGTERM while it serves targets.
    for pid in $tgtd_pid $listener_pid; do
        kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A free loopback port, and a control channel number of our own (an abstract socket name).
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
control=$((20000 + $$ % 10000))
tgtd -f -C "$control" --iscsi portal=127.0.0.1:"$port" >"$work/tgtd.log" 2>&1 &
tgtd_pid=$!
for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
    sleep 0.1
done
tgtadm() { command tgtadm -C "$control" --lld iscsi "$@"; }

lab=iqn.2026-12.org.disklens.test:lab
chap=iqn.2026-12.org.disklens.test:chap
truncate -s 8M "$work/disk.img"
truncate -s 2M "$work/cd.iso"
truncate -s 1M "$work/changer.img"
tgtimg --op new --device-type tape --barcode=DL0001 --size=4 --type=data --file="$work/tape.img" >/dev/null
set -e
tgtadm --mode target --op new --tid 1 --targetname "$lab"
tgtadm --mode logicalunit --op new --tid 1 --lun 1 --backing-store "$work/disk.img"
tgtadm --mode logicalunit --op new --tid 1 --lun 2 --device-type cd --backing-store "$work/cd.iso"
tgtadm --mode logicalunit --op new --tid 1 --lun 3 --device-type tape --bstype ssc --backing-store "$work/tape.img"
tgtadm --mode logicalunit --op new --tid 1 --lun 4 --device-type changer --backing-store "$work/changer.img"
tgtadm --mode logicalunit --op update --tid 1 --lun 4 --params element_type=1,start_address=1,quantity=1
tgtadm --mode logicalunit --op update --tid 1 --lun 4 --params element_type=2,start_address=1000,quantity=4
tgtadm --mode logicalunit --op update --tid 1 --lun 4 --params element_type=4,start_address=500,quantity=1
tgtadm --mode target --op bind --tid 1 --initiator-address 127.0.0.1
tgtadm --mode target --op new --tid 2 --targetname "$chap"
tgtadm --mode logicalunit --op new --tid 2 --lun 1 --backing-store "$work/disk.img"
tgtadm --mode account --op new --user dluser --password dlsecret4711
tgtadm --mode account --op bind --tid 2 --user dluser
tgtadm --mode target --op bind --tid 2 --initiator-address 127.0.0.1
set +e

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Runs the CLI with a bound on the wall clock: nothing may hang.
run() { timeout 60 "$cli" "$@"; }
# The status and the one line on standard error that a fault must give.
expect_fault() {
    local name=$1 want=$2
    shift 2
    run "$@" >"$work/out" 2>"$work/err"
    local status=$?
    [ "$status" -eq "$want" ] || fail "$name: exit $status, expected $want"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line: $(cat "$work/err")"
    ! grep -q -e dlsecret -e wrongsecret "$work/out" "$work/err" || fail "$name: a password was printed"
    echo "ok: $name: $(cat "$work/err")"
}
url=iscsi://127.0.0.1:$port/$lab

# Discovery: every LUN of both targets with its identity (CHAP credentials from the environment).
LIBISCSI_CHAP_USERNAME=dluser LIBISCSI_CHAP_PASSWORD=dlsecret4711 \
    run --iscsi-discover 127.0.0.1:"$port" list --json >"$work/list.json" || fail "discovery: exit $?"
python3 - "$work/list.json" "$lab" "$chap" <<'PY' || fail "discovery: list"
import json, sys
devices = json.load(open(sys.argv[1]))
found = {(d["path"].rsplit("/", 1)[1], d["address"]["lun"]): d for d in devices}
want = {(sys.argv[2], 0): "Controller", (sys.argv[2], 1): "VIRTUAL-DISK", (sys.argv[2], 2): "VIRTUAL-CDROM",
        (sys.argv[2], 3): "VIRTUAL-TAPE", (sys.argv[2], 4): "VIRTUAL-CHANGER", (sys.argv[3], 0): "Controller",
        (sys.argv[3], 1): "VIRTUAL-DISK"}
for key, product in want.items():
    d = found.get(key)
    assert d and d["vendor"] == "IET" and d["product"] == product and d["busType"] == 9, (key, d)
assert len(devices) == len(want), devices
PY
echo "ok: discovery lists $(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/list.json") LUNs"
# Without the credentials the CHAP target is refused, in one line, and the rest still listed.
run --iscsi-discover 127.0.0.1:"$port" list >"$work/out" 2>"$work/err"
[ $? -eq 1 ] && grep -q "login refused" "$work/err" && grep -q VIRTUAL-TAPE "$work/out" ||
    fail "discovery without CHAP credentials"

# The viewer's four commands and the extended set on every LUN; a capture of each replays with
# the same decodes.
luns=(0 1 2 3 4)
args=()
names=()
for lun in "${luns[@]}"; do
    args+=(--iscsi "$url/$lun")
    names+=("$url/$lun")
done
run "${args[@]}" capture "${names[@]}" -o "$work/capture.json" --commands all-safe >"$work/out" 2>"$work/err" ||
    fail "capture: exit $? $(cat "$work/err")"
! grep -q dlsecret "$work/capture.json" || fail "capture holds a password"
# The viewer's four commands on every LUN, live and from a capture of them.
run "${args[@]}" capture "${names[@]}" -o "$work/viewer.json" >/dev/null 2>&1 || fail "capture of the four commands"
for lun in "${luns[@]}"; do
    for command in 1 2 3 4; do
        run --iscsi "$url/$lun" send "$url/$lun" "$command" --json >"$work/live.json" 2>/dev/null
        live=$?
        run --replay "$work/viewer.json" send "$url/$lun" "$command" --json >"$work/replay.json" 2>/dev/null
        replay=$?
        [ "$live" -le 1 ] && [ "$live" -eq "$replay" ] && cmp -s "$work/live.json" "$work/replay.json" ||
            fail "LUN $lun command $command: live (exit $live) and replay (exit $replay) differ"
    done
    [ "$(run --iscsi "$url/$lun" send "$url/$lun" inquiry --json | python3 -c 'import json,sys; print(json.load(sys.stdin)["ok"])')" = True ] ||
        fail "LUN $lun: INQUIRY failed"
done
# Every command of the extended set that the capture holds, live and replayed. REQUEST SENSE is
# left out: in a new session tgt answers it with the session's pending unit attention, which in
# the capture an earlier command had already taken.
python3 - "$work/capture.json" >"$work/cdbs" <<'PY'
import json, sys
for device in json.load(open(sys.argv[1]))["devices"]:
    for response in device["responses"]:
        if not response["cdb"].startswith("03 "):
            print(device["path"] + "/" + str(device["lun"]), response["cdb"])
PY
while read -r name cdb; do
    run --iscsi "$name" send "$name" --cdb "$cdb" --json >"$work/live.json" 2>/dev/null
    live=$?
    run --replay "$work/capture.json" send "$name" --cdb "$cdb" --json >"$work/replay.json" 2>/dev/null
    replay=$?
    [ "$live" -le 1 ] && [ "$live" -eq "$replay" ] && cmp -s "$work/live.json" "$work/replay.json" ||
        fail "$name --cdb $cdb: live (exit $live) and replay (exit $replay) differ"
done <"$work/cdbs"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("ok: capture of", len(d["devices"]), "LUNs,", sum(len(x["responses"]) for x in d["devices"]), "answers, same decodes on replay")' "$work/capture.json"
if [ -n "${DISKLENS_UPDATE_FIXTURES:-}" ]; then
    # The disk, CD, tape and changer, each taken in a session of its own, trimmed of the fill
    # past each answer like the VM test's fixtures and named by what tgt emulates.
    for lun in 1 2 3 4; do
        run --iscsi "$url/$lun" capture "$url/$lun" -o "$work/fixture-$lun.json" --force \
            --commands all-safe >/dev/null || fail "fixture of LUN $lun"
    done
    PYTHONPATH="$(dirname "$0")/../../scripts/vm" python3 - "$work" "$DISKLENS_UPDATE_FIXTURES" "$cli" \
        "$(tgtd --version 2>&1 | head -n 1)" <<'PY' || fail "fixtures"
import json, sys
from pathlib import Path
import vmcaptures
work, dest, cli, version = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3], sys.argv[4]
units = {1: ("disk", "--backing-store disk.img (8 MiB)"),
         2: ("cd", "--device-type cd --backing-store cd.iso (2 MiB of zeros)"),
         3: ("tape", "--device-type tape --bstype ssc --backing-store tape.img (tgtimg --device-type tape "
                     "--barcode=DL0001 --size=4 --type=data)"),
         4: ("changer", "--device-type changer --backing-store changer.img; element_type=1 start_address=1 "
                        "quantity=1, element_type=2 start_address=1000 quantity=4, element_type=4 "
                        "start_address=500 quantity=1")}
for lun, (name, options) in units.items():
    replay = json.loads((work / f"fixture-{lun}.json").read_text())
    device = replay["devices"][0]
    device["responses"] = [vmcaptures._trim(r, device, cli) for r in device["responses"]]
    # tgt transfers the whole allocation length of GET PERFORMANCE, and past the answer's own
    # length the bytes are memory it never cleared, different on every run: not part of the answer.
    for r in device["responses"]:
        data = bytes.fromhex(r["data"].replace(" ", ""))
        if r["cdb"].startswith("AC ") and vmcaptures._announced(r["cdb"], data) < len(data):
            data = data[:vmcaptures._announced(r["cdb"], data)]
            r["data"], r["transferred"] = " ".join(f"{b:02X}" for b in data), len(data)
    fixture = {"format": replay["format"], "version": replay["version"],
               "source": {"emulator": f"tgt {version} (tgtd)", "options": f"tgtadm --lun {lun} {options}",
                          "transport": "iSCSI on loopback, libiscsi initiator"},
               "devices": [device]}
    (Path(dest) / f"tgt-{name}.json").write_text(vmcaptures._dump(fixture))
PY
fi

# CHAP: the right secret logs in, a wrong one is refused.
run --iscsi "iscsi://dluser%dlsecret4711@127.0.0.1:$port/$chap/1" list >"$work/out" 2>&1 &&
    grep -q VIRTUAL-DISK "$work/out" || fail "CHAP login with the right secret"
! grep -q dlsecret "$work/out" || fail "CHAP: the password was printed"
expect_fault "bad CHAP secret" 1 --iscsi "iscsi://dluser%wrongsecret@127.0.0.1:$port/$chap/1" list
expect_fault "malformed URL" 2 --iscsi "iscsi://dluser%dlsecret4711@127.0.0.1:$port/$chap" list
expect_fault "wrong port" 1 --iscsi "iscsi://127.0.0.1:1/$lab/1" send "iscsi://127.0.0.1:1/$lab/1" inquiry
expect_fault "no such target" 1 --iscsi "iscsi://127.0.0.1:$port/$lab-gone/1" list
# A peer that accepts the connection and never answers the login: a time-out, not a hang.
silent=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -c 'import socket,sys,time; s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(4); time.sleep(120)' "$silent" &
listener_pid=$!
for _ in $(seq 50); do
    ss -Hltn "sport = :$silent" | grep -q . && break
    sleep 0.1
done
start=$SECONDS
expect_fault "silent target" 1 --iscsi-timeout 2 --iscsi "iscsi://127.0.0.1:$silent/$lab/1" list
[ $((SECONDS - start)) -le 5 ] || fail "silent target: $((SECONDS - start)) s for a 2 s time-out"
grep -q "error 121" "$work/err" || fail "silent target: not reported as a time-out"

# Last: the target goes away in the middle of a session.
"$probe" "$url/1" 5 "kill -KILL $tgtd_pid" || fail "target gone mid-session"
wait "$tgtd_pid" 2>/dev/null
tgtd_pid=""

[ "$failures" -eq 0 ] || { echo "iscsi: $failures failures" >&2; exit 1; }
echo "iscsi: all passed"
