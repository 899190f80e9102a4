#!/usr/bin/env python3
"""Builds the description of an old program's CDB.dat (its four tables, in the layouts
the old files come in) for jetwriter, so that a test only states its rows.

    import oldbooks
    spec = oldbooks.book(entries=[...], categories=[...], settings=[...],
                         period="eighth", amount="currency", note="text")
    oldbooks.write(path, entries=[...], ...)

Entries are given in today's column order, whatever the layout:
(日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, 定期, 序列號).
Day totals: (日期, 使用者, 收入小計, 支出小計); None computes them from the entries.
Categories: (帳目類別, 帳目屬性, 帳目名稱, 帳目順序, 帳目擁有者).
Settings: (代碼, 設定值, 使用者).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jetwriter  # noqa: E402

ENTRIES = "單日記帳本"
DAYS = "記帳本"
CATEGORIES = "帳目分類"
SETTINGS = "參數設定"

PERIODS = ("eighth", "none", "after_serial")
AMOUNTS = ("currency", "long", "int", "double")
NOTES = ("text", "memo")
CODES = ("text", "number")
KINDS = ("bool", "int")


def day_totals(entries):
    """The day totals the entries imply: one row per ledger and day, in first-seen order."""
    totals = {}
    for e in entries:
        key = (str(e[0])[:10], e[1])
        income, expense = totals.get(key, (0, 0))
        if e[2]:
            income += e[5] or 0
        else:
            expense += e[5] or 0
        totals[key] = (income, expense)
    return [(d, ledger, i, x) for (d, ledger), (i, x) in totals.items()]


def _check(name, value, allowed):
    if value not in allowed:
        raise ValueError("%s must be one of %s, not %r" % (name, ", ".join(allowed), value))


def book(
    entries=(),
    days=None,
    categories=(),
    settings=(),
    period="eighth",
    amount="currency",
    note="text",
    codes="text",
    kind="bool",
    version=4,
    omit=(),
    charset="cp950",
    damage=None,
):
    """The jetwriter description of an old CDB.dat.

    period: "eighth" (定期 between 說明 and 序列號, as the old program made it), "none"
    (files older than 定期), "after_serial" (定期 added after 序列號 by the old schema check).
    amount: the type of 金額 and of the day totals. note: 說明 as Text(255) or Memo.
    codes: 帳目屬性 and 帳目類別 as text or as numbers. kind: 帳目類型 as Yes/No or as an
    Integer holding -1/0. omit: table names to leave out. damage: table name → jetwriter's
    damage list.
    """
    entries, categories, settings = (jetwriter.raw_bytes(rows) for rows in (entries, categories, settings))
    if days is not None:
        days = jetwriter.raw_bytes(days)
    _check("period", period, PERIODS)
    _check("amount", amount, AMOUNTS)
    _check("note", note, NOTES)
    _check("codes", codes, CODES)
    _check("kind", kind, KINDS)

    def code(value):
        if codes == "number" and value is not None:
            return int(value)
        return value

    def flag(value):
        if kind == "int" and value is not None:
            return -1 if value else 0
        return value

    code_column = (lambda n, size: {"name": n, "type": "int"}) if codes == "number" else (
        lambda n, size: {"name": n, "type": "text", "size": size}
    )
    money = {"type": amount}
    kind_column = {"name": "帳目類型", "type": "bool" if kind == "bool" else "int"}
    note_column = {"name": "說明", "type": "memo"} if note == "memo" else {"name": "說明", "type": "text", "size": 255}

    entry_columns = [
        {"name": "日期", "type": "datetime"},
        {"name": "使用者", "type": "text", "size": 50},
        kind_column,
        code_column("帳目屬性", 2),
        {"name": "帳目名稱", "type": "text", "size": 50},
        dict(money, name="金額"),
        note_column,
    ]
    period_column = {"name": "定期", "type": "text", "size": 1}
    serial_column = {"name": "序列號", "type": "long"}
    entry_rows = []
    for e in entries:
        if len(e) != 9:
            raise ValueError("an entry has 9 values, not %d: %r" % (len(e), e))
        head = [e[0], e[1], flag(e[2]), code(e[3]), e[4], e[5], e[6]]
        if period == "eighth":
            entry_rows.append(head + [e[7], e[8]])
        elif period == "after_serial":
            entry_rows.append(head + [e[8], e[7]])
        else:
            entry_rows.append(head + [e[8]])
    if period == "eighth":
        entry_columns += [period_column, serial_column]
    elif period == "after_serial":
        entry_columns += [serial_column, period_column]
    else:
        entry_columns += [serial_column]

    if days is None:
        days = day_totals(entries)

    tables = [
        {"name": ENTRIES, "columns": entry_columns, "rows": entry_rows},
        {
            "name": DAYS,
            "columns": [
                {"name": "日期", "type": "datetime"},
                {"name": "使用者", "type": "text", "size": 50},
                dict(money, name="收入小計"),
                dict(money, name="支出小計"),
            ],
            "rows": [list(d) for d in days],
        },
        {
            "name": CATEGORIES,
            "columns": [
                code_column("帳目類別", 1),
                code_column("帳目屬性", 2),
                {"name": "帳目名稱", "type": "text", "size": 50},
                {"name": "帳目順序", "type": "long"},
                {"name": "帳目擁有者", "type": "text", "size": 50},
            ],
            "rows": [[code(c[0]), code(c[1]), c[2], c[3], c[4]] for c in categories],
        },
        {
            "name": SETTINGS,
            "columns": [
                {"name": "代碼", "type": "text", "size": 50},
                {"name": "設定值", "type": "text", "size": 50},
                {"name": "使用者", "type": "text", "size": 50},
            ],
            "rows": [list(s) for s in settings],
        },
    ]
    for t in tables:  # jetwriter's damaged files, by table name
        if damage and t["name"] in damage:
            t["damage"] = damage[t["name"]]
    return {"version": version, "charset": charset, "tables": [t for t in tables if t["name"] not in omit]}


def write(path, **keywords):
    """Writes the old CDB.dat that book(**keywords) describes to PATH."""
    jetwriter.write(book(**keywords), path)
