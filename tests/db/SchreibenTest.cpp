// The row writes of entries, categories, creators and documents on both
// engines, where the windows' own tests do not reach: the stored form of an
// entry's values, the writes that find no row, and the deletion log of every
// delete.

#include "DBFixture.h"

#include "db/DBInterface.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Transaction.h"
#include "support/Installationen.h"

#include <functional>

using namespace DBInterface;

namespace {

// Adds to the created database three helpers: a row reader, a full set of entry values, and a
// one-string dump of a stored entry, so each test compares a whole row in one assertion.
class Schreiben : public dbtest::CreatedDatabase {
protected:
    // Returns the row set already moved to its first row; when no entry has this ID the set is at
    // EOF, which Gespeichert reports as "(none)".
    fw::RowSet Projekt(const QString& id)
    {
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {id});
        rs.MoveFirst();
        return rs;
    }

    // Values picked to stress the stored form: quotes in the creator and title, a newline in the
    // text, two empty category slots in the middle, an empty third date, and a 1715-01-01 date
    // that the first test expects back unchanged.
    static NeuesProjekt Werte(const QString& id)
    {
        NeuesProjekt p;
        p.id = id;
        // Empty category slots are stored as empty text, not null: the expected string reads
        // "K1|K12|||Top".
        p.kategorien = {QStringLiteral("K1"), QStringLiteral("K12"), QString(), QString(), QStringLiteral("Top")};
        p.art = 2;
        p.ersteller = QStringLiteral("E'1");
        // The five dates fill Erstellt, Implementiert, Dokumentiert, Getestet and Freigegeben in
        // this order; the empty third one comes back as "null".
        p.daten = {QStringLiteral("2024-03-01 00:00:00"), QStringLiteral("2024-04-02 00:00:00"), QString(),
                   QStringLiteral("1715-01-01 00:00:00"), QStringLiteral("2024-05-03 00:00:00")};
        p.titel = QStringLiteral("It's \"x\"");
        p.textfeld = QStringLiteral("eins\nzwei");
        p.textStyled = QStringLiteral("{\\rtf1 eins\\par zwei}");
        p.geaendert = QStringLiteral("2024-06-15 10:30:00");
        p.eingearbeitet = QStringLiteral("1715-01-01 00:00:00");
        return p;
    }

    // Every column of the entry, dates as "yyyy-MM-dd" (the server keeps no
    // time of day in a date column) and "null" for no value, joined by "|".
    QString Gespeichert(const QString& id)
    {
        fw::RowSet rs = Projekt(id);
        if (rs.IsEOF())
            return QStringLiteral("(none)");
        QStringList werte;
        for (const char* spalte : {"ID", "Kategorie1", "Kategorie2", "Kategorie3", "Kategorie4", "Kategorie5", "Art",
                                   "Ersteller", "Erstellt", "Implementiert", "Dokumentiert", "Getestet", "Freigegeben",
                                   "Titel", "Textfeld", "TextStyled", "Geaendert", "Eingearbeitet"}) {
            const QString name = QLatin1String(spalte);
            // Null is tested first, so a missing date is written as "null" and never formatted.
            if (rs.IsNull(name))
                werte << QStringLiteral("null");
            else if (rs.DateTime(name).isValid() && name != QLatin1String("ID"))
                werte << rs.DateTime(name).toString(QStringLiteral("yyyy-MM-dd"));
            else
                werte << rs.Text(name);
        }
        // For Werte("p1") the result begins "p1|K1|K12|||Top|2|E'1|2024-03-01|…".
        return werte.join(QLatin1Char('|'));
    }
};

TEST_P(Schreiben, AnEntryIsStoredAsGivenAndAnEmptyDateAsNoValue)
{
    DBInsProjekt(Werte(QStringLiteral("p1")));
    EXPECT_EQ(Gespeichert(QStringLiteral("p1")),
              QStringLiteral("p1|K1|K12|||Top|2|E'1|2024-03-01|2024-04-02|null|1715-01-01|2024-05-03|It's \"x\"|"
                             "eins\nzwei|{\\rtf1 eins\\par zwei}|2024-06-15|1715-01-01"));
}

