#!/usr/bin/env bash
# Renders a man page as man(1) would, with groff's warnings on, and checks that it names every
# long option the program's --help lists (and each listed command's --help), so the page cannot
# fall behind the program.
#   man-test.sh PAGE PROGRAM [COMMAND...]
set -uo pipefail
page=$1 program=$2
shift 2

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
rendered=$(MANWIDTH=80 man --warnings -l "$page" 2>"$warnings") || { echo "man -l $page failed"; exit 1; }
if [[ -s $warnings ]]; then
    echo "man -l $page warns:"
    cat "$warnings"
    exit 1
fi
grep -q '^NAME' <<<"$rendered" || { echo "no NAME section in $page"; exit 1; }

# Rendered text hyphenates at line ends and uses U+2010 for some hyphens: compare joined words.
flat=$(tr -d '\n' <<<"$rendered" | sed -e 's/‐//g' -e 's/[[:space:]]\+/ /g')
missing=0
for command in "" "$@"; do
    # shellcheck disable=SC2086
    help=$(QT_QPA_PLATFORM=offscreen "$program" $command --help) || { echo "$program $command --help failed"; exit 1; }
    for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
        if ! grep -qF -- "${option//-/}" <<<"${flat//-/}"; then
            echo "$page does not mention ${command:+$command }$option"
            missing=1
        fi
    done
done
[[ $missing -eq 0 ]] && echo "$page: renders cleanly and names every option"
exit $missing
