// The printer route of the list printing, and the choice of route.
#include "printing/Drucken.h"

#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/UserSeam.h"
#include "platform/windows/PageSetup.h"
#include "printing/SeitenGrafik.h"

#include <QPrinter>

#include <algorithm>

namespace Drucken {
namespace {

// Printers draw finer than the layout needs; above this the pages only grow.
constexpr int GroessteAufloesung = 600;

void BegrenzeAufloesung(QPrinter& drucker)
{
    drucker.setResolution(std::min(drucker.resolution(), GroessteAufloesung));
}

void DruckeListeDrucker(const ListenAbzug& liste, bool zellenweise, const QString& titel)
{
    Voreinstellungen& vorEin = *GlobaleDaten::VorEin;
    QPrinter drucker(QPrinter::HighResolution);
    // Empty with Shift held, for a setup of another system, or a damaged one.
    const auto gespeichert = fw::ReadPageSetup(vorEin.GetPapierformat());
    if (gespeichert) {
        fw::ApplyPageSetup(*gespeichert, drucker);
    } else {
        if (!fw::Seam().PageSetupDialog(drucker, nullptr))
            return;
        vorEin.SetPapierformat(fw::WritePageSetup(fw::PageSetupOf(drucker)));
    }
    BegrenzeAufloesung(drucker);
    if (!fw::Seam().PrintDialog(drucker, nullptr))
        return;
    // Choosing another printer in the dialog gives that printer's resolution.
    BegrenzeAufloesung(drucker);

    DruckerGrafik g(drucker);
    if (!g.Aktiv())
        return;
    const qint64 druckGroesse = vorEin.GetSchriftGroesseDrucker();
    const qint64 s = drucker.resolution() / 72;
    g.SetFontName(vorEin.GetSchriftArtDrucker());
    g.SetTextSize(float(druckGroesse * s));
    DruckRandSkaliert = 5 * s;
    LinkerRandSkaliert = 50 * s;
    SpaltenAbstandSkaliert = 10 * s;
    // The copies are the printer's: Qt prints each page as often as chosen.
    DruckeDokument(liste, titel, s, QString(), nullptr, g, nullptr, zellenweise, false, druckGroesse);
}

} // namespace

void DruckeListe(const ListenAbzug& liste, bool zellenweise, const QString& titel)
{
    DatenbankBeschaeftigt beschaeftigt;
    if (IsDruckenPDF(false))
        DruckeListePDF(liste, zellenweise, titel, false);
    else if (IsDruckenCUPS())
        DruckeListeCUPS(liste, zellenweise, titel);
    else
        DruckeListeDrucker(liste, zellenweise, titel);
}

} // namespace Drucken
