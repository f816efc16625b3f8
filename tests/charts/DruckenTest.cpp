// Printing a chart and its PDF: the chart stretched over the whole page,
// checked with qpdf and poppler's tools; the printer is Qt's PDF output.

#include "ChartFixture.h"

#include "app/HauptMenue.h"
#include "app/MenueNamen.h"
#include "charts/Balkendiagramm.h"
#include "charts/ErstelltGraph.h"
#include "db/Voreinstellungen.h"
#include "foundation/FileTypes.h"
#include "foundation/StringUtils.h"
#include "pdf/zlib.h"
#include "platform/MenuModel.h"
#include "platform/PageSetup.h"
#include "platform/PopupMenu.h"
#include "printing/DruckPDF.h"
#include "support/ModalScript.h"
#include "support/Werkzeuge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using charttest::ChartTest;
using testsupport::RunTool;

class ChartPrint : public ChartTest {
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        FileTypes::_Initialize();
        fw::SetApplicationMenuBar(HauptMenue::Baue());
        ASSERT_TRUE(ordner_.isValid());
        zlib::SetCompressionEnabled(true);
        // A bar of 1 in the month before the current one.
        const QDateTime tag = Um(2025, 2, 10);
        Eintrag(QStringLiteral("P1"), 1, QStringLiteral("c1"), tag, {tag, tag, tag, tag});
        fenster_ = &ErstelltGraph::Instance();
        fenster_->Aktualisiere();
        fw::SetFrontMenuWindowForTest(fenster_);
        Programm().Seam().printerChoices = [this](QPrinter& drucker, bool seiteneinrichtung) {
            if (seiteneinrichtung)
                return;
            drucker.setOutputFileName(Datei(QStringLiteral("drucker.pdf")));
            drucker.setCopyCount(kopien_);
        };
    }
    void TearDown() override
    {
        fw::SetFrontMenuWindowForTest(nullptr);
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
        script.On<DruckPDF>("DruckPDF", [&](DruckPDF& d) {
            EXPECT_FALSE(d.BlattRand()->isEnabled()) << "a chart page has no margins";
            d.Papierformat()->SetListIndex(papier);
            d.Ausrichtung()->SetListIndex(ausrichtung);
            (ok ? d.OK() : d.Abbrechen())->click();
        });
        if (ok)
            Programm().Seam().fileAnswers << (name.isEmpty() ? QString() : Datei(name));
        fw::DispatchMenuItem(*Item(MenueNamen::ExportierenPDF));
    }

    static fw::MenuItem* Item(const char* name) { return fw::FindMenuItem(QLatin1String(name)); }

    static QString Info(const QString& datei) { return RunTool(QStringLiteral("pdfinfo"), {datei}).output; }

    StatusGraph* fenster_ = nullptr;
    int kopien_ = 1;
    QTemporaryDir ordner_;
};

TEST_P(ChartPrint, ThePdfIsOnePageWithTheChartAsItsPicture)
{
    ExportierePDF(1, 0, QStringLiteral("Created.pdf")); // a4, portrait
    const QString datei = Datei(QStringLiteral("Created.pdf"));
    const auto pruefung = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), datei});
    EXPECT_EQ(pruefung.exitCode, 0) << pruefung.output.toStdString();
    const QString info = Info(datei);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("595.28 x 841.89 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Created\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+") + StringUtils::GetProgName())));
    EXPECT_FALSE(info.contains(QStringLiteral("Author:")));
    EXPECT_FALSE(info.contains(QStringLiteral("Keywords:")));
    const QStringList bilder =
        RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), datei}).output.split(QLatin1Char('\n')).mid(2);
    const QStringList jpeg = bilder.filter(QRegularExpression(QStringLiteral("\\s595\\s+841\\s.*jpeg")));
    EXPECT_EQ(jpeg.size(), 1) << bilder.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {datei, QStringLiteral("-")}).output.trimmed(), QString());

    // A pixel inside the bar, stretched from the chart to the page.
    const QRect balken = fenster_->Anzeige()->BalkenRechteck(24);
    const QSize chart = fenster_->Anzeige()->size();
    ASSERT_EQ(
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                             QStringLiteral("-singlefile"), datei, Datei(QStringLiteral("seite"))})
            .exitCode,
        0);
    const QImage seite(Datei(QStringLiteral("seite.png")));
    ASSERT_FALSE(seite.isNull());
    const QPoint mitte(balken.center().x() * 595 / chart.width(), balken.center().y() * 841 / chart.height());
    const QColor farbe = seite.pixelColor(mitte);
    EXPECT_LE(std::abs(farbe.red() - 0) + std::abs(farbe.green() - 128) + std::abs(farbe.blue() - 255), 24)
        << farbe.name().toStdString();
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
        QFile::remove(Datei(QStringLiteral("p.pdf")));
    }
}

TEST_P(ChartPrint, ACancelledDialogWritesNothing)
{
    ExportierePDF(1, 0, QString(), false);
    ExportierePDF(1, 0, QString());
    EXPECT_TRUE(QDir(ordner_.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(ChartPrint, EachCopyIsAPageOfItsOwn)
{
    Programm().VorEin().SetPapierformat(QString());
    kopien_ = 3;
    Programm().Seam().printAnswers << true << true;
    fw::DispatchMenuItem(*Item(MenueNamen::AblageDrucken));
    EXPECT_EQ(Programm().Seam().shown, (QStringList{QStringLiteral("pagesetup"), QStringLiteral("print")}));
    EXPECT_TRUE(
        Info(Datei(QStringLiteral("drucker.pdf"))).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
}

TEST_P(ChartPrint, ACancelledPageSetupPrintsNothing)
{
    Programm().VorEin().SetPapierformat(QString());
    Programm().Seam().printAnswers << false;
    fw::DispatchMenuItem(*Item(MenueNamen::AblageDrucken));
    EXPECT_EQ(Programm().Seam().shown, QStringList{QStringLiteral("pagesetup")});
    EXPECT_FALSE(QFile::exists(Datei(QStringLiteral("drucker.pdf"))));
}

TEST_P(ChartPrint, WithPdfOutputPrintIsThePdfExport)
{
    Programm().VorEin().SetDruckenPDF(true);
    testsupport::ModalScript script;
    script.On<DruckPDF>("DruckPDF", [](DruckPDF& d) { d.OK()->click(); });
    Programm().Seam().fileAnswers << Datei(QStringLiteral("x.pdf"));
    fw::DispatchMenuItem(*Item(MenueNamen::AblageDrucken));
    EXPECT_TRUE(QFile::exists(Datei(QStringLiteral("x.pdf"))));
    EXPECT_FALSE(Programm().Seam().shown.contains(QStringLiteral("print")));
}

ZOLVO_BEIDE_DATENBANKEN(ChartPrint);

} // namespace
