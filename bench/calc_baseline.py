"""The plain baseline of bench_spreadsheet_bridge: one python3-uno script that
writes and reads the same cells in one run, straight on a Calc started for it.

    /usr/bin/python3 calc_baseline.py PIPE

Reads the rows once (one JSON line: a list of rows of texts), says "bereit",
then per line "schreibe" writes every cell of the rows into a new sheet from
A1, per line "lese" reads them back; each answers "fertig" when done.
"""

import json
import sys
import time

import uno
from com.sun.star.beans import PropertyValue


def verbinde(pipe):
    lokal = uno.getComponentContext()
    aufloeser = lokal.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", lokal)
    ende = time.monotonic() + 180
    while True:
        try:
            return aufloeser.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if time.monotonic() > ende:
                raise
            time.sleep(0.05)


def main():
    kontext = verbinde(sys.argv[1])
    desktop = kontext.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", kontext)
    zeilen = json.loads(sys.stdin.readline())
    print("bereit", flush=True)
    dokument = None
    versteckt = PropertyValue()
    versteckt.Name = "Hidden"
    versteckt.Value = True
    for befehl in sys.stdin:
        befehl = befehl.strip()
        if befehl == "schreibe":
            if dokument is not None:
                dokument.close(True)
            dokument = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (versteckt,))
            blatt = dokument.Sheets.getByIndex(0)
            for y, zeile in enumerate(zeilen):
                for x, wert in enumerate(zeile):
                    blatt.getCellByPosition(x, y).setString(wert)
        elif befehl == "lese":
            blatt = dokument.Sheets.getByIndex(0)
            gelesen = 0
            for y, zeile in enumerate(zeilen):
                for x in range(len(zeile)):
                    gelesen += len(blatt.getCellByPosition(x, y).getString())
        print("fertig", flush=True)
    if dokument is not None:
        dokument.close(True)


if __name__ == "__main__":
    main()
