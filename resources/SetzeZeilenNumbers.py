"""The table of the Numbers-side sheet has this many rows."""


def run(calc, zeilen):
    calc.numbers_zeilen = int(zeilen)
    calc.setze_groesse()
