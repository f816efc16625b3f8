/*
 * Describes the chart window that counts entries by their freigegeben date, with status filters
 * for the implementiert, dokumentiert and getestet dates. The function below builds the Variante
 * once, on its first call. StatusGraph lays out, labels and stores the window's settings under its
 * key. The description also sets the bar colour, the label widths, the hint area and the tab
 * order.
 */
#include "charts/FreigegebenGraph.h"

#include "platform/text/Texts.h"

namespace {

using DBInterface::DatumSpalte;

ZOLVO_TEXT(FreigegebenGraph, ResFensterTitel, "Released")
ZOLVO_TEXT(FreigegebenGraph, ResAnsicht, "View:")
ZOLVO_TEXT(FreigegebenGraph, ResAnsichten, "Monthly\rYearly")

const StatusGraph::Variante& Beschrieb()
{
    // Each tabFolge name must be a control that Layout places for this variant, or Texte stops the
    // program.
    static const StatusGraph::Variante variante{
        .key = "FreigegebenGraph",
        .titel = ResFensterTitel,
        .ansicht = ResAnsicht,
        .ansichten = ResAnsichten,
        .gezaehlt = DatumSpalte::Freigegeben,
        .status =
            {
                {DatumSpalte::Implementiert, 3, 20, 99, 115, true},
                {DatumSpalte::Dokumentiert, 4, 244, 95, 339},
                {DatumSpalte::Getestet, 5, 463, 64, 530},
            },
        .balkenFarbe = QColor(16, 127, 1),
        .ansichtOben = 19,
        .artTextBreite = 39,
        .erstellerTextBreite = 66,
        .kategorieTextBreite = 70,
        .kategorieLinks = 89,
        .hinweis = QRect(0, 121, 833, 280),
        .tabFolge = {"Ansicht", "Art", "Ersteller", "Aktualisieren", "Schliessen", "Implementiert", "Dokumentiert",
                     "Getestet", "Kategorie(1)", "Kategorie(2)", "Kategorie(3)", "Kategorie(4)", "Kategorie(5)"},
    };
    return variante;
}

} // namespace

FreigegebenGraph::FreigegebenGraph() : StatusGraph(Beschrieb()) {}
