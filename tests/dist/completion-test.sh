#!/usr/bin/env bash
# Completes disklens-cli command lines with bash's own completion machinery, as a user's
# interactive shell would after the package installed the script.
#   completion-test.sh COMPLETION_SCRIPT
set -uo pipefail
script=$1
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck source=/dev/null
source "$script" || exit 1

dev=$(mktemp -d)
trap 'rm -rf "$dev"' EXIT
touch "$dev"/sda "$dev"/sdb "$dev"/sr0 "$dev"/sg0 "$dev"/sg1 "$dev"/nst0 "$dev"/st0 "$dev"/null
_disklens_cli_dev=$dev

failures=0
# Completes LINE (the cursor at its end) and compares the sorted candidates with WANT.
check() {
    local line=$1 want=$2
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    local registered
    registered=$(complete -p disklens-cli) || { echo "no completion registered"; failures=$((failures + 1)); return; }
    [[ $registered == *"-F _disklens_cli"* ]] || { echo "unexpected: $registered"; failures=$((failures + 1)); return; }
    _disklens_cli disklens-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line' completed to '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

check "disklens-cli se" "send"
check "disklens-cli " "capture decode list send"
check "disklens-cli --demo l" "list"
check "disklens-cli --replay cap.json s" "send"
check "disklens-cli --" "--demo --help --replay --version"
# Device nodes: disks, optical drives, sg and non-rewinding tapes; never the rewinding st node.
check "disklens-cli send $dev/s" "$dev/sda $dev/sdb $dev/sg0 $dev/sg1 $dev/sr0"
check "disklens-cli send $dev/n" "$dev/nst0"
check "disklens-cli send $dev/st" ""
check "disklens-cli --demo send $dev/sg0 i" "inquiry"
check "disklens-cli send $dev/sg0 --json t" "temperature"
check "disklens-cli send $dev/sg0 inquiry --" "--cdb --grid --help --json"
check "disklens-cli capture $dev/sg0 $dev/sr" "$dev/sr0"
check "disklens-cli decode --engine c" "common"
check "disklens-cli decode --cdb 12 --j" "--json"
check "disklens-cli list --" "--help --hold --json"

[[ $failures -eq 0 ]] && echo "completion: all cases pass"
exit $((failures != 0))
