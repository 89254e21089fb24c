#!/usr/bin/env bash
# Runs every fuzz target for as long as asked: scripts/fuzz.sh SECONDS (default 60 each).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
scripts/build.sh fuzz
# Longest input per target: a settings file with its extension block (and room for a
# later layout's longer body) runs past what the other targets need.
max_len() { [ "$1" = settings_fuzz ] && echo 4096 || echo 2048; }
for target in build/fuzz/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "build/fuzz-corpus/$name"
  echo "== $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len="$(max_len "$name")" -artifact_prefix=build/ "build/fuzz-corpus/$name" "fuzz/corpus/$name"
done
