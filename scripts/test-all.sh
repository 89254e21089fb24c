#!/usr/bin/env bash
# Builds every lane and runs every test: native, native under ASan and UBSan, the
# tests whose threads meet under TSan (checking first that the instrumented lanes
# instrumented the product), the same tests under Wine, then the fuzz targets
# briefly. Ends with one line, "N passed, N failed", and a non-zero exit on any failure.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mkdir -p build
results=build/results
rm -rf "$results"
mkdir -p "$results"
status=0
FUZZ_RUNS=${FUZZ_RUNS:-200000}

note() { printf '\n== %s\n' "$*"; }
missing() {  # a lane that could not run still counts as a failure
  echo "failed" >"$results/$1.result"
  status=1
}

# A test that hangs (a wait that never ends) fails its lane instead of holding the run.
LANE_TIMEOUT=${LANE_TIMEOUT:-900}

# A lane whose build failed fails: the binaries an earlier build left there are not run,
# so none of their results can count.
declare -A unbuilt=()
built() {  # lane: whether its build of this run succeeded
  [ -z "${unbuilt[$1]:-}" ]
}

gtest_lane() {  # name, the lane that builds it, then the command
  local name=$1 lane=$2; shift 2
  note "$name"
  if ! built "$lane"; then
    echo "not run: the $lane build failed"
    missing "$name"
    return
  fi
  if ! timeout -k 20 "$LANE_TIMEOUT" "$@" --gtest_brief=1 --gtest_output="json:$results/$name.json"; then
    # Every test passed, yet the program failed: a sanitizer's report (ThreadSanitizer
    # goes on after one and exits 66), a leak, a crash at exit. That is a failure too.
    [ "$(grep -m1 -o '"failures": [0-9]*' "$results/$name.json" 2>/dev/null)" = '"failures": 0' ] &&
      missing "$name-exit"
    status=1
  fi
  [ -f "$results/$name.json" ] || missing "$name"
}

for lane in native asan tsan win32 fuzz; do
  note "build $lane"
  scripts/build.sh "$lane" || { missing "build-$lane"; unbuilt[$lane]=1; }
done

# The instrumented lanes must have instrumented the product itself, not only the tests.
instrumented() {  # lane, then the runtimes its product must refer to
  local lane=$1; shift
  note "instrumented $lane"
  if built "$lane" && python3 scripts/instrumented.py "build/$lane" "$@"; then
    echo ok >"$results/instrumented-$lane.result"
  else
    missing "instrumented-$lane"
  fi
}
instrumented asan --each __asan_ --some __ubsan_handle_
instrumented tsan --each __tsan_
instrumented fuzz --each __asan_ --each __sanitizer_cov_ --some __ubsan_handle_
# The engine lock in the sources only the Windows build compiles, checked as the clang
# lanes check the rest.
note "lock-check-windows"
if scripts/lock-check-windows.sh; then
  echo ok >"$results/lock-check-windows.result"
else
  missing "lock-check-windows"
fi

gtest_lane native native build/native/zorvelix_tests
gtest_lane native-asan-ubsan asan build/asan/zorvelix_tests
# The tests whose threads meet, under ThreadSanitizer, which some kernels let run only
# without address randomisation.
tsan=(build/tsan/zorvelix_thread_tests)
"${tsan[@]}" --gtest_list_tests >/dev/null 2>&1 || tsan=(setarch "$(uname -m)" -R "${tsan[@]}")
gtest_lane native-tsan tsan "${tsan[@]}"
gtest_lane wine win32 scripts/wine.sh build/win32/zorvelix_tests.exe
# zorvelix.dll end to end: the test host loads it and a virtual controller drives it.
gtest_lane wine-host win32 scripts/wine.sh build/win32/zorvelix_testhost.exe

# The release zip, checked as a user unpacks it, then built again from a copy of the
# sources in a folder of another name: the two must be the same bytes.
step() {  # name, then the command; its output goes to build/<name>.log
  local name=$1; shift
  note "$name"
  if "$@" >"build/$name.log" 2>&1; then
    echo ok >"$results/$name.result"
    tail -12 "build/$name.log"
  else
    echo failed >"$results/$name.result"
    tail -40 "build/$name.log"
    status=1
  fi
}
step release scripts/release.sh
step release-reproducible scripts/reproducible.sh

# Longest input per target: a settings file with its extension block (and room for a
# later layout's longer body) runs past what the other targets need.
max_len() { [ "$1" = settings_fuzz ] && echo 4096 || echo 2048; }
fuzz_targets=(build/fuzz/*_fuzz)
built fuzz || { missing "fuzz"; fuzz_targets=(); }
for target in "${fuzz_targets[@]}"; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  note "fuzz $name ($FUZZ_RUNS runs)"
  work="build/fuzz-corpus/$name"
  mkdir -p "$work"
  if "$target" -runs="$FUZZ_RUNS" -max_len="$(max_len "$name")" -seed=1 -artifact_prefix=build/ "$work" "fuzz/corpus/$name" >"build/$name.log" 2>&1; then
    echo ok >"$results/fuzz-$name.result"
    tail -1 "build/$name.log"
  else
    echo failed >"$results/fuzz-$name.result"
    tail -40 "build/$name.log"
    status=1
  fi
done

note "summary"
python3 scripts/summarize.py "$results" || status=1
exit $status
