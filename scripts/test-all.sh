#!/usr/bin/env bash
# Builds every lane and runs every test: native, native under ASan and UBSan, the
# concurrency tests under TSan, the same tests under Wine, then the fuzz targets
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

gtest_lane() {  # name, then the command
  local name=$1; shift
  note "$name"
  "$@" --gtest_brief=1 --gtest_output="json:$results/$name.json" || status=1
  [ -f "$results/$name.json" ] || missing "$name"
}

for lane in native asan tsan win32 fuzz; do
  note "build $lane"
  scripts/build.sh "$lane" || { missing "build-$lane"; }
done

gtest_lane native build/native/zorvelix_tests
gtest_lane native-asan-ubsan build/asan/zorvelix_tests
# The concurrency tests under ThreadSanitizer, which some kernels let run only without address randomisation.
tsan=(build/tsan/zorvelix_tests)
"${tsan[@]}" --gtest_list_tests >/dev/null 2>&1 || tsan=(setarch "$(uname -m)" -R "${tsan[@]}")
gtest_lane native-tsan "${tsan[@]}" --gtest_filter='Concurrency*'
gtest_lane wine scripts/wine.sh build/win32/zorvelix_tests.exe
# zorvelix.dll end to end: the test host loads it and a virtual controller drives it.
gtest_lane wine-host scripts/wine.sh build/win32/zorvelix_testhost.exe

for target in build/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  note "fuzz $name ($FUZZ_RUNS runs)"
  work="build/fuzz-corpus/$name"
  mkdir -p "$work"
  if "$target" -runs="$FUZZ_RUNS" -max_len=2048 -seed=1 -artifact_prefix=build/ "$work" "fuzz/corpus/$name" >"build/$name.log" 2>&1; then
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