TEST_P(Schreiben, AChangeWritesAllButIDCreatedAndEingearbeitet)
{
    NeuesProjekt alt = Werte(QStringLiteral("p1"));
    // Eingearbeitet differs from the value the change sends, so the test can see that the change
    // leaves it alone: 2023-02-02 stays, not 2030-01-01.
    alt.eingearbeitet = QStringLiteral("2023-02-02 12:00:00");
    DBInsProjekt(alt);

    NeuesProjekt neu;
    neu.id = QStringLiteral("p1");
    neu.kategorien = {QStringLiteral("K2"), QString(), QString(), QString(), QString()};
    neu.art = 1;
    neu.ersteller = QStringLiteral("E2");
    // The first date (Erstellt) is not written: the stored row keeps 2024-03-01. The empty second
    // date turns Implementiert to null.
    neu.daten = {QStringLiteral("2030-01-01 00:00:00"), QString(), QStringLiteral("2024-07-07 00:00:00"),
                 QStringLiteral("2024-08-08 00:00:00"), QStringLiteral("1715-01-01 00:00:00")};
    neu.titel = QStringLiteral("neu");
    neu.textfeld = QStringLiteral("text");
    neu.textStyled = QStringLiteral("{\\rtf1 text}");
    neu.geaendert = QStringLiteral("2024-06-16 09:00:00");
    neu.eingearbeitet = QStringLiteral("2030-01-01 00:00:00");
    EXPECT_TRUE(DBUpdProjekt(neu));
    EXPECT_EQ(Gespeichert(QStringLiteral("p1")),
              QStringLiteral("p1|K2|||||1|E2|2024-03-01|null|2024-07-07|2024-08-08|1715-01-01|neu|text|{\\rtf1 text}|"
                             "2024-06-16|2023-02-02"));
}

// An entry another installation deleted meanwhile: nothing is written, no
// record ID is taken, no transaction stays open.
TEST_P(Schreiben, WritesToAMissingEntryWriteNothing)
{
    DBInsProjekt(Werte(QStringLiteral("p1")));
    Document(QStringLiteral("d1"), QStringLiteral("p1"), 1, QStringLiteral("eins"));
    // Each case names a write aimed at an ID with no row, "weg", and returns whether it claims to
    // have written.
    const struct {
        const char* name;
        std::function<bool()> schreibe;
    } faelle[] = {
        {"change", [] { return DBUpdProjekt(Werte(QStringLiteral("weg"))); }},
        {"copy", [] { return !DBKopiereProjekt(QStringLiteral("weg")).isEmpty(); }},
        {"status", [] { return DBSetzeStatus(QStringLiteral("weg"), 4); }},
        {"category name", [] { return DBUpdKategorieWert(QStringLiteral("weg"), QStringLiteral("x")); }},
        {"category delete", [] { return DBLoescheKategorie(QStringLiteral("weg")); }},
    };
    // Taken once before the loop, so every case is compared against the same untouched row.
    const QString vorher = Gespeichert(QStringLiteral("p1"));
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // Read before each case; a write that took a record ID would move this counter.
        const double zaehler = GlobaleDaten::LastUniqueID;
        const int kategorien = Count(QStringLiteral("Kategorien"));
        EXPECT_FALSE(f.schreibe());
        EXPECT_EQ(GlobaleDaten::LastUniqueID, zaehler);
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(Count(QStringLiteral("Projekte")), 1);
        EXPECT_EQ(Count(QStringLiteral("Dokumente")), 1);
        EXPECT_EQ(Count(QStringLiteral("Kategorien")), kategorien);
        // A write that finds no row must not log a deletion either.
        EXPECT_EQ(Count(QStringLiteral("Geloescht")), 0);
        EXPECT_EQ(Gespeichert(QStringLiteral("p1")), vorher);
    }
}

// Each delete takes its row (an entry also its documents) and logs it under
// its table, and leaves the rows beside it.
TEST_P(Schreiben, EveryDeleteLogsItsRowAndOnlyIt)
{
    // Emptying the creator and category tables leaves only this test's rows, so the ID lists below
    // are exact.
    Db().SQLExecute(QStringLiteral("Delete From Kategorien"));
    Db().SQLExecute(QStringLiteral("Delete From Ersteller"));
    for (const char* id : {"p1", "p2"})
        DBInsProjekt(Werte(QLatin1String(id)));
    Document(QStringLiteral("d1"), QStringLiteral("p1"), 1, QStringLiteral("eins"));
    Document(QStringLiteral("d2"), QStringLiteral("p2"), 1, QStringLiteral("zwei"));
    Creator(QStringLiteral("e1"), QStringLiteral("Anna"));
    Creator(QStringLiteral("e2"), QStringLiteral("Bert"));
    // DBLoescheKategorie is called with the value "100", not the ID; it must remove k1 and log it
    // as "Kategorien:k1".
    Category(QStringLiteral("k1"), QStringLiteral("100"), QStringLiteral("Top"), 1, QStringLiteral("eins"));
    Category(QStringLiteral("k2"), QStringLiteral("200"), QStringLiteral("Top"), 1, QStringLiteral("zwei"));

    // This also removes d1, yet the expected log has no Dokumente entry: only one row per delete
    // call is logged.
    DBLoescheProjekt(QStringLiteral("p1"));
    DBLoescheErsteller(QStringLiteral("e2"));
    EXPECT_TRUE(DBLoescheKategorie(QStringLiteral("100")));

    EXPECT_EQ(Ids(Db().SQLSelect(QStringLiteral("select ID from Projekte"))), QStringList{"p2"});
    EXPECT_EQ(Ids(Db().SQLSelect(QStringLiteral("select ID from Dokumente"))), QStringList{"d2"});
    EXPECT_EQ(Ids(Db().SQLSelect(QStringLiteral("select ID from Ersteller"))), QStringList{"e1"});
    EXPECT_EQ(Ids(Db().SQLSelect(QStringLiteral("select ID from Kategorien"))), QStringList{"k2"});
    // Sorted by table name so the three log entries come in a fixed order.
    EXPECT_EQ(Ids(Db().SQLSelect(QStringLiteral("select LoeschTabelle || ':' || LoeschID as x from Geloescht "
                                                "order by LoeschTabelle")),
                  "x"),
              (QStringList{"Ersteller:e2", "Kategorien:k1", "Projekte:p1"}));
}

