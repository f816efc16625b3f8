// The category tree editor on both engines: filling and the cascade, the
// buttons' enabling, insertion with its subtree copy and its record IDs,
// deletion with the deletion log, renaming in place and the level names.

#include "KategorienFixture.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "platform/application/Application.h"
#include "platform/application/Quit.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Pictures.h"
#include "support/Aufpasser.h"
#include "support/Installationen.h"
#include "support/PgProxy.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"

#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace kategorientest {
namespace {

using Aktion = std::function<void(KategorienContainer&)>;

// The IDs of the rows whose mother is no row.
QStringList Waisen(const std::map<QString, Zeile>& zeilen)
{
    // A row counts as an orphan when its mother is not "Top" and no row's Nummer equals that
    // mother. Keys are compared, not IDs. The result follows the map's ID order and is empty for
    // an empty map.
    QStringList waisen;
    for (const auto& [id, z] : zeilen) {
        if (z.mutter != QLatin1String("Top") &&
            std::none_of(zeilen.begin(), zeilen.end(), [&](const auto& m) { return m.second.nummer == z.mutter; }))
            waisen << id;
    }
    return waisen;
}

Aktion Waehle(int ebene, int zeile)
{
    // The captures are by value, so the action can be kept in a case table. An index of -1 clears
    // the choice on that level.
    return [=](KategorienContainer& c) { c.Liste(ebene)->SetListIndex(zeile); };
}

// The container shown in a window of its own, for what needs a visible
// control (mouse clicks, cell editors).
struct Gezeigt {
    // The window is declared before the container, so it exists when the container is made its
    // child. As the parent, the window deletes the container.
    QWidget fenster;
    KategorienContainer* container;
    Gezeigt() : container(new KategorienContainer(&fenster))
    {
        fenster.resize(560, 440);
        fenster.show();
        fenster.activateWindow();
        // The wait ensures that mouse clicks and cell editors reach controls that are really on
        // screen. It uses EXPECT because a constructor cannot return from the test.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    }
};

// Adds nothing to KategorienTest; it only names this group of cases.
class Container : public KategorienTest {};

TEST_P(Container, EveryChoiceRefillsTheLevelsBelowAndSetsTheButtons)
{
    struct Case {
        const char* name;
        std::function<void()> vorher; // on the database, before the editor opens
        Aktion aktion;
        const char* zustand;
    };
    // In the expected strings, levels are separated by " | ", a "*" marks the chosen row and "[]"
    // marks an empty list. The two trailing marks show whether "+" and "-" are enabled. After
    // choosing Beta, level 4 is empty but offers "+" because level 3 has a chosen row; level 5
    // offers neither.
    const Case cases[] = {
        {"opened", nullptr, nullptr, "Alpha*,Beta +- | Eins*,Zwei +- | x*,x,y +- | w* +- | v* +-"},
        {"another top category", nullptr, Waehle(1, 1), "Alpha,Beta* +- | Drei*,Vier +- | a*,b +- | [] +. | [] .."},
        {"a category without children", nullptr, Waehle(3, 2),
         "Alpha*,Beta +- | Eins*,Zwei +- | x,x,y* +- | [] +. | [] .."},
        {"no row chosen on level 2", nullptr, Waehle(2, -1), "Alpha*,Beta +- | Eins,Zwei +. | [] .. | [] .. | [] .."},
        {"no row chosen on level 5", nullptr, Waehle(5, -1),
         "Alpha*,Beta +- | Eins*,Zwei +- | x*,x,y +- | w* +- | v +."},
        {"names sort without regard to case",
         [this] {
             DBInterface::DBDelKategorienAll();
             for (const char* wert : {"cherry", "apple", "Banana"})
                 Kategorie(QString::fromLatin1(wert), QStringLiteral("Top"), 1, QString::fromLatin1(wert));
         },
         nullptr, "apple*,Banana,cherry +- | [] +. | [] .. | [] .. | [] .."},
        {"no categories", [] { DBInterface::DBDelKategorienAll(); }, nullptr, "[] +. | [] .. | [] .. | [] .. | [] .."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The database work runs before the container exists, because the container fills its
        // lists when it is constructed.
        if (c.vorher)
            c.vorher();
        KategorienContainer container;
        if (c.aktion)
            c.aktion(container);
        EXPECT_EQ(Zustand(container), QString::fromLatin1(c.zustand));
    }
}

TEST_P(Container, ANewCategoryIsNamedAfterItsSiblingsAndChosenOnlyWhenNamedNew)
{
    struct Case {
        std::vector<const char*> geschwister;
        const char* name;
        const char* danach; // level 1 afterwards
    };
    // The name counts on from the last sibling in the list's case-blind order, not from the
    // largest. "9" sorts after "10", so the new name is 10. A last sibling that is not a number,
    // such as "1 2" or "x", gives "New", and only "New" is chosen. Spaces are ignored (" 7 " gives
    // 8), the twenty-digit case carries past fixed-width integers, and "-3" gives -2.
    const Case cases[] = {
        {{}, "1", "1"},
        {{"1", "2", "3"}, "4", "1,2,3,4"},
        {{"10", "9"}, "10", "10,10,9"},
        {{"1 2"}, "New", "1 2,New*"},
        {{"x", "5"}, "New", "5,New*,x"},
        {{" 7 "}, "8", " 7 ,8"},
        {{"99999999999999999999"}, "100000000000000000000", "100000000000000000000,99999999999999999999"},
        {{"-3"}, "-2", "-2,-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBInterface::DBDelKategorienAll();
        for (const char* wert : c.geschwister)
            Kategorie(QStringLiteral("S") + QString::fromLatin1(wert), QStringLiteral("Top"), 1,
                      QString::fromLatin1(wert));
        KategorienContainer container;
        // With no row chosen on level 1, the insert makes a top category with nothing copied.
        container.Liste(1)->SetListIndex(-1);
        const auto vorher = Kategorien();
        container.EinfuegenKnopf(1)->click();

        const auto nachher = Kategorien();
        ASSERT_EQ(nachher.size(), vorher.size() + 1);
        for (const auto& [id, z] : nachher) {
            if (vorher.count(id))
                continue;
            EXPECT_EQ(z.wert, QString::fromLatin1(c.name));
            EXPECT_EQ(z.mutter, QStringLiteral("Top"));
            EXPECT_EQ(z.ebene, 1);
            // Only dates are compared, so the time of day at which the case runs does not matter.
            EXPECT_EQ(z.geaendert.date(), Jetzt.date());
            EXPECT_EQ(z.eingearbeitet.date(), KeinDatum.date());
        }
        QStringList ebene1;
        for (int zeile = 0; zeile < container.Liste(1)->ListCount(); ++zeile)
            ebene1 << container.Liste(1)->Cell(zeile, 0) +
                          (container.Liste(1)->Selected(zeile) ? QStringLiteral("*") : QString());
        EXPECT_EQ(ebene1.join(QLatin1Char(',')), QString::fromLatin1(c.danach));
    }
}

TEST_P(Container, ANewCategoryGetsACopyOfTheChosenSubtreeWithRecordIdsInOrder)
{
    struct Case {
        const char* name;
        Aktion wahl;
        int ebene;
        const char* mutter;               // the new category's parent
        std::vector<const char*> kopiert; // "Ebene Wert" of the copies
        const char* danach;
    };
    // The first case copies Alpha's subtree of eight rows. A level-3 insert copies only the chosen
    // x's w and v. Level 5, and a level with no chosen row, copy nothing.
    const Case cases[] = {
        {"a top category with four levels below",
         nullptr,
         1,
         "Top",
         {"2 Eins", "3 x", "4 w", "5 v", "3 x", "3 y", "2 Zwei", "3 z"},
         "Alpha,Beta,New* +- | Eins*,Zwei +- | x*,x,y +- | w* +- | v* +-"},
        {"a level-3 category",
         nullptr,
         3,
         "N11",
         {"4 w", "5 v"},
         "Alpha*,Beta +- | Eins*,Zwei +- | New*,x,x,y +- | w* +- | v* +-"},
        {"level 5 has nothing below",
         nullptr,
         5,
         "N1111",
         {},
         "Alpha*,Beta +- | Eins*,Zwei +- | x*,x,y +- | w* +- | New*,v +-"},
        {"nothing chosen on the level",
         Waehle(2, -1),
         2,
         "N1",
         {},
         "Alpha*,Beta +- | Eins,New*,Zwei +- | [] +. | [] .. | [] .."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KategorienContainer container;
        if (c.wahl)
            c.wahl(container);
        const auto vorher = Kategorien();
        container.EinfuegenKnopf(c.ebene)->click();
        const auto nachher = Kategorien();

        // The copy count is kept as qint64 so that it can be compared with toLongLong values.
        const qint64 m = qint64(c.kopiert.size());
        ASSERT_EQ(nachher.size(), vorher.size() + std::size_t(m) + 1);
        QStringList kopien;
        std::vector<Zeile> neu;
        for (const auto& [id, z] : nachher) {
            // Every row that existed before must keep its value and its old change date. Only new
            // rows carry today's date.
            if (auto alt = vorher.find(id); alt != vorher.end()) {
                EXPECT_EQ(z.wert, alt->second.wert) << "copied categories stay as they are";
                EXPECT_EQ(z.geaendert.date(), Alt.date());
                continue;
            }
            neu.push_back(z);
            EXPECT_EQ(z.geaendert.date(), Jetzt.date());
            EXPECT_EQ(z.eingearbeitet.date(), KeinDatum.date());
        }
        // The new category is found by its parent and level. Its copies lie on deeper levels, so
        // they never match both.
        const auto kategorie = std::find_if(neu.begin(), neu.end(), [&](const Zeile& z) {
            return z.mutter == QString::fromLatin1(c.mutter) && z.ebene == c.ebene;
        });
        ASSERT_NE(kategorie, neu.end());
        EXPECT_EQ(kategorie->wert, QStringLiteral("New"));
        // The new key first, then key and ID of each copy, then the new ID.
        EXPECT_EQ(kategorie->id.toLongLong() - kategorie->nummer.toLongLong(), 2 * m + 1);
        QStringList erwartet;
        for (const char* k : c.kopiert)
            erwartet << QString::fromLatin1(k);
        for (const Zeile& z : neu) {
            if (&z == &*kategorie)
                continue;
            // Each copy's ID is its key plus one. Both lie above the new key and below the new ID.
            EXPECT_EQ(z.id.toLongLong(), z.nummer.toLongLong() + 1) << z.wert.toStdString();
            EXPECT_GT(z.nummer.toLongLong(), kategorie->nummer.toLongLong());
            EXPECT_LT(z.id.toLongLong(), kategorie->id.toLongLong());
            kopien << QStringLiteral("%1 %2").arg(z.ebene).arg(z.wert);
        }
        // The map orders by ID, so both lists are sorted before they are compared as collections.
        kopien.sort();
        erwartet.sort();
        EXPECT_EQ(kopien, erwartet);
        EXPECT_EQ(Zustand(container), QString::fromLatin1(c.danach));
        // Neu() restores the rows, so the next case starts from the same tree.
        Neu();
    }
}

TEST_P(Container, TheCopiedTreeKeepsItsShape)
{
    KategorienContainer container;
    // Eins is chosen under Alpha, so its five rows are copied below a new level-2 "New".
    container.EinfuegenKnopf(2)->click(); // a copy of Eins under Alpha
    const auto zeilen = Kategorien();
    std::map<QString, Zeile> nachNummer;
    // The rows are indexed by key, so a path can be walked from any row up to the top.
    for (const auto& [id, z] : zeilen)
        nachNummer[z.nummer] = z;
    // The path from every copy up to the new category mirrors the original's.
    QStringList pfade;
    for (const auto& [id, z] : zeilen) {
        // Only rows dated today are new; the rows that were there before keep their old date.
        if (z.geaendert.date() != Jetzt.date())
            continue;
        QString pfad = z.wert;
        // The walk climbs through mothers until a mother key names no row, as "Top" does. The copy
        // of w yields "Alpha/New/x/w".
        for (auto it = nachNummer.find(z.mutter); it != nachNummer.end(); it = nachNummer.find(it->second.mutter))
            pfad = it->second.wert + QLatin1Char('/') + pfad;
        pfade << pfad;
    }
    pfade.sort();
    EXPECT_EQ(pfade, (QStringList{"Alpha/New", "Alpha/New/x", "Alpha/New/x", "Alpha/New/x/w", "Alpha/New/x/w/v",
                                  "Alpha/New/y"}));
}

TEST_P(Container, DeletingTakesTheSubtreeAndLogsEveryRowUnlessAnEntryUsesTheCategory)
{
    struct Case {
        const char* name;
        Aktion wahl;
        int ebene;
        QStringList weg; // the deleted rows' Nummer
        QStringList meldungen;
        const char* danach;
    };
    // The exact text is compared, with its two carriage returns.
    const QString vorhanden = QStringLiteral("The category which you wanted to deleted is already used for a "
                                             "project.\r\rYou cannot delete it.");
    // Only the chosen category is checked for use. In the first case a grandchild is in use, yet
    // all seven rows of Beta's tree go. In the second case the chosen x itself is in use, so
    // nothing is deleted.
    const Case cases[] = {
        {"a category with 1 + 2 + 4 rows, a grandchild in use",
         Waehle(1, 1),
         1,
         {"N2", "N21", "N211", "N212", "N22", "N221", "N222"},
         {},
         "Alpha* +- | Eins*,Zwei +- | x*,x,y +- | w* +- | v* +-"},
        {"a category in use",
         Waehle(3, 1),
         3,
         {},
         {vorhanden},
         "Alpha*,Beta +- | Eins*,Zwei +- | x,x*,y +- | [] +. | [] .."},
        {"the last of a level",
         nullptr,
         5,
         {"N11111"},
         {},
         "Alpha*,Beta +- | Eins*,Zwei +- | x*,x,y +- | w* +- | [] +."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KategorienContainer container;
        if (c.wahl)
            c.wahl(container);
        const auto vorher = Kategorien();
        container.LoeschenKnopf(c.ebene)->click();

        QStringList geloescht;
        // The deleted keys are found by comparing the rows before the click with the rows after
        // it.
        for (const auto& [id, z] : vorher) {
            if (!Kategorien().count(id))
                geloescht << z.nummer;
        }
        geloescht.sort();
        QStringList weg = c.weg;
        weg.sort();
        EXPECT_EQ(geloescht, weg);
        QStringList log;
        // The expected log is built from the keys, because a row made without an explicit ID has
        // the ID "k-" plus its key.
        for (const QString& n : weg)
            log << QStringLiteral("Kategorien:k-") + n;
        log.sort();
        EXPECT_EQ(Geloescht(), log);
        EXPECT_EQ(Seam().messages, c.meldungen);
        // Deletion proceeds without asking for confirmation.
        EXPECT_TRUE(Seam().cautions.isEmpty()) << "no confirmation is asked";
        EXPECT_EQ(Zustand(container), QString::fromLatin1(c.danach));
        // Messages are cleared and the tree is restored, so each case stands alone.
        Seam().messages.clear();
        Neu();
    }
}

TEST_P(Container, AKeyThatNamesNoRowOnceDeletesNothing)
{
    // A second row is given the key N12 under another mother and with its own ID, so that key
    // names two rows.
    Kategorie(QStringLiteral("N12"), QStringLiteral("elsewhere"), 2, QStringLiteral("Doppel"), QStringLiteral("k-dup"));
    KategorienContainer container;
    container.Liste(2)->SetListIndex(1); // Zwei, N12
    const auto vorher = Kategorien();
    // Because the key is not unique, nothing is deleted, the user is told so, and no transaction
    // stays open.
    container.LoeschenKnopf(2)->click();
    EXPECT_EQ(Kategorien().size(), vorher.size());
    EXPECT_TRUE(Geloescht().isEmpty());
    EXPECT_EQ(Seam().messages, QStringList{KategorienContainer::ResKategorieNichtEindeutig()});
    EXPECT_FALSE(Db().InTransaction());
}

TEST_P(Container, ATreeThatLeadsBackIntoItselfIsCopiedAndDeletedOnce)
{
    // Schleife's child carries Schleife's own key as its parent and as its key.
    Kategorie(QStringLiteral("K1"), QStringLiteral("Top"), 1, QStringLiteral("Kreis"));
    // Selbst shares Schleife's key and names that key as its own mother. A walk down the tree
    // would meet Schleife again.
    Kategorie(QStringLiteral("K2"), QStringLiteral("K1"), 2, QStringLiteral("Schleife"));
    Kategorie(QStringLiteral("K2"), QStringLiteral("K2"), 3, QStringLiteral("Selbst"), QStringLiteral("k-K3"));
    KategorienContainer container;
    // Level 1 sorts Alpha, Beta, Kreis, so index 2 is Kreis.
    container.Liste(1)->SetListIndex(2); // Kreis

    const std::size_t vorher = Kategorien().size();
    container.EinfuegenKnopf(1)->click();
    // Three rows are added: Schleife and Selbst once each, and the new category. The loop adds no
    // further copies.
    EXPECT_EQ(Kategorien().size(), vorher + 3); // Schleife and Selbst once each, and the new category

    // Kreis still sorts before New, so it is chosen again at index 2, and the assertion confirms
    // that.
    container.Liste(1)->SetListIndex(2);
    ASSERT_EQ(container.Liste(1)->Cell(2, 0), QStringLiteral("Kreis"));
    container.LoeschenKnopf(1)->click();
    // Each of the three original rows is logged exactly once. The copies carry other keys and
    // stay.
    EXPECT_EQ(Geloescht(), (QStringList{"Kategorien:k-K1", "Kategorien:k-K2", "Kategorien:k-K3"}));
}

// A trigger stops the work half-way: nothing of it stays. The user hears it
// with the cause, and the program goes on.
TEST_P(Container, AFailureHalfWayLeavesTheTreeAndTheLogAsTheyWere)
{
    struct Case {
        const char* name;
        const char* wann; // the row the trigger stops at
        const char* ereignis;
        Aktion wahl;
        int ebene;
        bool einfuegen;
    };
    const Case cases[] = {
        {"deleting", "old.Nummer = 'N212'", "DELETE", Waehle(1, 1), 1, false},
        {"copying", "new.Wert = 'z'", "INSERT", nullptr, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wann = QString::fromLatin1(c.wann);
        const QString ereignis = QString::fromLatin1(c.ereignis);
        // PostgreSQL needs a trigger function and FOR EACH ROW. SQLite raises the abort in the
        // trigger body instead.
        if (IstServer()) {
            Db().SQLExecute(QStringLiteral("CREATE OR REPLACE FUNCTION stopp() RETURNS trigger AS $$ BEGIN RAISE "
                                           "EXCEPTION 'stopped'; END $$ LANGUAGE plpgsql"));
            Db().SQLExecute(QStringLiteral("CREATE TRIGGER Stopp BEFORE %1 ON Kategorien FOR EACH ROW WHEN (%2) "
                                           "EXECUTE FUNCTION stopp()")
                                .arg(ereignis, wann));
        } else {
            Db().SQLExecute(QStringLiteral("CREATE TRIGGER Stopp BEFORE %1 ON Kategorien WHEN %2 BEGIN "
                                           "SELECT RAISE(ABORT, 'stopped'); END")
                                .arg(ereignis, wann));
        }
        testsupport::UnbehandelteFehler fehler;
        {
            Gezeigt g;
            if (c.wahl)
                c.wahl(*g.container);
            const auto vorher = Kategorien();
            const QString zustand = Zustand(*g.container);
            // The cast gives both branches of the conditional one type.
            fw::BevelButton* knopf = c.einfuegen ? static_cast<fw::BevelButton*>(g.container->EinfuegenKnopf(c.ebene))
                                                 : g.container->LoeschenKnopf(c.ebene);
            Seam().messages.clear();
            // A real mouse click on the shown window sends the click through the normal event
            // path.
            QTest::mouseClick(knopf, Qt::LeftButton);
            EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(Seam().messages.size(), 1);
            const QString& meldung = Seam().messages.first();
            // The message names the failed operation, then a blank line, then the database's
            // cause, which contains the trigger's "stopped".
            EXPECT_TRUE(meldung.startsWith((c.einfuegen ? KategorienContainer::ResKategorieNichtEingefuegt()
                                                        : KategorienContainer::ResKategorieNichtGeloescht()) +
                                           QStringLiteral("\n\n")))
                << meldung.toStdString();
            EXPECT_TRUE(meldung.contains(QStringLiteral("stopped"))) << meldung.toStdString();
            EXPECT_EQ(Kategorien().size(), vorher.size());
            EXPECT_TRUE(Geloescht().isEmpty());
            // Nothing of the work stays: the row count is unchanged, the log is empty and no
            // transaction is left open.
            EXPECT_FALSE(Db().InTransaction());
            EXPECT_EQ(Zustand(*g.container), zustand) << "the lists stay as they were";
        }
        // The trigger is dropped after the shown container is gone. The syntax differs because
        // PostgreSQL triggers belong to a table.
        Db().SQLExecute(IstServer() ? QStringLiteral("DROP TRIGGER Stopp ON Kategorien")
                                    : QStringLiteral("DROP TRIGGER Stopp"));
    }
}

// "+" with its connection broken midway, the answer to its COMMIT lost, or
// its COMMIT lost on a path broken half-open, the server away afterwards or
// not: the user hears what the server says of the new category (stored:
// nothing, and the list shows it; not stored: why; may be stored: so), the
// lists stay as they were unless it is stored, and the program goes on.
// "+" again once the server is back makes the category only where the one
// that may be stored is not: the parent has one new category, with one copy
// of the subtree.
TEST_P(Container, AnInsertWhoseCommitWentUnheardIsToldAsTheServerSaysAndMadeOnce)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    using testsupport::Bruch;
    // Alpha's subtree (eight rows) is copied below the new category on level
    // 1; "Zwei" is one of the copies.
    constexpr std::size_t Vorher = 16, Nachher = 16 + 1 + 8;
    const QString oben = QStringLiteral("Alpha*,Beta +- | Eins*,Zwei +- | x*,x,y +- | w* +- | v* +-");
    const QString neu = QStringLiteral("Alpha,Beta,New* +- | Eins*,Zwei +- | x*,x,y +- | w* +- | v* +-");
    const Bruch brueche[] = {Bruch::Mitte, Bruch::Antwort, Bruch::AntwortGesperrt, Bruch::HalbOffenGesperrt};
    testsupport::UnbehandelteFehler fehler;
    for (const Bruch bruch : brueche) {
        SCOPED_TRACE(testsupport::BruchName(bruch));
        Neu();
        Seam().messages.clear();
        KategorienContainer container;
        ASSERT_EQ(Zustand(container), oben);
        {
            // Only inside this block does the program's connection pass through the relay.
            testsupport::ProgrammUeberRelais relais;
            // The record IDs are taken ahead: the work's COMMIT is the second.
            testsupport::Stelle(relais.Relais(), bruch, "Zwei", 2);
            testsupport::ImProgramm([&] { container.EinfuegenKnopf(1)->click(); });
        }
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(fw::QuitRequested());
        // The category is stored only when the answer to COMMIT was lost, with or without the
        // server shut off afterwards. A break in the middle, or the half-open case, leaves the 16
        // rows.
        const bool gespeichert = bruch == Bruch::Antwort || bruch == Bruch::AntwortGesperrt;
        EXPECT_EQ(Kategorien().size(), gespeichert ? Nachher : Vorher);
        // Only with Antwort does the user hear nothing, and the lists show the stored New at once.
        if (bruch == Bruch::Antwort) {
            EXPECT_EQ(Seam().messages, QStringList());
            EXPECT_EQ(Zustand(container), neu);
            continue;
        }
        EXPECT_EQ(Zustand(container), oben);
        ASSERT_EQ(Seam().messages.size(), 1);
        const QString& meldung = Seam().messages.first();
        // A break in the middle is told as not inserted. Both locked cases and the half-open case
        // are told as possibly inserted.
        EXPECT_TRUE(
            meldung.startsWith((bruch == Bruch::Mitte ? KategorienContainer::ResKategorieNichtEingefuegt()
                                                      : KategorienContainer::ResKategorieVielleichtEingefuegt()) +
                               QStringLiteral("\n\n")))
            << meldung.toStdString();
        EXPECT_TRUE(meldung.contains(QStringLiteral("The connection to the server broke off")))
            << meldung.toStdString();

        // The server back, the user inserts again.
        Seam().messages.clear();
        // Where the first insert was stored under AntwortGesperrt, this "+" adds nothing and the
        // count stays 25. Where it was not stored, this "+" makes the 25 rows.
        testsupport::ImProgramm([&] { container.EinfuegenKnopf(1)->click(); });
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Seam().messages, QStringList());
        EXPECT_EQ(Kategorien().size(), Nachher);
        EXPECT_EQ(Zustand(container), neu);
    }
}

// "+" and "-" stored, and the server gone before the lists are filled anew:
// the user hears once, in the categories' own words, that the work is stored
// and the list could not be filled, with the cause, never that the program
// must end, and the program goes on. The lists show what they showed, and
// answer a choice once the server is back; the next "+" there names its
// category after the siblings as stored, as after a good fill, and copies
// the subtree of the category still chosen (none when it is gone).
TEST_P(Container, TheServerGoneRightAfterStoredWorkIsToldOnceAsStored)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    const auto zahlen = [this] {
        // The tree is replaced with two top categories named "1" and "2", for the naming case.
        DBInterface::DBDelKategorienAll();
        Kategorie(QStringLiteral("S1"), QStringLiteral("Top"), 1, QStringLiteral("1"));
        Kategorie(QStringLiteral("S2"), QStringLiteral("Top"), 1, QStringLiteral("2"));
    };
    const Aktion einfuegen1 = [](KategorienContainer& c) { c.EinfuegenKnopf(1)->click(); };
    const Aktion loeschen2 = [](KategorienContainer& c) { c.LoeschenKnopf(2)->click(); };
    struct Fall {
        const char* name;
        std::function<void()> vorher; // on the database
        Aktion wahl;                  // before the work
        Aktion arbeit;
        std::size_t kategorien;
        QStringList geloescht;
        // Once the server is back: a choice on the level and the lists after
        // it, then "+" on the level, the new category's name and the lists.
        int ebene;
        Aktion wahlDanach;
        const char* nachWahl;
        const char* neuerName;
        std::size_t kategorienDanach;
        const char* danach;
    };
    // The cases trace the expected counts. A second insert below Alpha's copy gives 16+2*9 rows.
    // Among numbers, the next name is "4" from the stored "1,2,3", although the lists still show
    // "1,2". Deleting Zwei removes N12 and N121, leaving 14 rows. A later "+" on level 2 copies
    // nothing when no row is chosen, or Eins's five rows after choosing Eins (20 rows).
    const Fall faelle[] = {
        {"insert below Alpha's copy",
         nullptr,
         nullptr,
         einfuegen1,
         16 + 1 + 8,
         {},
         1,
         nullptr,
         nullptr,
         "New",
         16 + 2 * 9,
         "Alpha,Beta,New,New* +- | Eins*,Zwei +- | x*,x,y +- | w* +- | v* +-"},
        {"insert among numbers",
         zahlen,
         Waehle(1, -1),
         einfuegen1,
         3,
         {},
         1,
         nullptr,
         nullptr,
         "4",
         4,
         "1,2,3,4 +. | [] .. | [] .. | [] .. | [] .."},
        {"delete",
         nullptr,
         Waehle(2, 1),
         loeschen2,
         16 - 2,
         {QStringLiteral("Kategorien:k-N12"), QStringLiteral("Kategorien:k-N121")},
         2,
         nullptr,
         nullptr,
         "New",
         16 - 2 + 1,
         "Alpha*,Beta +- | Eins,New* +- | [] +. | [] .. | [] .."},
        {"delete, then a choice on the level",
         nullptr,
         Waehle(2, 1),
         loeschen2,
         16 - 2,
         {QStringLiteral("Kategorien:k-N12"), QStringLiteral("Kategorien:k-N121")},
         2,
         Waehle(2, 0),
         "Alpha*,Beta +- | Eins*,Zwei +- | x*,x,y +- | w* +- | v* +-",
         "New",
         16 - 2 + 1 + 5,
         "Alpha*,Beta +- | Eins,New* +- | x*,x,y +- | w* +- | v* +-"},
    };
    testsupport::UnbehandelteFehler fehler;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Neu();
        if (f.vorher)
            f.vorher();
        Seam().messages.clear();
        KategorienContainer container;
        if (f.wahl)
            f.wahl(container);
        const QString gezeigt = Zustand(container);
        {
            testsupport::ProgrammUeberRelais relais;
            // The first statement after the work's COMMIT (the second: the
            // record IDs are taken ahead) is cut, and no connection reaches
            // the server any more.
            relais.Relais().HalbOffenNach("COMMIT", 1, 2);
            // Blocking new connections keeps the refill from reconnecting, so it fails.
            relais.Relais().Sperre(true);
            testsupport::ImProgramm([&] { f.arbeit(container); });
            // Exactly one statement was cut, and it was the refill after the work.
            EXPECT_EQ(relais.Relais().HalbOffen(), 1) << "the cut met the refresh";
        }
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(fw::QuitRequested());
        EXPECT_EQ(Seam().messages.size(), 1);
        const QString meldung = Seam().messages.value(0);
        EXPECT_TRUE(meldung.startsWith(KategorienContainer::ResKategorienNichtAktuell() + QStringLiteral("\n\n")))
            << meldung.toStdString();
        // This window has no Update button, so the message must not send the user to one.
        EXPECT_FALSE(meldung.contains(QStringLiteral("Update"))) << "the window has no Update";
        EXPECT_EQ(Kategorien().size(), f.kategorien);
        EXPECT_EQ(Geloescht(), f.geloescht);
        EXPECT_EQ(Zustand(container), gezeigt) << "the lists show what they showed";

        // The server back.
        Seam().messages.clear();
        if (f.wahlDanach) {
            testsupport::ImProgramm([&] { f.wahlDanach(container); });
            EXPECT_EQ(Zustand(container), QString::fromLatin1(f.nachWahl));
        }
        const auto vorher = Kategorien();
        testsupport::ImProgramm([&] { container.EinfuegenKnopf(f.ebene)->click(); });
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Seam().messages, QStringList());
        const auto nachher = Kategorien();
        EXPECT_EQ(nachher.size(), f.kategorienDanach);
        QStringList neueNamen;
        // New names are taken only on the level of the "+". Copied rows lie deeper and are left
        // out.
        for (const auto& [id, z] : nachher) {
            if (!vorher.count(id) && z.ebene == f.ebene)
                neueNamen << z.wert;
        }
        EXPECT_EQ(neueNamen, QStringList{QString::fromLatin1(f.neuerName)});
        EXPECT_EQ(Zustand(container), QString::fromLatin1(f.danach));
    }
}

TEST_P(Container, AnEndedEditWritesTheNameEveryTimeAndAQuoteCannotBeTyped)
{
    struct Case {
        const char* name;
        std::function<void(QLineEdit*)> tippe;
        const char* wert;
    };
    // Ending an edit always writes the name, so even an unchanged or abandoned edit dates the row
    // today. The quote is dropped while typing, so "it's" is stored as "its".
    const Case cases[] = {
        {"unchanged", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }, "Eins"},
        {"given up",
         [](QLineEdit* e) {
             QTest::keyClicks(e, "Neu");
             QTest::keyClick(e, Qt::Key_Escape);
         },
         "Eins"},
        {"cleared",
         [](QLineEdit* e) {
             e->clear();
             QTest::keyClick(e, Qt::Key_Return);
         },
         ""},
        {"with a quote",
         [](QLineEdit* e) {
             e->clear();
             QTest::keyClicks(e, "it's");
             QTest::keyClick(e, Qt::Key_Return);
         },
         "its"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gezeigt g;
        fw::ListBox* liste = g.container->Liste(2);
        // EditCell opens the cell editor as a QLineEdit child of the list.
        liste->EditCell(0, 0);
        auto* editor = liste->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Focus is set so the simulated keys reach the editor.
        editor->setFocus();
        c.tippe(editor);
        // Processing events lets the editor's end be delivered, so the name is written before the
        // check.
        QCoreApplication::processEvents();
        const Zeile eins = Kategorien().at(QStringLiteral("k-N11"));
        EXPECT_EQ(eins.wert, QString::fromLatin1(c.wert));
        EXPECT_EQ(eins.geaendert.date(), Jetzt.date());
        // The sibling Zwei keeps its old date; only the edited row is written.
        EXPECT_EQ(Kategorien().at(QStringLiteral("k-N12")).geaendert.date(), Alt.date());
        Neu();
    }
    KategorienContainer container;
    // KeyDown returning true swallows the straight apostrophe. A letter and the typographic
    // apostrophe U+2019 pass through.
    EXPECT_TRUE(container.Liste(1)->KeyDown(QStringLiteral("'"), Qt::NoModifier));
    EXPECT_FALSE(container.Liste(1)->KeyDown(QStringLiteral("a"), Qt::NoModifier));
    EXPECT_FALSE(container.Liste(1)->KeyDown(QString(QChar(0x2019)), Qt::NoModifier));
}

TEST_P(Container, RenamingACategoryAnotherInstallationDeletedWritesNothing)
{
    Gezeigt g;
    // Another installation's deletion is imitated before the edit ends. Ending the edit must not
    // bring the row back.
    Db().SQLExecute(QStringLiteral("delete from Kategorien where Nummer = ?"), {QStringLiteral("N11")});
    fw::ListBox* liste = g.container->Liste(2);
    liste->EditCell(0, 0);
    auto* editor = liste->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Kategorien().count(QStringLiteral("k-N11")), 0u);
}

// "+" below a category that another installation deleted, with what lay
// below it (committed before, or still open and committed while the insert
// waited for the row): nothing is stored, the lists show what is left, and
// the user hears that the category is gone.
TEST_P(Container, ANewCategoryBelowOneAnotherInstallationDeletedIsNotStored)
{
    // The pattern takes Alpha's whole tree of nine rows.
    const QString loeschen = QStringLiteral("delete from Kategorien where Nummer like 'N1%'");
    for (const bool offen : {false, true}) {
        SCOPED_TRACE(offen ? "deleted while the insert waits" : "deleted before");
        // An SQLite file has one writer, so the open case runs only on a server.
        if (offen && !IstServer())
            continue; // a file has one writer
        Neu();
        KategorienContainer container; // Alpha, Eins chosen
        const std::size_t vorher = Kategorien().size();
        std::optional<testsupport::SpaeterCommit> spaeter;
        // The deletion is held uncommitted on a second connection and committed later, so the
        // insert waits on Alpha's row.
        if (offen)
            spaeter.emplace(Programm().ZweiteVerbindung(), QStringList{loeschen});
        else
            Programm().ZweiteVerbindung()->SQLExecute(loeschen);
        // With Alpha and Eins chosen, "+" on level 2 inserts below Alpha, which the other
        // installation deletes.
        container.EinfuegenKnopf(2)->click();
        if (spaeter) {
            EXPECT_EQ(spaeter->Warte().toStdString(), "") << "the other installation";
        }
        EXPECT_EQ(Kategorien().size(), vorher - 9) << "only the other installation's deletion";
        for (const auto& [id, z] : Kategorien())
            EXPECT_NE(z.wert, QStringLiteral("New")) << id.toStdString();
        EXPECT_EQ(Seam().messages, QStringList{KategorienContainer::ResMutterGeloescht()});
        // Alpha is gone, so the lists show Beta's tree with its first rows chosen.
        EXPECT_EQ(Zustand(container), QStringLiteral("Beta* +- | Drei*,Vier +- | a*,b +- | [] +. | [] .."));
        EXPECT_FALSE(Db().InTransaction());
        Seam().messages.clear();
    }
}

// "-" while another installation inserts a category below one of the rows
// it deletes (holding that row, as "+" does, and committing a moment later):
// the deletion waits for it and takes the new row with the others, so that
// none is left below nothing.
TEST_P(Container, ACategoryInsertedBelowTheDeletedTreeMeanwhileGoesWithIt)
{
    if (!IstServer())
        GTEST_SKIP() << "a file has one writer at a time";
    KategorienContainer container; // Alpha chosen
    {
        // Locking N11 with key share, as "+" does, and inserting NX below it makes the deletion
        // wait for this commit.
        testsupport::SpaeterCommit einfuegen(
            Programm().ZweiteVerbindung(),
            {QStringLiteral("select ID from Kategorien where Nummer = 'N11' for key share"),
             QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) values ('k-NX', 'NX', "
                            "'N11', 3, 'neu')")});
        container.LoeschenKnopf(1)->click();
        EXPECT_EQ(einfuegen.Warte().toStdString(), "") << "the other installation";
    }
    const auto zeilen = Kategorien();
    EXPECT_EQ(Waisen(zeilen), QStringList()) << "rows below nothing";
    EXPECT_TRUE(Geloescht().contains(QStringLiteral("Kategorien:k-NX")));
    // Seven rows are left: Beta's tree, the sixteen less Alpha's nine.
    EXPECT_EQ(zeilen.size(), 7u) << "Beta's tree is left";
}

