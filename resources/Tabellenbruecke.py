"""Runs the spreadsheet scripts of this folder for the program.

The program starts LibreOffice Calc headless with a private profile and a
pipe of a random name, then this runner with the pipe's name. The runner
loads the scripts once, connects to Calc and answers one request per line on
its standard input with one answer per line on its standard output, both
JSON:

    {"skript": "SetzeExcelWert", "parameter": ["A1", "text"]}
    {"ok": true, "ergebnis": ""}      or      {"ok": false, "fehler": "..."}

The first line it writes says whether it is ready. Anything a script prints
goes to standard error, never into the answers.

    python3 -I -B Tabellenbruecke.py --pruefe      exits 0 when python3-uno is there
    python3 -I -B Tabellenbruecke.py PIPE SECONDS   runs until its input ends
"""

import json
import os
import re
import runpy
import sys
import time
import types

# The scripts, each a file of this name with a function run(calc, ...).
SKRIPTE = (
    "ErstelleExcelTabelle",
    "SetzeExcelWert",
    "LeseExcelWert",
    "ErstelleTabelleNumbers",
    "SetzeSpaltenNumbers",
    "SetzeZeilenNumbers",
    "SetzeWertNumbers",
    "AktiviereNumbers",
    "LeseZeileNumbers",
    "OeffneTabelle",
    "SichereTabelle",
)

# What a document is stored as, by the extension of the file's name.
FILTER = {
    ".xlsx": "Calc MS Excel 2007 XML",
    ".xls": "MS Excel 97",
    ".ods": "calc8",
}

# The scripts that only read. Every other one may change what a side's sheet
# holds, so the used areas worked out so far are forgotten after it ran.
NUR_LESEND = frozenset(("LeseExcelWert", "LeseZeileNumbers"))

ZELLNAME = re.compile(r"^([A-Z]{1,3})([1-9][0-9]{0,6})$")


def property_value(name, value):
    from com.sun.star.beans import PropertyValue

    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def spalte(buchstaben):
    """Column letters to the 0-based column: A -> 0, Z -> 25, AA -> 26."""
    n = 0
    for b in buchstaben:
        n = n * 26 + (ord(b) - 64)
    return n - 1


def zelle_position(name):
    """A cell name (column letters, row number from 1) to 0-based column and row."""
    m = ZELLNAME.match(name)
    if not m:
        raise ValueError("not a cell name: %r" % name)
    return spalte(m.group(1)), int(m.group(2)) - 1


