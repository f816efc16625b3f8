"""The text of the named cell of the Excel-side sheet as Calc shows it; the
empty text for an empty cell and for every cell beyond the used area."""


def run(calc, zellname):
    x, y = calc.position(zellname)
    ende_x, ende_y = calc.benutzt_bis("Excel")
    if x > ende_x or y > ende_y:
        return ""
    return calc.blatt("Excel").getCellByPosition(x, y).getString()
