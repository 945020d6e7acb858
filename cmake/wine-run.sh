#!/usr/bin/env bash
# Runs one Windows executable under Wine with a private prefix in the build
# folder. The first caller initialises the prefix; the others wait for it.
#
# With KX_WINE_ISOLATE set (the tests), each run takes a free slot: a prefix
# of its own (so its own wineserver, desktop and foreground window) and an X
# server of its own, which the slot's later runs reuse one at a time. GUI
# tests drive windows with real input, which goes to whichever window has the
# focus: tests run side by side would otherwise type into each other's
# windows.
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

# server_of: the Wine server of a prefix.
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

# Ends every program of a prefix's Wine session but the session's own
# processes, which the next run of the slot finds up. A Wine process's
# command line starts with the program's path.
end_programs() {
  local pid path
  for pid in $(pgrep -u "$(id -u)" -i -f '^[^ ]*\.exe( |$)' || true); do
    case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in
      */wine | */wine64 | */wine-preloader | */wine64-preloader) ;;
      *) continue ;;
    esac
    grep -qxz "WINEPREFIX=$1" "/proc/$pid/environ" 2>/dev/null || continue
    IFS= read -r -d '' path <"/proc/$pid/cmdline" 2>/dev/null || true
    case "${path,,}" in
      'c:\windows\system32\services.exe' | 'c:\windows\system32\explorer.exe' | \
        'c:\windows\system32\winedevice.exe' | 'c:\windows\system32\plugplay.exe' | \
        'c:\windows\system32\svchost.exe' | 'c:\windows\system32\rpcss.exe') ;;
      *) kill -9 "$pid" 2>/dev/null ;;
    esac
  done
}

# The session's Wine server stays this many seconds after its last program.
start_server() {
  wineserver -p60 </dev/null >/dev/null 2>&1 {slotfd}>&- || true
}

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
  state="$root/.wineslot$slot.state"

  # Starting a Wine session (its server, desktop and system processes) costs
  # seconds of processor time, more than most test programs: a slot's X server
  # and Wine server stay up for the slot's next run. They belong to the slot,
  # whose lock a run holds throughout, so no two runs ever share them; a
  # watcher takes them down once the slot has been left alone for a while.
  # A run that finds the slot's X server gone starts both anew.
  xvfb=""
  display=""
  if [ -f "$state" ]; then
    read -r xvfb display <"$state" || true
    if [ -z "$xvfb" ] || ! grep -qa '^Xvfb' "/proc/$xvfb/cmdline" 2>/dev/null; then
      xvfb=""
    fi
  fi
  if [ -z "$xvfb" ]; then
    rm -f "$state"
    # A Wine server left from a session whose X server went is of no use.
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" timeout 120 wineserver -w 2>/dev/null || true
    # -displayfd lets the server pick a free display itself, so that runs of
    # other build trees on the machine cannot race for one. The server does
    # not inherit the slot's lock: it outlives the run.
    displayfile=$(mktemp)
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 {slotfd}>&- &
    xvfb=$!
    for _ in $(seq 200); do
      [ -s "$displayfile" ] && break
      sleep 0.05
    done
    display=$(cat "$displayfile")
    rm -f "$displayfile"
    [ -n "$display" ] || { kill "$xvfb" 2>/dev/null; echo "wine-run.sh: Xvfb did not start" >&2; exit 1; }
    echo "$xvfb $display" >"$state"
    # The watcher: once the slot's Wine server has ended (it ends a minute
    # after its last program) and no run holds the slot, the X server goes
    # too. It takes the slot only then, so that runs do not meet it there.
    (
      exec {slotfd}>&-
      while sleep 5; do
        kill -0 "$xvfb" 2>/dev/null || break
        [ -z "$(server_of "$prefix")" ] || continue
        exec {watchfd}>"$root/.wineslot$slot.lock"
        if flock -n "$watchfd" && [ -z "$(server_of "$prefix")" ]; then
          kill "$xvfb" 2>/dev/null
          rm -f "$state"
          break
        fi
        exec {watchfd}>&-
      done
    ) </dev/null >/dev/null 2>&1 &
    disown
  fi
  export DISPLAY=":$display"
  # What the run's programs leave behind goes with the run; the session's
  # own processes stay for the next.
  trap 'set +e; end_programs "$prefix"' EXIT
fi
export WINEPREFIX="$prefix"

(
  flock 9
  # A prefix whose making was cut short (its wineboot ended or killed before
  # the system's files were in place) would fail every run of its slot: it
  # is made anew, and counts as ready only once Wine's own files are there.
  if [ ! -f "$WINEPREFIX/.kx-ready" ] || [ ! -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
    wineserver -k 2>/dev/null || true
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
# the desktop is up for the run. The same program lets go of whatever an
# earlier run of the session left pressed and puts the cursor back where a
# new session has it.
desktop_up() {
  local probe="$root/tests/wine/kx_desktop_ready.exe" bound=300
  local deadline=$(($(date +%s) + bound))
  [ -f "$probe" ] || return 0
  # The session's processes start from here: they keep neither the run's
  # output open, which its caller waits to see closed, nor the slot's lock.
  until wine "$probe" </dev/null >/dev/null 2>&1 {slotfd}>&-; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "wine-run.sh: Wine's desktop did not start within $bound s" >&2
      exit 1
    fi
    echo "wine-run.sh: Wine's desktop is not up yet; trying again" >&2
  done
}

if [ -n "${KX_WINE_ISOLATE:-}" ]; then
  start_server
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
    start_server
    desktop_up
    status=0
    wine "$exe" "$@" || status=$?
  fi
  exit "$status"
fi
exec wine "$exe" "$@"
