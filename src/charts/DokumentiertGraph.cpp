/*
 * Describes the chart window that counts entries by their dokumentiert date. The function below
 * builds one Variante on its first call and keeps it for the program's life. It gives StatusGraph
 * the key for stored settings, the texts, the status filters for the other dates, the bar colour,
 * the widths of some labels, the hint's area and the tab order.
 */
#include "charts/DokumentiertGraph.h"

#include "platform/text/Texts.h"

namespace {

using DBInterface::DatumSpalte;

ZOLVO_TEXT(DokumentiertGraph, ResFensterTitel, "Documented")
ZOLVO_TEXT(DokumentiertGraph, ResAnsicht, "View:")
ZOLVO_TEXT(DokumentiertGraph, ResAnsichten, "Monthly\rYearly")

const StatusGraph::Variante& Beschrieb()
{
    // Every tabFolge name must be a control that StatusGraph::Layout places for this variant, or
    // Texte stops the program.
    static const StatusGraph::Variante variante{
        .key = "DokumentiertGraph",
        .titel = ResFensterTitel,
        .ansicht = ResAnsicht,
        .ansichten = ResAnsichten,
        .gezaehlt = DatumSpalte::Dokumentiert,
        .status =
            {
                {DatumSpalte::Implementiert, 3, 20, 98, 115},
                {DatumSpalte::Getestet, 5, 239, 64, 302},
                {DatumSpalte::Freigegeben, 13, 425, 84, 512, true},
            },
        .balkenFarbe = QColor(255, 0, 0),
        .ansichtOben = 20,
        .artTextBreite = 40,
        .erstellerTextBreite = 65,
        .kategorieTextBreite = 69,
        .kategorieLinks = 89,
        .hinweis = QRect(1, 121, 833, 275),
        .tabFolge = {"Ansicht", "Art", "Ersteller", "Aktualisieren", "Schliessen", "Implementiert", "Getestet",
                     "Freigegeben", "Kategorie(1)", "Kategorie(2)", "Kategorie(3)", "Kategorie(4)", "Kategorie(5)"},
    };
    return variante;
}

} // namespace

// The base class builds the whole window from the description, so a change of layout belongs in
// the Variante.
DokumentiertGraph::DokumentiertGraph() : StatusGraph(Beschrieb()) {}
