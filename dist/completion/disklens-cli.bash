# bash completion for disklens-cli
# shellcheck shell=bash

# The device nodes the program lists: disks and optical drives, generic SCSI nodes,
# non-rewinding tapes and changers.
_disklens_cli_dev=/dev
_disklens_cli_nodes() {
    local node dev=$_disklens_cli_dev
    for node in "$dev"/sd[a-z]* "$dev"/sr[0-9]* "$dev"/sg[0-9]* "$dev"/nst[0-9]* "$dev"/sch[0-9]*; do
        [[ -e $node && $node == "$1"* ]] && printf '%s\n' "$node"
    done
}

_disklens_cli() {
    local cur prev words cword
    _init_completion || return

    # The command is the first word that is neither an option nor the value of --replay.
    local i command=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        --replay) ((i++)) ;;
        -*) ;;
        *)
            command=${words[i]}
            break
            ;;
        esac
    done

    case $prev in
    --replay | --data-file | -o | --output)
        _filedir
        return
        ;;
    --commands)
        COMPREPLY=($(compgen -W 'all-safe' -- "$cur"))
        _filedir
        return
        ;;
    --engine)
        COMPREPLY=($(compgen -W 'full common' -- "$cur"))
        return
        ;;
    --cdb | --data | --sense | --type | --bus | --vendor | --product)
        return
        ;;
    esac

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--demo --replay --help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'list send decode capture' -- "$cur"))
        fi
        return
    fi

    # Words after the command that are not options: DEVICE, then send's COMMAND.
    local positional=0
    for ((i = i + 1; i < cword; i++)); do
        case ${words[i]} in
        -o | --output | --commands | --cdb | --data | --data-file | --sense | --type | --bus | --vendor | --product | --engine) ((i++)) ;;
        -*) ;;
        *) ((positional++)) ;;
        esac
    done

    case $command in
    list)
        COMPREPLY=($(compgen -W '--json --hold --help' -- "$cur"))
        ;;
    send)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--cdb --json --grid --help' -- "$cur"))
        elif ((positional == 0)); then
            COMPREPLY=($(_disklens_cli_nodes "$cur"))
        elif ((positional == 1)); then
            COMPREPLY=($(compgen -W 'inquiry vpd-pages log-pages temperature 1 2 3 4' -- "$cur"))
        fi
        ;;
    decode)
        COMPREPLY=($(compgen -W '--cdb --data --data-file --sense --type --bus --vendor --product
            --engine --json --grid --help' -- "$cur"))
        ;;
    capture)
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '-o --output --commands --force --help' -- "$cur"))
        else
            COMPREPLY=($(_disklens_cli_nodes "$cur"))
        fi
        ;;
    esac
} &&
    complete -F _disklens_cli disklens-cli
