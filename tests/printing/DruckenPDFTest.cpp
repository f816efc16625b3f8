// The list's PDF export: from the "Export to PDF" dialog through the engine
// into the program's own writer, checked with qpdf and poppler's tools.
#include "DruckTestSupport.h"

#include "db/Voreinstellungen.h"
#include "foundation/FileTypes.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "pdf/zlib.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "printing/DruckPDF.h"
#include "printing/Drucken.h"
#include "support/ModalScript.h"
#include "support/ProgramScope.h"
#include "support/Werkzeuge.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::RunTool;

namespace {

// The title doubles as the PDF's Title entry and as the suggested file name.
const QString Titel = QStringLiteral("Eintragsliste");
const QString Sonderzeichen = QString::fromUtf8("Grüße €–“”");

// A few rows with special characters, one outside Windows-1252.
Drucken::ListenAbzug Beispiel()
{
    // Four rows in three columns; two cells are then given special characters.
    Drucken::ListenAbzug liste = drucktest::Liste({80, 120, 200}, 4);
    liste.zeilen[1][1].text = Sonderzeichen;
    liste.zeilen[2][2].text = QString::fromUtf8("漢字 (in) \\ Klammern");
    return liste;
}

// The values the script enters into the PDF dialog; paper and orientation are list rows, while the
// borders are typed text as a user would enter them.
struct Einstellung {
    int papier = 1;      // row: a3, a4, a5, letter, legal
    int ausrichtung = 0; // row: p, l
    QString rand = QStringLiteral("20");
    QString links = QStringLiteral("30");
};

// Fixture for the PDF export: fixed clock and date format, compression off so the raw file bytes
// can be searched, and the counting stop test.
class DruckenPDFTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileTypes::_Initialize();
        programm_.SetzeJetzt(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        programm_.VorEin().SetDatumFormat(0);
        // Uncompressed content streams keep the drawing commands readable as plain bytes; TearDown
        // turns compression back on.
        zlib::SetCompressionEnabled(false);
        vorher_ = Drucken::SetzeAbbruchTest([this] { return ++abbruchFragen_ == stopBeiFrage_; });
    }
    void TearDown() override
    {
        zlib::SetCompressionEnabled(true);
        Drucken::SetzeAbbruchTest(vorher_);
    }

    testsupport::ScriptedSeam& Seam() { return programm_.Seam(); }
    QString Datei(const QString& name = QStringLiteral("liste.pdf")) const { return ordner_.filePath(name); }

    // Answers the dialog with the settings (or cancels it) and the save
    // dialog with the file, then runs what starts the export.
    void Exportiere(const std::function<void()>& start, const Einstellung& e = {}, const QString& datei = {},
                    bool ok = true)
    {
        // When the DruckPDF dialog opens, the script fills in the settings and clicks OK or
        // Cancel.
        testsupport::ModalScript script;
        script.On<DruckPDF>("DruckPDF", [&](DruckPDF& d) {
            d.Papierformat()->SetListIndex(e.papier);
            d.Ausrichtung()->SetListIndex(e.ausrichtung);
            d.BlattRand()->setText(e.rand);
            d.BlattLinks()->setText(e.links);
            (ok ? d.OK() : d.Abbrechen())->click();
        });
        // An answer is queued for the save dialog only when OK is clicked; after Cancel that
        // dialog never opens, and an unused answer would be taken by a later export.
        if (ok)
            Seam().fileAnswers << datei;
        start();
    }
    void Exportiere(const Drucken::ListenAbzug& liste, const Einstellung& e = {}, const QString& datei = {})
    {
        // A null name falls back to the default file, while an empty but non-null name reaches the
        // save dialog and cancels it there.
        Exportiere([&] { Drucken::DruckeListePDF(liste, false, Titel, true); }, e, datei.isNull() ? Datei() : datei);
    }