class Calc:
    """What the scripts share: the Calc connection and one document per side
    ("Excel", "Numbers"), the one its scripts act on.

    Every call to Calc is a round trip to another process, the dearest part
    of a script that reads or writes one cell. So a side's first sheet is
    kept from its first use until its document is closed (writing cells
    leaves it the same sheet), and the end of its used area from the first
    reading until the next script that is not a reading one."""

    def __init__(self, kontext):
        self.kontext = kontext
        self.desktop = kontext.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", kontext)
        self.dokumente = {}
        # Per side, the first sheet of its document.
        self.blaetter = {}
        # Per side, the end of the first sheet's used area (column, row).
        self.ende = {}
        self.numbers_spalten = 0
        self.numbers_zeilen = 0

    def schliesse(self, seite):
        dokument = self.dokumente.pop(seite, None)
        self.blaetter.pop(seite, None)
        self.ende.pop(seite, None)
        if dokument is not None:
            try:
                dokument.close(True)
            except Exception:
                pass

    def neues_dokument(self, seite):
        self.schliesse(seite)
        dokument = self.desktop.loadComponentFromURL(
            "private:factory/scalc", "_blank", 0, (property_value("Hidden", True),)
        )
        self.dokumente[seite] = dokument
        return dokument

    def oeffne(self, seite, pfad):
        import uno

        if not os.path.isfile(pfad):
            raise FileNotFoundError("no such file: %s" % pfad)
        self.schliesse(seite)
        # Read only (no lock file beside the user's file), hidden, and no
        # macro or external link of the document ever runs.
        dokument = self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(pfad)),
            "_blank",
            0,
            (
                property_value("Hidden", True),
                property_value("ReadOnly", True),
                property_value("MacroExecutionMode", 0),
                property_value("UpdateDocMode", 0),
            ),
        )
        if dokument is None or not hasattr(dokument, "Sheets"):
            if dokument is not None:
                dokument.close(True)
            raise ValueError("not a spreadsheet: %s" % pfad)
        self.dokumente[seite] = dokument

    def sichere(self, seite, pfad):
        import uno

        endung = os.path.splitext(pfad)[1].lower()
        if endung not in FILTER:
            raise ValueError("cannot store a spreadsheet as %s" % (endung or "a file without extension"))
        self.dokument(seite).storeToURL(
            uno.systemPathToFileUrl(os.path.abspath(pfad)),
            (property_value("FilterName", FILTER[endung]), property_value("Overwrite", True)),
        )

    def dokument(self, seite):
        dokument = self.dokumente.get(seite)
        if dokument is None:
            raise RuntimeError("no %s spreadsheet is open" % seite)
        return dokument

    def blatt(self, seite):
        blatt = self.blaetter.get(seite)
        if blatt is None:
            blatt = self.blaetter[seite] = self.dokument(seite).Sheets.getByIndex(0)
        return blatt

    def zelle(self, seite, name):
        x, y = zelle_position(name)
        return self.blatt(seite).getCellByPosition(x, y)

    def position(self, name):
        return zelle_position(name)

    def setze_groesse(self):
        """The size of the Numbers-side table, kept as its sheet's print area."""
        from com.sun.star.table import CellRangeAddress

        if self.numbers_spalten < 0 or self.numbers_zeilen < 0:
            raise ValueError("a table cannot have a negative size")
        blatt = self.blatt("Numbers")
        if self.numbers_spalten == 0 or self.numbers_zeilen == 0:
            blatt.setPrintAreas(())
            return
        bereich = CellRangeAddress()
        bereich.EndColumn = self.numbers_spalten - 1
        bereich.EndRow = self.numbers_zeilen - 1
        blatt.setPrintAreas((bereich,))

    def veraendert(self):
        """A script may have changed any side's sheet: its used area is
        worked out anew when next read."""
        self.ende.clear()

    def benutzt_bis(self, seite):
        """The last used column and row of the side's first sheet, 0-based;
        (-1, -1) for an empty sheet."""
        if seite not in self.ende:
            blatt = self.blatt(seite)
            cursor = blatt.createCursor()
            cursor.gotoEndOfUsedArea(False)
            adresse = cursor.getRangeAddress()
            x, y = adresse.EndColumn, adresse.EndRow
            if x == 0 and y == 0 and blatt.getCellByPosition(0, 0).getType().value == "EMPTY":
                x, y = -1, -1
            self.ende[seite] = (x, y)
        return self.ende[seite]


def lade_skript(ordner, name):
    # The script's top level runs once; its names, "run" among them, stay
    # with it for every call.
    return types.SimpleNamespace(**runpy.run_path(os.path.join(ordner, name + ".py"), run_name=name))


def verbinde(pipe, sekunden):
    import uno

    lokal = uno.getComponentContext()
    aufloeser = lokal.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", lokal)
    ende = time.monotonic() + sekunden
    while True:
        try:
            return aufloeser.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if time.monotonic() > ende:
                raise
            time.sleep(0.05)


def fehlertext(e):
    text = getattr(e, "Message", "") or str(e)
    return "%s: %s" % (type(e).__name__, text) if text else type(e).__name__


def main():
    # The scripts lie in the program's folder, which gets no byte-code cache.
    sys.dont_write_bytecode = True
    if sys.argv[1:] == ["--pruefe"]:
        import uno  # noqa: F401

        return 0
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    antworten = os.fdopen(os.dup(1), "w", encoding="utf-8", newline="\n")
    sys.stdout = sys.stderr

    def antworte(antwort):
        antworten.write(json.dumps(antwort) + "\n")
        antworten.flush()

    try:
        ordner = os.path.dirname(os.path.abspath(__file__))
        skripte = {name: lade_skript(ordner, name) for name in SKRIPTE}
        calc = Calc(verbinde(sys.argv[1], float(sys.argv[2])))
    except Exception as e:
        antworte({"ok": False, "fehler": fehlertext(e)})
        return 1
    antworte({"ok": True, "ergebnis": ""})
    for zeile in sys.stdin.buffer:
        try:
            anfrage = json.loads(zeile.decode("utf-8"))
            skript = skripte.get(anfrage["skript"])
            if skript is None:
                raise KeyError("no script %r" % anfrage["skript"])
            try:
                ergebnis = skript.run(calc, *anfrage["parameter"])
            finally:
                if anfrage["skript"] not in NUR_LESEND:
                    calc.veraendert()
            antworte({"ok": True, "ergebnis": "" if ergebnis is None else str(ergebnis)})
        except Exception as e:
            antworte({"ok": False, "fehler": fehlertext(e)})
    for seite in list(calc.dokumente):
        calc.schliesse(seite)
    # Calc ends the ordinary way, as the program is done with it: it then
    # removes its pipes in /tmp and its temporary folder, which a terminated
    # Calc leaves behind.
    try:
        calc.desktop.terminate()
    except Exception:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
