#!/bin/busybox sh
# /init of the DiskLens test VM.
#
# Loads the modules named in /modules, waits for the emulated units, then for every line of
# /scenes ("NAME UNITS PTYPE VENDOR PRODUCT REVISION OPTIONS") reloads scsi_debug as a unit of that peripheral device type
# (with OPTIONS, comma-separated, as further parameters), waits until the kernel has bound all UNITS units, records what
# sysfs shows and runs disklens-cli on every device it lists; then captures the whole read-only command set from the
# scsi_debug unit, and at the end from every QEMU unit. All of it
# lands in /out, which leaves the guest as one tar stream on the "results" virtio port. The
# console (ttyS0) carries progress lines only.

/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /out /tmp

say() { echo "guest [$(cut -d" " -f1 /proc/uptime)]: $*" >/dev/console; }
fail() {
    say "FAILED: $*"
    echo "$*" >>/out/guest-errors.txt
}

CLI=/bin/disklens-cli
# A command that hangs must not eat the host's whole time budget; SG_IO itself times out at 60 s.
CLI_TIMEOUT=75

while read -r m; do
    modprobe "$m" || fail "modprobe $m"
done </modules

# The node directory that the upper-level driver for a peripheral device type creates.
uld_class() {
    case "$1" in
    0 | 5 | 7 | 14 | 20) echo block ;;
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

# Waits until the number of NVMe namespaces in /nvme-namespaces have their block node in /dev,
# then records what sysfs shows of each: "namespace NODE" followed by "key [value]" lines of the
# namespace and of its controller, one empty line after each.
settle_nvme() {
    local want tries=0 count n c a v
    read -r want </nvme-namespaces
    while :; do
        count=0
        for n in /sys/class/nvme/nvme*/nvme*n*; do
            [ -e "$n/nsid" ] && [ -b "/dev/${n##*/}" ] && count=$((count + 1))
        done
        [ "$count" -ge "$want" ] && break
        tries=$((tries + 1))
        [ $tries -lt 200 ] || { fail "only $count of $want NVMe namespaces settled"; break; }
        sleep 0.1
    done
    for n in /sys/class/nvme/nvme*/nvme*n*; do
        [ -e "$n/nsid" ] || continue
        c=${n%/*}
        echo "namespace /dev/${n##*/}"
        echo "controller [${c##*/}]"
        for a in model serial firmware_rev; do
            IFS= read -r v <"$c/$a" && echo "$a [$v]"
        done
        for a in nsid eui nguid wwid; do
            [ -e "$n/$a" ] && IFS= read -r v <"$n/$a" && echo "$a [$v]"
        done
        # The composite temperature as the kernel's own hwmon driver reads it, in millidegrees.
        for a in "$c"/hwmon*/temp1_input "$c"/device/hwmon/hwmon*/temp1_input; do
            [ -e "$a" ] && IFS= read -r v <"$a" && echo "temp1_input [$v]" && break
        done
        echo
    done >/out/nvme.txt
    mkdir -p /out/nvme
}

# One "key value" line per fact, units separated by an empty line. Attributes are read with
# the shell's own read: under emulation every fork costs, and padding must stay visible.
dump_sysfs() {
    local u unit host a v class node n kind e x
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
        for a in vendor model rev type scsi_level state; do
            [ -e "$u/$a" ] && IFS= read -r v <"$u/$a" && echo "$a [$v]"
        done
        read -r v </sys/class/scsi_host/host"$host"/proc_name
        echo "proc_name $v"
        for class in block scsi_tape scsi_changer scsi_generic enclosure_device bsg; do
            [ -d "$u/$class" ] || continue
            e=""
            for node in "$u/$class"/*; do e="$e ${node##*/}"; done
            echo "$class$e"
            for node in "$u/$class"/*; do
                n=${node##*/}
                [ "$class" = bsg ] && n=bsg/$n
                [ -e "$node/dev" ] || continue
                read -r v <"$node/dev"
                kind="not in /dev"
                [ -c "/dev/$n" ] && kind=char
                [ -b "/dev/$n" ] && kind=block
                echo "node /dev/$n $v $kind"
            done
        done
        for x in generic tape; do
            [ -L "$u/$x" ] && echo "$x-link $(readlink "$u/$x")"
        done
        e=""
        for x in "$u"/*; do e="$e ${x##*/}"; done
        echo "entries$e"
        echo
    done
    for u in /sys/class/scsi_host/host*; do
        read -r v <"$u/proc_name"
        echo "host ${u##*/} $v $(readlink -f "$u")"
    done
    for class in scsi_generic scsi_tape scsi_changer; do
        for node in /sys/class/$class/*; do
            [ -e "$node" ] && echo "class $class ${node##*/} -> $(readlink -f "$node")"
        done
    done
    e=""
    for x in /sys/class/*; do
        case "${x##*/}" in *host* | ata_* | sas_* | fc_* | iscsi* | srp* | spi*) e="$e ${x##*/}" ;; esac
    done
    echo "transport-classes$e"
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
    [ "$name" = tape ] && tape_while_listed "$dir"
    say "scene $name: $(echo $indices | wc -w) devices"
}

# The name the CLI knows a scsi_debug unit by: its upper-level driver's node, or for a unit no
# driver claimed, its H:C:T:L address.
scsi_debug_unit() {
    local u unit host v n
    for u in /sys/bus/scsi/devices/*:*:*:*; do
        [ -e "$u/type" ] || continue
        unit=${u##*/}
        host=${unit%%:*}
        read -r v </sys/class/scsi_host/host"$host"/proc_name
        [ "$v" = scsi_debug ] || continue
        for n in "$u"/block/* "$u"/scsi_tape/nst* "$u"/scsi_changer/*; do
            [ -e "$n" ] || continue
            case "${n##*/}" in nst*[!0-9]) continue ;; esac
            echo "/dev/${n##*/}"
            return
        done
        echo "$unit"
        return
    done
}

