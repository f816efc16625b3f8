"""The filled Numbers-side table is ready to be shown: its heading row bold,
its sheet the active one."""


def run(calc):
    blatt = calc.blatt("Numbers")
    if calc.numbers_spalten > 0:
        kopf = blatt.getCellRangeByPosition(0, 0, calc.numbers_spalten - 1, 0)
        kopf.CharWeight = 150.0
    steuerung = calc.dokument("Numbers").getCurrentController()
    if steuerung is not None:
        steuerung.setActiveSheet(blatt)