// "-" while one installation inserts a category below a row of the tree
// (committing once the deletion waits for that row), and a third, while the
// deletion still waits, inserts another below the new one: the deletion
// looks for rows added below its tree until no more come and waits for
// their writers, so it takes the third one's row with the others; none is
// left below nothing.
TEST_P(Container, ACategoryInsertedBelowOneInsertedWhileTheTreeIsDeletedGoesWithItToo)
{
    if (!IstServer())
        GTEST_SKIP() << "a file has one writer at a time";
    KategorienContainer container; // Alpha chosen
    // Backend process IDs let pg_blocking_pids tell whom the deleting connection waits for.
    const auto pid = [](fw::Connection& c) { return c.SQLSelect(QStringLiteral("select pg_backend_pid()")).Value(0); };
    const QVariant loescher = pid(Db());
    // A transaction is opened, and the parent row is held with a key-share lock, the way an insert
    // holds it.
    const auto halte = [&pid](fw::Connection& c, const char* mutter) {
        c.Begin();
        c.SQLSelect(QStringLiteral("select ID from Kategorien where Nummer = ? for key share"),
                    {QLatin1String(mutter)});
        return pid(c);
    };
    // One below Eins, uncommitted; Zwei's last row held, so that the deletion
    // waits there once more after the new row is in.
    auto erste = Programm().ZweiteVerbindung();
    const QVariant erstePid = halte(*erste, "N11");
    erste->SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) values ('k-N115', "
                                     "'NX', 'N11', 3, 'neu')"));
    // The holder locks N121, in Alpha's tree, so the deletion must wait once more after the first
    // insert is committed.
    auto halter = Programm().ZweiteVerbindung();
    const QVariant halterPid = halte(*halter, "N121");
    auto dritte = Programm().ZweiteVerbindung();
    auto beobachter = Programm().ZweiteVerbindung();
    // This polls on a separate connection until the given connection appears among those blocking
    // the deleter. Only waits that were actually seen add a step.
    const auto wartetAuf = [&](const QVariant& andere) {
        return testsupport::WarteBis([&] {
            return beobachter->SQLSelect(QStringLiteral("select ? = any(pg_blocking_pids(?))"), {andere, loescher})
                .Value(0)
                .toBool();
        });
    };
    QStringList schritte;
    // Each step waits until the deletion is blocked before releasing. The first commits, the third
    // inserts NY below the new NX while the holder still blocks, and then the holder rolls back.
    // The deletion must therefore find NY in a later pass.
    std::thread andere([&] {
        if (wartetAuf(erstePid))
            schritte << QStringLiteral("waited for the first");
        erste->Commit();
        if (wartetAuf(halterPid))
            schritte << QStringLiteral("waited for the holder");
        const QVariant drittePid = halte(*dritte, "NX");
        dritte->SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) values "
                                          "('k-NY', 'NY', 'NX', 4, 'neuer')"));
        halter->Rollback();
        if (wartetAuf(drittePid))
            schritte << QStringLiteral("waited for the third");
        dritte->Commit();
    });
    // The deletion blocks this thread while the other thread drives the connections. The join
    // waits for the last commit.
    container.LoeschenKnopf(1)->click();
    andere.join();
    // The deletion waited on all three, in this order.
    EXPECT_EQ(schritte, QStringList({QStringLiteral("waited for the first"), QStringLiteral("waited for the holder"),
                                     QStringLiteral("waited for the third")}));
    const auto zeilen = Kategorien();
    EXPECT_EQ(Waisen(zeilen), QStringList()) << "rows below nothing";
    EXPECT_EQ(zeilen.size(), 7u) << "Beta's tree is left";
}

