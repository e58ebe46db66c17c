#!/usr/bin/env bash
# check_second_copy.sh <zendra>: two processes of the terminal on one data
# folder; the second tells the first and ends at once with exit code 0.
set -euo pipefail
zendra=$1
home=$(mktemp -d)
first=
cleanup() {
    if [ -n "$first" ]; then
        kill "$first" 2>/dev/null || true
        wait "$first" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$zendra" >"$home/first.log" 2>&1 &
first=$!
lock="$XDG_DATA_HOME/zendra/zendra.lock"
for _ in $(seq 1 300); do
    [ -f "$lock" ] && break
    kill -0 "$first" 2>/dev/null || { echo "the first copy ended early:"; cat "$home/first.log"; exit 1; }
    sleep 0.1
done
[ -f "$lock" ] || { echo "the first copy took no lock"; exit 1; }

status=0
out=$(timeout 60 "$zendra" 2>&1) || status=$?
echo "second copy: exit $status: $out"
[ "$status" -eq 0 ] || exit 1
case "$out" in *"already running"*) ;; *) exit 1 ;; esac
kill -0 "$first" 2>/dev/null || { echo "the first copy did not keep running"; exit 1; }
echo "second copy handed over to the first"

# Another data folder, the same documents folder: the record store and the
# logs there are the first copy's, so this copy hands over too.
status=0
out=$(XDG_DATA_HOME="$home/other-data" XDG_CONFIG_HOME="$home/other-config" timeout 60 "$zendra" 2>&1) || status=$?
echo "copy with another data folder: exit $status: $out"
[ "$status" -eq 0 ] || exit 1
case "$out" in *"already running"*) ;; *) exit 1 ;; esac
[ -n "$(find "$home" -path "$home/other-data/*" -name zendra.lock)" ] && { echo "the copy left its lock"; exit 1; }
kill -0 "$first" 2>/dev/null || { echo "the first copy did not keep running"; exit 1; }
echo "copy with another data folder handed over to the first"
