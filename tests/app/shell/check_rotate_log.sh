#!/usr/bin/env bash
# check_rotate_log.sh <scripts/rotate-log>: each run of the run command keeps
# the earlier runs' broker logs; the oldest beyond the kept number goes.
set -euo pipefail
rotate=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
log="$dir/sim-broker.log"
expect() { # expect FILE CONTENT ("" : absent)
    if [ -z "$2" ]; then
        [ ! -e "$1" ] || { echo "$1 should be gone, holds: $(cat "$1")"; exit 1; }
    else
        [ "$(cat "$1" 2>/dev/null)" = "$2" ] || { echo "$1 holds '$(cat "$1" 2>/dev/null)', expected '$2'"; exit 1; }
    fi
}
# No log yet: nothing to keep, nothing made.
bash "$rotate" "$log" 3
[ -z "$(ls -A "$dir")" ] || { echo "rotating no log made files: $(ls "$dir")"; exit 1; }
# Five sessions, three kept.
for run in 1 2 3 4 5; do
    bash "$rotate" "$log" 3
    echo "session $run" >"$log"
done
expect "$log" "session 5"
expect "$log.1" "session 4"
expect "$log.2" "session 3"
expect "$log.3" "session 2"
expect "$log.4" ""
# The default keeps five; a bad count is refused and moves nothing.
status=0
bash "$rotate" "$log" x 2>/dev/null || status=$?
[ "$status" -eq 2 ] || { echo "a bad count gave $status"; exit 1; }
expect "$log" "session 5"
bash "$rotate" "$log"
expect "$log" ""
expect "$log.1" "session 5"
expect "$log.4" "session 2"
# The run command rotates before it starts the broker.
grep -q 'rotate-log" "$log"' "$(dirname "$rotate")/run" || { echo "scripts/run does not rotate the broker's log"; exit 1; }
echo "rotated as expected"
