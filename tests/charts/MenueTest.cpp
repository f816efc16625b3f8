// A chart window's own menu commands: Close, the picture export, and the
// commands it leaves alone.

#include "ChartFixture.h"

#include "app/HauptMenue.h"
#include "charts/Balkendiagramm.h"
#include "charts/DokumentiertGraph.h"
#include "charts/ErstelltGraph.h"
#include "charts/FreigegebenGraph.h"
#include "charts/GetestetGraph.h"
#include "charts/ImplementiertGraph.h"
#include "db/Voreinstellungen.h"
#include "foundation/FileTypes.h"
#include "foundation/Resourcen.h"
#include "platform/controls/PopupMenu.h"
#include "platform/files/SystemCause.h"
#include "platform/windows/MenuModel.h"
#include "support/DateiGrenze.h"
#include "support/ScriptedSeam.h"
#include "ui_common/MenueNamen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using charttest::ChartTest;

// Closes the window, then delivers the pending deferred deletions at once, so a window that
// schedules its own deletion is really gone before the caller checks IfOpen or the stored
// settings.
void Schliesse(QWidget& w)
{
    w.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ChartMenu : public ChartTest {
protected:
    // The base set-up runs first, then each test gets the file types and a newly built application
    // menu bar, so enable states one test sets on its items do not carry into the next.
    void SetUp() override
    {
        ChartTest::SetUp();
        FileTypes::_Initialize();
        fw::SetApplicationMenuBar(HauptMenue::Baue());
        // An ASSERT here stops the test before any export, since every export path lies in this
        // folder.
        ASSERT_TRUE(ordner_.isValid());
    }
    void TearDown() override
    {
        // The front menu window is cleared before the charts close, so the pointer that Vorn sets
        // never refers to a deleted window.
        fw::SetFrontMenuWindowForTest(nullptr);
        // IfOpen gives null for a chart that is not open, so whichever of the five charts a test
        // left open is closed, and it stores its filters before the base tear-down runs.
        for (StatusGraph* w : {static_cast<StatusGraph*>(ErstelltGraph::IfOpen()),
                               static_cast<StatusGraph*>(ImplementiertGraph::IfOpen()),
                               static_cast<StatusGraph*>(GetestetGraph::IfOpen()),
                               static_cast<StatusGraph*>(DokumentiertGraph::IfOpen()),
                               static_cast<StatusGraph*>(FreigegebenGraph::IfOpen())})
            if (w)
                Schliesse(*w);
        ChartTest::TearDown();
    }

    // Looks the item up by name in the menu bar and dispatches it; the result is what
    // DispatchMenuItem reports, and a missing item fails the test and gives false.
    static bool Waehle(const char* name)
    {
        fw::MenuItem* item = fw::FindMenuItem(QLatin1String(name));
        EXPECT_NE(item, nullptr) << name;
        return item && fw::DispatchMenuItem(*item);
    }

    // Every file a test writes or checks lies in ordner_, which is removed with the fixture.
    QString Pfad(const QString& name) const { return QDir(ordner_.path()).filePath(name); }

    // A chart in front with one bar of 1 in the month before the current.
    StatusGraph& Vorn()
    {
        // All four status dates of the entry fall on this day, so bar 24, the last month, counts
        // 1.
        const QDateTime tag = Um(2025, 2, 10);
        Eintrag(QStringLiteral("P1"), 1, QStringLiteral("c1"), tag, {tag, tag, tag, tag});
        // The chart is refreshed before it goes in front, so it starts current, with Close enabled
        // and the hint hidden.
        StatusGraph& w = ErstelltGraph::Instance();
        w.Aktualisiere();
        // Makes this window the target of menu dispatch and enabling without showing it.
        fw::SetFrontMenuWindowForTest(&w);
        return w;
    }

    QTemporaryDir ordner_;
};

TEST_P(ChartMenu, CloseClosesTheChartAndStoresItsFiltersAlsoWhileItsButtonIsDisabled)
{
    StatusGraph& w = Vorn();
    // Yearly differs from the last refresh, so the chart is outdated and its Close button is
    // disabled; the menu command must still close it.
    w.findChild<fw::PopupMenu*>(QStringLiteral("Ansicht"))->SetListIndex(1);
    ASSERT_FALSE(w.findChild<QPushButton*>(QStringLiteral("Schliessen"))->isEnabled());
    // The dispatch reports the command as not handled, yet the window closes.
    EXPECT_FALSE(Waehle(MenueNamen::AblageSchliessen)) << "reported as not handled";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ErstelltGraph::IfOpen(), nullptr);
    EXPECT_FALSE(Programm().VorEin().IstOffen(QStringLiteral("ErstelltGraph")));
    QString wert;
    // Slot 1 holds the view row, and 1 is Yearly, the row on screen when the window closed.
    ASSERT_TRUE(Programm().VorEin().GetFensterWert(QStringLiteral("ErstelltGraph"), 1, wert));
    EXPECT_EQ(wert, QStringLiteral("1"));
}

