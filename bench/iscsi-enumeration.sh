#!/usr/bin/env bash
# Enumeration time of one iSCSI target with 64 LUNs: tgtd on a free loopback port (root and tgt
# needed, so CI's tests do not run this), then `list` through discovery and through 64 --iscsi
# URLs, each timed over several runs (median and slowest, in milliseconds).
#
#   bench/iscsi-enumeration.sh BUILD_DIR/cli/disklens-cli [RUNS]
set -euo pipefail
cli=$(realpath "$1")
runs=${2:-9}
[ "$(id -u)" -eq 0 ] || { echo "needs root (tgtd)" >&2; exit 2; }
work=$(mktemp -d)
tgtd_pid=""
cleanup() {
    [ -n "$tgtd_pid" ] && kill -KILL "$tgtd_pid" 2>/dev/null && wait "$tgtd_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
control=$((10000 + $$ % 10000))
tgtd -f -C "$control" --iscsi portal=127.0.0.1:"$port" >"$work/tgtd.log" 2>&1 &
tgtd_pid=$!
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break; sleep 0.1; done
target=iqn.2026-12.org.disklens.bench:many
tgtadm -C "$control" --lld iscsi --mode target --op new --tid 1 --targetname "$target"
urls=()
for lun in $(seq 1 64); do
    truncate -s 1M "$work/lun$lun.img"
    tgtadm -C "$control" --lld iscsi --mode logicalunit --op new --tid 1 --lun "$lun" --backing-store "$work/lun$lun.img"
    urls+=(--iscsi "iscsi://127.0.0.1:$port/$target/$lun")
done
tgtadm -C "$control" --lld iscsi --mode target --op bind --tid 1 --initiator-address 127.0.0.1

measure() {
    local name=$1
    shift
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$cli" "$@" list --json >"$work/list.json"
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    local count
    count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$work/list.json")
    printf '%s\n' "${times[@]}" | sort -n | awk -v name="$name" -v count="$count" \
        '{ t[NR] = $1 } END { printf "%-28s %3d LUNs  median %4d ms  slowest %4d ms\n", name, count, t[int((NR + 1) / 2)], t[NR] }'
}
measure "discovery + REPORT LUNS" --iscsi-discover 127.0.0.1:"$port"
measure "64 --iscsi URLs" "${urls[@]}"
