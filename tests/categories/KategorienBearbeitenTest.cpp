// The "Edit Categories" window on both engines: its frame and layout, the
// level names on OK and Cancel, and the close work after every close.

#include "KategorienFixture.h"

#include "categories/KategorienBearbeiten.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/application/Quit.h"
#include "platform/controls/PopupMenu.h"
#include "support/KeinSortierPlatz.h"
#include "support/OffeneHauptliste.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"
#include "ui_common/Aktualisierung.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace kategorientest {
namespace {

// Every main-list rebuild that Aktualisierung announces during a case is counted here, so each
// close can be checked to trigger exactly one rebuild. The subscription lasts as long as
// hauptliste_ holds it.
class Bearbeiten : public KategorienTest {
protected:
    void SetUp() override
    {
        KategorienTest::SetUp();
        // The subscription is made after the base SetUp. Its lambda captures this, so it must be
        // dropped before the fixture goes away.
        hauptliste_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Hauptliste, [this] { ++gesamtAktualisiert_; });
    }
    void TearDown() override
    {
        // The subscription is dropped first, so no rebuild announced during teardown reaches a
        // fixture that is half torn down. The pending deferred deletions are then delivered before
        // the base teardown runs.
        hauptliste_ = {};
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KategorienTest::TearDown();
    }

    // Runs the window modally; what the test does meanwhile ends it.
    int Zeige(const std::function<void(KategorienBearbeiten&)>& waehrend)
    {
        // Instance() returns the window, creating it if needed.
        KategorienBearbeiten& fenster = KategorienBearbeiten::Instance();
        // The zero-delay timer queues the callback, so it runs only once ExecModal has started its
        // event loop. The callback must close the window, or ExecModal never returns. Because the
        // window is the timer's context, the callback is dropped if the window is destroyed first.
        QTimer::singleShot(0, &fenster, [&fenster, waehrend] { waehrend(fenster); });
        return fw::ExecModal(fenster);
    }

    QString Einstellung(const QString& feld)
    {
        // Reads the setting stored under this field for Nummer 1.
        fw::RowSet rs =
            Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = 1"), {feld});
        // A missing row yields "(none)", so a setting that was never written shows up differently
        // from an empty one in a failure.
        return rs.IsEOF() ? QStringLiteral("(none)") : rs.Text(QStringLiteral("Wert"));
    }

    // Reset to zero at the start of each case. One rebuild per close is the expected count.
    int gesamtAktualisiert_ = 0;
    Aktualisierung::Abo hauptliste_;
};