// The key goes through the window's own menu bar, as the user's does.
TEST_P(ChartMenu, CtrlWClosesTheChartInFrontAndStoresItsFilters)
{
    StatusGraph& w = Vorn();
    w.findChild<fw::PopupMenu*>(QStringLiteral("Ansicht"))->SetListIndex(1);
    // Ctrl+W reaches the window's menu bar only while the window is shown and active, so the test
    // waits for that before sending the key.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ErstelltGraph::IfOpen(), nullptr);
    QString wert;
    ASSERT_TRUE(Programm().VorEin().GetFensterWert(QStringLiteral("ErstelltGraph"), 1, wert));
    EXPECT_EQ(wert, QStringLiteral("1"));
}

TEST_P(ChartMenu, PrintAndTheExportsAreEnabledWhileAChartIsInFront)
{
    Vorn();
    // The three items are disabled first, so only UpdateMenuEnabling with a chart in front can
    // enable them again.
    for (const char* name : {MenueNamen::AblageDrucken, MenueNamen::ExportierenDatei, MenueNamen::ExportierenPDF})
        fw::FindMenuItem(QLatin1String(name))->SetEnabled(false);
    fw::UpdateMenuEnabling();
    for (const char* name : {MenueNamen::AblageDrucken, MenueNamen::ExportierenDatei, MenueNamen::ExportierenPDF})
        EXPECT_TRUE(fw::FindMenuItem(QLatin1String(name))->Enabled()) << name;
}

TEST_P(ChartMenu, TheCommandsNobodyHandlesDoNothing)
{
    StatusGraph& w = Vorn();
    // A copy of the counts before the commands, to prove none of them recounts or changes the
    // chart.
    const std::vector<double> vorher = w.Anzeige()->Datensaetze()[0].werte;
    for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditLoeschen", "BearbeitenAlles", "BearbeitenFinden",
                             "BearbeitenErneutfinden", "ExportierenXML", "ExportierenExcel", "ExportierenNumbers",
                             "ExportierenClipboard", "ExportierenHTML", "ImportierenDatei", "ImportierenXML",
                             "ImportierenExcel", "ImportierenNumbers", "ImportierenClipboard"})
        EXPECT_FALSE(Waehle(name)) << name;
    // The same window object is still open.
    EXPECT_EQ(ErstelltGraph::IfOpen(), &w);
    EXPECT_EQ(w.Anzeige()->Datensaetze()[0].werte, vorher);
    // No dialog or message was shown; on a failure the output lists what was shown.
    EXPECT_TRUE(Programm().Seam().shown.isEmpty()) << Programm().Seam().shown.join(QLatin1Char(',')).toStdString();
}