    QString Info(const QString& datei) const { return RunTool("pdfinfo", {datei}).output; }
    QString Text(const QString& datei) const { return drucktest::PdfText(datei); }
    int Seiten(const QString& datei) const { return drucktest::PdfSeiten(datei); }
    QByteArray Inhalt(const QString& datei) const
    {
        QFile f(datei);
        // A file that cannot be read yields an empty array, which the same-file test rejects
        // through its non-empty check.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    testsupport::ProgramScope programm_{testsupport::Datenbank::Einstellungen};
    int abbruchFragen_ = 0;
    int stopBeiFrage_ = 0;

private:
    QTemporaryDir ordner_;
    Drucken::AbbruchTest vorher_;
};

TEST_F(DruckenPDFTest, TheFilePassesTheToolsWithAndWithoutCompression)
{
    const QString erstellt = "Created by " + StringUtils::GetProgName();
    // The same document is checked twice, once with compressed streams and once without.
    for (const bool komprimiert : {false, true}) {
        SCOPED_TRACE(komprimiert ? "compressed" : "uncompressed");
        zlib::SetCompressionEnabled(komprimiert);
        const QString datei = Datei(komprimiert ? "z.pdf" : "u.pdf");
        Exportiere(Beispiel(), {}, datei);
        const auto pruefung = RunTool("qpdf", {"--check", datei});
        EXPECT_EQ(pruefung.exitCode, 0) << pruefung.output.toStdString();
        EXPECT_FALSE(pruefung.output.contains("WARNING")) << pruefung.output.toStdString();
        const QString info = Info(datei);
        EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+" + StringUtils::GetProgName())))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+" + Titel))) << info.toStdString();
        // Only Creator and Title are expected; no Author or Keywords entry may appear.
        EXPECT_FALSE(info.contains("Author:")) << info.toStdString();
        EXPECT_FALSE(info.contains("Keywords:")) << info.toStdString();
        const QString text = Text(datei);
        for (const QString& erwartet : {Titel, Sonderzeichen, erstellt, QStringLiteral("Page:1"),
                                        QStringLiteral("04.03.2026"), QStringLiteral("z3s2")})
            EXPECT_TRUE(text.contains(erwartet)) << erwartet.toStdString() << " in " << text.toStdString();
        QTemporaryDir bilder;
        // pdftoppm writes one PNG per page at 20 dpi, so the file count matching the page count
        // shows that every page renders.
        EXPECT_EQ(RunTool("pdftoppm", {"-r", "20", "-png", datei, bilder.filePath("s")}).exitCode, 0);
        EXPECT_EQ(QDir(bilder.path()).entryList(QDir::Files).size(), Seiten(datei));
    }
    // The document was opened after it was written, through the seam.
    EXPECT_TRUE(Seam().shown.contains("document: " + Datei("u.pdf")));
    // The title as the name, first in the documents folder, then in the
    // folder the first PDF went to.
    EXPECT_EQ(
        Seam().suggestedPaths,
        QStringList({QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(Titel + ".pdf"),
                     Datei(Titel + ".pdf")}));
    ASSERT_FALSE(Seam().fileFilters.isEmpty());
    // The save dialog's last filter list must offer pdf as its first entry.
    EXPECT_EQ(Seam().fileFilters.last().at(0).extensions, QStringList{"pdf"});
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(DruckenPDFTest, PaperAndOrientationGiveThePageSize)
{
    struct Fall {
        int papier, ausrichtung;
        const char* groesse;
    };
    // Rows 1, 3 and 4 are a4, letter and legal; the landscape case swaps the A4 width and height.
    for (const Fall fall : {Fall{1, 0, "595.28 x 841.89 pts"}, Fall{1, 1, "841.89 x 595.28 pts"},
                            Fall{3, 0, "612 x 792 pts"}, Fall{4, 0, "612 x 1008 pts"}}) {
        Exportiere(drucktest::Liste({100}, 0), {fall.papier, fall.ausrichtung});
        const QString info = Info(Datei());
        EXPECT_TRUE(info.contains(fall.groesse)) << info.toStdString();
        // An empty list is one page: the first page is there before the engine runs.
        EXPECT_EQ(Seiten(Datei()), 1);
    }
}

// L 30 and B 20 on A4 portrait: the footer's date at (30, 821) on the page
// graphics of 841 points is (30.00, 20.89) from the PDF page's bottom.
TEST_F(DruckenPDFTest, FooterAndHeadingsStandAtTheBorders)
{
    Exportiere(Beispiel());
    const QByteArray inhalt = Inhalt(Datei());
    // 841.89 minus 821 gives the 20.89 from the bottom, since PDF counts y upward and the page
    // graphics count it downward.
    EXPECT_TRUE(inhalt.contains("BT 30.00 20.89 Td (04.03.2026) Tj ET")) << inhalt.toStdString();
    EXPECT_TRUE(QString::fromLatin1(inhalt).contains(QRegularExpression("BT 30\\.00 \\d+\\.\\d\\d Td \\(S0\\) Tj ET")));
    // With no font size entered, the writer uses the dialog's first size, 10 points.
    EXPECT_TRUE(inhalt.contains("BT /F1 10.00 Tf ET")) << "the dialog's first size, 10 points";
}

