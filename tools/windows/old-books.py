#!/usr/bin/env python3
"""Writes an old program's CDB.dat (Jet 4) of one ledger 小店 with COUNT entries, one a day
from 2008-01-01, for make check-windows: python3 old-books.py PATH COUNT"""
import datetime
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "tools"))
import oldbooks  # noqa: E402

TEMPLATE = [
    ("1", 1, "商品銷售", 100), ("1", 1, "零售", 101), ("1", 2, "投資", 200), ("1", 3, "其他", 300),
    ("1", 4, "個人收入", 400), ("0", 1, "個人花費", 100), ("0", 1, "餐飲", 101),
    ("0", 2, "進貨", 200), ("0", 3, "管銷", 300), ("0", 4, "稅捐", 400), ("0", 5, "雜支", 500),
]


def main(path, count):
    first = datetime.date(2008, 1, 1)
    entries = []
    for i in range(count):
        day = first + datetime.timedelta(days=i)
        income = i % 2 == 0
        entries.append([day.isoformat(), "小店", income, "1", "零售" if income else "餐飲", 100 + i,
                        f"第 {i} 筆", "", int(day.strftime("%Y%m%d")) * 100 + 1])
    categories = [[k, str(m), n, o, owner] for owner in ("DEFAULT", "小店") for k, m, n, o in TEMPLATE]
    settings = [["預設單日記帳畫面", "0", "DEFAULT"], ["預設單日記帳畫面", "1", "小店"]]
    oldbooks.write(path, entries=entries, categories=categories, settings=settings)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