TEST_P(Container, LevelNamesShowWhatIsStoredAndAreStoredAllAtOnce)
{
    // A stored name for level 1 is shown as it is. The other levels show their default "Categorie
    // n".
    Programm().VorEin().SetKategorienName(1, QStringLiteral("Produkt"));
    {
        KategorienContainer container;
        QStringList namen;
        for (int e = 1; e <= 5; ++e)
            namen << container.NameFeld(e)->text();
        EXPECT_EQ(namen, (QStringList{"Produkt", "Categorie 2", "Categorie 3", "Categorie 4", "Categorie 5"}));
        container.NameFeld(2)->clear();
        container.NameFeld(3)->setText(QStringLiteral("Bereich"));
        // All five names are stored at once. A cleared field is stored as empty, not as its
        // default.
        container.SpeichereNamen();
    }
    KategorienContainer wieder;
    QStringList namen;
    for (int e = 1; e <= 5; ++e)
        namen << wieder.NameFeld(e)->text();
    EXPECT_EQ(namen, (QStringList{"Produkt", "", "Bereich", "Categorie 4", "Categorie 5"}));
}

TEST_P(Container, InDarkModeThePlusAndMinusGetTheirBackgroundsWhenTheyOpenOnly)
{
    QTemporaryDir bilder;
    ASSERT_TRUE(bilder.isValid());
    // The pictures are one color each, red 10 for enabled and red 20 for disabled, so a pixel
    // tells which picture a button got.
    QImage an(22, 22, QImage::Format_RGB32), aus(22, 22, QImage::Format_RGB32);
    an.fill(QColor(10, 0, 0));
    aus.fill(QColor(20, 0, 0));
    ASSERT_TRUE(an.save(bilder.filePath(QStringLiteral("Enabled22x22.png"))));
    ASSERT_TRUE(aus.save(bilder.filePath(QStringLiteral("Disabled22x22.png"))));
    fw::SetResourcesFolder(bilder.path());
    fw::DesktopForTests::darkMode = 1;
    // Returns the red value of the icon's first pixel, or -1 when the button has no icon.
    auto rot = [](const fw::BevelButton* b) {
        return b->Icon().isNull() ? -1 : b->Icon().toImage().pixelColor(0, 0).red();
    };

    KategorienContainer container;
    // Clearing level 2 changes which buttons are enabled, but the pictures chosen at open stay, so
    // every button keeps 10.
    container.Liste(2)->SetListIndex(-1); // enabling changes, the pictures stay
    QStringList gesehen;
    for (int e = 1; e <= 5; ++e)
        gesehen << QStringLiteral("%1/%2").arg(rot(container.EinfuegenKnopf(e))).arg(rot(container.LoeschenKnopf(e)));
    EXPECT_EQ(gesehen, (QStringList{"10/10", "10/10", "10/10", "10/10", "10/10"}));
    // Dark mode and the resources folder are reset, so later code sees the defaults.
    fw::DesktopForTests::darkMode = -1;
    fw::SetResourcesFolder(QString());
    EXPECT_TRUE(Seam().messages.isEmpty());

    DBInterface::DBDelKategorienAll();
    fw::SetResourcesFolder(bilder.path());
    fw::DesktopForTests::darkMode = 1;
    KategorienContainer leer;
    gesehen.clear();
    for (int e = 1; e <= 5; ++e)
        gesehen << QStringLiteral("%1/%2").arg(rot(leer.EinfuegenKnopf(e))).arg(rot(leer.LoeschenKnopf(e)));
    // With no categories, only level 1's "+" is enabled when the container opens, so only it gets
    // the enabled picture.
    EXPECT_EQ(gesehen, (QStringList{"10/20", "20/20", "20/20", "20/20", "20/20"}));
    fw::DesktopForTests::darkMode = -1;
    fw::SetResourcesFolder(QString());
}