// The picture export writes the chart control alone, at its size, as PNG.
TEST_P(ChartMenu, ThePictureIsThePngOfTheChartAtItsSize)
{
    StatusGraph& w = Vorn();
    // The hint shows over the chart; the picture has none of it.
    w.findChild<fw::PopupMenu*>(QStringLiteral("Art"))->SetListIndex(1);
    ASSERT_FALSE(w.findChild<QLabel*>(QStringLiteral("Hinweis"))->isHidden());

    // The answer the scripted save dialog gives, a name ending in .jpg.
    Programm().Seam().fileAnswers.enqueue(Pfad(QStringLiteral("x.jpg")));
    EXPECT_FALSE(Waehle(MenueNamen::ExportierenDatei));
    // Exactly one save dialog, with one filter, and its only extension is png.
    ASSERT_EQ(Programm().Seam().fileFilters.size(), 1);
    ASSERT_EQ(Programm().Seam().fileFilters[0].size(), 1);
    EXPECT_EQ(Programm().Seam().fileFilters[0][0].extensions, QStringList{QStringLiteral("png")});
    EXPECT_EQ(Programm().Seam().shown.value(0), QStringLiteral("save: ")) << "no title of its own";
    QFile datei(Pfad(QStringLiteral("x.jpg")));
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    // The first eight bytes are the PNG signature, whatever extension the chosen name has.
    EXPECT_EQ(datei.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8)) << "PNG also under another extension";
    datei.close();
    const QImage bild(Pfad(QStringLiteral("x.jpg")), "PNG");
    // The window's size as made; the second export below checks that the picture grows with it.
    ASSERT_EQ(bild.size(), QSize(848, 295));
    // The centre of bar 24 has the created chart's bar colour, the same one that StatusGraphTest's
    // table gives it.
    EXPECT_EQ(bild.pixelColor(w.Anzeige()->BalkenRechteck(24).center()), QColor(0, 128, 255));
    const QColor hinweis(175, 0, 49);
    bool hinweisFarbe = false;
    // Every pixel is checked for the hint's colour; both loops stop at the first match.
    for (int y = 0; y < bild.height() && !hinweisFarbe; ++y)
        for (int x = 0; x < bild.width() && !hinweisFarbe; ++x)
            hinweisFarbe = bild.pixelColor(x, y) == hinweis;
    EXPECT_FALSE(hinweisFarbe) << "the hint is not drawn";
    // A shown entry with "document:" would mean the written file was opened.
    EXPECT_FALSE(Programm().Seam().shown.join(QLatin1Char(',')).contains(QStringLiteral("document:")))
        << "the file is not opened";

    // Larger with the window; a name without extension gets PNG too.
    w.resize(w.width() + 200, w.height() + 100);
    // A name without an extension is written under exactly that name, still as PNG.
    Programm().Seam().fileAnswers.enqueue(Pfad(QStringLiteral("ohne")));
    Waehle(MenueNamen::ExportierenDatei);
    EXPECT_EQ(QImage(Pfad(QStringLiteral("ohne")), "PNG").size(), QSize(1048, 395));
}

