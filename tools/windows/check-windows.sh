#!/usr/bin/env bash
# Proves the Windows program under Wine: builds it (and the Qt cache first if missing), runs
# the test suite cross-built under Wine, installs the installer silently into a fresh Wine
# prefix, sees the installed program's window 「請選擇帳本」 under Xvfb and openbox, converts an
# old CDB.dat with qinghe-cli.exe, uninstalls silently and finds the data folder still there.
# Every step is printed with its time and has a time limit. The last line is the Windows tests'
# summary: "windows: N passed, M failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-windows}")
CACHE=${QINGHE_WINDOWS_CACHE:-$HOME/.cache/qinghe-windows}
JOBS=${JOBS:-2}
WORK=$BUILD_DIR/check
APP='青禾理財簿'
passed=0
failed=0
start_all=$(date +%s)

summary() {
    echo "windows: $passed passed, $failed failed"
}

# step <name> <limit> <command...>: runs one step under a time limit, printing its time.
step() {
    local name=$1 limit=$2
    shift 2
    local t0 rc
    t0=$(date +%s)
    echo "== $name (limit $limit)"
    timeout --signal=TERM --kill-after=30 "$limit" bash -c "$*"
    rc=$?
    echo "== $name: $(($(date +%s) - t0)) s, exit $rc"
    if [ -f "$WORK/test-counts" ]; then
        read -r p f <"$WORK/test-counts"
        passed=$((passed + p))
        failed=$((failed + f))
        rm -f "$WORK/test-counts"
    fi
    if ((rc != 0)); then
        ((rc == 124)) && echo "check-windows: $name took longer than $limit"
        echo "check-windows: failed at: $name"
        failed=$((failed + 1))
        summary
        exit 1
    fi
}

build() {
    TARGETS=all BUILD_DIR=$BUILD_DIR JOBS=$JOBS tools/windows/make-windows.sh
}

tests() {
    local log=$BUILD_DIR/ctest-windows.log
    # One Wine prefix for the suite, started once before the tests share it.
    export QINGHE_WINEPREFIX=$WORK/test-prefix
    tools/windows/wine-run.sh cmd /c exit 0 >/dev/null 2>&1
    (cd "$BUILD_DIR" && ctest -j "$JOBS" --output-on-failure --timeout 600) 2>&1 | tee "$log"
    local line p f
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    [ -n "$line" ] || return 1
    f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    p=$(($(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line") - f))
    echo "$p $f" >"$WORK/test-counts"
    ((f == 0))
}

export WINEDEBUG=-all
PREFIX=$WORK/prefix
export WINEPREFIX=$PREFIX
fresh_prefix() {
    rm -rf "$PREFIX" && mkdir -p "$PREFIX"
    WINEPREFIX=$PREFIX WINEDLLOVERRIDES=mscoree,mshtml= wineboot -i >/dev/null 2>&1
    WINEPREFIX=$PREFIX wineserver -w
}

setup_exe() { ls "$ROOT"/dist/qinghe-*-windows-x64-setup.exe | sort -V | tail -n 1; }
installed() { echo "$PREFIX/drive_c/Program Files/$APP"; }

install_silently() {
    WINEPREFIX=$PREFIX wine "$(setup_exe)" /S && WINEPREFIX=$PREFIX wineserver -w
    local dir
    dir=$(installed)
    for f in qinghe.exe qinghe-cli.exe uninstall.exe qt.conf platforms/qwindows.dll sqldrivers/qsqlite.dll; do
        [ -f "$dir/$f" ] || { echo "not installed: $dir/$f"; return 1; }
    done
    ls "$PREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/$APP.lnk" >/dev/null || return 1
}

window_appears() {
    xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
        openbox >/dev/null 2>&1 &
        sleep 1
        wine "$1/qinghe.exe" >/dev/null 2>&1 &
        for i in $(seq 1 90); do
            if xdotool search --name "^請選擇帳本$" >/dev/null 2>&1; then
                echo "window 請選擇帳本 seen after $i s"
                wineserver -k
                exit 0
            fi
            sleep 1
        done
        echo "no window 請選擇帳本 within 90 s"
        wineserver -k
        exit 1' window "$(installed)"
}

convert_old_books() {
    local dir=$WORK/convert
    rm -rf "$dir" && mkdir -p "$dir/old"
    /usr/bin/python3 tools/windows/old-books.py "$dir/old/CDB.dat" 40 || return 1
    WINEPREFIX=$PREFIX wine "$(installed)/qinghe-cli.exe" --convert "Z:${dir//\//\\}\\old\\CDB.dat" \
        --data-dir "Z:${dir//\//\\}\\data" >"$dir/out.txt" 2>"$dir/err.txt"
    local rc=$?
    cat "$dir/out.txt"
    ((rc == 0)) || { echo "qinghe-cli.exe --convert: exit $rc"; cat "$dir/err.txt"; return 1; }
    local count
    count=$(/usr/bin/python3 -c 'import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM 記帳本").fetchone()[0])' "$dir/data/CDB.dat") || return 1
    echo "entries converted: $count of 40"
    [ "$count" = 40 ]
}

uninstall_silently() {
    local dir data
    dir=$(installed)
    data=$PREFIX/drive_c/users/$USER/AppData/Roaming/qinghe
    [ -d "$data" ] || data=$(find "$PREFIX/drive_c/users" -maxdepth 4 -type d -name qinghe -path '*Roaming*' | head -n 1)
    [ -n "$data" ] && [ -d "$data" ] || { echo "the program made no data folder"; return 1; }
    local before
    before=$(find "$data" -type f | sort | xargs -r md5sum)
    # _? runs the uninstaller in place, so that Wine waits for it.
    WINEPREFIX=$PREFIX wine "$dir/uninstall.exe" /S "_?=C:\\Program Files\\$APP" && WINEPREFIX=$PREFIX wineserver -w
    [ ! -f "$dir/qinghe.exe" ] || { echo "qinghe.exe is still installed"; return 1; }
    [ -d "$data" ] || { echo "the data folder is gone"; return 1; }
    [ "$before" = "$(find "$data" -type f | sort | xargs -r md5sum)" ] ||
        { echo "the data folder changed"; return 1; }
    echo "data folder kept: ${data#$PREFIX/}"
}

mkdir -p "$WORK"
export ROOT BUILD_DIR CACHE JOBS WORK APP PREFIX
export -f build tests fresh_prefix setup_exe installed install_silently window_appears \
    convert_old_books uninstall_silently
if [ -f "$CACHE/stamps/mdb" ]; then build_limit=60m; else build_limit=150m; fi
step "build the Windows program and installer" $build_limit build
step "test suite under Wine" 60m tests
step "fresh Wine prefix" 5m fresh_prefix
step "install silently (/S)" 5m install_silently
step "the installed program shows 請選擇帳本" 3m window_appears
step "qinghe-cli.exe --convert an old CDB.dat" 5m convert_old_books
step "uninstall silently, data folder kept" 5m uninstall_silently
passed=$((passed + 5))
echo "== check-windows: $(($(date +%s) - start_all)) s in all"
summary
