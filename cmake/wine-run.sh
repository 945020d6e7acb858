#!/usr/bin/env bash
# Runs one Windows executable under Wine with a private prefix in the build
# folder. The first caller initialises the prefix; the others wait for it.
#
# With KX_WINE_ISOLATE set (the tests), each run takes a free slot: a prefix
# of its own (so its own wineserver, desktop and foreground window) and an X
# server of its own. GUI tests drive windows with real input, which goes to
# whichever window has the focus: tests run side by side would otherwise
# type into each other's windows.
set -e
exe="$1"; shift
dir=$(cd "$(dirname "$exe")" && pwd)
root="$dir"
while [ "$root" != "/" ] && [ ! -f "$root/CMakeCache.txt" ]; do root=$(dirname "$root"); done
[ -f "$root/CMakeCache.txt" ] || root="$dir"
export WINEDEBUG=-all
# A crash ends the run at once instead of waiting in the debugger; the
# caller's own overrides come after these.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEARCH=win64

prefix="${KX_WINEPREFIX:-$root/wineprefix}"
if [ -n "${KX_WINE_ISOLATE:-}" ]; then
  slot=0
  while :; do
    exec {slotfd}>"$root/.wineslot$slot.lock"
    flock -n "$slotfd" && break
    exec {slotfd}>&-
    slot=$(((slot + 1) % 8))
    [ "$slot" -eq 0 ] && sleep 1
  done
  prefix="$prefix-$slot"

  # -displayfd lets the server pick a free display itself, so that runs of
  # other build trees on the machine cannot race for one.
  displayfile=$(mktemp)
  # The server does not inherit the slot's lock: one left behind by a run
  # that was killed would otherwise hold its slot for good.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 {slotfd}>&- &
  xvfb=$!
  # The slot's wine processes go with its X server, before the next run
  # takes the slot.
  # The server is waited for, bounded, so that the next run of the slot
  # never meets it shutting down. A server already gone fails -k: under
  # set -e that would end the trap, and the run, in failure.
  trap 'set +e; wineserver -k 2>/dev/null; timeout 120 wineserver -w 2>/dev/null; kill "$xvfb" 2>/dev/null; rm -f "$displayfile"' EXIT
  for _ in $(seq 200); do
    [ -s "$displayfile" ] && break
    sleep 0.05
  done
  [ -s "$displayfile" ] || { echo "wine-run.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$displayfile")"
fi
export WINEPREFIX="$prefix"
if [ -n "${KX_WINE_ISOLATE:-}" ]; then
  # The slot's last run may have left its server shutting down (the bounded
  # wait in its exit trap ran out on a busy machine): a server that goes
  # after this run has started takes the run's processes with it.
  timeout 120 wineserver -w 2>/dev/null || true
fi

(
  flock 9
  # A prefix whose making was cut short (its wineboot ended or killed before
  # the system's files were in place) would fail every run of its slot: it
  # is made anew, and counts as ready only once Wine's own files are there.
  if [ ! -f "$WINEPREFIX/.kx-ready" ] || [ ! -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    # Without a window manager on the test X server, Wine waits two seconds
    # on every hide of a window it hands to one; it reads this at start-up.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wineserver -w || true
    if [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
      touch "$WINEPREFIX/.kx-ready"
    fi
  fi
) 9>"$WINEPREFIX.lock"

# The first window of a Wine session starts its desktop process, which the
# program making that window waits for only so long: on a busy machine it
# gives up, and then none of that program's windows can be made (every GUI
# test of the run fails). Once a small program has made a window, bounded,
# the desktop is up for the run.
desktop_up() {
  local probe="$root/tests/wine/kx_desktop_ready.exe" bound=300
  local deadline=$(($(date +%s) + bound))
  [ -f "$probe" ] || return 0
  until wine "$probe"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "wine-run.sh: Wine's desktop did not start within $bound s" >&2
      exit 1
    fi
    echo "wine-run.sh: Wine's desktop is not up yet; trying again" >&2
  done
}

if [ -n "${KX_WINE_ISOLATE:-}" ]; then
  desktop_up
  # A run that fails within a second most likely never reached the program
  # (a server or display that went away under it), so it is said and made
  # once more; a program that truly fails that soon fails again.
  started=$(date +%s%N)
  status=0
  wine "$exe" "$@" || status=$?
  elapsed=$((($(date +%s%N) - started) / 1000000))
  if [ "$status" -ne 0 ] && [ "$elapsed" -lt 1000 ]; then
    echo "wine-run.sh: wine ended with status $status after $elapsed ms; running it again" >&2
    wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w 2>/dev/null || true
    desktop_up
    status=0
    wine "$exe" "$@" || status=$?
  fi
  exit "$status"
fi
exec wine "$exe" "$@"
