#!/usr/bin/env bash
# Builds the native build under the sanitizers and the Windows build, and runs
# every test.
#
# Two lanes run side by side so that neither leaves the processors idle: the
# Windows build and its tests under Wine (whose GUI tests spend much of their
# time waiting on windows and timers) then the fuzz run, and the native build
# with its tests. Each step writes a log of its own under build/test-logs;
# a step's log is printed when it ends, a build's only when it fails.
#
# The native tests run once, in the sanitized build: a plain build would run
# the same tests again, finding less, and on a machine of two cores its
# compile and run cost more than a quarter of the whole. The plain native
# build is for the benchmarks and for debugging by hand.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1
jobs=$(nproc)
log=build/test-logs
rm -rf "$log"
mkdir -p "$log"
start=$SECONDS

# Debug builds with line tables only: stack traces keep their lines, while
# compiling and above all linking the static test executables take less time.
# A warning in the project's own code fails the build.
debug=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DKX_WERROR=ON)

stamp() {  # <what>: one line of the timeline
  echo "$1 at $((SECONDS - start))s" >>"$log/timeline.txt"
}

build() {  # <dir> <cmake args...>
  local dir=$1; shift
  local name
  name=$(basename "$dir")
  if cmake -S . -B "$dir" -G Ninja "${debug[@]}" "$@" >"$log/build-$name.txt" 2>&1 &&
    cmake --build "$dir" -j"$jobs" >>"$log/build-$name.txt" 2>&1; then
    stamp "built $dir"
    return 0
  fi
  echo "== build of $dir failed"
  tail -n 60 "$log/build-$name.txt"
  echo "1 0" >"$log/count-build-$name"
  return 1
}

run_ctest() {  # <name> <dir> <parallel runs> [wrapper...]
  local name=$1 dir=$2 parallel=$3; shift 3
  stamp "$name tests started"
  (cd "$dir" && "$@" ctest --output-on-failure -j"$parallel") >"$log/$name.txt" 2>&1
  stamp "$name tests ended"
  local line total f
  line=$(grep -E "tests passed, [0-9]+ tests failed out of" "$log/$name.txt" | tail -1)
  if [ -z "$line" ]; then
    echo "1 0" >"$log/count-$name"
  else
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    f=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    echo "$f $((total - f))" >"$log/count-$name"
  fi
  echo "== $name tests"
  cat "$log/$name.txt"
}

# The test discs take a while to make and every build's tests read them: make
# them while the builds compile (the ctest entry that makes them then finds
# them done).
fixtures=$PWD/build/fixtures
mkdir -p "$fixtures"
bash tests/fixtures/make_fixtures.sh "$fixtures" >"$log/fixtures.txt" 2>&1 &
fixtures_made() {  # waits for the maker to let go of its lock, with a bound
  timeout 1800 flock "$fixtures/.lock" true
}

(if bash scripts/check-format.sh >"$log/format.txt" 2>&1; then c="0 1"; else c="1 0"; fi
  echo "$c" >"$log/count-format") &
format=$!

# The app driver's scenarios check the Windows program's exports with the
# native build's readers: the Windows tests wait for that build, bounded.
native_built=$log/native-built
native_build_done() {
  local _
  for _ in $(seq 1800); do
    [ -f "$native_built" ] && return 0
    sleep 1
  done
  echo "== the native build did not end within 30 minutes"
  return 1
}

windows_lane() {
  build build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DKX_NATIVE_BUILD="$PWD/build/linux-asan" || return
  fixtures_made
  native_build_done || return
  # Each Windows test runs in a Wine prefix and X server of its own; the GUI
  # tests wait on windows and timers much of the time, so one more runs at once.
  run_ctest windows build/windows $((jobs + 1)) xvfb-run -a -s "-screen 0 1280x1024x24"
  # The Wine sessions the tests kept up for one another end with them (their
  # X servers follow).
  local p
  for p in build/windows/wineprefix-*; do
    [ -d "$p" ] && WINEPREFIX="$PWD/$p" wineserver -k 2>/dev/null
  done
  return 0
}

native_lane() {
  fixtures_made
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_ctest linux-asan build/linux-asan "$jobs"
}

# The fuzzers for a bounded time; one step in the count.
fuzz_step() {
  fixtures_made
  stamp "fuzz started"
  if KX_WERROR=ON bash scripts/fuzz.sh 60 >"$log/fuzz.txt" 2>&1; then
    echo "0 1" >"$log/count-fuzz"
  else
    echo "1 0" >"$log/count-fuzz"
  fi
  stamp "fuzz ended"
  echo "== fuzz"
  cat "$log/fuzz.txt"
}

# Both builds start at once. The Windows tests are the longest step and wait
# on windows and timers, so the native lane's tests and then the fuzz run run
# at a lower priority beside them: they take the processors the window tests
# leave, and end before them.
windows_lane &
windows=$!
if build build/linux-asan -DKX_SANITIZE=ON; then
  touch "$native_built"
  (renice -n 10 "$BASHPID" >/dev/null; native_lane; fuzz_step)
else
  touch "$native_built"
  (renice -n 10 "$BASHPID" >/dev/null; fuzz_step)
fi
wait "$windows"
wait "$format"
echo "== format"
cat "$log/format.txt"

passed=0; failed=0
for c in "$log"/count-*; do
  read -r f p <"$c"
  failed=$((failed + f)); passed=$((passed + p))
done

# The per-test output above can be long enough to be cut off: repeat what failed.
if [ "$failed" -ne 0 ]; then
  echo "== what failed"
  grep -h -E -A6 ': Failure$|\*\*\*(Failed|Timeout|Exception)|^\[  FAILED  \]|^== build of' "$log"/*.txt | head -200
fi

echo "Timeline: $(paste -sd ';' "$log/timeline.txt"); end at $((SECONDS - start))s"
echo "Tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
