#!/bin/busybox sh
# /init of the DiskLens test VM.
#
# Loads the SCSI drivers, then for every line of /scenes ("NAME PTYPE VENDOR PRODUCT REVISION")
# reloads scsi_debug as a unit of that peripheral device type, waits until the kernel has bound
# every unit, records what sysfs shows and runs disklens-cli on every device it lists. All of it
# lands in /out, which leaves the guest as one tar stream on the "results" virtio port. The
# console (ttyS0) carries progress lines only.

/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /out /tmp

say() { echo "guest: $*" >/dev/console; }
fail() {
    say "FAILED: $*"
    echo "$*" >>/out/guest-errors.txt
}

CLI=/bin/disklens-cli
# A command that hangs must not eat the host's whole time budget; SG_IO itself times out at 60 s.
CLI_TIMEOUT=75

for m in virtio_pci virtio_scsi virtio_console sd_mod sr_mod st ch sg; do
    modprobe "$m" || fail "modprobe $m"
done

# The node directory that the upper-level driver for a peripheral device type creates.
uld_class() {
    case "$1" in
    0 | 5 | 7 | 14) echo block ;;
    1) echo scsi_tape ;;
    8) echo scsi_changer ;;
    *) echo "" ;;
    esac
}

# Waits until N units exist and each has its sg node and, where a driver exists for its type,
# that driver's node, all present in /dev. Driver probing is asynchronous, so a unit without a
# driver link is not yet a sign of an unclaimed unit.
settle() {
    local want=$1 tries ready count u class
    tries=0
    while [ $tries -lt 200 ]; do
        tries=$((tries + 1))
        ready=1
        count=0
        for u in /sys/bus/scsi/devices/*:*:*:*; do
            [ -e "$u/type" ] || continue
            count=$((count + 1))
            set -- "$u"/scsi_generic/*
            [ -e "$1" ] && [ -e "/dev/${1##*/}" ] || ready=0
            class=$(uld_class "$(cat "$u/type")")
            if [ -n "$class" ]; then
                set -- "$u/$class"/*
                [ -e "$1" ] && [ -e "/dev/${1##*/}" ] || ready=0
            fi
        done
        [ "$count" -eq "$want" ] && [ $ready -eq 1 ] && return 0
        sleep 0.1
    done
    fail "only $count of $want SCSI units settled"
    return 1
}

# One "key value" line per fact, units separated by an empty line.
dump_sysfs() {
    local u unit host a class node n h
    for u in /sys/bus/scsi/devices/*:*:*:*; do
        [ -e "$u/type" ] || continue
        unit=${u##*/}
        host=${unit%%:*}
        echo "unit $unit"
        echo "sysfs $(readlink -f "$u")"
        if [ -L "$u/driver" ]; then
            echo "driver $(readlink "$u/driver")"
        else
            echo "driver -"
        fi
        for a in vendor model rev type scsi_level device_blocked state; do
            [ -e "$u/$a" ] && echo "$a [$(cat "$u/$a")]"
        done
        echo "proc_name $(cat /sys/class/scsi_host/host"$host"/proc_name)"
        for class in block scsi_tape scsi_changer scsi_generic enclosure_device bsg; do
            [ -d "$u/$class" ] || continue
            echo "$class $(ls "$u/$class" | tr '\n' ' ')"
            for node in "$u/$class"/*; do
                n=${node##*/}
                if [ -e "$node/dev" ]; then
                    if [ -e "/dev/$n" ]; then
                        echo "node /dev/$n $(cat "$node/dev") $(stat -c '%F %a' "/dev/$n")"
                    else
                        echo "node /dev/$n $(cat "$node/dev") missing"
                    fi
                fi
            done
        done
        [ -L "$u/generic" ] && echo "generic-link $(readlink "$u/generic")"
        [ -L "$u/tape" ] && echo "tape-link $(readlink "$u/tape")"
        echo "entries $(ls "$u" | tr '\n' ' ')"
        echo
    done
    for h in /sys/class/scsi_host/host*; do
        echo "host ${h##*/} $(cat "$h/proc_name") $(readlink -f "$h")"
    done
}

cli() { # cli NAME ARGS...: stdout, stderr and exit code of one run to NAME.{json,err,rc}
    local out=$1
    shift
    timeout $CLI_TIMEOUT $CLI "$@" >"$out.json" 2>"$out.err"
    echo $? >"$out.rc"
}

run_scene() {
    local name=$1 dir indices paths i c n p
    dir=/out/$name
    mkdir -p "$dir"
    dump_sysfs >"$dir/sysfs.txt"
    cli "$dir/list" list --json
    # Indices and paths as the CLI listed them; busybox has no JSON tool, and these two keys
    # are flat numbers and strings in every entry.
    indices=$(grep -o '"index": *[0-9]*' "$dir/list.json" | grep -o '[0-9]*$')
    paths=$(grep -o '"path": *"[^"]*"' "$dir/list.json" | sed 's/.*"\([^"]*\)"$/\1/')
    for i in $indices; do
        for c in inquiry vpd-pages log-pages temperature; do
            cli "$dir/send-$i-$c" send "$i" "$c" --json
        done
    done
    n=0
    for p in $paths; do
        cli "$dir/path-$n-inquiry" send "$p" inquiry --json
        n=$((n + 1))
    done
    if [ -n "$indices" ]; then
        # shellcheck disable=SC2086
        cli "$dir/capture" capture $indices -o "$dir/replay.json"
    fi
    say "scene $name: $(echo $indices | wc -w) devices"
}

# Deletes scsi_debug's units before unloading it: an upper-level driver may still hold its
# unit (ch does), and then the module stays busy.
unload_scsi_debug() {
    local u h tries=0
    for u in /sys/bus/scsi/devices/*:*:*:*; do
        h=${u##*/}
        h=${h%%:*}
        [ "$(cat /sys/class/scsi_host/host"$h"/proc_name 2>/dev/null)" = scsi_debug ] &&
            echo 1 >"$u/delete"
    done
    until rmmod scsi_debug 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 50 ] || { fail "rmmod scsi_debug"; return 1; }
        sleep 0.1
    done
}

say "up after $(cut -d' ' -f1 /proc/uptime) s"
while read -r scene ptype vendor product revision; do
    case "$scene" in "" | \#*) continue ;; esac
    grep -q "^scsi_debug " /proc/modules && unload_scsi_debug
    modprobe scsi_debug ptype="$ptype" inq_vendor="$vendor" inq_product="$product" \
        inq_rev="$revision" dev_size_mb=4 || fail "modprobe scsi_debug ptype=$ptype"
    # Two units from QEMU's virtio-scsi controller, one from scsi_debug.
    settle 3 && run_scene "$scene"
done </scenes

dmesg >/out/dmesg.txt
cut -d' ' -f1 /proc/uptime >/out/uptime.txt
echo done >/out/complete

port=""
for p in /sys/class/virtio-ports/*; do
    [ "$(cat "$p/name" 2>/dev/null)" = results ] && port=/dev/${p##*/}
done
if [ -n "$port" ]; then
    tar -c -C /out . >"$port"
else
    say "FAILED: no results port"
fi
sync
say "powering off after $(cut -d' ' -f1 /proc/uptime) s"
poweroff -f
