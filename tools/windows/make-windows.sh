#!/usr/bin/env bash
# Cross-builds the Windows program and packs it: dist/qinghe-<version>-windows-x64-setup.exe
# (NSIS installer) and dist/qinghe-<version>-windows-x64.zip (runs from any folder).
# The Qt-for-Windows cache is built first when missing (tools/windows/build-deps.sh).
# BUILD_DIR: the cross build (default build-windows); TARGETS: what to build there besides the
# program (make check-windows asks for the tests as well).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
CACHE=${QINGHE_WINDOWS_CACHE:-$HOME/.cache/qinghe-windows}
BUILD_DIR=$(realpath -m "${BUILD_DIR:-build-windows}")
JOBS=${JOBS:-2}
DIST=$ROOT/dist
QT=$CACHE/qt6
DEPS=$CACHE/deps
MINGW_GCC=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix | sort -V | tail -n 1)
MINGW_LIB=/usr/x86_64-w64-mingw32/lib
STRIP=x86_64-w64-mingw32-strip
OBJDUMP=x86_64-w64-mingw32-objdump

log() { printf '[%s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }

for stamp in sqlite qtbase qtcharts xlsxwriter iconv mdb; do
    if [ ! -f "$CACHE/stamps/$stamp" ]; then
        log "the Qt-for-Windows cache is incomplete ($stamp): building it (the first time takes about an hour)"
        tools/windows/build-deps.sh
        break
    fi
done

version=$(sed -n 's/^project(qinghe VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    log "configuring $BUILD_DIR"
    # pkg-config finds only the cross-built libraries, never Debian's own.
    PKG_CONFIG_LIBDIR=$DEPS/lib/pkgconfig PKG_CONFIG_PATH= \
        cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$QT/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$ROOT/tools/windows/wine-run.sh" \
        -DQINGHE_TOOLS=OFF >"$BUILD_DIR.configure.log" 2>&1 ||
        { tail -40 "$BUILD_DIR.configure.log"; exit 1; }
fi
log "building the program ${TARGETS:+and $TARGETS}"
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" -j "$JOBS" --target qinghe qinghe-cli ${TARGETS:-}

# The program's folder as installed: the two programs, the DLLs they load (found by reading
# their imports, so nothing is listed by hand), Qt's plugins and translation, the licences.
STAGE=$BUILD_DIR/stage/qinghe
log "staging $STAGE"
rm -rf "$BUILD_DIR/stage" && mkdir -p "$STAGE"
cp "$BUILD_DIR/qinghe.exe" "$BUILD_DIR/qinghe-cli.exe" "$STAGE/"
plugins="platforms/qwindows.dll sqldrivers/qsqlite.dll styles/qwindowsvistastyle.dll
    printsupport/windowsprintersupport.dll"
for p in $plugins; do
    [ -f "$QT/plugins/$p" ] || continue
    mkdir -p "$STAGE/$(dirname "$p")"
    cp "$QT/plugins/$p" "$STAGE/$p"
done
mkdir -p "$STAGE/translations"
cp /usr/share/qt6/translations/qtbase_zh_TW.qm /usr/share/qt6/translations/qt_zh_TW.qm "$STAGE/translations/"
# Plugins beside the program, translations in their folder.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$STAGE/qt.conf"

declare -A seen=()
find_dll() {
    local d
    for d in "$QT/bin" "$DEPS/bin" "$MINGW_GCC" "$MINGW_LIB"; do
        [ -f "$d/$1" ] && { echo "$d/$1"; return; }
    done
}
add_imports() {
    local name path
    for name in $("$OBJDUMP" -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
        [ -n "${seen[${name,,}]:-}" ] && continue
        seen[${name,,}]=1
        path=$(find_dll "$name")
        [ -n "$path" ] || continue # a DLL of Windows itself
        cp "$path" "$STAGE/"
        add_imports "$STAGE/$name"
    done
}
while IFS= read -r -d '' f; do add_imports "$f"; done < <(find "$STAGE" -name '*.exe' -print0 -o -name '*.dll' -print0)
"$STRIP" --strip-unneeded $(find "$STAGE" -name '*.exe' -o -name '*.dll')

mkdir -p "$STAGE/licenses"
cp LICENSE "$STAGE/LICENSE.txt"
cp tools/windows/THIRD-PARTY-NOTICES.txt "$STAGE/licenses/"
lic() { [ -f "$1" ] && cp "$1" "$STAGE/licenses/$2"; }
lic "$CACHE/build/qtbase-src/LICENSES/LGPL-3.0-only.txt" Qt-LGPL-3.0.txt ||
    lic "$CACHE/build/qtbase-src/LICENSE.LGPL3" Qt-LGPL-3.0.txt || true
lic "$CACHE/build/qtbase-src/LICENSES/GPL-3.0-only.txt" Qt-GPL-3.0.txt ||
    lic "$CACHE/build/qtbase-src/LICENSE.GPL3" Qt-GPL-3.0.txt || true
lic "$CACHE/build/xlsxwriter-src/License.txt" libxlsxwriter.txt || true
lic "$CACHE/build/mdb-src/COPYING.LIB" mdbtools-LGPL-2.0.txt || true
lic /usr/share/doc/libz-mingw-w64-dev/copyright zlib.txt || true
lic /usr/share/doc/gcc-mingw-w64-base/copyright mingw-gcc-runtime.txt || true
lic /usr/share/doc/mingw-w64-common/copyright mingw-w64.txt || true
lic "$CACHE/build/win-iconv/readme.txt" win-iconv.txt || true

mkdir -p "$DIST"
zip_name=qinghe-$version-windows-x64.zip
setup_name=qinghe-$version-windows-x64-setup.exe
log "zip: dist/$zip_name"
rm -f "$DIST/$zip_name"
(cd "$BUILD_DIR/stage" && zip -qr -9 "$DIST/$zip_name" qinghe)

log "installer: dist/$setup_name"
# The installer's file lists come from the staged folder, so that the uninstaller removes
# exactly what was installed and nothing else (never the books in the data folder).
lists=$BUILD_DIR/nsis
rm -rf "$lists" && mkdir -p "$lists"
(
    cd "$STAGE"
    find . -type d | sort | while read -r d; do
        d=${d#./}
        [ "$d" = . ] && win='$INSTDIR' || win="\$INSTDIR\\${d//\//\\}"
        echo "SetOutPath \"$win\""
        find "./$d" -maxdepth 1 -type f | sort | while read -r f; do
            echo "File \"$STAGE/${f#./}\""
        done
    done >"$lists/install.nsh"
    find . -type f | sort | while read -r f; do
        f=${f#./}
        echo "Delete \"\$INSTDIR\\${f//\//\\}\""
    done >"$lists/uninstall.nsh"
    find . -mindepth 1 -type d | sort -r | while read -r d; do
        d=${d#./}
        echo "RMDir \"\$INSTDIR\\${d//\//\\}\""
    done >>"$lists/uninstall.nsh"
)
sed -i 's|File "\([^"]*\)/\./|File "\1/|' "$lists/install.nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DLISTS="$lists" -DROOT="$ROOT" \
    -DOUTFILE="$DIST/$setup_name" tools/windows/installer.nsi
ls -l "$DIST/$setup_name" "$DIST/$zip_name"
