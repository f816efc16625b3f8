// Printing a chart and its PDF: the chart stretched over the whole page,
// checked with qpdf and poppler's tools; the printer is Qt's PDF output.

#include "ChartFixture.h"

#include "app/HauptMenue.h"
#include "charts/Balkendiagramm.h"
#include "charts/ErstelltGraph.h"
#include "db/Voreinstellungen.h"
#include "foundation/FileTypes.h"
#include "foundation/StringUtils.h"
#include "pdf/zlib.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/MenuModel.h"
#include "platform/windows/PageSetup.h"
#include "printing/DruckCUPS.h"
#include "printing/DruckPDF.h"
#include "printing/Drucken.h"
#include "support/FalscheDruckBefehle.h"
#include "support/ModalScript.h"
#include "support/Werkzeuge.h"
#include "ui_common/MenueNamen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using charttest::ChartTest;
using testsupport::RunTool;

// Counts the paint events a widget gets, and calls back on each.
class Malzaehler : public QObject {
public:
    // Paint events seen since the filter was installed, or since a test last reset the count.
    int anzahl = 0;
    // Optional hook, run while each paint event is being delivered; tests use it to read the
    // printer's state at that moment.
    std::function<void()> beimMalen;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++anzahl;
            if (beimMalen)
                beimMalen();
        }
        // Returning false lets the widget still receive and handle every paint; the filter only
        // watches.
        return false;
    }
};

