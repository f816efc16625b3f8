// The printer route: the page-setup and print dialogs through the scripted
// seam, the stored page setup, the printer's scale, and what reaches the
// paper (Qt's own PDF output standing in for the printer).
#include "DruckTestSupport.h"

#include "db/Voreinstellungen.h"
#include "foundation/StringUtils.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/PageSetup.h"
#include "printing/Drucken.h"
#include "support/ProgramScope.h"
#include "support/Werkzeuge.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture for the printer route: it fixes the clock and the printer font, points the print dialog
// at a PDF in a temporary folder, and installs a stop test that counts each time it is asked.
class DruckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixed clock together with date format 0 makes every footer carry the date
        // 04.03.2026.
        programm_.SetzeJetzt(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        programm_.VorEin().SetDatumFormat(0);
        programm_.VorEin().SetSchriftArtDrucker("Helvetica");
        programm_.VorEin().SetSchriftGroesseDrucker(24);
        // The print dialog sends the job into a PDF file, at the resolution
        // and page range a test chooses.
        Seam().printerChoices = [this](QPrinter& drucker, bool seiteneinrichtung) {
            // The page-setup call leaves the printer untouched, so only the print dialog chooses
            // the output file, the resolution and the range.
            if (seiteneinrichtung)
                return;
            drucker.setOutputFileName(Datei());
            // Zero keeps Qt's default resolution; a test sets a dpi here to drive the scale.
            if (aufloesung_)
                drucker.setResolution(aufloesung_);
            // Zero for von_ means all pages; otherwise only pages von_ to bis_ are printed.
            if (von_) {
                drucker.setPrintRange(QPrinter::PageRange);
                drucker.setFromTo(von_, bis_);
            }
        };
        // The counter is at least 1 when compared, so stopBeiFrage_ 0 never stops and 2 stops at
        // the second question; the previous test is kept so TearDown can put it back.
        vorher_ = Drucken::SetzeAbbruchTest([this] { return ++abbruchFragen_ == stopBeiFrage_; });
    }
    void TearDown() override
    {
        // The stop test and the shift state are process-wide, so both are reset here, or the next
        // test would inherit them.
        Drucken::SetzeAbbruchTest(vorher_);
        fw::DesktopForTests::shiftKey = -1;
    }

    testsupport::ScriptedSeam& Seam() { return programm_.Seam(); }
    QString Datei() const { return ordner_.filePath("liste.pdf"); }
    bool Gedruckt() const { return QFile::exists(Datei()); }

    // Each call prints a fresh three-column list (widths 60, 120, 200) of the given number of rows
    // under the title "Eintragsliste".
    void Drucke(int zeilen) { Drucken::DruckeListe(drucktest::Liste({60, 120, 200}, zeilen), false, "Eintragsliste"); }

    int Seiten() const { return drucktest::PdfSeiten(Datei()); }
    QString Text(int seite) const { return drucktest::PdfText(Datei(), seite); }

    testsupport::ProgramScope programm_{testsupport::Datenbank::Einstellungen};
    int aufloesung_ = 0;
    int von_ = 0;
    int bis_ = 0;
    int abbruchFragen_ = 0;
    int stopBeiFrage_ = 0;

private:
    QTemporaryDir ordner_;
    Drucken::AbbruchTest vorher_;
};

// Each dialog takes the next queued answer in order, so two answers cover the page setup and the
// print dialog.
TEST_F(DruckerTest, ThePageSetupIsAskedForOnceAndThenReused)
{
    Seam().printAnswers << true << true;
    Drucke(3);
    EXPECT_EQ(Seam().shown, QStringList({"pagesetup", "print"}));
    EXPECT_TRUE(fw::ReadPageSetup(programm_.VorEin().GetPapierformat()).has_value());
    EXPECT_TRUE(Gedruckt());

    // With a readable page setup stored, only the print dialog appears and takes the single
    // answer.
    Seam().shown.clear();
    Seam().printAnswers << true;
    Drucke(3);
    EXPECT_EQ(Seam().shown, QStringList({"print"}));

    // Shift held: the page setup is shown again, and stored again.
    Seam().shown.clear();
    fw::DesktopForTests::shiftKey = 1;
    Seam().printAnswers << true << true;
    Drucke(3);
    EXPECT_EQ(Seam().shown, QStringList({"pagesetup", "print"}));
}

