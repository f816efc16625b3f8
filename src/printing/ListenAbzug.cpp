/*
 * Copies a list box into plain vectors of headings, widths and cell texts, and gives the layout
 * bounds-checked access to the cells. Out-of-range requests get an empty cell instead of failing.
 */
#include "printing/ListenAbzug.h"

#include "platform/controls/ListBox.h"

namespace Drucken {

const ListenAbzug::Zelle& ListenAbzug::ZelleAn(qint64 zeile, qint64 spalte) const
{
    // One shared empty cell for any index outside the copy, so a caller always gets a valid
    // reference: row -1, or column 5 of a three-cell row, gives empty text, not bold, alignment 0.
    static const Zelle leer;
    if (zeile < 0 || zeile >= ZeilenAnzahl())
        return leer;
    const auto& zellen = zeilen[size_t(zeile)];
    if (spalte < 0 || spalte >= qint64(zellen.size()))
        return leer;
    return zellen[size_t(spalte)];
}

ListenAbzug AbzugVon(const fw::ListBox& liste)
{
    ListenAbzug abzug;
    const int spalten = liste.ColumnCount();
    abzug.spalten.reserve(size_t(spalten));
    for (int s = 0; s < spalten; ++s)
        abzug.spalten.push_back({liste.Heading(s), liste.ColumnWidth(s)});
    const int zeilen = liste.ListCount();
    abzug.zeilen.reserve(size_t(zeilen));
    for (int z = 0; z < zeilen; ++z) {
        // Each row gets exactly one cell per column. Only the text is copied; fett, ausrichtung
        // and versatz keep their defaults.
        std::vector<ListenAbzug::Zelle> zellen(static_cast<size_t>(spalten));
        for (int s = 0; s < spalten; ++s)
            zellen[size_t(s)].text = liste.Cell(z, s);
        abzug.zeilen.push_back(std::move(zellen));
    }
    return abzug;
}

} // namespace Drucken
