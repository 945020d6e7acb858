#!/usr/bin/env bash
# The program's own export against its engine's, on a disc of more than a
# gigabyte: File > Export DVD... of Kestrelux.exe under Wine, driven with real
# input by kx_app_driver (scenario exportbench), and the export of the same
# disc by kx_export_driver, in turns (each run starts with the other one than
# the run before), both pinned to the same processors. Prints each run's times
# and the median of the runs' ratios of the program's export to the engine's;
# beside them the program's import, project save and project load against the
# engine's read, store and load of the same disc. Every export is compared
# with the engine's, file for file and byte for byte. Run by hand, never as a
# test:
#
#   kx_gui_export_bench.sh [--runs N] [--cpus LIST] [--size-mib N] [--disc FOLDER]
#                          [--work FOLDER] [--program EXE] WINDOWS_BUILD NATIVE_BUILD
#
# WINDOWS_BUILD holds kx_app_driver.exe and Kestrelux.exe (--program: another
# Kestrelux.exe, an older build's say, driven by this build's driver);
# NATIVE_BUILD holds kx_export_driver. The disc (at least N MiB of title VOBs,
# 1100 by default) is made the first time by make_big_disc.sh in FOLDER
# (WINDOWS_BUILD/big-disc by default, the disc of the progress scenario) and
# kept there. Runs: 5 by default. CPUS (taskset's list, "2,3" by default)
# pins the engine and the whole Wine session of the program, which the bench
# starts for itself: its X server, Wine server and processes. Before each
# export the disc's files are read once, so that both read them from the page
# cache; what they write is left to the system. WORK (a temporary folder by
# default) holds the exports, the Wine prefix and the logs.
set -euo pipefail
runs=5
cpus=2,3
mib=1100
disc=""
work=""
program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --size-mib) mib=$2; shift 2 ;;
    --disc) disc=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || { sed -n '2,26p' "$0" >&2; exit 2; }
windows=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
driver="$windows/tests/appdriver/kx_app_driver.exe"
program=${program:-$windows/DvdGui/Kestrelux.exe}
engine="$native/tests/driver/kx_export_driver"
probe="$windows/tests/wine/kx_desktop_ready.exe"
for f in "$driver" "$program" "$engine"; do
  [ -f "$f" ] || { echo "kx_gui_export_bench: $f is missing (build it first)" >&2; exit 1; }
done
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
disc=${disc:-$windows/big-disc}
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/kx_gui_export_bench.XXXXXX")
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)

bash "$root/tests/bench/make_big_disc.sh" "$disc" "$mib"
disc=$(cd "$disc" && pwd)
vts="$disc/VIDEO_TS"

win() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# field FILE WHAT: the number after "WHAT" in the file
field() { sed -n "s/^$2 *\([0-9.]*\).*/\1/p" "$1" | head -1; }

# The program's Wine session, on the pinned processors from its start; not
# one of the tests' slots (cmake/wine-run.sh), whose servers run anywhere.
unset KX_WINE_ISOLATE
display_file=$(mktemp)
taskset -c "$cpus" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
export DISPLAY=":$(cat "$display_file")"
rm -f "$display_file"
export KX_WINEPREFIX="$work/wineprefix"
cleanup() {
  WINEPREFIX="$KX_WINEPREFIX" wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
wine_run() { taskset -c "$cpus" bash "$root/cmake/wine-run.sh" "$@"; }
# The prefix is made on the first run; then a server of the session's own
# stays up between the runs, so that none waits for the session to start.
wine_run "$probe" >/dev/null 2>&1 || true
WINEPREFIX="$KX_WINEPREFIX" wineserver -k 2>/dev/null || true
WINEPREFIX="$KX_WINEPREFIX" timeout 60 wineserver -w 2>/dev/null || true
WINEPREFIX="$KX_WINEPREFIX" taskset -c "$cpus" wineserver -p
wine_run "$probe" >/dev/null 2>&1 || wine_run "$probe" >/dev/null 2>&1

printf 'disc: %s (%s of VOB files)\n' "$vts" "$(du -ch "$vts"/*.VOB | tail -1 | cut -f1)"
printf 'program: %s\n' "$program"
printf 'processors: %s of %s; load average at the start: %s\n' "$cpus" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"

warm() { cat "$vts"/*.VOB >/dev/null; }
run_engine() {
  rm -rf "$work/engine" "$work/engine.kxp"
  mkdir -p "$work/engine"
  warm
  taskset -c "$cpus" "$engine" "$vts" --store "$work/engine.kxp" --export "$work/engine" --time >"$work/engine.txt"
  taskset -c "$cpus" "$engine" --load "$work/engine.kxp" --time >>"$work/engine.txt"
}
run_program() {
  rm -rf "$work/program" "$work/program-work"
  mkdir -p "$work/program" "$work/program-work"
  warm
  if ! wine_run "$driver" exportbench "$(win "$program")" "$(win "$work/program-work")" "$(win "$vts")" \
    "$(win "$work/program")" >"$work/program.txt" 2>&1; then
    cat "$work/program.txt" >&2
    echo "kx_gui_export_bench: the program's run failed" >&2
    exit 1
  fi
}
same_exports() {
  [ "$(ls "$work/engine")" = "$(ls "$work/program")" ] || return 1
  local f
  for f in "$work"/engine/*; do
    cmp -s "$f" "$work/program/$(basename "$f")" || return 1
  done
}

: >"$work/times.txt"
printf '%-4s %28s %28s %28s %28s\n' run "export: program engine ratio" "import: program engine" \
  "save: program engine" "load: program engine"
for run in $(seq "$runs"); do
  if [ $((run % 2)) -eq 1 ]; then
    run_engine
    run_program
  else
    run_program
    run_engine
  fi
  same_exports || { echo "kx_gui_export_bench: the program's export differs from the engine's" >&2; exit 1; }
  pe=$(field "$work/program.txt" "export seconds:") ee=$(field "$work/engine.txt" "time: write")
  pi=$(field "$work/program.txt" "import seconds:") ei=$(field "$work/engine.txt" "time: read")
  ps=$(field "$work/program.txt" "save seconds:") es=$(field "$work/engine.txt" "time: store")
  pl=$(field "$work/program.txt" "load seconds:") el=$(field "$work/engine.txt" "time: load")
  ratio=$(awk -v p="$pe" -v e="$ee" 'BEGIN { printf "%.2f", p / e }')
  echo "$pe $ee $ratio $pi $ei $ps $es $pl $el" >>"$work/times.txt"
  printf '%-4s %12.3f %8.3f %6s %19.3f %8.3f %19.3f %8.3f %19.3f %8.3f\n' "$run" "$pe" "$ee" "$ratio" "$pi" "$ei" \
    "$ps" "$es" "$pl" "$el"
done
col() { awk -v c="$1" '{ print $c }' "$work/times.txt" | median; }
printf 'medians: export program %.3f s, engine %.3f s, ratio program/engine %.2f (the runs'"'"' ratios)\n' \
  "$(col 1)" "$(col 2)" "$(col 3)"
printf '         import program %.3f s, engine %.3f s; save program %.3f s, engine %.3f s; load program %.3f s, engine %.3f s\n' \
  "$(col 4)" "$(col 5)" "$(col 6)" "$(col 7)" "$(col 8)" "$(col 9)"
echo "every export equals the engine's, byte for byte"
printf 'load average at the end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$work/engine" "$work/program"
