#pragma once

#include <QString>

#include <vector>

namespace fw {
class ListBox;
}

namespace Drucken {

// What the list printing prints of a list, taken when printing starts:
// nothing that runs during the print (a refresh, a sort) changes it, and the
// layout is tested without a window.
struct ListenAbzug {
    struct Spalte {
        QString ueberschrift;
        int breite = 0; // the displayed width on screen
    };
    struct Zelle {
        QString text;
        bool fett = false;
        // The cell's own alignment: 0 default, 1 left, 2 centre, 3 right,
        // 4 decimal; and its offset from the left end.
        int ausrichtung = 0;
        int versatz = 0;
    };

    std::vector<Spalte> spalten;            // the visible columns, in order
    std::vector<std::vector<Zelle>> zeilen; // each row's cells by column, in list order

    qint64 ZeilenAnzahl() const { return qint64(zeilen.size()); }
    // The cell's text; empty for a cell the row does not hold.
    const Zelle& ZelleAn(qint64 zeile, qint64 spalte) const;
};

// The list's visible columns with their displayed widths and headings, and
// every row's cells in list order; the cells behind the columns (the main
// list's entry ID) are left out.
ListenAbzug AbzugVon(const fw::ListBox& liste);

} // namespace Drucken
