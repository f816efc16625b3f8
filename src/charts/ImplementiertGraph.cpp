#include "charts/ImplementiertGraph.h"

#include "platform/text/Texts.h"

namespace {

using DBInterface::DatumSpalte;

ZOLVO_TEXT(ImplementiertGraph, ResFensterTitel, "Implemented")
ZOLVO_TEXT(ImplementiertGraph, ResAnsicht, "View:")
ZOLVO_TEXT(ImplementiertGraph, ResAnsichten, "Monthly\rYearly")

const StatusGraph::Variante& Beschrieb()
{
    static const StatusGraph::Variante variante{
        .key = "ImplementiertGraph",
        .titel = ResFensterTitel,
        .ansicht = ResAnsicht,
        .ansichten = ResAnsichten,
        .gezaehlt = DatumSpalte::Implementiert,
        .status =
            {
                {DatumSpalte::Dokumentiert, 4, 20, 95, 115},
                {DatumSpalte::Getestet, 5, 239, 64, 306},
                {DatumSpalte::Freigegeben, 13, 427, 84, 515, true},
            },
        .balkenFarbe = QColor(128, 0, 64),
        .ansichtOben = 20,
        .artTextBreite = 39,
        .erstellerTextBreite = 66,
        .kategorieTextBreite = 70,
        .kategorieLinks = 89,
        .hinweis = QRect(0, 121, 833, 280),
        .tabFolge = {"Ansicht", "Art", "Ersteller", "Aktualisieren", "Schliessen", "Dokumentiert", "Getestet",
                     "Freigegeben", "Kategorie(1)", "Kategorie(2)", "Kategorie(3)", "Kategorie(4)", "Kategorie(5)"},
    };
    return variante;
}

} // namespace

ImplementiertGraph::ImplementiertGraph() : StatusGraph(Beschrieb()) {}
