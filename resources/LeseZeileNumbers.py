"""Row r (from 1) of the Numbers-side sheet as one text: its cells up to the
last used column, as Calc shows them, joined by ", ", an empty cell given as
"missing value"; the empty text after the last used row, so that a reading
always ends."""


def run(calc, zeile):
    r = int(zeile)
    if r < 1:
        raise ValueError("rows are counted from 1, not %d" % r)
    ende_x, ende_y = calc.benutzt_bis("Numbers")
    if r - 1 > ende_y:
        return ""
    blatt = calc.blatt("Numbers")
    werte = []
    for x in range(ende_x + 1):
        text = blatt.getCellByPosition(x, r - 1).getString()
        werte.append(text if text else "missing value")
    return ", ".join(werte)
