"""Stores a side's spreadsheet under the path, in the format its extension
names (.xlsx, .xls, .ods)."""


def run(calc, seite, pfad):
    calc.sichere(seite, pfad)
