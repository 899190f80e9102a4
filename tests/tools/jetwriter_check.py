#!/usr/bin/env python3
"""Proves the test-file writer with mdbtools' own programs: for each kind of old CDB.dat
the tests need, mdb-tables, mdb-schema and mdb-export must list and export exactly what
was written. The converter's tests read these files through the same library."""

import decimal
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jetwriter  # noqa: E402
import oldbooks  # noqa: E402

FIELD = "\x1f"
RECORD = "\x1e"
NULL = "<null>"

SCHEMA_TYPES = {
    "bool": "Boolean",
    "byte": "Byte",
    "int": "Integer",
    "long": "Long Integer",
    "currency": "Currency",
    "double": "Double",
    "datetime": "DateTime",
    "memo": "Memo/Hyperlink (255)",
}

LONG_NOTE = "".join(chr(0x4E00 + (i * 7) % 2000) for i in range(2600))  # 5,200 bytes: a page chain
PAGE_NOTE = "月結" * 750  # 3,000 bytes: one long-value page
# quotes, U+3000, characters outside Big5 (Ext-A, a user-defined character)
ODD_NAMES = ["老王's 店", '“大"店', "小　店", "㐀鋪\ue000"]

CATEGORIES = [
    ("1", "1", "商品銷售", 100, "小店"),
    ("1", "1", "零售", 101, "小店"),
    ("0", "1", "個人花費", 100, "小店"),
    ("0", "5", "無花費", 500, "小店"),
    ("0", "2", "'進貨'", 201, "老王's 店_BAK"),
]
SETTINGS = [("預設單日記帳畫面", "1", "小店"), ("預設單日記帳畫面", "0", "DEFAULT")]


def entries(ledgers, notes, start=2008030500):
    rows = []
    for n, (ledger, note) in enumerate(zip(ledgers, notes)):
        day = "2008-03-%02d" % (5 + n % 20)
        rows.append((day, ledger, n % 2 == 0, "1", "零售", 1200 + n, note, "" if n % 3 else "1", start + n))
    # a day recorded without spending
    rows.append(("2008-04-01", ledgers[0], False, "5", "無花費", 0, None, "", 2008040101))
    return rows


MANY = [
    ("2009-%02d-%02d" % (1 + i % 12, 1 + i % 28), "小店%d" % (i % 3), i % 4 == 0, "1", "名稱%d" % (i % 50), i,
     "說明 %d" % i if i % 5 else None, "", 2009000000 + i)
    for i in range(5000)
]

CASES = [
    # (name, keywords for oldbooks.book)
    (
        "Jet 4 with 定期, Currency amounts, Text notes, odd names",
        dict(entries=entries(ODD_NAMES, ["", None, "備註 'a' \"b\"", "　前後空白　"]),
             categories=CATEGORIES, settings=SETTINGS),
    ),
    (
        "Jet 4 without 定期, Long amounts, Memo notes over 4 kB",
        dict(entries=entries(["小店"] * 3, [LONG_NOTE, PAGE_NOTE, "短"]),
             period="none", amount="long", note="memo"),
    ),
    (
        "定期 after 序列號, Integer amounts, codes as numbers, Yes/No as -1/0",
        dict(entries=entries(["小店", "家用"], ["a", None]), categories=CATEGORIES,
             period="after_serial", amount="int", codes="number", kind="int"),
    ),
    (
        "Double amounts with fractions, a day total that disagrees",
        dict(entries=[("2010-01-02", "小店", True, "1", "零售", 12.5, "", "", 2010010201)],
             days=[("2010-01-02", "小店", 13, 0), ("2010-01-03", "小店", 0, 7.25)], amount="double"),
    ),
    ("5,000 entries over many data pages", dict(entries=MANY, note="memo")),
    (
        "Jet 3 with Big5 text",
        dict(entries=entries(["小店", "老王's 店", "小店"], ["備註", "月結" * 450, "月結" * 1200]),
             categories=CATEGORIES[:4], settings=SETTINGS, version=3, note="memo"),
    ),
]


def run(*args, jet3=False):
    env = dict(os.environ, MDB_JET3_CHARSET="CP950") if jet3 else None
    done = subprocess.run(list(args), capture_output=True, text=True, env=env)
    if done.returncode != 0 or done.stderr.strip():
        raise AssertionError("%s failed (%d): %s" % (" ".join(args), done.returncode, done.stderr))
    return done.stdout


def export(path, table, jet3=False):
    out = run("mdb-export", "-H", "-Q", "-d", FIELD, "-R", RECORD, "-0", NULL, "-D", "%Y-%m-%d",
              "-T", "%Y-%m-%d %H:%M:%S", path, table, jet3=jet3)
    return [r.split(FIELD) for r in out.split(RECORD) if r]


