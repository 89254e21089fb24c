#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's private prefix, with an X
# server of its own so windows and dialogs can be created: scripts/wine.sh prog.exe args...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
# Quiet, but the heap fills what is freed and checks it: a block used after it was
# freed (a unit deleted while its dialog still runs) faults at once instead of going
# on with what was left there.
export WINEDEBUG="${WINEDEBUG:--all,warn+heap}"
export WINEARCH=win32

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  xvfb-run -a sh -c 'wineboot -i >/dev/null 2>&1; wineserver -w'
fi
"$root/scripts/wine-prefix.sh" || exit 1
# The server must not outlive its X display, or the next run's windows would fail.
# ZV_SCREEN (for example 1280x1024x24) sets the X server's screen.
screen=()
[ -n "${ZV_SCREEN:-}" ] && screen=(-s "-screen 0 $ZV_SCREEN")
xvfb-run -a "${screen[@]}" sh -c 'wine "$@"; rc=$?; wineserver -k 2>/dev/null; exit $rc' wine-run "$@" \
  2> >(grep -v 'X connection to' >&2)
