#!/usr/bin/env bash
# Prepares the private Wine prefix for our programs; scripts/wine.sh calls it
# before every run. Idempotent, and quick once done.
# - CLSID_DirectInput8 is served by our virtual controller, build/win32/zvjoy.dll:
#   CoCreateInstance in programs run here gets our DirectInput. Wine 8 reads
#   in-process servers from the machine's classes only (a per-user entry is not
#   seen), so the prefix's own entry is pointed at our DLL; Wine's dinput8.dll
#   itself is left as it is.
# - Y: is a second drive letter for C:.
# - A crashing program prints Wine's backtrace and ends, instead of waiting on
#   the debugger's crash dialog, so a crash fails the run rather than hanging it.
# - Windows are not left to a window manager: Xvfb has none, and Wine waits 2 s for
#   one on every window it hides or destroys. Wine draws the frames and captions.
# - Japanese texts: the dialogs' font and the caption and menu font are linked to
#   IPA P Gothic (fonts-ipafont-gothic), so no character is drawn as a box.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win32

# Y: is C: under a second drive letter, as subst or a mapped drive gives one: the tests
# spell one file two ways with it.
ln -sfn ../drive_c "$WINEPREFIX/dosdevices/y:"

dll="$root/build/win32/zvjoy.dll"
stamp="$WINEPREFIX/zvjoy-prefix.stamp"
# A new Wine brings the prefix up to date on its first start, rewriting the
# registrations: then this is done again, after that update.
want="$dll $(wine --version) unmanaged fonts"
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && exit 0

key='HKLM\Software\Classes\CLSID\{25E609E4-B259-11CF-BFC7-444553540000}\InprocServer32'
server=$(winepath -w "$dll")
wine reg add "$key" /ve /d "$server" /f >/dev/null
wine reg add "$key" /v ThreadingModel /d Both /f >/dev/null
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f >/dev/null
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v Tahoma \
  /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null
# The registry is on disk once the server has gone; the next run starts its own.
wineserver -w
echo "$want" >"$stamp"