class ChartPrint : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        // File types and the application menu bar must exist before menu items are looked up by
        // name and dispatched.
        FileTypes::_Initialize();
        fw::SetApplicationMenuBar(HauptMenue::Baue());
        ASSERT_TRUE(ordner_.isValid());
        zlib::SetCompressionEnabled(true);
        // A bar of 1 in the month before the current one.
        const QDateTime tag = Um(2025, 2, 10);
        // Entry P1 of kind 1 by creator c1, with all four status dates on that February day.
        Eintrag(QStringLiteral("P1"), 1, QStringLiteral("c1"), tag, {tag, tag, tag, tag});
        // The created-entries chart window comes from Instance; Aktualisiere recounts it from the
        // row just written, before it is shown.
        fenster_ = &ErstelltGraph::Instance();
        fenster_->Aktualisiere();
        // Menu commands act on the front window, so the chart window is made the front one for the
        // dispatches.
        fw::SetFrontMenuWindowForTest(fenster_);
        // On screen, with nothing left to paint: the chart control is then
        // painted only into pictures, the window only by its repaint.
        // No control of the window takes the focus: it would pass to each
        // dialog and back, and Qt repaints the control that lost or got it
        // whenever the event loop gets round to it, on a busy machine while
        // the dialog is still open. The window's repaints counted are then
        // the program's own.
        for (QWidget* control : fenster_->findChildren<QWidget*>())
            control->setFocusPolicy(Qt::NoFocus);
        if (QWidget* fokus = fenster_->focusWidget())
            fokus->clearFocus();
        fenster_->show();
        // The window must be exposed, and its pending first paints delivered, before the filters
        // go in, so those paints are not counted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fenster_));
        QCoreApplication::processEvents();
        // bilder_ counts paints of the chart control, which by the comment above happen only when
        // a picture is made; neuGemalt_ counts repaints of the whole window.
        fenster_->Anzeige()->installEventFilter(&bilder_);
        fenster_->installEventFilter(&neuGemalt_);
        // In place of a real printer dialog, the seam's hook points the printer at drucker.pdf in
        // the temporary folder with kopien_ copies; the page setup call leaves the printer
        // untouched.
        Programm().Seam().printerChoices = [this](QPrinter& drucker, bool seiteneinrichtung) {
            if (seiteneinrichtung)
                return;
            drucker.setOutputFileName(Datei(QStringLiteral("drucker.pdf")));
            drucker.setCopyCount(kopien_);
        };
    }
    void TearDown() override
    {
        // Cleared first, so no menu command reaches the window while it closes.
        fw::SetFrontMenuWindowForTest(nullptr);
        // The open window is closed and deferred deletions are delivered before the base fixture
        // tears the program down.
        if (StatusGraph* w = ErstelltGraph::IfOpen()) {
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ChartTest::TearDown();
    }

    QString Datei(const QString& name) const { return QDir(ordner_.path()).filePath(name); }

    // File > Export > PDF... with the dialog's paper and orientation rows,
    // saved under the name (an empty one cancels the save dialog).
    void ExportierePDF(int papier, int ausrichtung, const QString& name, bool ok = true)
    {
        testsupport::ModalScript script;
        // The script acts once the DruckPDF dialog runs modally; with ok false it clicks Abbrechen
        // instead of OK.
        script.On<DruckPDF>("DruckPDF", [&](DruckPDF& d) {
            EXPECT_FALSE(d.BlattRand()->isEnabled()) << "a chart page has no margins";
            d.Papierformat()->SetListIndex(papier);
            d.Ausrichtung()->SetListIndex(ausrichtung);
            (ok ? d.OK() : d.Abbrechen())->click();
        });
        // A save dialog follows only a confirmed PDF dialog, so a file answer is queued only then;
        // an empty name queues a null string, which cancels the save.
        if (ok)
            Programm().Seam().fileAnswers << (name.isEmpty() ? QString() : Datei(name));
        fw::DispatchMenuItem(*Item(MenueNamen::ExportierenPDF));
    }

    // Items are found by their internal name from MenueNamen, not by their shown text.
    static fw::MenuItem* Item(const char* name) { return fw::FindMenuItem(QLatin1String(name)); }

    // The pixel in the middle of the bar, with the chart stretched to the
    // given size, has the bar colour within JPEG tolerance.
    void ErwarteBalken(const QImage& seite, QSize gestreckt) const
    {
        // In the monthly view, bar 0 is empty and bars 1 to 25 are March 2023 to March 2025, so
        // bar 24 is February 2025, the month of entry P1.
        const QPoint mitte = fenster_->Anzeige()->BalkenRechteck(24).center();
        const QSize chart = fenster_->Anzeige()->size();
        // The bar centre is scaled from the chart to the stretched size, e.g. x = 400 on a chart
        // 800 wide becomes 400 * 595 / 800 = 297 on a page 595 wide.
        const QColor farbe = seite.pixelColor(mitte.x() * gestreckt.width() / chart.width(),
                                              mitte.y() * gestreckt.height() / chart.height());
        // The summed channel distances from (0, 128, 255) may be at most 24, leaving room for JPEG
        // compression error.
        EXPECT_LE(std::abs(farbe.red() - 0) + std::abs(farbe.green() - 128) + std::abs(farbe.blue() - 255), 24)
            << farbe.name().toStdString();
    }

    // pdfinfo's text output, searched below for the page count, page size and metadata lines.
    static QString Info(const QString& datei) { return RunTool(QStringLiteral("pdfinfo"), {datei}).output; }

    // Points at the chart window from Instance; TearDown closes it. ordner_ is a temporary folder
    // that lasts as long as the fixture.
    StatusGraph* fenster_ = nullptr;
    Malzaehler bilder_;
    Malzaehler neuGemalt_;
    int kopien_ = 1;
    QTemporaryDir ordner_;
};

TEST_P(ChartPrint, ThePdfIsOnePageWithTheChartAsItsPicture)
{
    ExportierePDF(1, 0, QStringLiteral("Created.pdf")); // a4, portrait
    const QString datei = Datei(QStringLiteral("Created.pdf"));
    // qpdf --check exits with 0 only when it finds the file's structure valid.
    const auto pruefung = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), datei});
    EXPECT_EQ(pruefung.exitCode, 0) << pruefung.output.toStdString();
    const QString info = Info(datei);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // 595.28 by 841.89 points is the A4 page size.
    EXPECT_TRUE(info.contains(QStringLiteral("595.28 x 841.89 pts"))) << info.toStdString();
    // The title is the file name without its extension.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Created\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+") + StringUtils::GetProgName())));
    EXPECT_FALSE(info.contains(QStringLiteral("Author:")));
    EXPECT_FALSE(info.contains(QStringLiteral("Keywords:")));
    const QStringList bilder =
        RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), datei}).output.split(QLatin1Char('\n')).mid(2);
    // pdfimages -list prints two header lines, hence mid(2). Exactly one JPEG of 595 by 841 pixels
    // must be on the page: the chart stretched over it at one pixel per point.
    const QStringList jpeg = bilder.filter(QRegularExpression(QStringLiteral("\\s595\\s+841\\s.*jpeg")));
    EXPECT_EQ(jpeg.size(), 1) << bilder.join(QLatin1Char('\n')).toStdString();
    // The PDF holds no text; the axis numbers and labels are part of the picture.
    EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {datei, QStringLiteral("-")}).output.trimmed(), QString());

    // Rendered at 72 dpi, one pixel per point, so the page picture is 595 by 841 like the image
    // inside it; -singlefile writes seite.png without a page number.
    ASSERT_EQ(
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), datei, Datei(QStringLiteral("seite"))})
            .exitCode,
        0);
    const QImage seite(Datei(QStringLiteral("seite.png")));
    ASSERT_FALSE(seite.isNull());
    ErwarteBalken(seite, QSize(595, 841));
    // The seam records what is shown; the saved PDF is opened after the export.
    EXPECT_TRUE(Programm().Seam().shown.contains(QStringLiteral("document: ") + datei)) << "the PDF is opened";
}

