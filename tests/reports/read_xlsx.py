#!/usr/bin/env python3
"""Reads an .xlsx workbook back and prints every sheet as JSON: for each row,
each cell's type ("n" number, "s" text, "d" date, null for an empty cell),
its value (dates in ISO form) and its number format."""
import json
import sys

import openpyxl


def cell(c):
    if c.value is None:
        return {"type": None, "value": None, "format": c.number_format}
    value = c.value
    if c.data_type == "d":
        value = value.isoformat()
    return {"type": c.data_type, "value": value, "format": c.number_format}


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    out = {"sheets": []}
    for ws in book.worksheets:
        rows = [[cell(c) for c in row] for row in ws.iter_rows()]
        out["sheets"].append({"name": ws.title, "rows": rows})
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
