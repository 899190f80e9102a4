#!/usr/bin/env python3
"""Writes a small Microsoft Jet database (Access 2000 "Jet 4", or Access 97 "Jet 3")
from a JSON description, so that the tests can make the old program's CDB.dat files.

    python3 jetwriter.py SPEC.json OUT.mdb
    import jetwriter; jetwriter.write(spec, path)

SPEC: {"version": 4, "tables": [{"name": ..., "columns": [{"name": ..., "type": ...,
"size": N}], "rows": [[...], ...]}]}. Types: bool, byte, int, long, currency, double,
datetime, text (size in characters), memo. Values: null, numbers, true/false, dates as
"yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss".

Only what a reader needs to list and read plain tables is written: the database page,
the catalog MSysObjects on page 2, one definition page per table (no indexes), inline
usage maps, data pages and long-value pages for long memos. Text is stored as plain
UCS-2 (Jet 4) or in the code page given by "charset" (Jet 3, default cp950). A text or
memo value given as {"hex": "A4FDFA40"} is stored as exactly those bytes: text a code page
cannot write, such as Big5's user-defined characters, or damaged text.

Damaged files, for the tests of what a reader does with them: a table's "damage" lists any of
"empty_usage_map" (a usage map of length 0), "unclosed" (a stored row count of 0, as the
engine leaves it when it was not closed), "unreadable_row" (one more row slot whose bytes are
no row); a memo value {"loop": true} is a long value whose chain points to itself.
"""

import datetime
import decimal
import functools
import json
import struct
import sys

# RC4 key that masks the database page's header (the reader unmasks it the same way).
_HEADER_KEY = struct.pack("<I", 0x6B39DAC7)

_TYPE_CODES = {
    "bool": 0x01,
    "byte": 0x02,
    "int": 0x03,
    "long": 0x04,
    "currency": 0x05,
    "double": 0x07,
    "datetime": 0x08,
    "text": 0x0A,
    "ole": 0x0B,
    "memo": 0x0C,
}
_FIXED_SIZES = {"bool": 0, "byte": 1, "int": 2, "long": 4, "currency": 8, "double": 8, "datetime": 8}

_EPOCH = datetime.datetime(1899, 12, 30)
_MEMO_INLINE_MAX = 1024  # longer memo values go to long-value pages
_MAX_ROWS_PER_PAGE = 255  # row numbers in page pointers are one byte


class JetWriteError(ValueError):
    pass


def raw_bytes(value):
    """VALUE with every {"hex": ...} in it (in lists and tuples too) turned into its bytes."""
    if isinstance(value, dict) and set(value) == {"hex"}:
        try:
            return bytes.fromhex(value["hex"])
        except (TypeError, ValueError) as e:
            raise JetWriteError("%r is not a hex text" % (value["hex"],)) from e
    if isinstance(value, (list, tuple)):
        return [raw_bytes(v) for v in value]
    return value


def _rc4(key, data):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) & 0xFF
        state[i], state[j] = state[j], state[i]
    out = bytearray(data)
    x = y = 0
    for n in range(len(out)):
        x = (x + 1) & 0xFF
        y = (y + state[x]) & 0xFF
        state[x], state[y] = state[y], state[x]
        out[n] ^= state[(state[x] + state[y]) & 0xFF]
    return bytes(out)


class _Format:
    """The layout constants that differ between Jet 3 and Jet 4."""

    def __init__(self, version, charset):
        if version not in (3, 4):
            raise JetWriteError("version must be 3 or 4, not %r" % (version,))
        self.jet4 = version == 4
        self.page_size = 4096 if self.jet4 else 2048
        self.row_count_offset = 0x0C if self.jet4 else 0x08
        self.masked_header = 128 if self.jet4 else 126
        self.charset = charset

    def text(self, value):
        if self.jet4:
            return value.encode("utf-16-le")
        try:
            return value.encode(self.charset)
        except UnicodeEncodeError as e:
            raise JetWriteError("%r cannot be stored in %s" % (value[:40], self.charset)) from e

    def max_row(self):
        # one row alone on a page, with its offset entry
        return self.page_size - self.row_count_offset - 4


@functools.lru_cache(maxsize=65536)
def _parse_days(value):
    for pattern in ("%Y-%m-%d", "%Y-%m-%d %H:%M:%S"):
        try:
            moment = datetime.datetime.strptime(value, pattern)
            break
        except ValueError:
            continue
    else:
        raise JetWriteError("date %r is not yyyy-MM-dd[ hh:mm:ss]" % (value,))
    delta = moment - _EPOCH
    return delta.days + delta.seconds / 86400.0


