"""A new Numbers-side spreadsheet whose sheet bears the title; the document's
properties name the title and the program that made it."""

# Characters a sheet name cannot hold.
VERBOTEN = '[]*?:/\\'


def run(calc, programm, titel):
    dokument = calc.neues_dokument("Numbers")
    calc.numbers_spalten = 0
    calc.numbers_zeilen = 0
    name = "".join("_" if c in VERBOTEN else c for c in titel).strip("'")[:31]
    if name:
        dokument.Sheets.getByIndex(0).Name = name
    eigenschaften = dokument.DocumentProperties
    eigenschaften.Title = titel
    eigenschaften.Subject = programm
