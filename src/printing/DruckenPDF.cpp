// The PDF route of the list printing.
#include "printing/Drucken.h"

#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/FileTypes.h"
#include "foundation/StringUtils.h"
#include "pdf/rada.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "printing/DruckPDF.h"
#include "printing/SeitenGrafik.h"

namespace Drucken {

void SetzeInfoPDF(fpdf& pdf, const QString& autor, const QString& stichworte, const QString& titel)
{
    pdf.SetAuthor(autor);
    pdf.SetCreator(StringUtils::GetProgName());
    pdf.SetKeywords(stichworte);
    pdf.SetTitle(titel);
}

void DruckeListePDF(const ListenAbzug& liste, bool zellenweise, const QString& titel, bool erzwingePDF)
{
    DruckPDF dialog;
    fw::ExecModal(dialog);
    QString papier, ausrichtung, schrift;
    qint64 groesse = 0;
    // The dialog writes the two margins straight into the program-wide print state, in points.
    // False means it was cancelled, and the function returns before any writer exists.
    const bool ok = dialog.GetWerte(papier, ausrichtung, schrift, groesse, LinkerRandSkaliert, DruckRandSkaliert);
    if (!ok)
        return;

    // The writer works in points, so s is 1 for this route and the 10-point column gap below needs
    // no scaling.
    rada pdf(ausrichtung, QStringLiteral("pt"), papier, 0, 0);
    pdf.SetEnconding(QStringLiteral("windows-1252"));
    pdf.SetFont(schrift, QString(), int(groesse));
    SetzeInfoPDF(pdf, QString(), QString(), titel);
    SpaltenAbstandSkaliert = 10;
    // DruckeDokument expects the first page to be added already.
    pdf.AddPage(QString());

    // The page graphics only measures: a picture of the page in whole points
    // at 72 dpi, so that one pixel is one point of the writer.
    QImage bild = SeitenBild(pdf.GetWidth(), pdf.GetHeight(), 72);
    BildGrafik g(bild);
    g.SetFontName(schrift);
    g.SetTextSize(float(groesse));
    // No page picture here: each page goes to the writer, while g only measures text.
    DruckeDokument(liste, titel, 1, papier, nullptr, g, &pdf, zellenweise, erzwingePDF, groesse);

    // The save dialog comes after the layout, so cancelling it throws away the whole laid-out
    // document.
    const QString datei = FileTypes::SichernDialog(QStringLiteral("PDF-Datei"),
                                                   StringUtils::BereinigeDateiname(titel) + QStringLiteral(".pdf"));
    if (datei.isEmpty())
        return;
    pdf.Output(datei, QStringLiteral("F"));
}

void ExportiereListePDF(fw::ListBox& liste, bool zellenweise, const QString& titel)
{
    // The copy is taken before the busy guard is set. Passing true makes the output a PDF whatever
    // the preference says.
    const ListenAbzug abzug = AbzugVon(liste);
    DatenbankBeschaeftigt beschaeftigt;
    DruckeListePDF(abzug, zellenweise, titel, true);
}

} // namespace Drucken
