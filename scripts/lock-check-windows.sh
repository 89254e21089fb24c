#!/usr/bin/env bash
# The engine lock checked in the sources only the Windows build compiles (the window
# framework, the dialogs, the unit's menu): the clang lanes build the shared sources
# with -Wthread-safety, and these go through the same analysis here, parsed by clang
# for the i686 mingw-w64 target against that toolchain's headers. Nothing is built.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cxx=$(ls -d /usr/lib/gcc/i686-w64-mingw32/*-posix/include/c++ 2>/dev/null | head -1)
[ -n "$cxx" ] || { echo "lock-check-windows: no i686-w64-mingw32 posix C++ headers" >&2; exit 1; }
sources=$(sed -n '/^set(ZV_WINDOWS_SOURCES/,/^)/p' CMakeLists.txt | grep -o '[A-Za-z0-9_/]*\.cpp')
[ -n "$sources" ] || { echo "lock-check-windows: no ZV_WINDOWS_SOURCES in CMakeLists.txt" >&2; exit 1; }
# The Windows build's own definitions, as CMakeLists.txt gives them to every source.
defines=$(sed -n '/^  add_compile_definitions(/,/)/p' CMakeLists.txt | tr -s ' ()' '\n' |
  grep -E '^[A-Z_][A-Z0-9_]*(=[0-9A-Za-z]+)?$' | sed 's/^/-D/')
[ -n "$defines" ] || { echo "lock-check-windows: no add_compile_definitions in CMakeLists.txt" >&2; exit 1; }
status=0
checked=0
for source in $sources; do
  if ! clang++ --target=i686-w64-mingw32 -std=c++17 -fsyntax-only -Wthread-safety -Werror=thread-safety \
      -nostdinc++ -isystem "$cxx" -isystem "$cxx/i686-w64-mingw32" -isystem "$cxx/backward" -I. \
      $defines "$source"; then
    status=1
  fi
  checked=$((checked + 1))
done
echo "lock-check-windows: $checked Windows sources checked"
exit $status