TEST_F(DruckenPDFTest, CancellingEitherDialogWritesNothingAndSaysNothing)
{
    // Cancelling the settings dialog ends the run before the save dialog, so nothing at all is
    // shown.
    Exportiere([] { Drucken::DruckeListePDF(Beispiel(), false, Titel, true); }, {}, {}, false);
    EXPECT_TRUE(Seam().shown.isEmpty());
    // The save dialog cancelled after the pages were laid out.
    Exportiere(Beispiel(), {}, QStringLiteral(""));
    EXPECT_EQ(Seam().shown, QStringList{"save: "});
    EXPECT_TRUE(QDir(QFileInfo(Datei()).path()).isEmpty());
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(DruckenPDFTest, ATargetThatCannotBeWrittenGetsTheWritersMessageAndNoFile)
{
    // The folder does not exist, so the writer fails; its message appears, no file is made and the
    // document is not opened.
    const QString datei = Datei("no such folder/liste.pdf");
    Exportiere(Beispiel(), {}, datei);
    EXPECT_EQ(Seam().messages, QStringList{Resourcen::ResSchreibschutztDatei()});
    EXPECT_FALSE(QFile::exists(datei));
    EXPECT_FALSE(Seam().shown.join("\n").contains("document:"));
}

TEST_F(DruckenPDFTest, BordersTooLargeForARowEndWithTheMessageAndKeepTheFile)
{
    // A border of 420 on an A4 page about 842 points high leaves no room for a row, yet the two
    // pages already laid out are saved and pass qpdf.
    Exportiere(Beispiel(), {1, 0, "420", "30"});
    EXPECT_EQ(Seam().messages, QStringList{Drucken::ResSeiteZuKlein()});
    EXPECT_EQ(Seiten(Datei()), 2);
    EXPECT_EQ(RunTool("qpdf", {"--check", Datei()}).exitCode, 0);
}

TEST_F(DruckenPDFTest, NegativeBordersLayOutOffThePage)
{
    // Negative borders draw partly off the page, but the file stays valid and no message is
    // raised.
    Exportiere(Beispiel(), {1, 0, "-20", "-50"});
    EXPECT_EQ(RunTool("qpdf", {"--check", Datei()}).exitCode, 0);
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(DruckenPDFTest, AStoppedRunStillSavesThePagesLaidOut)
{
    // With 300 rows the stop on the second question keeps two pages, and the second is still saved
    // with its footer.
    stopBeiFrage_ = 2;
    Exportiere(drucktest::Liste({100}, 300));
    EXPECT_EQ(Seiten(Datei()), 2);
    EXPECT_TRUE(Text(Datei()).contains("Page:2"));
}

// Print with "DruckenPDF" on and Export > PDF make the same document, from
// a list box whose hidden ID cells are not printed.
TEST_F(DruckenPDFTest, PrintToPdfAndExportGiveTheSameFile)
{
    fw::ListBox liste;
    liste.SetColumnCount(2);
    liste.SetHeadings({"Titel", "Text"});
    liste.SetColumnWidth(0, 120);
    liste.SetColumnWidth(1, 200);
    for (int z = 0; z < 5; ++z)
        liste.AddRow(QStringList{QStringLiteral("Eintrag %1").arg(z), Sonderzeichen, QStringLiteral("ID-%1").arg(z)});
    // The extract keeps only the two columns with their headings and widths, and each row is cut
    // to two cells.
    const Drucken::ListenAbzug abzug = Drucken::AbzugVon(liste);
    ASSERT_EQ(abzug.spalten.size(), 2u);
    EXPECT_EQ(abzug.spalten[1].ueberschrift, "Text");
    EXPECT_EQ(abzug.spalten[0].breite, 120);
    ASSERT_EQ(abzug.zeilen.size(), 5u);
    EXPECT_EQ(abzug.zeilen[4].size(), 2u);

    Exportiere([&] { Drucken::ExportiereListePDF(liste, false, Titel); }, {}, Datei("export.pdf"));
    programm_.VorEin().SetDruckenPDF(true);
    // The printed file is only byte-identical to the export because the clock is fixed and the
    // same default settings are entered into both dialogs.
    Exportiere([&] { Drucken::DruckeListe(liste, false, Titel); }, {}, Datei("druck.pdf"));
    const QByteArray export_ = Inhalt(Datei("export.pdf"));
    EXPECT_FALSE(export_.isEmpty());
    EXPECT_EQ(export_, Inhalt(Datei("druck.pdf")));
    // No ID cell reaches the file, so the hidden third cells were left out.
    EXPECT_FALSE(export_.contains("ID-"));
}

} // namespace
