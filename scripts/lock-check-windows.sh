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
# The sources and each one's definitions as the Windows build compiles them (its
# compile_commands.json beside the native lane's: configure both lanes first).
listing=$(python3 scripts/lanes.py windows-sources) || exit 1
[ -n "$listing" ] || { echo "lock-check-windows: the win32 lane compiles no Windows-only sources" >&2; exit 1; }
status=0
checked=0
while IFS=$'\t' read -r source flags; do
  eval "flags=($flags)"
  if ! clang++ --target=i686-w64-mingw32 -fsyntax-only -Wthread-safety -Werror=thread-safety \
      -nostdinc++ -isystem "$cxx" -isystem "$cxx/i686-w64-mingw32" -isystem "$cxx/backward" \
      "${flags[@]}" "$source"; then
    status=1
  fi
  checked=$((checked + 1))
done <<<"$listing"
echo "lock-check-windows: $checked Windows sources checked"
exit $status
