"""Writes the value into the cell of that row (from 1) and column letters of
the Numbers-side table, always as text."""


def run(calc, zeile, spalte, wert):
    calc.zelle("Numbers", "%s%d" % (spalte, int(zeile))).setString(wert)
