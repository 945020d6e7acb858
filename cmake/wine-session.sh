# Shell functions on Wine sessions, for cmake/wine-run.sh and the benchmarks
# that watch its sessions (sourced, not run).

# The Wine server of a prefix, if one runs.
server_of() {
  local pid
  for pid in $(pgrep -u "$(id -u)" '^wineserver' || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$1"; then
      echo "$pid"
      return
    fi
  done
}
