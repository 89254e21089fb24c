#!/usr/bin/env bash
# Configures and builds one lane: scripts/build.sh native|asan|tsan|win32|fuzz|bench [target...]
# (only the targets named, when some are)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
lane=$1
shift
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
mkdir -p build
jobs=${ZV_JOBS:-$(nproc)}  # ZV_JOBS: fewer when other builds share the machine
case "$lane" in
  native) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) args=(-DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=address,undefined
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  tsan) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=thread
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  win32) args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake) ;;
  fuzz) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON -DZV_SANITIZE=address,undefined
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  bench) args=(-DCMAKE_BUILD_TYPE=Release -DZV_BENCH=ON) ;;
  *) echo "unknown lane $lane" >&2; exit 2 ;;
esac
# A build folder configured with other settings (another compiler, say) is made anew:
# CMake would keep the compiler it found first.
settings="${args[*]}"
if [ -f "build/$lane/build.ninja" ] && [ "$(cat "build/$lane/lane-settings" 2>/dev/null)" != "$settings" ]; then
  rm -rf "build/$lane"
fi
if [ ! -f "build/$lane/build.ninja" ]; then
  cmake -S . -B "build/$lane" -G Ninja "${args[@]}" >"build/$lane.configure.log" 2>&1 ||
    { cat "build/$lane.configure.log"; exit 1; }
  echo "$settings" >"build/$lane/lane-settings"
fi
cmake --build "build/$lane" -j "$jobs" "${targets[@]}" >"build/$lane.build.log" 2>&1 || { tail -60 "build/$lane.build.log"; exit 1; }
