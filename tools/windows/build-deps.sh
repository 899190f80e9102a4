#!/usr/bin/env bash
# Builds, once, everything the Windows program links that Debian does not ship for MinGW:
# SQLite (one shared sqlite3.dll), Qt 6.4.2 (qtbase, qtcharts), libxlsxwriter, libmdb and a
# small iconv for it. The result lives outside the tree in $QINGHE_WINDOWS_CACHE and is reused
# by every later build; each step leaves a stamp, so an interrupted run goes on where it stopped.
#
# Sources come from Debian's archive through a private deb-src list where Debian serves them.
# Qt Charts 6.4.2 and win-iconv are not served there: they are taken from $QINGHE_WINDOWS_SOURCES
# as qtcharts-6.4.2.tar.gz and win-iconv.tar.gz.
set -euo pipefail

CACHE=${QINGHE_WINDOWS_CACHE:-$HOME/.cache/qinghe-windows}
SOURCES=${QINGHE_WINDOWS_SOURCES:-$HOME/qinghe-windows-sources}
JOBS=${JOBS:-2}
QT_VERSION=6.4.2
DEBIAN_MIRROR=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$CACHE/src
BLD=$CACHE/build
QT=$CACHE/qt6
DEPS=$CACHE/deps
STAMPS=$CACHE/stamps
mkdir -p "$SRC" "$BLD" "$QT" "$DEPS" "$STAMPS"

CC=x86_64-w64-mingw32-gcc-posix
CXX=x86_64-w64-mingw32-g++-posix
AR=x86_64-w64-mingw32-ar

