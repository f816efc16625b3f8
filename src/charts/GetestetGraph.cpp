/*
 * Describes the chart window that counts entries by their getestet date, with status filters for
 * the implementiert, dokumentiert and freigegeben dates. The Variante is built on the first call
 * of the function below. StatusGraph builds, labels and stores the window from it.
 */
#include "charts/GetestetGraph.h"

#include "platform/text/Texts.h"

namespace {

using DBInterface::DatumSpalte;

ZOLVO_TEXT(GetestetGraph, ResFensterTitel, "Tested")
ZOLVO_TEXT(GetestetGraph, ResAnsicht, "View:")
ZOLVO_TEXT(GetestetGraph, ResAnsichten, "Monthly\rYearly")

const StatusGraph::Variante& Beschrieb()
{
    // The tab order here differs from the other variants: Schliessen follows the Dokumentiert
    // popup, and Freigegeben comes after the category levels, last of all. Every name must be a
    // control that Layout places, or Texte stops the program.
    static const StatusGraph::Variante variante{
        .key = "GetestetGraph",
        .titel = ResFensterTitel,
        .ansicht = ResAnsicht,
        .ansichten = ResAnsichten,
        .gezaehlt = DatumSpalte::Getestet,
        .status =
            {
                {DatumSpalte::Implementiert, 3, 20, 98, 115},
                {DatumSpalte::Dokumentiert, 4, 238, 96, 331},
                {DatumSpalte::Freigegeben, 13, 452, 84, 539, true},
            },
        .balkenFarbe = QColor(128, 254, 7),
        .ansichtOben = 20,
        .artTextBreite = 40,
        .erstellerTextBreite = 66,
        .kategorieTextBreite = 68,
        .kategorieLinks = 89,
        .hinweis = QRect(8, 121, 833, 280),
        .tabFolge = {"Ansicht", "Art", "Ersteller", "Aktualisieren", "Implementiert", "Dokumentiert", "Schliessen",
                     "Kategorie(1)", "Kategorie(2)", "Kategorie(3)", "Kategorie(4)", "Kategorie(5)", "Freigegeben"},
    };
    return variante;
}

} // namespace

GetestetGraph::GetestetGraph() : StatusGraph(Beschrieb()) {}
