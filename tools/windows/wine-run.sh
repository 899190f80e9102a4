#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, finding the Qt and MinGW DLLs where the build
# left them: used by CTest for the Windows tests and by make check-windows.
# QINGHE_WINEPREFIX: the Wine prefix (made on first use); QINGHE_WINDOWS_CACHE: the Qt cache.
set -euo pipefail
cache=${QINGHE_WINDOWS_CACHE:-$HOME/.cache/qinghe-windows}
export WINEPREFIX=${QINGHE_WINEPREFIX:-${WINEPREFIX:-$HOME/.cache/qinghe-windows/wineprefix}}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
gcc_dir=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix | sort -V | tail -n 1)
# Wine reads WINEPATH as Windows paths; Z: is the Unix root.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export WINEPATH="$(winpath "$cache/qt6/bin");$(winpath "$cache/deps/bin");$(winpath "$gcc_dir");$(winpath /usr/x86_64-w64-mingw32/lib)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    # One wine server for the prefix's first start, so that parallel tests do not race it.
    flock "$WINEPREFIX/.init.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1'
fi
exec wine "$@"
