"""The table of the Numbers-side sheet has this many columns."""


def run(calc, spalten):
    calc.numbers_spalten = int(spalten)
    calc.setze_groesse()
