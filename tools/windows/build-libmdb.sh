#!/usr/bin/env bash
# Cross-builds libmdb (the reader of Access files, from mdbtools) as a static library for
# MinGW, without GLib (mdbtools' own small stand-in) and with iconv for its text decoding:
# without iconv, libmdb decodes Jet 4 text through a UTF-8 C locale that MinGW's default C
# runtime lacks, and Chinese text comes out empty. mdbtools' autotools are not needed for
# the library alone: its two generated headers are written here.
# Usage: build-libmdb.sh <mdbtools source> <build folder> <install prefix> <cc> <ar>
set -euo pipefail
src=$1 bld=$2 prefix=$3 cc=$4 ar=$5
version=$(sed -n 's/^AC_INIT(\[mdbtools\],\[\([^]]*\)\].*/\1/p' "$src/configure.ac")
[ -n "$version" ] || version=1.0.1

rm -rf "$bld" && mkdir -p "$bld/include"
sed -e 's/@HAVE_ICONV_H@/1/' -e 's/@HAVE_XLOCALE_H@/0/' \
    -e 's/@GLIB_INCLUDE_HEADER@/mdbfakeglib.h/' -e 's/@LOCALE_T@/_locale_t/' \
    "$src/include/mdbtools.h.in" >"$bld/include/mdbtools.h"
sed -e 's/@PACKAGE@/mdbtools/' -e "s/@VERSION@/$version/g" \
    "$src/include/mdbver.h.in" >"$bld/include/mdbver.h"
cp "$src/include/mdbfakeglib.h" "$src/include/mdbprivate.h" "$bld/include/"

sources="catalog file table data dump backend money sargs index like write stats map props
    worktable options iconv version rc4 fakeglib"
objects=()
for s in $sources; do
    "$cc" -O2 -DHAVE_ICONV -DTLS=_Thread_local -DICONV_CONST= -I"$bld/include" -I"$prefix/include" -c "$src/src/libmdb/$s.c" \
        -o "$bld/$s.o"
    objects+=("$bld/$s.o")
done
"$ar" rcs "$bld/libmdb.a" "${objects[@]}"

mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
cp "$bld/include/mdbtools.h" "$bld/include/mdbver.h" "$bld/include/mdbfakeglib.h" "$prefix/include/"
cp "$bld/libmdb.a" "$prefix/lib/"
cat >"$prefix/lib/pkgconfig/libmdb.pc" <<PC
prefix=$prefix
Name: libmdb
Description: mdbtools' Access file reader (static, MinGW, win-iconv)
Version: $version
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lmdb -liconv
PC
