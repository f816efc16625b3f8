// Printing a chart and its PDF: the chart control draws itself into a
// picture, which is stretched over the whole page.
#include "charts/Graphiken.h"

#include "charts/Balkendiagramm.h"
#include "db/Voreinstellungen.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "pdf/rada.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/windows/PageSetup.h"
#include "printing/DruckCUPS.h"
#include "printing/DruckPDF.h"
#include "printing/Drucken.h"
#include "printing/SeitenGrafik.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// The chart stretched over the whole target, its proportions not kept.
void Strecke(QPaintDevice& ziel, const Balkendiagramm& chart)
{
    QPainter g(&ziel);
    g.drawImage(QRect(0, 0, ziel.width(), ziel.height()), chart.Bild());
}

// The printer route; false only when the page setup was cancelled.
bool DruckeDrucker(const Balkendiagramm& chart)
{
    Voreinstellungen& vorEin = *GlobaleDaten::VorEin;
    QPrinter drucker(QPrinter::HighResolution);
    if (const auto gespeichert = fw::ReadPageSetup(vorEin.GetPapierformat())) {
        fw::ApplyPageSetup(*gespeichert, drucker);
    } else {
        if (!fw::Seam().PageSetupDialog(drucker, nullptr))
            return false;
        vorEin.SetPapierformat(fw::WritePageSetup(fw::PageSetupOf(drucker)));
    }
    // The page in points. Choosing another printer in the dialog gives that
    // printer's resolution, so it is limited again afterwards.
    drucker.setResolution(std::min(drucker.resolution(), 72));
    if (!fw::Seam().PrintDialog(drucker, nullptr))
        return true;
    drucker.setResolution(std::min(drucker.resolution(), 72));
    // One page per copy, printed here: left to the printer, CUPS would
    // print every page as often again.
    const int kopien = std::max(1, drucker.copyCount());
    drucker.setCopyCount(1);
    QPainter g;
    if (!g.begin(&drucker))
        return true;
    const QRect seite(0, 0, drucker.width(), drucker.height());
    for (int i = 1; i <= kopien; ++i) {
        if (i > 1)
            drucker.newPage();
        g.drawImage(seite, chart.Bild());
    }
    return true;
}

// The CUPS route: one page picture of the size chosen in the dialog, the
// chart stretched over it.
void DruckeCUPS(const Balkendiagramm& chart)
{
    DruckCUPS dialog;
    fw::ExecModal(dialog);
    QString papier;
    qint64 faktor = 0, aufloesung = 0, breite = 0, hoehe = 0, links = 0, rand = 0;
    // The resolution too: the picture carries it, so that the chart's page
    // comes out as large on paper as a page of the list.
    if (!dialog.GetWerte(papier, faktor, aufloesung, breite, hoehe, links, rand))
        return;
    QImage seite = SeitenBild(breite, hoehe, int(aufloesung));
    if (seite.isNull()) {
        // Width and height are typed by the user: say why nothing printed.
        fw::Seam().MessageBox(StringUtils::ErsetzeText(::Drucken::ResSeitenbildZuGross(), QString::number(breite),
                                                       QString::number(hoehe)));
        return;
    }
    Strecke(seite, chart);
    ::Drucken::DruckeSeiteCUPS(papier, seite);
}

} // namespace

void Graphiken::Drucken(const QString& titel, Balkendiagramm* chart)
{
    if (::Drucken::IsDruckenPDF(false))
        DruckePDF(titel, chart);
    else if (::Drucken::IsDruckenCUPS())
        DruckeCUPS(*chart);
    else if (!DruckeDrucker(*chart))
        return; // a cancelled page setup: no repaint
    repaint();
}

void Graphiken::DruckePDF(const QString& titel, Balkendiagramm* chart)
{
    DruckPDF dialog;
    dialog.DisableBorder();
    fw::ExecModal(dialog);
    QString papier, ausrichtung, schrift;
    qint64 groesse = 0, links = 0, rand = 0;
    if (!dialog.GetWerte(papier, ausrichtung, schrift, groesse, links, rand))
        return;

    rada pdf(ausrichtung, QStringLiteral("pt"), papier, 0, 0);
    pdf.SetEnconding(QStringLiteral("windows-1252"));
    pdf.SetFont(schrift, QString(), int(groesse));
    ::Drucken::SetzeInfoPDF(pdf, QString(), QString(), windowTitle());
    pdf.AddPage(QString());
    QImage seite = SeitenBild(pdf.GetWidth(), pdf.GetHeight(), 72);
    if (seite.isNull())
        return;
    Strecke(seite, *chart);
    pdf.Image(seite, 0, 0, double(pdf.GetWidth()), 0);

    const QString datei = FileTypes::SichernDialog(FileTypes::ToText(*FileTypes::PDFDatei()),
                                                   StringUtils::BereinigeDateiname(titel) + QStringLiteral(".pdf"));
    if (datei.isEmpty())
        return;
    pdf.Output(datei, QStringLiteral("F"));
}
