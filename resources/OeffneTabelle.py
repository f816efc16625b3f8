"""Opens the spreadsheet file for a side ("Excel" or "Numbers"), read from
disk anew; its first sheet is what that side's reading scripts read."""


def run(calc, seite, pfad):
    calc.oeffne(seite, pfad)