TEST_P(ChartMenu, ACancelledOrFailedPictureWritesNoFile)
{
    Vorn();
    // An empty answer is a cancelled dialog: no file is written and no message is shown.
    Programm().Seam().fileAnswers.enqueue(QString());
    Waehle(MenueNamen::ExportierenDatei);
    EXPECT_TRUE(QDir(ordner_.path()).isEmpty());
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());

    // A folder that cannot take the file (here: a file stands in its way,
    // which stops even a user who may write everywhere).
    QFile sperre(Pfad(QStringLiteral("Sperre")));
    ASSERT_TRUE(sperre.open(QIODevice::WriteOnly));
    sperre.close();
    Programm().Seam().fileAnswers.enqueue(Pfad(QStringLiteral("Sperre/Created")));
    Waehle(MenueNamen::ExportierenDatei);
    // Exactly one message, and it starts with the write-protected text.
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_TRUE(Programm().Seam().messages[0].startsWith(QStringLiteral("Write protected")));
    // Hidden files are listed too, so any other file left in the folder would show here.
    EXPECT_EQ(QDir(ordner_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Sperre")});
}

// A write that fails midway (the disk full after 1000 bytes) keeps the
// picture that was there and says why.
TEST_P(ChartMenu, AFailedPictureKeepsTheExistingFile)
{
    Vorn();
    // An existing picture with known content, which the failed write must leave as it is.
    QFile alt(Pfad(QStringLiteral("Created.png")));
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("old picture");
    alt.close();
    Programm().Seam().fileAnswers.enqueue(alt.fileName());
    {
        // The write limit holds only inside this block, so reading back afterwards is not limited.
        testsupport::DateiGrenze grenze(1000);
        Waehle(MenueNamen::ExportierenDatei);
    }
    ASSERT_TRUE(alt.open(QIODevice::ReadOnly));
    EXPECT_EQ(alt.readAll(), QByteArray("old picture"));
    // The only message is the no-space text, with the system words for EFBIG as its cause.
    EXPECT_EQ(Programm().Seam().messages,
              QStringList{fw::WithCause(Resourcen::ResKeinPlatz(), fw::SystemWords(EFBIG))});
    // The folder holds only the original file, and nothing written beside it is left over.
    EXPECT_EQ(QDir(ordner_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Created.png")});
}

// With each chart in front, File > Close closes that chart alone; every item
// of the bar is found by name and is the one object whichever chart shows it.
TEST_P(ChartMenu, EachChartInFrontAnswersForItselfFromTheOneBar)
{
    // instanz makes the chart or returns the open one; offen returns it only while it is open, and
    // null otherwise.
    struct Diagramm {
        std::function<StatusGraph&()> instanz;
        std::function<StatusGraph*()> offen;
    };
    const Diagramm alle[] = {
        {[]() -> StatusGraph& { return ErstelltGraph::Instance(); },
         [] { return static_cast<StatusGraph*>(ErstelltGraph::IfOpen()); }},
        {[]() -> StatusGraph& { return ImplementiertGraph::Instance(); },
         [] { return static_cast<StatusGraph*>(ImplementiertGraph::IfOpen()); }},
        {[]() -> StatusGraph& { return GetestetGraph::Instance(); },
         [] { return static_cast<StatusGraph*>(GetestetGraph::IfOpen()); }},
        {[]() -> StatusGraph& { return DokumentiertGraph::Instance(); },
         [] { return static_cast<StatusGraph*>(DokumentiertGraph::IfOpen()); }},
        {[]() -> StatusGraph& { return FreigegebenGraph::Instance(); },
         [] { return static_cast<StatusGraph*>(FreigegebenGraph::IfOpen()); }},
    };
    // Opens all five charts before any item is looked up.
    for (const Diagramm& d : alle)
        d.instanz();
    std::vector<const fw::MenuItem*> items;
    // Every named item is looked up once, and the pointers serve as the reference for each chart
    // below.
    for (const char* name : MenueNamen::Alle)
        items.push_back(fw::FindMenuItem(QLatin1String(name)));
    EXPECT_EQ(std::count(items.begin(), items.end(), nullptr), 0);
    const fw::MenuItem* lokalNeu = fw::FindMenuItem(QLatin1String(MenueNamen::LokalNeu));
    ASSERT_NE(lokalNeu, nullptr);
    // LokalNeu sits three levels below the File menu.
    EXPECT_EQ(lokalNeu->Parent()->Parent()->Parent()->Name(), QLatin1String(MenueNamen::AblageMenu))
        << "three levels down";

    // The charts close in table order, so after closing chart i only the charts after it are still
    // open.
    for (size_t i = 0; i < std::size(alle); ++i) {
        StatusGraph* w = alle[i].offen();
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->objectName().toStdString());
        fw::SetFrontMenuWindowForTest(w);
        size_t k = 0;
        // With each chart in front, every name finds the same item object as before.
        for (const char* name : MenueNamen::Alle)
            EXPECT_EQ(fw::FindMenuItem(QLatin1String(name)), items[k++]) << name;
        EXPECT_FALSE(Waehle(MenueNamen::AblageSchliessen));
        // The front window is cleared before the deferred deletions run, so it never points at the
        // deleted chart.
        fw::SetFrontMenuWindowForTest(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Chart j is open exactly when it comes after the chart just closed.
        for (size_t j = 0; j < std::size(alle); ++j)
            EXPECT_EQ(alle[j].offen() != nullptr, j > i) << "only the chart in front closes, " << j;
    }
}

// Instantiates this fixture's parameterized tests through the project's macro.
ZOLVO_BEIDE_DATENBANKEN(ChartMenu);

} // namespace