def _days(value):
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return float(value)
    if not isinstance(value, str):
        raise JetWriteError("date expected, got %r" % (value,))
    return _parse_days(value)


class _Column:
    def __init__(self, spec, number, fmt):
        self.name = spec["name"]
        self.kind = spec["type"]
        if self.kind not in _TYPE_CODES:
            raise JetWriteError("column %s: unknown type %r" % (self.name, self.kind))
        self.code = _TYPE_CODES[self.kind]
        self.number = number
        self.fixed = self.kind in _FIXED_SIZES
        if self.kind == "text":
            self.chars = int(spec.get("size", 50))
            if not 1 <= self.chars <= 255:
                raise JetWriteError("column %s: text size must be 1..255" % self.name)
            self.size = self.chars * 2 if fmt.jet4 else self.chars
        elif self.fixed:
            self.size = _FIXED_SIZES[self.kind]
        else:
            self.size = 0
        self.fixed_offset = 0
        self.var_index = 0


class _PageFile:
    """Pages by number; a page is a bytearray of the page size."""

    def __init__(self, fmt):
        self.fmt = fmt
        self.pages = []

    def new(self):
        self.pages.append(bytearray(self.fmt.page_size))
        return len(self.pages) - 1


class _RowPages:
    """Fills pages of one kind (a table's data, or long values) with rows from the end
    of each page towards its header, as the format stores them."""

    def __init__(self, pages, owner):
        self.pages = pages
        self.fmt = pages.fmt
        self.owner = owner  # 4 bytes after the page type: the table's page or b"LVAL"
        self.numbers = []
        self.current = None
        self.count = 0
        self.low = 0

    def _start_page(self):
        number = self.pages.new()
        page = self.pages.pages[number]
        page[0] = 0x01
        page[1] = 0x01
        page[4:8] = self.owner
        self.numbers.append(number)
        self.current = page
        self.count = 0
        self.low = self.fmt.page_size
        self._finish()
        return number

    def _finish(self):
        rco = self.fmt.row_count_offset
        free = self.low - (rco + 2 + 2 * self.count)
        struct.pack_into("<H", self.current, 2, free)
        struct.pack_into("<H", self.current, rco, self.count)

    def free(self):
        if self.current is None:
            return -1
        return self.low - (self.fmt.row_count_offset + 2 + 2 * (self.count + 1))

    def add(self, row):
        """Stores one row; returns its pointer: page number << 8 | row number."""
        if len(row) > self.fmt.max_row():
            raise JetWriteError("a row of %d bytes does not fit on a page" % len(row))
        if self.current is None or self.free() < len(row) or self.count >= _MAX_ROWS_PER_PAGE:
            self._start_page()
        start = self.low - len(row)
        self.current[start : self.low] = row
        struct.pack_into("<H", self.current, self.fmt.row_count_offset + 2 + 2 * self.count, start)
        self.low = start
        self.count += 1
        self._finish()
        return (self.numbers[-1] << 8) | (self.count - 1)

    def ensure_page(self):
        if self.current is None:
            self._start_page()


