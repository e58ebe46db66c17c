#!/usr/bin/env bash
# check_startup_timing.sh <zendra>: with --startup-timing the terminal paints
# its sign-in page, says how long the start took and ends by itself; the
# figures are in the order of the start.
set -euo pipefail
zendra=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -m 700 "$XDG_RUNTIME_DIR"

status=0
out=$(timeout 90 "$zendra" --startup-timing 2>"$home/err.log") || status=$?
echo "exit $status: $out"
[ "$status" -eq 0 ] || { cat "$home/err.log"; exit 1; }
line=$(printf '%s\n' "$out" | grep '^start: ' || true)
pattern='^start: main ([0-9,]+) ms, application ([0-9,]+) ms, sign-in page painted ([0-9,]+) ms after the process started$'
[[ "$line" =~ $pattern ]] || { echo "no timing line"; exit 1; }
main=${BASH_REMATCH[1]//,/}
application=${BASH_REMATCH[2]//,/}
painted=${BASH_REMATCH[3]//,/}
[ "$main" -le "$application" ] && [ "$application" -le "$painted" ] || { echo "figures out of order"; exit 1; }
echo "start timed: main $main, application $application, painted $painted ms"