TEST_P(Bearbeiten, EveryCloseStoresThePlaceEmptiesTheCacheAndRebuildsTheMainList)
{
    struct Case {
        const char* name;
        std::function<void(KategorienBearbeiten&)> schliesse;
        int ergebnis;
        const char* name2; // level name 2 afterwards
    };
    // There are five ways to close. OK and Return accept, and the cleared level name 2 is stored
    // as empty. Cancel, Escape and a close from the window system reject, and name 2 stays
    // "Categorie 2". Return and Escape are sent to the level-1 name field, so they reach the
    // dialog's default and escape handling.
    const Case cases[] = {
        {"OK", [](KategorienBearbeiten& f) { f.OK()->click(); }, QDialog::Accepted, ""},
        {"Cancel", [](KategorienBearbeiten& f) { f.Abbrechen()->click(); }, QDialog::Rejected, "Categorie 2"},
        {"Return", [](KategorienBearbeiten& f) { QTest::keyClick(f.KatContainer()->NameFeld(1), Qt::Key_Return); },
         QDialog::Accepted, ""},
        {"Escape", [](KategorienBearbeiten& f) { QTest::keyClick(f.KatContainer()->NameFeld(1), Qt::Key_Escape); },
         QDialog::Rejected, "Categorie 2"},
        {"the window system", [](KategorienBearbeiten& f) { f.close(); }, QDialog::Rejected, "Categorie 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cache is seeded with an entry, so the later isEmpty check proves that the close
        // emptied it.
        GlobaleDaten::KategorienPuffer.insert(QStringLiteral("N1"), QStringLiteral("Alpha"));
        gesamtAktualisiert_ = 0;
        // The position is read back after move(), because the window system may place the window
        // elsewhere than 40,50.
        QPoint ort;
        const int ergebnis = Zeige([&](KategorienBearbeiten& f) {
            // While the window is open, its open flag reads "1".
            EXPECT_EQ(Einstellung(QStringLiteral("OffenKategorienBearbeiten")), QStringLiteral("1"));
            f.move(40, 50);
            ort = f.pos();
            // Name field 2 is cleared before closing, so the stored level name tells whether this
            // kind of close stored the names.
            f.KatContainer()->NameFeld(2)->clear();
            c.schliesse(f);
        });
        EXPECT_EQ(ergebnis, c.ergebnis);
        // The place is stored as "x,y,width,height" with the fixed size. With the position at
        // 40,50, the stored value is "40,50,581,510".
        EXPECT_EQ(Einstellung(QStringLiteral("WinKategorienBearbeiten")),
                  QStringLiteral("%1,%2,581,510").arg(ort.x()).arg(ort.y()));
        EXPECT_EQ(Einstellung(QStringLiteral("OffenKategorienBearbeiten")), QStringLiteral("0"));
        EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
        // Every kind of close rebuilds the main list exactly once, whether it accepts or rejects.
        EXPECT_EQ(gesamtAktualisiert_, 1);
        EXPECT_EQ(Programm().VorEin().GetKategorienName(2), QString::fromLatin1(c.name2));
        EXPECT_EQ(KategorienBearbeiten::IfOpen(), nullptr);
        // Level name 2 is restored and deferred deletions are delivered, so the next case opens a
        // new window from the same starting point.
        Programm().VorEin().SetKategorienName(2, QStringLiteral("Categorie 2"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The close after category work rebuilds the open main list: its category
// filters offer what the work stored, and its list is filled again. A refill
// that finds no room for its sort says once that the work is stored and the
// list is not current, and the list offers Update; the program goes on.
TEST_P(Bearbeiten, TheCloseAfterStoredWorkRebuildsTheMainListOrSaysTheWorkIsStored)
{
    // The entry count is taken once. In both passes the refilled list must show exactly this many
    // rows.
    testsupport::SchreibeLangeEintraege(Db(), 1000);
    const int eintraege = Anzahl(QStringLiteral("Projekte"));
    // Anything that reaches the unhandled-error handler while this object lives is collected. It
    // must stay empty.
    testsupport::UnbehandelteFehler fehler;
    testsupport::OffeneHauptliste hauptliste;
    // Returns the items offered by the main list's level-1 category filter.
    const auto ebene1 = [&hauptliste] {
        QStringList namen;
        for (int i = 0; i < hauptliste->Kategorie(1)->ListCount(); ++i)
            namen << hauptliste->Kategorie(1)->List(i);
        return namen;
    };
    // Returns a pair: whether the notice is visible, and whether Update is enabled.
    const auto hinweis = [&hauptliste] {
        return std::make_pair(hauptliste->Hinweis()->isVisible(), hauptliste->Aktualisieren()->isEnabled());
    };
    for (const bool ohnePlatz : {false, true}) {
        SCOPED_TRACE(ohnePlatz ? "the refill finds no room for its sort" : "the refill has room");
        // Each pass starts over through Neu() and a full rebuild, so the check below confirms that
        // "New" is not yet offered.
        Neu();
        hauptliste->GesamtAktualisiere();
        ASSERT_FALSE(ebene1().contains(QStringLiteral("New")));
        // Earlier messages are cleared, so the count below covers only this pass.
        Seam().messages.clear();
        // The sort-room limit is set up only after "+" and just before OK, so the insert itself
        // has room and only the close's refill lacks it. The limit is lifted as soon as the modal
        // loop ends.
        std::optional<testsupport::KeinSortierPlatz> voll;
        Zeige([&](KategorienBearbeiten& f) {
            // With no row chosen on level 1, "+" makes a top category with no subtree to copy.
            f.KatContainer()->Liste(1)->SetListIndex(-1);
            f.KatContainer()->EinfuegenKnopf(1)->click();
            if (ohnePlatz)
                voll.emplace();
            f.OK()->click();
        });
        voll.reset();

        EXPECT_EQ(fehler.meldungen, QStringList());
        EXPECT_FALSE(fw::QuitRequested());
        EXPECT_EQ(KategorienBearbeiten::IfOpen(), nullptr);
        // The 17 rows are the starting sixteen plus the new top category, with nothing copied
        // below it.
        EXPECT_EQ(Anzahl(QStringLiteral("Kategorien")), 17);
        EXPECT_TRUE(ebene1().contains(QStringLiteral("New"))) << ebene1().join(QLatin1Char(',')).toStdString();
        if (ohnePlatz) {
            ASSERT_EQ(Seam().messages.size(), 1);
            const QString& meldung = Seam().messages.first();
            // The message opens with the stored-but-not-current text and a blank line. The cause
            // follows, and NenntKeinenSortierPlatz checks that the cause names the missing sort
            // room.
            EXPECT_TRUE(meldung.startsWith(Aktualisierung::ResGespeichertNichtAktuell() + QStringLiteral("\n\n")))
                << meldung.toStdString();
            EXPECT_TRUE(testsupport::NenntKeinenSortierPlatz(meldung)) << meldung.toStdString();
            EXPECT_EQ(hinweis(), std::make_pair(true, true));
            // Update refills the list, so both passes then meet the same checks: full count,
            // notice hidden, Update disabled.
            hauptliste->Aktualisieren()->click();
        } else {
            EXPECT_EQ(Seam().messages, QStringList());
        }
        EXPECT_EQ(hauptliste->GetListAnzahl(), eintraege);
        EXPECT_EQ(hinweis(), std::make_pair(false, false));
        // The Update click adds no second message.
        EXPECT_EQ(Seam().messages.size(), ohnePlatz ? 1 : 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A deletion is stored at once. Cancel concerns only the level names, so the deleted level-5 row
// N11111 stays deleted, and the deletion log keeps it.
TEST_P(Bearbeiten, TreeChangesStayAfterCancel)
{
    const auto vorher = Kategorien();
    Zeige([](KategorienBearbeiten& f) {
        f.KatContainer()->LoeschenKnopf(5)->click();
        f.Abbrechen()->click();
    });
    EXPECT_EQ(Kategorien().size(), vorher.size() - 1);
    EXPECT_EQ(Geloescht(), QStringList{"Kategorien:k-N11111"});
}

// The stored size never applies: 900 by 900 still opens at 581 by 510. The stored position is
// taken only when it lies on a screen.
TEST_P(Bearbeiten, AStoredPositionOnAScreenIsTakenTheStoredSizeNever)
{
    struct Case {
        const char* name;
        QRect gespeichert;
        bool genommen;
    };
    const Case cases[] = {
        {"on the screen", QRect(30, 40, 900, 900), true},
        {"off every screen", QRect(-5000, -5000, 581, 510), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Programm().VorEin().SetFensterInfo(QStringLiteral("KategorienBearbeiten"), c.gespeichert.x(), c.gespeichert.y(),
                                           c.gespeichert.width(), c.gespeichert.height());
        Zeige([&](KategorienBearbeiten& f) {
            EXPECT_EQ(f.size(), QSize(581, 510));
            EXPECT_EQ(f.pos() == c.gespeichert.topLeft(), c.genommen) << f.x() << "," << f.y();
            f.Abbrechen()->click();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The frame, buttons and geometry must match the window's table.
TEST_P(Bearbeiten, TheWindowIsAFixedModalDialogAsItsTablesSay)
{
    Zeige([](KategorienBearbeiten& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Edit Categories"));
        EXPECT_EQ(f.size(), QSize(581, 510));
        EXPECT_EQ(f.minimumSize(), f.maximumSize());
        // Only the minimize hint is set; there is no close or maximize button.
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(f.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(f.isModal());
        EXPECT_EQ(f.findChild<QMenuBar*>(), nullptr);
        EXPECT_EQ(f.Abbrechen()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(f.OK()->text(), QStringLiteral("OK"));
        // LayoutDifferences lists every control that differs from its table entry. Joining them
        // makes a failure show all of them at once.
        EXPECT_EQ(testsupport::LayoutDifferences(f).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_EQ(f.KatContainer()->geometry(), QRect(19, 19, 542, 426));
        EXPECT_EQ(f.Abbrechen()->geometry(), QRect(369, 470, 90, 20));
        EXPECT_EQ(f.OK()->geometry(), QRect(499, 470, 62, 20));
        f.Abbrechen()->click();
    });
}

// The suite is instantiated for both database engines.
ZOLVO_BEIDE_DATENBANKEN(Bearbeiten);

} // namespace
} // namespace kategorientest