class _Table:
    def __init__(self, spec, fmt, system=False):
        self.name = spec["name"]
        self.system = system
        self.fmt = fmt
        self.columns = [_Column(c, i, fmt) for i, c in enumerate(spec["columns"])]
        if not self.columns:
            raise JetWriteError("table %s has no columns" % self.name)
        if len({c.name for c in self.columns}) != len(self.columns):
            raise JetWriteError("table %s repeats a column name" % self.name)
        offset = 0
        var = 0
        for c in self.columns:
            if c.fixed:
                c.fixed_offset = offset
                offset += c.size
            else:
                c.var_index = var
                var += 1
        self.fixed_size = offset
        self.var_count = var
        self.rows = spec.get("rows", [])
        self.damage = set(spec.get("damage", []))
        unknown = self.damage - {"empty_usage_map", "unclosed", "unreadable_row"}
        if unknown:
            raise JetWriteError("table %s: unknown damage %s" % (self.name, ", ".join(sorted(unknown))))
        self.tdef_page = 0
        self.data = None
        self.map_pointer = 0
        self.free_map_pointer = 0

    # --- values -------------------------------------------------------------------------

    def _fixed_value(self, column, value, buffer):
        kind = column.kind
        off = column.fixed_offset
        try:
            if kind == "byte":
                struct.pack_into("<B", buffer, off, int(value))
            elif kind == "int":
                struct.pack_into("<h", buffer, off, int(value))
            elif kind == "long":
                struct.pack_into("<i", buffer, off, int(value))
            elif kind == "currency":
                scaled = decimal.Decimal(str(value)) * 10000
                struct.pack_into("<q", buffer, off, int(scaled.to_integral_value(decimal.ROUND_HALF_UP)))
            elif kind == "double":
                struct.pack_into("<d", buffer, off, float(value))
            elif kind == "datetime":
                struct.pack_into("<d", buffer, off, _days(value))
        except (struct.error, TypeError, ValueError, decimal.InvalidOperation) as e:
            raise JetWriteError("%s.%s: %r is not a %s value" % (self.name, column.name, value, kind)) from e

    def _long_value(self, column, value, lval):
        """The 12-byte header of a memo or long binary value, with the value itself when
        it is short; longer values go to long-value pages."""
        if isinstance(value, dict) and value.get("loop"):
            pointer = lval.add(b"\0\0\0\0")
            page = lval.pages.pages[pointer >> 8]
            slot = self.fmt.row_count_offset + 2 + 2 * (pointer & 0xFF)
            start = struct.unpack_from("<H", page, slot)[0]
            struct.pack_into("<I", page, start, pointer)
            return struct.pack("<III", 100, pointer, 0)
        data = value if isinstance(value, (bytes, bytearray)) else self.fmt.text(str(value))
        length = len(data)
        if length <= _MEMO_INLINE_MAX:
            return struct.pack("<III", length | 0x80000000, 0, 0) + data
        chunk = self.fmt.max_row() - 4
        if length <= chunk + 4:
            pointer = lval.add(data)
            return struct.pack("<III", length | 0x40000000, pointer, 0)
        # a chain of rows, each with the pointer to the next one; written from the last
        pieces = [data[i : i + chunk] for i in range(0, length, chunk)]
        pointer = 0
        for piece in reversed(pieces):
            pointer = lval.add(struct.pack("<I", pointer) + piece)
        return struct.pack("<III", length, pointer, 0)

    def pack_row(self, values, lval):
        if len(values) != len(self.columns):
            raise JetWriteError(
                "%s: a row has %d values for %d columns" % (self.name, len(values), len(self.columns))
            )
        ncols = len(self.columns)
        mask = bytearray((ncols + 7) // 8)
        fixed = bytearray(self.fixed_size)
        var = [b""] * self.var_count
        for column, value in zip(self.columns, values):
            n = column.number
            if column.kind == "bool":
                if value:  # the value is the bit itself; a null stays false
                    mask[n // 8] |= 1 << (n % 8)
                continue
            if value is None:
                continue
            mask[n // 8] |= 1 << (n % 8)
            if column.fixed:
                self._fixed_value(column, value, fixed)
            elif column.kind == "text" and isinstance(value, (bytes, bytearray)):
                if len(value) > column.size:
                    raise JetWriteError("%s.%s: %r is longer than %d bytes" % (self.name, column.name, value, column.size))
                var[column.var_index] = bytes(value)
            elif column.kind == "text":
                text = str(value)
                if len(text) > column.chars:
                    raise JetWriteError(
                        "%s.%s: %r is longer than %d characters" % (self.name, column.name, text, column.chars)
                    )
                var[column.var_index] = self.fmt.text(text)
            else:
                var[column.var_index] = self._long_value(column, value, lval)
        head = (struct.pack("<H", ncols) if self.fmt.jet4 else bytes([ncols])) + bytes(fixed)
        if not self.var_count:
            return head + bytes(mask)
        offsets = []
        pos = len(head)
        for v in var:
            offsets.append(pos)
            pos += len(v)
        data = head + b"".join(var)
        if self.fmt.jet4:
            return data + self._offsets4(offsets, pos) + bytes(mask)
        return data + self._offsets3(offsets, pos, len(mask)) + bytes(mask)

    @staticmethod
    def _offsets4(offsets, end):
        # end of data, then the variable columns' offsets from the last to the first
        table = struct.pack("<%dH" % (len(offsets) + 1), end, *reversed(offsets))
        return table + struct.pack("<H", len(offsets))

    @staticmethod
    def _offsets3(offsets, end, mask_size):
        # Offsets are one byte. A jump table names, for each 256-byte step the row
        # reaches, the first variable column (end of data counting as the last) whose
        # offset reaches it; a step the data does not reach gets 0xFF.
        entries = [end] + list(reversed(offsets))  # end of data first, as stored
        size_without_jumps = end + len(entries) + 1 + mask_size
        jumps = (size_without_jumps - 1) // 256
        while (size_without_jumps + jumps - 1) // 256 != jumps:
            jumps = (size_without_jumps + jumps - 1) // 256
        in_column_order = offsets + [end]
        jump_table = []
        for k in range(jumps):
            limit = (k + 1) * 256
            jump_table.append(next((i for i, o in enumerate(in_column_order) if o >= limit), 0xFF))
        return bytes(o & 0xFF for o in entries) + bytes(reversed(jump_table)) + bytes([len(offsets)])

    # --- pages --------------------------------------------------------------------------

    def write_rows(self, pages):
        owner = struct.pack("<I", self.tdef_page)
        lval = _RowPages(pages, b"LVAL")
        data = _RowPages(pages, owner)
        # long values first, so that the table's data pages stay together
        packed = [self.pack_row(values, lval) for values in self.rows]
        for row in packed:
            data.add(row)
        if "unreadable_row" in self.damage:
            data.add(b"\xff")
        data.ensure_page()
        self.data = data

    def stored_rows(self):
        return 0 if "unclosed" in self.damage else len(self.rows)

    def definition(self):
        fmt = self.fmt
        out = bytearray()
        ncols = len(self.columns)
        if fmt.jet4:
            block = bytearray(55)
            struct.pack_into("<I", block, 8, self.stored_rows())
            block[32] = 0x53 if self.system else 0x4E
            struct.pack_into("<HHH", block, 33, ncols, self.var_count, ncols)
            struct.pack_into("<II", block, 39, 0, 0)
            struct.pack_into("<II", block, 47, self.map_pointer, self.free_map_pointer)
        else:
            block = bytearray(35)
            struct.pack_into("<I", block, 4, self.stored_rows())
            block[12] = 0x53 if self.system else 0x4E
            struct.pack_into("<HHH", block, 13, ncols, self.var_count, ncols)
            struct.pack_into("<II", block, 19, 0, 0)
            struct.pack_into("<II", block, 27, self.map_pointer, self.free_map_pointer)
        out += block
        for c in self.columns:
            flags = (0x01 if c.fixed else 0) | 0x02  # fixed length; may be null
            if fmt.jet4:
                entry = bytearray(25)
                entry[0] = c.code
                struct.pack_into("<HHH", entry, 5, c.number, c.var_index, c.number)
                if c.kind in ("text", "memo"):
                    struct.pack_into("<H", entry, 11, 0x0409)  # general sort order
                entry[15] = flags
                struct.pack_into("<HH", entry, 21, c.fixed_offset, c.size)
            else:
                entry = bytearray(18)
                entry[0] = c.code
                struct.pack_into("<HHH", entry, 1, c.number, c.var_index, c.number)
                if c.kind in ("text", "memo"):
                    struct.pack_into("<HH", entry, 7, 0x0409, 950)
                entry[13] = flags
                struct.pack_into("<HH", entry, 14, c.fixed_offset, c.size)
            out += entry
        for c in self.columns:
            name = fmt.text(c.name)
            out += struct.pack("<H", len(name)) if fmt.jet4 else bytes([len(name)])
            out += name
        out += b"\xff\xff"  # no per-column usage maps follow
        page = bytearray(fmt.page_size)
        header = 8
        if header + len(out) > fmt.page_size:
            raise JetWriteError("the definition of table %s does not fit on one page" % self.name)
        page[0] = 0x02
        page[1] = 0x01
        if fmt.jet4:
            struct.pack_into("<H", page, 2, fmt.page_size - (header + len(out)) - 8)
        else:
            page[2:4] = b"VC"
        page[header : header + len(out)] = out
        struct.pack_into("<I", page, 8, header + len(out))
        return page


def _usage_map(numbers):
    """An inline usage map: type 0, the first page, one bit per page from it."""
    if not numbers:
        return struct.pack("<BI", 0, 0)
    first = min(numbers)
    bits = bytearray((max(numbers) - first) // 8 + 1)
    for n in numbers:
        bits[(n - first) // 8] |= 1 << ((n - first) % 8)
    return struct.pack("<BI", 0, first) + bytes(bits)


_CATALOG_COLUMNS = [
    {"name": "Id", "type": "long"},
    {"name": "ParentId", "type": "long"},
    {"name": "Name", "type": "text", "size": 128},
    {"name": "Type", "type": "int"},
    {"name": "DateCreate", "type": "datetime"},
    {"name": "DateUpdate", "type": "datetime"},
    {"name": "Flags", "type": "long"},
    {"name": "Database", "type": "memo"},
    {"name": "LvProp", "type": "ole"},
]
_TABLES_CONTAINER = 0x0F000001
_SYSTEM_FLAGS = -0x7FFFFFFE  # 0x80000002 as a signed long
_CREATED = "2000-01-01 00:00:00"


def _header_page(fmt):
    page = bytearray(fmt.page_size)
    page[0:4] = b"\x00\x01\x00\x00"
    page[4:19] = b"Standard Jet DB"
    struct.pack_into("<I", page, 0x14, 1 if fmt.jet4 else 0)
    plain = bytearray(fmt.masked_header)
    # offsets below are from the start of the page; the masked part starts at 0x18
    struct.pack_into("<H", plain, 0x3C - 0x18, 950 if not fmt.jet4 else 1252)  # code page
    struct.pack_into("<I", plain, 0x3E - 0x18, 0)  # not encrypted
    if fmt.jet4:
        struct.pack_into("<I", plain, 0x6E - 0x18, 0x0409)  # general sort order
        struct.pack_into("<d", plain, 0x72 - 0x18, _days(_CREATED))
    else:
        struct.pack_into("<H", plain, 0x3A - 0x18, 0x0409)
    page[0x18 : 0x18 + fmt.masked_header] = _rc4(_HEADER_KEY, plain)
    return page


def build(spec):
    """Returns the bytes of the database SPEC describes."""
    version = spec.get("version", 4)
    fmt = _Format(version, spec.get("charset", "cp950"))
    tables = [_Table(dict(t, rows=raw_bytes(t.get("rows", []))), fmt) for t in spec.get("tables", [])]
    names = [t.name for t in tables]
    if len(set(n.lower() for n in names)) != len(names) or "msysobjects" in (n.lower() for n in names):
        raise JetWriteError("table names must be distinct and not MSysObjects")

    pages = _PageFile(fmt)
    pages.new()  # 0: database page
    maps_page = pages.new()  # 1: usage maps
    catalog = _Table({"name": "MSysObjects", "columns": _CATALOG_COLUMNS}, fmt, system=True)
    catalog.tdef_page = pages.new()  # 2: the catalog's definition, where readers look for it
    for t in tables:
        t.tdef_page = pages.new()
    for t in tables:
        t.write_rows(pages)

    catalog.rows = [
        [_TABLES_CONTAINER, 0x0F000000, "Tables", 3, _CREATED, _CREATED, 0, None, None],
        [catalog.tdef_page, _TABLES_CONTAINER, "MSysObjects", 1, _CREATED, _CREATED, _SYSTEM_FLAGS, None, None],
    ] + [[t.tdef_page, _TABLES_CONTAINER, t.name, 1, _CREATED, _CREATED, 0, None, None] for t in tables]
    catalog.write_rows(pages)

    maps = _RowPages(pages, b"\x00\x00\x00\x00")
    maps.numbers.append(maps_page)  # the first map page is the reserved page 1
    maps.current = pages.pages[maps_page]
    maps.current[0] = 0x01
    maps.current[1] = 0x01
    maps.low = fmt.page_size
    maps._finish()
    for t in [catalog] + tables:
        t.map_pointer = maps.add(b"" if "empty_usage_map" in getattr(t, "damage", ()) else _usage_map(t.data.numbers))
        t.free_map_pointer = maps.add(_usage_map([]))

    pages.pages[0] = _header_page(fmt)
    for t in [catalog] + tables:
        pages.pages[t.tdef_page] = t.definition()
    return b"".join(pages.pages)


def write(spec, path):
    """Writes the database SPEC describes to PATH."""
    data = build(spec)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: jetwriter.py SPEC.json OUT.mdb\n")
        return 2
    with open(argv[1], encoding="utf-8") as f:
        spec = json.load(f)
    try:
        write(spec, argv[2])
    except JetWriteError as e:
        sys.stderr.write("jetwriter: %s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