# The whole read-only set from the named devices into /out/captures/NAME.json.
capture_all() {
    local name=$1
    shift
    mkdir -p /out/captures
    cli "/out/captures/$name.run" capture "$@" --commands all-safe -o "/out/captures/$name.json"
    say "capture $name: exit $(cat "/out/captures/$name.run.rc")"
}

# A backup must be able to open the tape drive while a device list is open: dd on the drive
# while `list --hold` (which enumerates as the viewer does and keeps its list) waits on a FIFO.
# Results: tape-hold.txt (the list), tape-dd.{rc,err} and tape-node.txt.
tape_while_listed() {
    local dir=$1 node t tries=0
    node=""
    for t in /sys/class/scsi_tape/nst*; do
        case "${t##*/}" in nst[0-9] | nst[0-9][0-9]) node=/dev/${t##*/} ;; esac
    done
    echo "$node" >"$dir/tape-node.txt"
    [ -n "$node" ] || { fail "tape scene: no non-rewinding tape node"; return; }
    mkfifo /tmp/hold
    timeout $CLI_TIMEOUT $CLI list --hold </tmp/hold >"$dir/tape-hold.txt" 2>&1 &
    exec 3>/tmp/hold
    until grep -q "Tape Drives" "$dir/tape-hold.txt" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || break
        sleep 0.1
    done
    dd if="$node" of=/dev/null bs=512 count=0 2>"$dir/tape-dd.err"
    echo $? >"$dir/tape-dd.rc"
    exec 3>&-
    wait
    rm -f /tmp/hold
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
while read -r scene units ptype vendor product revision options; do
    case "$scene" in "" | \#*) continue ;; esac
    if [ "$ptype" = - ]; then
        # The emulated units first, so that they keep the same host numbers from run to run.
        settle "$units"
        settle_nvme
        continue
    fi
    grep -q "^scsi_debug " /proc/modules && unload_scsi_debug
    # scsi_debug copies 8 and 16 bytes of its identity strings into INQUIRY data, NUL and all:
    # a short value leaves a NUL and the default's leftovers there. Module parameters cannot
    # carry the padding, so the host is added only after the padded strings are written.
    params=/sys/module/scsi_debug/parameters
    extra=""
    [ "$options" = - ] || extra=$(echo "$options" | tr , ' ')
    # shellcheck disable=SC2086
    if modprobe scsi_debug add_host=0 ptype="$ptype" inq_rev="$revision" dev_size_mb=4 $extra; then
        printf '%-8s' "$vendor" >$params/inq_vendor
        printf '%-16s' "$product" >$params/inq_product
        echo 1 >/sys/bus/pseudo/drivers/scsi_debug/add_host
    else
        fail "modprobe scsi_debug ptype=$ptype"
    fi
    say "scene $scene: scsi_debug loaded"
    settle "$units" && run_scene "$scene" && capture_all "scsi_debug-$scene" "$(scsi_debug_unit)"
done </scenes

# The QEMU units last, so that the whole-set commands cannot change what the scenes' checks see.
grep -q "^scsi_debug " /proc/modules && unload_scsi_debug
# The identification VPD pages of every NVMe namespace, by its node.
for node in $(grep '^namespace ' /out/nvme.txt | cut -d' ' -f2); do
    n=${node##*/}
    cli "/out/nvme/$n-vpd-80" send "$node" --cdb "12 01 80 00 FC 00" --json
    cli "/out/nvme/$n-vpd-83" send "$node" --cdb "12 01 83 00 FC 00" --json
done
cli /out/qemu-list list --json
# One file per unit: a unit that hangs a command costs only its own capture.
for i in $(grep -o '"index": *[0-9]*' /out/qemu-list.json | grep -o '[0-9]*$'); do
    capture_all "qemu-$i" "$i"
done

# ---- A user who may open no device node ----
# disklens-cli run as nobody (no group owns a node for it): it must say once that it shows the
# kernel's cached copy, list the QEMU units from sysfs and answer INQUIRY from that copy; LOG
# SENSE needs access and must fail saying so.
unprivileged_user() {
    local dir=/out/unprivileged
    mkdir -p "$dir" /etc
    grep -q '^nobody:' /etc/passwd 2>/dev/null || echo 'nobody:x:65534:65534:nobody:/:/bin/sh' >>/etc/passwd
    grep -q '^nogroup:' /etc/group 2>/dev/null || echo 'nogroup:x:65534:' >>/etc/group
    chmod 0755 /out "$dir"
    chown 65534:65534 "$dir"
    as_nobody() { # as_nobody NAME ARGS...
        local out=$1
        shift
        su -s /bin/sh nobody -c "timeout $CLI_TIMEOUT $CLI $* >$out.json 2>$out.err; echo \$? >$out.rc"
    }
    as_nobody "$dir/list" list --json
    # The first QEMU disk: sd reads its VPD pages when it attaches it.
    as_nobody "$dir/send-inquiry" send /dev/sda inquiry --json
    as_nobody "$dir/send-serial" send /dev/sda --cdb "'12 01 80 00 FC 00'" --json
    as_nobody "$dir/send-log-pages" send /dev/sda log-pages --json
    id -u nobody >"$dir/uid" 2>&1
    say "unprivileged user: done"
}
unprivileged_user
# ---- end of the unprivileged user ----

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
