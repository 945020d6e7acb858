#!/usr/bin/env bash
# How long Kestrelux.exe takes under Wine to switch between maximised
# projects, against a plain MDI program of the framework in the same run:
# three projects (the disc imported three times) maximised in the maximised
# main window, and kx_plain_mdi.exe with two maximised children. Each turn
# times, from the keys or the click to the screen's last change, Ctrl+F6 in
# the plain program, Ctrl+F6 in Kestrelux and a click on the tab of
# Kestrelux's next project; the medians over TURNS (10) and their ratios to
# the plain program's switch end the output. The screen is watched from
# outside Wine by the native kx_screen_watch on a core of its own. Run by
# hand, never as a test, on an otherwise idle machine:
#
#   kx_switch_bench.sh [--turns N] [--cores LIST] [--watch-core N] [--program EXE] WINDOWS_BUILD [VIDEO_TS]
#
# WINDOWS_BUILD is the build folder of kx_app_driver.exe, kx_plain_mdi.exe
# and Kestrelux.exe (a Release build: the user's program); its native build
# (KX_NATIVE_BUILD) has kx_screen_watch. --program times another build's
# Kestrelux.exe with them, to compare two builds in one sitting. VIDEO_TS is
# a disc's folder (the fixture disc ntscmenu by default). The run has a Wine
# prefix, server and X server of its own (cmake/wine-run.sh with
# KX_WINE_ISOLATE), pinned to the cores of LIST (taskset; 2,3 by default);
# the watcher to core N (4).
set -euo pipefail
turns=10
cores=2,3
watchcore=4
program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --turns) turns=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --watch-core) watchcore=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '2,23p' "$0" >&2; exit 2; }
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
fixtures=$(sed -n 's/^KX_FIXTURE_DIR:PATH=//p' "$build/CMakeCache.txt")
native=$(sed -n 's/^KX_NATIVE_BUILD:PATH=//p' "$build/CMakeCache.txt")
source=$(cd "${2:-$fixtures/ntscmenu/VIDEO_TS}" && pwd)
driver="$build/tests/appdriver/kx_app_driver.exe"
plain="$build/tests/bench/kx_plain_mdi.exe"
watcher="$native/tests/bench/kx_screen_watch"
[ -n "$program" ] || program="$build/DvdGui/Kestrelux.exe"
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
[ -f "$driver" ] && [ -f "$plain" ] && [ -f "$program" ] ||
  { echo "build kx_app_driver, kx_plain_mdi and Kestrelux in $build first" >&2; exit 1; }
[ -x "$watcher" ] || { echo "build kx_screen_watch in $native first (it needs Xlib and XShm)" >&2; exit 1; }

win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

work=$(mktemp -d)
run="$$"
watching=""
cleanup() {
  [ -z "$watching" ] || kill "$watching" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf 'program: %s\ndisc: %s\ncores: %s, the watcher %s\n' "$program" "$source" "$cores" "$watchcore"
printf 'load average at the start: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
KX_SWITCH_RUN=$run KX_WINE_ISOLATE=1 taskset -c "$cores" bash "$root/cmake/wine-run.sh" "$driver" switch \
  "$(win "$program")" "$(win "$work")" "$(win "$source")" "$(win "$plain")" "$turns" &
runner=$!
# The run's display is the one its Wine processes were started with.
display=""
for _ in $(seq 1200); do
  for pid in $(pgrep -u "$(id -u)" -f '\.exe( |$)' || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "KX_SWITCH_RUN=$run"; then
      display=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^DISPLAY=//p')
      [ -n "$display" ] && break
    fi
  done
  [ -n "$display" ] && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.1
done
[ -n "$display" ] || { echo "the run did not start" >&2; wait "$runner"; exit 1; }
DISPLAY=$display taskset -c "$watchcore" "$watcher" "$work/screen.txt" &
watching=$!
status=0
wait "$runner" || status=$?
printf 'load average at the end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
