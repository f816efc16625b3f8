/*
 * Describes the chart window that counts entries by their erstellt date. It is the only variant
 * with four status filters, one for each of the other dates. The Variante is built on the first
 * call of the function below and kept from then on. StatusGraph takes its key, texts, filters, bar
 * colour, label widths, hint area and tab order from it.
 */
#include "charts/ErstelltGraph.h"

#include "platform/text/Texts.h"

namespace {

using DBInterface::DatumSpalte;

ZOLVO_TEXT(ErstelltGraph, ResFensterTitel, "Created")
ZOLVO_TEXT(ErstelltGraph, ResAnsicht, "View:")
ZOLVO_TEXT(ErstelltGraph, ResAnsichten, "Monthly\rYearly")

const StatusGraph::Variante& Beschrieb()
{
    // Erstellt must stay out of the status list, because StatusGraph::Glieder stops the program on
    // that date. Each tabFolge name must be a control that Layout places, or Texte stops it too.
    static const StatusGraph::Variante variante{
        .key = "ErstelltGraph",
        .titel = ResFensterTitel,
        .ansicht = ResAnsicht,
        .ansichten = ResAnsichten,
        .gezaehlt = DatumSpalte::Erstellt,
        .status =
            {
                {DatumSpalte::Implementiert, 3, 20, 99, 115},
                {DatumSpalte::Dokumentiert, 4, 244, 98, 331},
                {DatumSpalte::Getestet, 5, 457, 64, 519},
                {DatumSpalte::Freigegeben, 13, 641, 84, 728, true},
            },
        .balkenFarbe = QColor(0, 128, 255),
        .ansichtOben = 20,
        .artTextBreite = 40,
        .erstellerTextBreite = 65,
        .kategorieTextBreite = 69,
        .kategorieLinks = 88,
        .hinweis = QRect(0, 119, 848, 296),
        .tabFolge = {"Ansicht", "Art", "Ersteller", "Aktualisieren", "Schliessen", "Implementiert", "Dokumentiert",
                     "Getestet", "Freigegeben", "Kategorie(1)", "Kategorie(2)", "Kategorie(3)", "Kategorie(4)",
                     "Kategorie(5)"},
    };
    return variante;
}

} // namespace

ErstelltGraph::ErstelltGraph() : StatusGraph(Beschrieb()) {}
