#!/bin/sh
# Stand-in for the DFU console program, for the editor's tests only: it
# flashes nothing. It records how the editor ran it and ends with the exit
# code the test chose.
#
# DFU_STANDIN_RECORD  folder that receives run1/, run2/, ... one per run:
#                       cwd    the working directory (physical path)
#                       mode   the working directory's permission bits
#                       args   the arguments, one a line
#                       files  the names in the working directory
#                       image  a copy of the file named by the last argument
#                              (downloads, mode "2", only)
# DFU_STANDIN_CODES   exit codes of the runs in order, separated by blanks
#                     (0 for a run without one)
# DFU_STANDIN_CRASH   number of the run that kills itself instead
# DFU_STANDIN_VANISH  number of the run after which the stand-in removes
#                     itself (later runs cannot be started)
# DFU_STANDIN_REMOVE  a file the first run removes (a chosen image that
#                     disappears before it is copied)
set -u
record=${DFU_STANDIN_RECORD:?}
n=1
while [ -e "$record/run$n" ]; do n=$((n + 1)); done
out="$record/run$n"
mkdir -p "$out"

pwd -P > "$out/cwd"
stat -c %a . > "$out/mode"
printf '%s\n' "$@" > "$out/args"
ls -A > "$out/files"
if [ "${1:-}" = 2 ]; then
    for last in "$@"; do :; done
    cp -- "$last" "$out/image"
fi

if [ "$n" = 1 ] && [ -n "${DFU_STANDIN_REMOVE:-}" ]; then
    rm -f -- "$DFU_STANDIN_REMOVE"
fi
if [ "${DFU_STANDIN_VANISH:-0}" = "$n" ]; then
    rm -f -- "$0"
fi
if [ "${DFU_STANDIN_CRASH:-0}" = "$n" ]; then
    kill -9 $$
fi
code=0
i=1
for c in ${DFU_STANDIN_CODES:-}; do
    [ "$i" = "$n" ] && code=$c
    i=$((i + 1))
done
exit "$code"
