"""Writes the value into the named cell of the Excel-side sheet, always as text:
"=1+1" stays the text it is."""


def run(calc, zellname, wert):
    calc.zelle("Excel", zellname).setString(wert)