TEST_P(ChartPrint, LetterAndLandscapeGiveTheirPageSizes)
{
    struct Fall {
        int papier;
        int ausrichtung;
        const char* groesse;
        const char* bild;
    };
    for (const Fall& f :
         {Fall{3, 0, "612 x 792 pts", "\\s612\\s+792\\s"}, Fall{1, 1, "841.89 x 595.28 pts", "\\s841\\s+595\\s"}}) {
        SCOPED_TRACE(f.groesse);
        ExportierePDF(f.papier, f.ausrichtung, QStringLiteral("p.pdf"));
        EXPECT_TRUE(Info(Datei(QStringLiteral("p.pdf"))).contains(QLatin1String(f.groesse)));
        EXPECT_TRUE(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Datei(QStringLiteral("p.pdf"))})
                        .output.contains(QRegularExpression(QLatin1String(f.bild))));
        // Removed, so the next case's export writes a new file under the same name.
        QFile::remove(Datei(QStringLiteral("p.pdf")));
    }
}

TEST_P(ChartPrint, ACancelledDialogWritesNothing)
{
    // First the PDF dialog is cancelled, then the save dialog; neither may leave a file in the
    // folder.
    ExportierePDF(1, 0, QString(), false);
    ExportierePDF(1, 0, QString());
    EXPECT_TRUE(QDir(ordner_.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(ChartPrint, EachCopyIsAPageOfItsOwn)
{
    // With no paper format set, printing begins with page setup, as the shown list then expects.
    Programm().VorEin().SetPapierformat(QString());
    kopien_ = 3;
    // The two queued answers confirm page setup and then the print dialog.
    Programm().Seam().printAnswers << true << true;
    fw::DispatchMenuItem(*Item(MenueNamen::AblageDrucken));
    EXPECT_EQ(Programm().Seam().shown, (QStringList{QStringLiteral("pagesetup"), QStringLiteral("print")}));
    EXPECT_TRUE(
        Info(Datei(QStringLiteral("drucker.pdf"))).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
    // Three copies give three pages and three chart pictures, while the window itself is repainted
    // once afterwards.
    EXPECT_EQ(bilder_.anzahl, 3) << "a fresh picture for every copy";
    EXPECT_EQ(neuGemalt_.anzahl, 1);
}

// Left at 3, the printer's own count would make CUPS print every page three
// times again.
TEST_P(ChartPrint, ThePrintersOwnCopyCountIsOneWhileTheCopiesArePrinted)
{
    Programm().VorEin().SetPapierformat(QString());
    kopien_ = 3;
    // Set to the printer while it is in use, and reset to null on the window's repaint, so later
    // paints record nothing.
    QPrinter* drucker = nullptr;
    QList<int> gesehen;
    Programm().Seam().printerChoices = [&](QPrinter& p, bool seiteneinrichtung) {
        if (seiteneinrichtung)
            return;
        p.setOutputFileName(Datei(QStringLiteral("drucker.pdf")));
        p.setCopyCount(kopien_);
        drucker = &p;
    };
    // The chart's pictures are made while the printer lives; the window's
    // repaint comes after it is gone.
    bilder_.beimMalen = [&] {
        if (drucker)
            gesehen << drucker->copyCount();
    };
    neuGemalt_.beimMalen = [&] { drucker = nullptr; };
    Programm().Seam().printAnswers << true << true;
    fw::DispatchMenuItem(*Item(MenueNamen::AblageDrucken));
    // Each of the three pictures saw a copy count of 1, though the hook set 3.
    EXPECT_EQ(gesehen, (QList<int>{1, 1, 1}));
}

TEST_P(ChartPrint, ACancelledDialogPrintsNothingAndOnlyTheCancelledPrintDialogRepaints)
{
    struct Fall {
        const char* name;
        QList<bool> antworten;
        QStringList gezeigt;
        int malen;
    };
    // Cancelling page setup stops before the print dialog and repaints nothing; cancelling the
    // print dialog shows both dialogs and repaints the window once.
    const Fall faelle[] = {
        {"page setup cancelled", {false}, {QStringLiteral("pagesetup")}, 0},
        {"print dialog cancelled", {true, false}, {QStringLiteral("pagesetup"), QStringLiteral("print")}, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Each case starts with no paper format, a cleared shown list and a repaint count of zero.
        Programm().VorEin().SetPapierformat(QString());
        Programm().Seam().shown.clear();
        neuGemalt_.anzahl = 0;
        for (const bool antwort : f.antworten)
            Programm().Seam().printAnswers << antwort;
        fw::DispatchMenuItem(*Item(MenueNamen::AblageDrucken));
        EXPECT_EQ(Programm().Seam().shown, f.gezeigt);
        EXPECT_FALSE(QFile::exists(Datei(QStringLiteral("drucker.pdf"))));
        EXPECT_EQ(neuGemalt_.anzahl, f.malen);
    }
    // Neither case made a chart picture.
    EXPECT_EQ(bilder_.anzahl, 0);
}

TEST_P(ChartPrint, WithPdfOutputPrintIsThePdfExport)
{
    // With PDF printing on, Print runs the DruckPDF dialog and the save dialog, and never the
    // print dialog.
    Programm().VorEin().SetDruckenPDF(true);
    testsupport::ModalScript script;
    script.On<DruckPDF>("DruckPDF", [](DruckPDF& d) { d.OK()->click(); });
    Programm().Seam().fileAnswers << Datei(QStringLiteral("x.pdf"));
    fw::DispatchMenuItem(*Item(MenueNamen::AblageDrucken));
    EXPECT_TRUE(QFile::exists(Datei(QStringLiteral("x.pdf"))));
    EXPECT_FALSE(Programm().Seam().shown.contains(QStringLiteral("print")));
    EXPECT_EQ(bilder_.anzahl, 1);
    EXPECT_EQ(neuGemalt_.anzahl, 1);
}

// Instantiates the parameterized tests above once per database engine.
ZOLVO_BEIDE_DATENBANKEN(ChartPrint);

// Printing through CUPS commands, with fake lpr and rm first on PATH.
class ChartCUPS : public ChartPrint {
protected:
    void SetUp() override
    {
        ChartPrint::SetUp();
        // The fake commands are set up after the base SetUp; Bereit must hold before anything is
        // printed.
        befehle_.emplace();
        ASSERT_TRUE(befehle_->Bereit());
        Programm().VorEin().SetDruckenCUPS(true);
        // runShell lets the program's shell commands actually run, so they reach the fake lpr and
        // rm.
        Programm().Seam().runShell = true;
    }
    void TearDown() override
    {
        // The fake commands go before the base fixture tears the program down.
        befehle_.reset();
        ChartPrint::TearDown();
    }

    // File > Print... with the CUPS dialog left by the step.
    void Drucke(const std::function<void(DruckCUPS&)>& schritt)
    {
        testsupport::ModalScript script;
        script.On<DruckCUPS>("DruckCUPS", schritt);
        fw::DispatchMenuItem(*Item(MenueNamen::AblageDrucken));
    }

    std::optional<testsupport::FalscheDruckBefehle> befehle_;
};

TEST_P(ChartCUPS, TheChartIsOnePagePictureOfTheDialogsSize)
{
    Drucke([](DruckCUPS& d) {
        d.Papierformat()->SetListIndex(1);    // Letter
        d.DruckAufloesung()->SetListIndex(0); // 150 dpi
        d.Breite()->setText(QStringLiteral("600"));
        d.Hoehe()->setText(QStringLiteral("400"));
        d.OK()->click();
    });

    const auto aufrufe = befehle_->Aufrufe();
    // Exactly two commands run: lpr with the page file, then rm of that same file.
    ASSERT_EQ(aufrufe.size(), 2u);
    const QString datei = aufrufe[0].last();
    EXPECT_EQ(aufrufe[0],
              (QStringList{QStringLiteral("lpr"), QStringLiteral("-o"), QStringLiteral("media=Letter"), datei}));
    EXPECT_EQ(aufrufe[1], (QStringList{QStringLiteral("rm"), datei}));
    // One page file was seen, with mode 700.
    EXPECT_EQ(befehle_->Modi(), QStringList{QStringLiteral("700")});
    EXPECT_TRUE(Programm().Seam().messages.isEmpty()) << Programm().Seam().messages.join(u'\n').toStdString();

    QImageReader leser(befehle_->Seite(0));
    EXPECT_EQ(leser.format(), "jpeg");
    const QImage seite = leser.read();
    // The page picture has the dialog's width and height in pixels, not the size of a Letter page.
    ASSERT_EQ(seite.size(), QSize(600, 400));
    // The resolution of the dialog, as on a page of the list.
    EXPECT_EQ(qRound(seite.dotsPerMeterX() * 0.0254), 150);
    ErwarteBalken(seite, seite.size());
    EXPECT_EQ(bilder_.anzahl, 1);
    EXPECT_EQ(neuGemalt_.anzahl, 1);
}

TEST_P(ChartCUPS, NothingIsPrintedWhenTheDialogIsCancelledOrThePageCannotBeMade)
{
    struct Fall {
        const char* name;
        std::function<void(DruckCUPS&)> schritt;
        QStringList meldungen;
    };
    const Fall faelle[] = {
        {"cancelled", [](DruckCUPS& d) { d.Abbrechen()->click(); }, {}},
        {"width not a number",
         [](DruckCUPS& d) {
             d.Breite()->setText(QStringLiteral("abc"));
             d.Hoehe()->setText(QStringLiteral("400"));
             d.OK()->click();
         },
         {StringUtils::ErsetzeText(Drucken::ResSeitenbildZuGross(), QStringLiteral("0"), QStringLiteral("400"))}},
        {"too large",
         [](DruckCUPS& d) {
             d.Breite()->setText(QStringLiteral("40000"));
             d.Hoehe()->setText(QStringLiteral("300"));
             d.OK()->click();
         },
         {StringUtils::ErsetzeText(Drucken::ResSeitenbildZuGross(), QStringLiteral("40000"), QStringLiteral("300"))}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Programm().Seam().messages.clear();
        neuGemalt_.anzahl = 0;
        Drucke(f.schritt);
        // In every case the window is repainted once after the dialog, whether or not anything was
        // printed.
        EXPECT_EQ(neuGemalt_.anzahl, 1) << "repainted all the same";
        EXPECT_EQ(Programm().Seam().messages.join(u'|').toStdString(), f.meldungen.join(u'|').toStdString());
    }
    EXPECT_EQ(bilder_.anzahl, 0) << "no chart picture";
    EXPECT_TRUE(befehle_->Aufrufe().empty());
    // No shell command was even shown.
    EXPECT_FALSE(Programm().Seam().shown.join(u'\n').contains(QStringLiteral("shell:")));
}

TEST_P(ChartCUPS, AFailingPrintCommandIsReported)
{
    // The CUPSDrucken command is replaced by one that writes "kein Drucker" to stderr and exits
    // with an error.
    befehle_->Eigener(QStringLiteral("CUPSDrucken"), QStringLiteral("echo kein Drucker >&2; false ^2"));
    Drucke([](DruckCUPS& d) { d.OK()->click(); });

    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString meldung = Programm().Seam().messages[0];
    EXPECT_TRUE(meldung.contains(QStringLiteral("code 1"))) << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(QStringLiteral("kein Drucker"))) << meldung.toStdString();
    // The page file is still deleted.
    const auto aufrufe = befehle_->Aufrufe();
    // The program's own command took the place of lpr, so only rm is recorded, and it still
    // removes the page file.
    ASSERT_EQ(aufrufe.size(), 1u);
    EXPECT_EQ(aufrufe[0][0], QStringLiteral("rm"));
    EXPECT_FALSE(QFileInfo::exists(aufrufe[0][1]));
}

ZOLVO_BEIDE_DATENBANKEN(ChartCUPS);

} // namespace