TEST_P(Container, ControlsStandAsTheTableSaysAtBothHostHeights)
{
    struct Case {
        int hoehe;
        int listenHoehe;
        int knopfOben;
    };
    // The list height is the host height less 65, and the buttons sit 23 above the bottom. At 426
    // that gives 361 and 403; at 381 it gives 316 and 358.
    for (const Case& c : {Case{426, 361, 403}, Case{381, 316, 358}}) {
        SCOPED_TRACE(c.hoehe);
        QWidget host;
        host.resize(600, 500);
        auto* container = new KategorienContainer(&host);
        fw::Place(container, 19, 19, 542, c.hoehe);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        EXPECT_EQ(testsupport::PlacedDifferences(container->Placed()).join(QStringLiteral("; ")).toStdString(), "");
        // The level columns lie 110 apart, starting at 1.
        const int links[] = {1, 111, 221, 331, 441};
        const int plus[] = {16, 127, 236, 346, 456};
        const int minus[] = {50, 160, 270, 380, 490};
        for (int e = 1; e <= 5; ++e) {
            EXPECT_EQ(container->NameFeld(e)->geometry(), QRect(links[e - 1], 1, 100, 22));
            EXPECT_EQ(container->Liste(e)->geometry(), QRect(links[e - 1], 30, 100, c.listenHoehe));
            EXPECT_EQ(container->EinfuegenKnopf(e)->geometry(), QRect(plus[e - 1], c.knopfOben, 22, 22));
            EXPECT_EQ(container->LoeschenKnopf(e)->geometry(), QRect(minus[e - 1], c.knopfOben, 22, 22));
        }
        // Levels outside 1 to 5 give nullptr.
        EXPECT_EQ(container->NameFeld(0), nullptr);
        EXPECT_EQ(container->Liste(6), nullptr);
        // Tab goes through the level names only.
        container->NameFeld(1)->setFocus();
        QStringList fokus;
        for (int i = 0; i < 5; ++i) {
            fokus << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(fokus, (QStringList{"KategorienName(1)", "KategorienName(2)", "KategorienName(3)",
                                      "KategorienName(4)", "KategorienName(5)"}));
        // Tab never reaches the lists, and the buttons take no focus at all.
        EXPECT_EQ(container->Liste(1)->focusPolicy() & Qt::TabFocus, 0);
        EXPECT_EQ(container->EinfuegenKnopf(1)->focusPolicy(), Qt::NoFocus);
    }
}

ZOLVO_BEIDE_DATENBANKEN(Container);

} // namespace
} // namespace kategorientest