def expected(kind, value):
    """What mdb-export prints for VALUE with the formats pinned above."""
    if kind == "bool":
        return "1" if value else "0"
    if value is None or value == "":
        return NULL  # mdbtools shows an empty text like a null
    if kind == "datetime":
        return value if len(value) > 10 else value + " 00:00:00"
    if kind == "currency":
        return str(decimal.Decimal(str(value)).quantize(decimal.Decimal("0.0001")))
    if kind == "double":
        return "%.16g" % value
    if kind in ("byte", "int", "long"):
        return str(int(value))
    return str(value)


def schema_columns(schema, table):
    body = re.search(r"CREATE TABLE \[%s\]\s*\((.*?)\);" % re.escape(table), schema, re.S)
    if not body:
        raise AssertionError("mdb-schema has no table %s" % table)
    return re.findall(r"\[(.+?)\]\s+(.+?)(?: NOT NULL)?,?\s*$", body.group(1), re.M)


def schema_type(column):
    if column["type"] == "text":
        return "Text (%d)" % column["size"]
    return SCHEMA_TYPES[column["type"]]


class WriterReadByMdbtools(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def assertRows(self, actual, wanted):
        # row by row: a diff of thousands of rows takes minutes
        for n, (a, w) in enumerate(zip(actual, wanted)):
            if a != w:
                self.fail("row %d exported as %r, written as %r" % (n, a, w))
        self.assertEqual(len(actual), len(wanted))

    def check(self, spec):
        path = os.path.join(self.dir.name, "CDB.dat")
        jetwriter.write(spec, path)
        jet3 = spec.get("version", 4) == 3
        names = [t["name"] for t in spec["tables"]]
        self.assertEqual(run("mdb-tables", "-1", path, jet3=jet3).split("\n")[:-1], names)
        self.assertEqual(run("mdb-ver", path).strip(), "JET3" if jet3 else "JET4")
        schema = run("mdb-schema", path, jet3=jet3)
        for table in spec["tables"]:
            with self.subTest(table=table["name"]):
                self.assertEqual(
                    schema_columns(schema, table["name"]),
                    [(c["name"], schema_type(c)) for c in table["columns"]],
                )
                kinds = [c["type"] for c in table["columns"]]
                rows = [[expected(k, v) for k, v in zip(kinds, row)] for row in table["rows"]]
                self.assertRows(export(path, table["name"], jet3=jet3), rows)
        return path

    def test_old_books_read_back_exactly(self):
        for name, keywords in CASES:
            with self.subTest(case=name):
                self.check(oldbooks.book(**keywords))

    def test_many_entries_span_many_pages(self):
        spec = oldbooks.book(**dict(CASES)["5,000 entries over many data pages"])
        size = os.path.getsize(self.check(spec))
        self.assertGreater(size // 4096, 40)

    def test_text_outside_the_basic_plane_reads_as_question_marks(self):
        # Jet 4 keeps UTF-16, but mdbtools 1.0 converts text as UCS-2 and prints one "?"
        # per half of a surrogate pair. The old program typed Big5 only, so no old file
        # holds such a character; the converter states the limit.
        spec = {"tables": [{"name": "T", "columns": [{"name": "名", "type": "text", "size": 10}], "rows": [["𠀋店"]]}]}
        path = os.path.join(self.dir.name, "x.mdb")
        jetwriter.write(spec, path)
        self.assertRows(export(path, "T"), [["??店"]])

    def test_writer_refuses_what_the_table_cannot_hold(self):
        cases = [
            ("text longer than its size", [{"name": "a", "type": "text", "size": 2}], ["abc"]),
            ("row with too few values", [{"name": "a", "type": "long"}, {"name": "b", "type": "long"}], [1]),
            ("date in another pattern", [{"name": "a", "type": "datetime"}], ["2008/3/5"]),
            ("number out of range", [{"name": "a", "type": "int"}], [40000]),
        ]
        for name, columns, row in cases:
            with self.subTest(case=name), self.assertRaises(jetwriter.JetWriteError):
                jetwriter.build({"tables": [{"name": "T", "columns": columns, "rows": [row]}]})

    def test_command_line_writes_the_json_description(self):
        spec_path = os.path.join(self.dir.name, "spec.json")
        out = os.path.join(self.dir.name, "out.mdb")
        with open(spec_path, "w", encoding="utf-8") as f:
            f.write('{"version": 4, "tables": [{"name": "參數設定", "columns": [{"name": "代碼", "type": "text", "size": 50}],'
                    ' "rows": [["預設單日記帳畫面"]]}]}')
        subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "jetwriter.py"), spec_path, out], check=True)
        self.assertRows(export(out, "參數設定"), [["預設單日記帳畫面"]])


if __name__ == "__main__":
    unittest.main()
