/*
 * Checks the DBInterface access functions against a database made by the program's creation code.
 * The AccessFunctions fixture replaces the created categories and creators with a small known set
 * and adds entries, documents and deletion-log rows. Table-driven tests then check which rows each
 * select, existence test and delete reaches, including values with quotes and quote-breaking
 * values. Further tests cover calls made with no database, nested and failing transactions, a
 * commit refused by a deferred foreign key, and plain reads that recover after the server ended
 * the session.
 */
#include "DBFixture.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Transaction.h"
#include "support/PgServer.h"

#include <functional>

using namespace testsupport;
using namespace DBInterface;

namespace {

class AccessFunctions : public dbtest::CreatedDatabase {
protected:
    void SetUp() override
    {
        CreatedDatabase::SetUp();
        // The creation's own rows would only crowd the tables of cases.
        Db().SQLExecute(QStringLiteral("Delete From Kategorien"));
        Db().SQLExecute(QStringLiteral("Delete From Ersteller"));

        // The creator names mix upper case, lower case and an apostrophe. The by-name select is
        // therefore expected to give c2, c1, c3 (O'Neil, Zoe, adam), which puts upper case before
        // lower case.
        Creator(QStringLiteral("c1"), QStringLiteral("Zoe"));
        Creator(QStringLiteral("c2"), QStringLiteral("O'Neil"));
        Creator(QStringLiteral("c3"), QStringLiteral("adam"));
        // k1, k2, k3 and k5 sit on level 1 under Top, and k4 sits on level 2 under 10000. "Alpha"
        // occurs on both levels. k5 carries a quote in both its number and its value. The level-1
        // order expected below is Alpha, alpha2, beta, it's, which ignores case.
        Category(QStringLiteral("k1"), QStringLiteral("10000"), QStringLiteral("Top"), 1, QStringLiteral("beta"));
        Category(QStringLiteral("k2"), QStringLiteral("20000"), QStringLiteral("Top"), 1, QStringLiteral("Alpha"));
        Category(QStringLiteral("k3"), QStringLiteral("30000"), QStringLiteral("Top"), 1, QStringLiteral("alpha2"));
        Category(QStringLiteral("k4"), QStringLiteral("11000"), QStringLiteral("10000"), 2, QStringLiteral("Alpha"));
        Category(QStringLiteral("k5"), QStringLiteral("x'y"), QStringLiteral("Top"), 1, QStringLiteral("it's"));
        // Each category list gives one number per level. p3 leaves levels one to four empty and
        // puts 11000 on the fifth. The any-level select depends on this, and so does the existence
        // test for an empty number. The entries are written p2, p1, p3, which differs from the
        // order their Erstellt dates give.
        Entry(QStringLiteral("p2"), 1, QStringLiteral("c1"), At(2024, 3, 1), {QStringLiteral("10000")});
        Entry(QStringLiteral("p1"), 2, QStringLiteral("c2"), At(2023, 1, 1),
              {QStringLiteral("20000"), QStringLiteral("11000")});
        Entry(QStringLiteral("p3"), 1, QStringLiteral("c1"), At(2025, 6, 1),
              {QString(), QString(), QString(), QString(), QStringLiteral("11000")});
        // The documents are written in a different order from the one the ordered case expects (d1
        // before d2), so that case checks the select's own ordering.
        Document(QStringLiteral("d2"), QStringLiteral("p1"), 1, QStringLiteral("two"));
        Document(QStringLiteral("d1"), QStringLiteral("p1"), 3, QStringLiteral("one"));
        Document(QStringLiteral("d3"), QStringLiteral("p2"), 2, QStringLiteral("three"));
        fw::DatabaseRecord g;
        // One record is reused, and each pass overwrites all four fields. The deletion dates are
        // 10, 12 and 9 May at 15:00. A query since 10 May 23:00 that drops the time therefore
        // finds g2 and g1, but not g3.
        for (const auto& [id, tag] : {std::pair{"g2", 10}, std::pair{"g1", 12}, std::pair{"g3", 9}}) {
            g.SetText(QStringLiteral("ID"), QLatin1String(id));
            g.SetDateTime(QStringLiteral("LoeschDatum"), At(2024, 5, tag, 15));
            g.SetText(QStringLiteral("LoeschID"), QStringLiteral("x"));
            g.SetText(QStringLiteral("LoeschTabelle"), QStringLiteral("Projekte"));
            Db().InsertRecord(QStringLiteral("Geloescht"), g);
        }
    }
};

TEST_P(AccessFunctions, SelectsFindTheirRowsInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<fw::RowSet()> select;
        QStringList ids; // in order; sorted first when the statement has none
        bool ordered;
    };
    // Spliced into a quoted SQL literal, this value would close the literal and add a condition
    // that always holds. The selects must find no row for it.
    const QString injection = QStringLiteral("x') or ('1'='1");
    // Ordered cases pin the statement's own order. For example, all entries by Erstellt gives p1
    // (2023), p2 (2024), p3 (2025), even though p2 was written first.
    const Case cases[] = {
        {"all entries by Erstellt", [] { return DBSelProjekte(); }, {"p1", "p2", "p3"}, true},
        {"entry by ID", [] { return DBSelProjekteID(QStringLiteral("p2")); }, {"p2"}, true},
        {"entry by empty ID", [] { return DBSelProjekteID(QString()); }, {}, true},
        {"entry by quote-breaking ID", [&] { return DBSelProjekteID(injection); }, {}, true},
        {"entries using a number on any level",
         [] { return DBSelProjekteKategorie(QStringLiteral("11000")); },
         {"p1", "p3"},
         false},
        {"entries by creator", [] { return DBSelProjekteErsteller(QStringLiteral("c1")); }, {"p2", "p3"}, false},
        {"all categories", [] { return DBSelKategorien(); }, {"k1", "k2", "k3", "k4", "k5"}, false},
        {"category by ID", [] { return DBSelKategorienID(QStringLiteral("k3")); }, {"k3"}, true},
        {"category by number", [] { return DBSelKategorienNummer(QStringLiteral("20000")); }, {"k2"}, true},
        {"category by number with a quote", [] { return DBSelKategorienNummer(QStringLiteral("x'y")); }, {"k5"}, true},
        {"categories by parent", [] { return DBSelKategorienMotherNummer(QStringLiteral("10000")); }, {"k4"}, false},
        {"level under parent by upper-case value",
         [] { return DBSelKategorienLevelMother(1, QStringLiteral("Top")); },
         {"k2", "k3", "k1", "k5"},
         true},
        {"value on a level", [] { return DBSelKategorienWertLevel(QStringLiteral("Alpha"), 2); }, {"k4"}, true},
        {"value with a quote on a level",
         [] { return DBSelKategorienWertLevel(QStringLiteral("it's"), 1); },
         {"k5"},
         true},
        {"value under a parent",
         [] { return DBSelKategorienWertMother(QStringLiteral("Alpha"), QStringLiteral("Top")); },
         {"k2"},
         true},
        {"creators by name", [] { return DBSelErsteller(); }, {"c2", "c1", "c3"}, true},
        {"creator by ID", [] { return DBSelErstellerID(QStringLiteral("c3")); }, {"c3"}, true},
        {"creator by name with an apostrophe",
         [] { return DBSelErstellerName(QStringLiteral("O'Neil")); },
         {"c2"},
         true},
        {"all documents", [] { return DBSelDoku(); }, {"d1", "d2", "d3"}, false},
        {"document by ID", [] { return DBSelDokuID(QStringLiteral("d3")); }, {"d3"}, true},
        {"documents of an entry by ID", [] { return DBSelDokuMotherID(QStringLiteral("p1")); }, {"d1", "d2"}, true},
        {"deletion log by ID", [] { return DBSelGeloescht(); }, {"g1", "g2", "g3"}, true},
        {"deletion log since a day, time dropped",
         [] { return DBSelGeloeschtDatum(QDateTime(QDate(2024, 5, 10), QTime(23, 0))); },
         {"g1", "g2"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids = Ids(c.select());
        QStringList expected = c.ids;
        // Cases without an order are compared as sets: both lists are sorted before the
        // comparison.
        if (!c.ordered) {
            ids.sort();
            expected.sort();
        }
        EXPECT_EQ(ids, expected);
    }
}

TEST_P(AccessFunctions, ExistenceTests)
{
    struct Case {
        const char* name;
        std::function<bool()> avail;
        bool expected;
    };
    // The empty-number case is true only because p3 leaves its first four levels empty. The name
    // cases show that matching is exact, so "ADAM" does not match "adam".
    const Case cases[] = {
        {"entry", [] { return DBAvailProjekteID(QStringLiteral("p1")); }, true},
        {"no entry", [] { return DBAvailProjekteID(QStringLiteral("p9")); }, false},
        {"empty ID", [] { return DBAvailProjekteID(QString()); }, false},
        {"category number in use on level 5", [] { return DBAvailProjekteKategorie(QStringLiteral("11000")); }, true},
        {"category number unused", [] { return DBAvailProjekteKategorie(QStringLiteral("30000")); }, false},
        {"empty category number: some entry leaves a level empty", [] { return DBAvailProjekteKategorie(QString()); },
         true},
        {"creator in use", [] { return DBAvailProjekteErsteller(QStringLiteral("c2")); }, true},
        {"creator unused", [] { return DBAvailProjekteErsteller(QStringLiteral("c3")); }, false},
        {"creator ID", [] { return DBAvailErstellerID(QStringLiteral("c1")); }, true},
        {"creator ID unknown", [] { return DBAvailErstellerID(QStringLiteral("c'1")); }, false},
        {"creator name O'Neil", [] { return DBAvailErstellerName(QStringLiteral("O'Neil")); }, true},
        {"creator name compares exactly", [] { return DBAvailErstellerName(QStringLiteral("ADAM")); }, false},
        {"category ID", [] { return DBAvailKategorienID(QStringLiteral("k5")); }, true},
        {"category ID unknown", [] { return DBAvailKategorienID(QStringLiteral("k9")); }, false},
        {"value on its level", [] { return DBAvailKategorieWertLevel(QStringLiteral("beta"), 1); }, true},
        {"value on another level", [] { return DBAvailKategorieWertLevel(QStringLiteral("beta"), 2); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.avail(), c.expected) << c.name;

    // DBAvailAbstract is false for a null pointer and for an empty row set, and true once the set
    // holds a row.
    EXPECT_FALSE(DBAvailAbstract(nullptr));
    fw::RowSet none = DBSelProjekteID(QStringLiteral("p9"));
    EXPECT_FALSE(DBAvailAbstract(&none));
    fw::RowSet one = DBSelProjekteID(QStringLiteral("p1"));
    EXPECT_TRUE(DBAvailAbstract(&one));
}

TEST_P(AccessFunctions, DeletesRemoveExactlyTheirRows)
{
    struct Case {
        const char* name;
        std::function<void()> del;
        const char* table;
        int remaining;
    };
    // The cases run in order on shared rows, so each count follows from the cases before it.
    // Projekte stays at 3 after the quote-breaking delete and drops to 2 after p3. Dokumente drops
    // from 3 to 2 after d3, then to 0 once p1's d1 and d2 go. Kategorien stays at 5, then drops to
    // 4.
    const Case cases[] = {
        {"entry by quote-breaking ID", [] { DBDelProjekteID(QStringLiteral("x') or ('1'='1")); }, "Projekte", 3},
        {"entry", [] { DBDelProjekteID(QStringLiteral("p3")); }, "Projekte", 2},
        {"document", [] { DBDelDokuID(QStringLiteral("d3")); }, "Dokumente", 2},
        {"documents of an entry", [] { DBDelDokuMotherID(QStringLiteral("p1")); }, "Dokumente", 0},
        {"creator", [] { DBDelErsteller(QStringLiteral("c3")); }, "Ersteller", 2},
        {"category by quote-breaking ID", [] { DBDelKategorien(QStringLiteral("k1' or '1'='1")); }, "Kategorien", 5},
        {"category", [] { DBDelKategorien(QStringLiteral("k5")); }, "Kategorien", 4},
        {"all entries", [] { DBDelProjekteAll(); }, "Projekte", 0},
        {"all categories", [] { DBDelKategorienAll(); }, "Kategorien", 0},
        {"all creators", [] { DBDelErstellerAll(); }, "Ersteller", 0},
        {"whole deletion log", [] { DBDelGeloeschtAll(); }, "Geloescht", 0},
    };
    for (const Case& c : cases) {
        c.del();
        EXPECT_EQ(Count(QLatin1String(c.table)), c.remaining) << c.name;
    }
    // None of the deletes writes to the debug log.
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_P(AccessFunctions, WithoutADatabaseEveryCallFails)
{
    // The global database is moved out for the three calls and restored before the last one.
    auto saved = std::move(GlobaleDaten::Datenbank);
    EXPECT_THROW(DBSelProjekte(), fw::DatabaseError);
    EXPECT_THROW(DBAvailErstellerName(QStringLiteral("x")), fw::DatabaseError);
    EXPECT_THROW(DBDelProjekteAll(), fw::DatabaseError);
    GlobaleDaten::Datenbank = std::move(saved);
    // The database is back here, yet a null QDateTime still makes this call throw.
    EXPECT_THROW(DBSelGeloeschtDatum(QDateTime()), fw::DatabaseError);
}

// -------------------------------------------------------------- transactions

// The access functions write inside the guard's transaction on the program's
// database.
TEST_P(AccessFunctions, TransactionsNestAndCommitOnceAtTheOutermost)
{
    // The inner guard joins the outer transaction, so the inner Commit does not end it.
    fw::Transaction aussen(DBInterface::Datenbank());
    {
        fw::Transaction innen(DBInterface::Datenbank()); // a settings write inside a caller's transaction joins it
        DBDelProjekteID(QStringLiteral("p1"));
        innen.Commit();
    }
    EXPECT_TRUE(Db().InTransaction());
    // A second connection does not see the delete yet.
    auto other = Programm().ZweiteVerbindung();
    EXPECT_EQ(other->SQLSelect(QStringLiteral("select * from Projekte")).RecordCount(), 3);
    // Only the outermost commit ends the transaction. After it, the second connection counts 2
    // rows.
    aussen.Commit();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(other->SQLSelect(QStringLiteral("select * from Projekte")).RecordCount(), 2);
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_P(AccessFunctions, AFailingStatementLeavesNoRowOfItsTransaction)
{
    fw::Transaction transaktion(DBInterface::Datenbank());
    DBDelProjekteID(QStringLiteral("p1"));
    Creator(QStringLiteral("c9"), QStringLiteral("new"));
    // The duplicate key c1 throws and ends the whole transaction. The delete of p1 and the insert
    // of c9 are both undone, as the checks below show.
    EXPECT_THROW(Creator(QStringLiteral("c1"), QStringLiteral("duplicate key")), fw::DatabaseError);
    EXPECT_FALSE(Db().InTransaction());
    // The caller's commit after the failure does not pass the lost work for
    // saved.
    EXPECT_THROW(transaktion.Commit(), fw::DatabaseError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_TRUE(DBAvailProjekteID(QStringLiteral("p1")));
    EXPECT_FALSE(DBAvailErstellerID(QStringLiteral("c9")));
}

// A commit with nothing open changes nothing, and without a database no
// transaction begins at all.
TEST_P(AccessFunctions, OutOfPlaceBeginAndCommitChangeNothing)
{
    // A commit with no open transaction returns false.
    EXPECT_FALSE(Db().Commit());
    {
        fw::Transaction transaktion(DBInterface::Datenbank());
        transaktion.Commit();
        // A second commit on the same guard raises no error and leaves no transaction open.
        transaktion.Commit();
    }
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_TRUE(DBAvailProjekteID(QStringLiteral("p1")));
    auto saved = std::move(GlobaleDaten::Datenbank);
    // Building a guard without a database throws at once.
    EXPECT_THROW(fw::Transaction{DBInterface::Datenbank()}, fw::DatabaseError);
    GlobaleDaten::Datenbank = std::move(saved);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_P(AccessFunctions, ARefusedCommitIsNotReportedAsSaved)
{
    // A foreign key checked at commit makes the commit itself fail.
    if (!IsServer())
        Db().SQLExecute(QStringLiteral("PRAGMA foreign_keys = ON"));
    Db().SQLExecute(QStringLiteral("Create Table Kind (ID VarChar, Mutter VarChar REFERENCES Projekte (ID) "
                                   "DEFERRABLE INITIALLY DEFERRED)"));
    fw::Transaction transaktion(DBInterface::Datenbank());
    Db().SQLExecute(QStringLiteral("insert into Kind (ID, Mutter) values (?, ?)"),
                    {QStringLiteral("1"), QStringLiteral("none")});
    EXPECT_THROW(transaktion.Commit(), fw::DatabaseError);
    EXPECT_FALSE(Db().InTransaction());
    // The refused commit kept no row of its transaction.
    EXPECT_EQ(Count(QStringLiteral("Kind")), 0);
}

// The server's session ended (a restart, an administrator): each plain read
// of the database layer runs again on a new session, with no error.
TEST_P(AccessFunctions, AfterTheServersSessionEndedEveryPlainReadRunsOnANewSession)
{
    if (!IsServer())
        GTEST_SKIP() << "a session that ends is a server's";
    // The port written here is what the settings case expects to read back after its session has
    // ended.
    GlobaleDaten::VorEin->SetPort(QStringLiteral("9000"));
    const struct {
        const char* name;
        std::function<QString()> lies;
        const char* erwartet;
    } faelle[] = {
        {"an entry", [] { return DBSelProjekteID(QStringLiteral("p2")).Text(QStringLiteral("ID")); }, "p2"},
        {"a whole table",
         [this] {
             int zeilen = 0;
             // The count is "3" because the fixture wrote three creators.
             DBSelTabelle(Db(), QStringLiteral("Ersteller"), [&zeilen](const fw::RowSet&) { ++zeilen; });
             return QString::number(zeilen);
         },
         "3"},
        {"the rows for the phone",
         [] {
             QStringList ids;
             DBSelProjekteAbgleich([&ids](const fw::RowSet& zeile) { ids << zeile.Text(QStringLiteral("ID")); });
             return ids.join(QLatin1Char(','));
         },
         "p1,p2,p3"},
        {"a setting",
         [] {
             GlobaleDaten::VorEin->ResetPuffer();
             return GlobaleDaten::VorEin->GetPort();
         },
         "9000"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // The session is ended before each read, so every read has to start over on a new session
        // without raising an error.
        BeendeSitzung(Db());
        QString gelesen;
        EXPECT_NO_THROW(gelesen = fall.lies());
        EXPECT_EQ(gelesen, QLatin1String(fall.erwartet));
    }
}

ZOLVO_BEIDE_DATENBANKEN(AccessFunctions);

} // namespace
