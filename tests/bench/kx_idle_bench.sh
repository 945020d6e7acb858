#!/usr/bin/env bash
# What Kestrelux.exe costs under Wine while nobody uses it: the program with
# one project open and with four (the same disc imported each time, the
# first on the command line, the others over DDE, as the shell opens them),
# left alone; the processor time of its process and of the Wine server over
# SECONDS (30), from /proc, once the imports are done and at least WAIT (40)
# seconds after the program started. Run by hand, never as a test:
#
#   kx_idle_bench.sh [--seconds N] [--wait N] [--projects "1 4"] WINDOWS_BUILD [VIDEO_TS]
#
# WINDOWS_BUILD is the build folder of Kestrelux.exe and kx_app_driver.exe;
# VIDEO_TS a disc's folder (the fixture disc vlong by default: one title
# set of 7 MB). Each run has a Wine prefix, server and X server that no other
# run uses meanwhile (cmake/wine-run.sh with KX_WINE_ISOLATE), so the server's
# time is the program's alone.
set -euo pipefail
seconds=30
wait=40
projects="1 4"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --wait) wait=$2; shift 2 ;;
    --projects) projects=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '2,16p' "$0" >&2; exit 2; }
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=$(sed -n 's/^KX_FIXTURE_DIR:PATH=//p' "$build/CMakeCache.txt")
source=$(cd "${2:-$fixtures/vlong/VIDEO_TS}" && pwd)
driver="$build/tests/appdriver/kx_app_driver.exe"
program="$build/DvdGui/Kestrelux.exe"
[ -f "$driver" ] && [ -f "$program" ] || { echo "build kx_app_driver and Kestrelux in $build first" >&2; exit 1; }
tick=$(getconf CLK_TCK)

win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
# User and system ticks of a process, all its threads.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The process of our own that runs an executable (its Wine process).
find_exe() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -f "$1" || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "KX_IDLE_RUN=$run"; then
      echo "$pid"
      return
    fi
  done
}
# server_of: the Wine server of a prefix.
. "$root/cmake/wine-session.sh"

printf 'disc: %s (%s)\n' "$source" "$(du -sh "$source" | cut -f1)"
printf 'load average at the start: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
for n in $projects; do
  work=$(mktemp -d)
  run="$$-$n"
  log="$work/driver.txt"
  KX_IDLE_RUN=$run KX_WINE_ISOLATE=1 bash "$root/cmake/wine-run.sh" "$driver" idle "$(win "$program")" "$(win "$work")" \
    "$(win "$source")" "$n" $((wait + seconds + 600)) >"$log" 2>&1 &
  runner=$!
  pid=""
  for _ in $(seq 600); do
    pid=$(find_exe '^[^ ]*Kestrelux\.exe( |$)')
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { cat "$log" >&2; echo "Kestrelux.exe did not start" >&2; exit 1; }
  started=$(date +%s)
  prefix=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^WINEPREFIX=//p')
  server=$(server_of "$prefix")
  for _ in $(seq 3000); do
    grep -q '^idle' "$log" && break
    kill -0 "$runner" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  grep -q '^idle' "$log" || { cat "$log" >&2; echo "the imports did not end" >&2; exit 1; }
  now=$(date +%s)
  [ "$now" -ge $((started + wait)) ] || sleep $((started + wait - now))
  p0=$(ticks "$pid") s0=$(ticks "$server")
  sleep "$seconds"
  p1=$(ticks "$pid") s1=$(ticks "$server")
  awk -v n="$n" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v t="$tick" -v d="$seconds" 'BEGIN {
    printf "%d project(s) open and idle over %d s: Kestrelux.exe %.2f %% of a core, wineserver %.2f %%, together %.2f %%\n",
      n, d, 100 * p / t / d, 100 * s / t / d, 100 * (p + s) / t / d }'
  # The driver sees the program end and ends too, and with it the run's
  # Wine server and X server.
  kill "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  rm -rf "$work"
done
