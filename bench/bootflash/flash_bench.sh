#!/bin/sh
# Flashing speed through the command-line flasher and the simulated bootloader.
#   paced:   a 64 KiB body with the simulator answering at 115200 baud must finish
#            within 1.10 x the wire time of every byte exchanged (10 bits a byte);
#   real module: the same body and wire with a real module's flash and adapter
#            (--erase-ms-per-kib 40 --write-ms-per-block 2 --latency 1) must finish
#            within 1.10 x the wire time plus the simulated erase and write time
#            (the adapter's latency is the host's to bear);
#   unpaced: a 1 MiB body (8192 blocks) must go at 2,000 blocks a second or more.
# Usage: bench/bootflash/flash_bench.sh [build-dir]   (exit status 1 when a goal is missed)
set -eu
BUILD="$(cd "${1:-build}" && pwd)"
BIN="$BUILD/bin"
WORK="$(mktemp -d)"
SIM_PID=""
cleanup() {
    [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
export QOR_COM_DIR="$WORK/com"
mkdir -p "$QOR_COM_DIR"
PORT=41

now() { date +%s.%N; }

# make_firmware FILE BODY_BYTES
make_firmware() {
    printf 'QOR1' > "$1"
    head -c "$2" /dev/urandom >> "$1"
}

# start_sim [osdsim options...]
start_sim() {
    "$BIN/osdsim" --port "$PORT" --boot-image "$WORK/image.bin" "$@" > "$WORK/sim.log" 2>&1 &
    SIM_PID=$!
    for _ in $(seq 100); do
        [ -e "$QOR_COM_DIR/COM$PORT" ] && return 0
        sleep 0.05
    done
    echo "osdsim did not publish COM$PORT" >&2
    exit 1
}

stop_sim_and_compare() {
    kill "$SIM_PID"
    wait "$SIM_PID" || true
    SIM_PID=""
    tail -c +5 "$1" | cmp -s - "$WORK/image.bin" || { echo "flashed image differs from the body" >&2; exit 1; }
}

# flash FILE -> prints seconds
flash() {
    start=$(now)
    "$BIN/qorflash" --no-progress "$PORT" "$1" > "$WORK/flash.log" || { cat "$WORK/flash.log" >&2; exit 1; }
    end=$(now)
    echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

status=0

# Bytes on the wire for a body of B bytes in k blocks: Connect 16+11, Check (first
# block) 11+b1+11, EraseFlash 11+11, LoadData k*(11+block)+k*11, AppHead and GoToApp 7+11 each.
BODY=65536
make_firmware "$WORK/paced.osdf" $BODY
start_sim --boot-pace 115200
seconds=$(flash "$WORK/paced.osdf")
stop_sim_and_compare "$WORK/paced.osdf"
blocks=$((BODY / 128))
bytes=$((27 + (11 + 128 + 11) + 22 + blocks * (11 + 128 + 11) + 18 + 18))
echo "$seconds $bytes" | awk '{
    wire = $2 * 10 / 115200; ratio = $1 / wire
    printf "paced 64 KiB: %.3f s, wire time of %d bytes %.3f s, ratio %.3f (goal <= 1.10)\n", $1, $2, wire, ratio
    exit ratio <= 1.10 ? 0 : 1 }' || status=1

ERASE_MS_PER_KIB=40
WRITE_MS_PER_BLOCK=2
start_sim --boot-pace 115200 --erase-ms-per-kib $ERASE_MS_PER_KIB --write-ms-per-block $WRITE_MS_PER_BLOCK --latency 1
seconds=$(flash "$WORK/paced.osdf")
stop_sim_and_compare "$WORK/paced.osdf"
erase_ms=$(( (BODY + 1023) / 1024 * ERASE_MS_PER_KIB ))
write_ms=$(( blocks * WRITE_MS_PER_BLOCK ))
echo "$seconds $bytes $erase_ms $write_ms" | awk '{
    wire = $2 * 10 / 115200; goal = wire + ($3 + $4) / 1000; ratio = $1 / goal
    printf "real module 64 KiB: %.3f s; wire %.3f s + erase %.3f s + writes %.3f s = %.3f s, ratio %.3f (goal <= 1.10)\n",
           $1, wire, $3 / 1000, $4 / 1000, goal, ratio
    exit ratio <= 1.10 ? 0 : 1 }' || status=1

BODY=1048576
make_firmware "$WORK/fast.osdf" $BODY
start_sim
seconds=$(flash "$WORK/fast.osdf")
stop_sim_and_compare "$WORK/fast.osdf"
echo "$seconds $((BODY / 128))" | awk '{
    rate = $2 / $1
    printf "unpaced 1 MiB: %.3f s for %d blocks, %.0f blocks/s whole process (goal >= 2000)\n", $1, $2, rate
    exit rate >= 2000 ? 0 : 1 }' || status=1

exit $status
