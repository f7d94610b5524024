#!/bin/sh
# Feedback upload throughput: voxbox's engine against the curl command, both
# sending the same 5 MiB (three attachments and the advice text) to the same
# local FTP server over one control connection.
# Usage: bench/voxbox/run.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

mkdir -p "$work/root/UserFeedback/VARORA" "$work/files"
head -c 2097152 /dev/urandom > "$work/files/capture.bin"
head -c 2097152 /dev/urandom > "$work/files/trace.tar.gz"
head -c 1048576 /dev/urandom > "$work/files/screen.png"
printf 'Email: bench@example.net\r\nthroughput run' > "$work/files/user_advice.txt"
files="$work/files/capture.bin $work/files/trace.tar.gz $work/files/screen.png"

# The server leaves when its stdin closes; a fifo held open keeps it alive.
mkfifo "$work/keep"
/usr/bin/python3 "$here/../../tests/voxbox/ftpserver.py" "$work/root" bench benchpass1234 \
    < "$work/keep" > "$work/port" &
server=$!
exec 3> "$work/keep"
while ! grep -q PORT "$work/port" 2>/dev/null; do sleep 0.1; done
port=$(awk '{print $2}' "$work/port")
url="ftp://bench:benchpass1234@127.0.0.1:$port"
mkdir -p "$work/root/UserFeedback/VARORA/curl"

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

: > "$work/engine.times"
: > "$work/curl.times"
: > "$work/engine.out"
i=0
while [ $i -lt "$runs" ]; do
    t0=$(now)
    QOR_FEEDBACK_URL=$url "$build/bin/voxboxuploadbench" $files >> "$work/engine.out"
    t1=$(now)
    curl -s --ftp-method nocwd -T "{$(echo $files | tr ' ' ','),$work/files/user_advice.txt}" \
        "$url/%2FUserFeedback/VARORA/curl/"
    t2=$(now)
    awk "BEGIN {print $t1 - $t0}" >> "$work/engine.times"
    awk "BEGIN {print $t2 - $t1}" >> "$work/curl.times"
    i=$((i + 1))
done

bytes=$(cat $files "$work/files/user_advice.txt" | wc -c)
engine=$(median < "$work/engine.times")
curl=$(median < "$work/curl.times")
echo "payload: $bytes bytes, $runs runs each, whole-process wall time, median"
awk -v b="$bytes" -v e="$engine" -v c="$curl" 'BEGIN {
    printf "voxbox engine: %.3f s  (%.1f MiB/s)\n", e, b / 1048576 / e
    printf "curl command:  %.3f s  (%.1f MiB/s)\n", c, b / 1048576 / c
    printf "engine throughput / curl throughput: %.2f\n", c / e
}'
awk '{ if ($(NF - 1) + 0 > worst) worst = $(NF - 1) + 0 } END { printf "longest event-loop pause during an engine upload: %.1f ms\n", worst }' \
    "$work/engine.out"