// Another installation deletes the row in a transaction it commits a moment
// later, while the write waits for the row: nothing is written, no error,
// and the caller's transaction goes on.
TEST_P(Schreiben, AWriteToARowDeletedWhileItWaitsWritesNothing)
{
    // On SQLite the suite runs too, and this test is skipped there.
    if (!IsServer())
        GTEST_SKIP() << "a second installation at the same moment needs a server";
    const struct {
        const char* name;
        const char* loeschen;
        const char* zaehle;
        std::function<bool()> schreibe;
    } faelle[] = {
        {"change", "delete from Projekte where ID = 'p1'", "Projekte",
         [] { return DBUpdProjekt(Werte(QStringLiteral("p1"))); }},
        {"status", "delete from Projekte where ID = 'p1'", "Projekte",
         [] { return DBSetzeStatus(QStringLiteral("p1"), 4); }},
        {"document", "delete from Dokumente where ID = 'd1'", "Dokumente",
         [] {
             NeuesDokument d;
             d.id = QStringLiteral("d1");
             d.motherID = QStringLiteral("p1");
             d.titel = QStringLiteral("x");
             DBSchreibeDoku(d, true);
             // The result of DBSchreibeDoku is not read. The case returns false so the shared
             // check holds, and the row count at the end is what tests it.
             return false;
         }},
        {"category name", "delete from Kategorien where ID = 'k1'", "Kategorien",
         [] { return DBUpdKategorieWert(QStringLiteral("100"), QStringLiteral("x")); }},
        {"creator name", "delete from Ersteller where ID = 'e1'", "Ersteller",
         [] {
             DBSchreibeErsteller(QStringLiteral("e1"), QStringLiteral("Berta"));
             return false;
         }},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // Every case starts from the same four rows, since the previous case's deletion emptied
        // one table.
        for (const char* tabelle : {"Projekte", "Dokumente", "Kategorien", "Ersteller"})
            Db().SQLExecute(QStringLiteral("Delete From ") + QLatin1String(tabelle));
        DBInsProjekt(Werte(QStringLiteral("p1")));
        Document(QStringLiteral("d1"), QStringLiteral("p1"), 1, QStringLiteral("eins"));
        Creator(QStringLiteral("e1"), QStringLiteral("Anna"));
        Category(QStringLiteral("k1"), QStringLiteral("100"), QStringLiteral("Top"), 1, QStringLiteral("eins"));
        // The caller's transaction is open before the other connection deletes, so the write runs
        // inside it and waits on the locked row.
        fw::Transaction aufrufer(Db());
        testsupport::SpaeterCommit andere(Programm().ZweiteVerbindung(), {QLatin1String(f.loeschen)});
        EXPECT_FALSE(f.schreibe());
        // Warte yields an empty string when the other connection's delete and commit went through.
        EXPECT_EQ(andere.Warte().toStdString(), "") << "the other installation";
        // The write must not have ended or committed the caller's transaction after it found no
        // row.
        EXPECT_TRUE(Db().InTransaction());
        aufrufer.Commit();
        // A count of 0 after the caller commits shows the write did not insert the row anew.
        EXPECT_EQ(Count(QLatin1String(f.zaehle)), 0) << "the deleted row came back";
    }
}

// Runs the suite once per engine; IsServer picks the engine-specific branches above.
ZOLVO_BEIDE_DATENBANKEN(Schreiben);

} // namespace