log() { printf '[%s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }
done_() { [ -f "$STAMPS/$1" ]; }
stamp() { touch "$STAMPS/$1"; }

missing_source() {
    echo "build-deps: the source of $1 is missing." >&2
    echo "  Put $2 into $SOURCES (or set QINGHE_WINDOWS_SOURCES to the folder holding it)." >&2
    echo "  $3" >&2
    exit 1
}

# A private deb-src list, so that the system's own apt configuration stays as it is.
APT_DIR=$CACHE/apt
apt_src() {
    mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $DEBIAN_MIRROR bookworm main" \
        >"$APT_DIR/sources.list"
    local opts=(-o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache" -o "APT::Sandbox::User=root")
    if [ ! -f "$APT_DIR/updated" ]; then
        apt-get "${opts[@]}" update -qq && touch "$APT_DIR/updated"
    fi
    (cd "$SRC" && apt-get "${opts[@]}" source --download-only -qq "$@")
}

toolchain() {
    cat >"$CACHE/mingw.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $CC)
set(CMAKE_CXX_COMPILER $CXX)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $DEPS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

build_sqlite() {
    done_ sqlite && return
    log "SQLite: source"
    ls "$SRC"/sqlite3_*.orig.tar.* >/dev/null 2>&1 || apt_src sqlite3
    rm -rf "$BLD/sqlite" && mkdir -p "$BLD/sqlite"
    tar -xf "$(ls "$SRC"/sqlite3_*.orig.tar.* | head -n 1)" -C "$BLD/sqlite" --strip-components=1
    log "SQLite: amalgamation and sqlite3.dll"
    (cd "$BLD/sqlite" && mkdir -p host && cd host && ../configure >/dev/null && make -s sqlite3.c >/dev/null)
    local h=$BLD/sqlite/host
    mkdir -p "$DEPS/include" "$DEPS/lib" "$DEPS/bin"
    # The options the Linux build relies on (Debian's library has them), in one shared DLL so
    # that Qt's driver and the program use the same SQLite on the same connection.
    "$CC" -O2 -shared -o "$DEPS/bin/sqlite3.dll" -Wl,--out-implib,"$DEPS/lib/libsqlite3.dll.a" \
        -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_SESSION \
        -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE \
        -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_SECURE_DELETE \
        -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_ENABLE_MATH_FUNCTIONS \
        "-DSQLITE_API=__declspec(dllexport)" "$h/sqlite3.c"
    cp "$h/sqlite3.h" "$h/sqlite3ext.h" "$DEPS/include/"
    stamp sqlite
}

build_qtbase() {
    done_ qtbase && return
    log "qtbase: source"
    ls "$SRC"/qt6-base_${QT_VERSION}*.orig.tar.* >/dev/null 2>&1 || apt_src qt6-base
    local tarball
    tarball=$(ls "$SRC"/qt6-base_${QT_VERSION}*.orig.tar.* | head -n 1)
    if [ ! -f "$BLD/qtbase-src/CMakeLists.txt" ]; then
        rm -rf "$BLD/qtbase-src" && mkdir -p "$BLD/qtbase-src"
        tar -xf "$tarball" -C "$BLD/qtbase-src" --strip-components=1
    fi
    log "qtbase: configure"
    # Only what the program uses; OpenGL stays on because the Windows platform plugin of this
    # Qt version does not compile without it (it is loaded at run time, nothing to ship; Qt
    # Charts then also wants OpenGLWidgets), Direct2D stays on because Gui builds its DirectWrite
    # font engine only with it while PrintSupport links that engine regardless, and tablet
    # events stay off because Debian's tarball lacks wintab.h.
    cmake -G Ninja -S "$BLD/qtbase-src" -B "$BLD/qtbase" \
        -DCMAKE_TOOLCHAIN_FILE="$CACHE/mingw.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_INSTALL_PREFIX="$QT" -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_icu=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_opengl=ON -DFEATURE_direct2d=ON \
        -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF \
        -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
        -DSQLite3_INCLUDE_DIR="$DEPS/include" -DSQLite3_LIBRARY="$DEPS/lib/libsqlite3.dll.a" >"$BLD/qtbase-configure.log" 2>&1 ||
        { tail -40 "$BLD/qtbase-configure.log"; exit 1; }
    log "qtbase: build (the long step, about 35 minutes on two free cores)"
    cmake --build "$BLD/qtbase" -j "$JOBS" >"$BLD/qtbase-build.log" 2>&1 ||
        { tail -40 "$BLD/qtbase-build.log"; exit 1; }
    cmake --install "$BLD/qtbase" >/dev/null
    stamp qtbase
}

build_qtcharts() {
    done_ qtcharts && return
    local tarball=$SOURCES/qtcharts-${QT_VERSION}.tar.gz
    [ -f "$tarball" ] || missing_source "Qt Charts $QT_VERSION" "qtcharts-${QT_VERSION}.tar.gz" \
        "Debian's archive does not serve it; make it from Qt's public qtcharts repository: git archive --prefix=qtcharts-${QT_VERSION}/ -o qtcharts-${QT_VERSION}.tar.gz v${QT_VERSION}"
    rm -rf "$BLD/qtcharts-src" && mkdir -p "$BLD/qtcharts-src"
    tar -xf "$tarball" -C "$BLD/qtcharts-src" --strip-components=1
    log "qtcharts: configure and build"
    cmake -G Ninja -S "$BLD/qtcharts-src" -B "$BLD/qtcharts" \
        -DCMAKE_TOOLCHAIN_FILE="$QT/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        >"$BLD/qtcharts.log" 2>&1 || { tail -40 "$BLD/qtcharts.log"; exit 1; }
    cmake --build "$BLD/qtcharts" -j "$JOBS" >>"$BLD/qtcharts.log" 2>&1 ||
        { tail -40 "$BLD/qtcharts.log"; exit 1; }
    cmake --install "$BLD/qtcharts" >/dev/null
    stamp qtcharts
}

build_xlsxwriter() {
    done_ xlsxwriter && return
    log "libxlsxwriter"
    ls "$SRC"/libxlsxwriter_*.orig.tar.* >/dev/null 2>&1 || apt_src libxlsxwriter
    rm -rf "$BLD/xlsxwriter-src" && mkdir -p "$BLD/xlsxwriter-src"
    tar -xf "$(ls "$SRC"/libxlsxwriter_*.orig.tar.* | head -n 1)" -C "$BLD/xlsxwriter-src" --strip-components=1
    # A static library: the program is its only user, and the DLL count stays small.
    cmake -G Ninja -S "$BLD/xlsxwriter-src" -B "$BLD/xlsxwriter" \
        -DCMAKE_TOOLCHAIN_FILE="$CACHE/mingw.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$DEPS" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
        -DUSE_STATIC_MSVC_RUNTIME=OFF >"$BLD/xlsxwriter.log" 2>&1 ||
        { tail -40 "$BLD/xlsxwriter.log"; exit 1; }
    cmake --build "$BLD/xlsxwriter" -j "$JOBS" >>"$BLD/xlsxwriter.log" 2>&1 ||
        { tail -40 "$BLD/xlsxwriter.log"; exit 1; }
    cmake --install "$BLD/xlsxwriter" >/dev/null
    stamp xlsxwriter
}

build_iconv() {
    done_ iconv && return
    local tarball=$SOURCES/win-iconv.tar.gz
    [ -f "$tarball" ] || missing_source "win-iconv" "win-iconv.tar.gz" \
        "Debian has no MinGW iconv; make it from the public win-iconv repository: git archive --prefix=win-iconv/ -o win-iconv.tar.gz HEAD"
    log "win-iconv"
    rm -rf "$BLD/win-iconv" && mkdir -p "$BLD/win-iconv"
    tar -xf "$tarball" -C "$BLD/win-iconv" --strip-components=1
    (cd "$BLD/win-iconv" && "$CC" -O2 -c win_iconv.c -o win_iconv.o && "$AR" rcs libiconv.a win_iconv.o)
    cp "$BLD/win-iconv/iconv.h" "$DEPS/include/"
    cp "$BLD/win-iconv/libiconv.a" "$DEPS/lib/"
    stamp iconv
}

build_mdb() {
    done_ mdb && return
    local tarball
    tarball=$(ls "$SRC"/mdbtools_1.0.1.orig.tar.* "$SOURCES"/mdbtools_1.0.1.orig.tar.* 2>/dev/null | head -n 1 || true)
    if [ -z "$tarball" ]; then
        log "mdbtools: source from Debian's pool"
        curl -fsSL -o "$SRC/mdbtools_1.0.1.orig.tar.gz" \
            "$DEBIAN_MIRROR/pool/main/m/mdbtools/mdbtools_1.0.1.orig.tar.gz" ||
            missing_source "mdbtools 1.0.1" "mdbtools_1.0.1.orig.tar.gz" \
                "Debian's pool did not serve it; a git archive of the public mdbtools repository at tag v1.0.1 does as well."
        tarball=$SRC/mdbtools_1.0.1.orig.tar.gz
    fi
    log "libmdb"
    rm -rf "$BLD/mdb-src" && mkdir -p "$BLD/mdb-src"
    tar -xf "$tarball" -C "$BLD/mdb-src" --strip-components=1
    "$HERE/build-libmdb.sh" "$BLD/mdb-src" "$BLD/mdb" "$DEPS" "$CC" "$AR"
    stamp mdb
}

log "cache: $CACHE"
toolchain
build_sqlite
build_qtbase
build_qtcharts
build_xlsxwriter
build_iconv
build_mdb
log "all built"