TEST_F(DruckerTest, ADamagedStoredPageSetupShowsTheDialog)
{
    // Text that does not read as a page setup counts as none stored, so the dialog is asked again.
    programm_.VorEin().SetPapierformat("nothing a page setup would say");
    Seam().printAnswers << true << true;
    Drucke(1);
    EXPECT_EQ(Seam().shown, QStringList({"pagesetup", "print"}));
}

TEST_F(DruckerTest, CancellingEitherDialogPrintsNothingAndSaysNothing)
{
    // Cancelling the page setup stops at once: no print dialog is shown and no setup is stored.
    Seam().printAnswers << false;
    Drucke(3);
    EXPECT_EQ(Seam().shown, QStringList({"pagesetup"}));
    EXPECT_TRUE(programm_.VorEin().GetPapierformat().isEmpty());

    // The page setup is accepted but printing is cancelled: no PDF exists and no message is
    // raised.
    Seam().printAnswers << true << false;
    Drucke(3);
    EXPECT_FALSE(Gedruckt());
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(DruckerTest, AllPagesPrintsEveryPageWithItsFooterAndTheTitleOnPageOne)
{
    Seam().printAnswers << true << true;
    Drucke(120);
    const int seiten = Seiten();
    ASSERT_GE(seiten, 3);
    EXPECT_EQ(Drucken::AktZeile, 120);
    const QString erstellt = "Created by " + StringUtils::GetProgName();
    for (int seite = 1; seite <= seiten; ++seite) {
        const QString text = Text(seite);
        EXPECT_EQ(text.contains("Eintragsliste"), seite == 1) << seite;
        EXPECT_TRUE(text.contains(erstellt)) << seite;
        EXPECT_TRUE(text.contains(QStringLiteral("Page:%1").arg(seite))) << seite;
        EXPECT_TRUE(text.contains("04.03.2026")) << seite;
    }
    // Cells read z<row>s<column>, so row 0 opens page 1 and row 119 ends the last page.
    EXPECT_TRUE(Text(1).contains("z0s1"));
    EXPECT_TRUE(Text(seiten).contains("z119s1"));
}

TEST_F(DruckerTest, APageRangePrintsOnlyItsPages)
{
    // A range of 2 to 2 yields a one-page PDF that carries page 2's footer and no title.
    von_ = 2;
    bis_ = 2;
    Seam().printAnswers << true << true;
    Drucke(120);
    EXPECT_EQ(Seiten(), 1);
    EXPECT_TRUE(Text(1).contains("Page:2"));
    EXPECT_FALSE(Text(1).contains("Eintragsliste"));
}

TEST_F(DruckerTest, AStopBetweenPagesTwoAndThreeLeavesTwoPages)
{
    // The stop answers true on its second question, between pages two and three, so two pages
    // reach the file.
    stopBeiFrage_ = 2;
    Seam().printAnswers << true << true;
    Drucke(120);
    EXPECT_EQ(Seiten(), 2);
}

// The printer's resolution, at most 600 dpi, gives the scale s and with it
// the margins and the gap; the font size is scaled too.
TEST_F(DruckerTest, TheScaleFollowsThePrinterResolution)
{
    struct Fall {
        int dpi;
        qint64 links, rand, abstand;
    };
    // The expected values halve from 600 dpi down to 150, and 1200 gives the same values as 600.
    for (const Fall fall :
         {Fall{1200, 400, 40, 80}, Fall{600, 400, 40, 80}, Fall{300, 200, 20, 40}, Fall{150, 100, 10, 20}}) {
        aufloesung_ = fall.dpi;
        Seam().printAnswers << true << true;
        Drucke(2);
        EXPECT_EQ(Drucken::LinkerRandSkaliert, fall.links) << fall.dpi;
        EXPECT_EQ(Drucken::DruckRandSkaliert, fall.rand) << fall.dpi;
        EXPECT_EQ(Drucken::SpaltenAbstandSkaliert, fall.abstand) << fall.dpi;
        // Clearing the stored setup makes the next pass show the page setup again, so its two
        // queued answers are both used.
        programm_.VorEin().SetPapierformat(QString());
    }
}

} // namespace
