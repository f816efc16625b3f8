// The deletion log: what is sent, how the peer's deletions are applied, and
// the purge.
#include "SyncFixture.h"

#include "sync/Synchronisieren.h"

namespace synctest {
namespace {

using namespace Synchronisieren;

class Deletions : public SyncTest {};

// Table names match in any letter case (projekte, ERSTELLER) and are logged as sent. A row needs
// exactly three columns, so both of p2's rows are skipped. Dokumente, and a name of no table
// (Proj&#101;kte, whose reference is not undone), are only logged. The 1970 date is the no-date
// value and is stored as 1715-01-01, and the ID's &#38; reads as &.
TEST_P(Deletions, SetGeloeschtLogsEachDeletionAndDeletesByTableName)
{
    Ersteller("e1", "Creator", NoDate());
    Kategorie("k1", "10000", "00000", 1, "Cat", NoDate());
    Eintrag e;
    e.id = "p1";
    Projekt(e);
    e.id = "p2";
    Projekt(e);
    Dokument("d1", "p1");
    const QStringList zeilen = {
        "2025-03-01 00:00:00 +0000<Spalte>p1<Spalte>projekte",
        "2025-03-02 00:00:00 +0000<Spalte>e1<Spalte>ERSTELLER",
        "2025-03-03 00:00:00 +0000<Spalte>k1<Spalte>Kategorien",
        "2025-03-04 00:00:00 +0000<Spalte>d1<Spalte>Dokumente",
        "2025-03-05 00:00:00 +0000<Spalte>p2",                         // two columns: skipped
        "2025-03-05 00:00:00 +0000<Spalte>p2<Spalte>Projekte<Spalte>", // four: skipped
        "1970-01-01 00:00:00 +0000<Spalte>a&#38;b<Spalte>Proj&#101;kte",
    };
    ASSERT_EQ(Befehl("SetGeloescht", zeilen.join("<Zeile>")), "<ZVX><SetGeloeschtOK></ZVX>");

    EXPECT_EQ(Count("Projekte"), 1); // p2 stays
    EXPECT_EQ(Count("Ersteller"), 0);
    EXPECT_EQ(Count("Kategorien"), 0);
    EXPECT_EQ(Count("Dokumente"), 1); // only logged; the entry's documents are not deleted either
    // Ordered by date, so the no-date row, stored as 1715, comes first.
    fw::RowSet log = Db().SQLSelect("select * from Geloescht order by LoeschDatum");
    QStringList eintraege;
    QStringList ids;
    for (log.MoveFirst(); !log.IsEOF(); log.MoveNext()) {
        eintraege << log.DateTime("LoeschDatum").toString("yyyy-MM-dd") + " " + log.Text("LoeschID") + " " +
                         log.Text("LoeschTabelle");
        ids << log.Text("ID");
    }
    EXPECT_EQ(eintraege,
              QStringList({"1715-01-01 a&b Proj&#101;kte", "2025-03-01 p1 projekte", "2025-03-02 e1 ERSTELLER",
                           "2025-03-03 k1 Kategorien", "2025-03-04 d1 Dokumente"}));
    // Dropping duplicates makes the size the count of distinct record IDs.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 5); // each under a new record ID
}

// The baseline 2025-03-10 14:00 sends every deletion from the start of that day on: 08:00 the same
// day goes, 23:59:59 the day before does not.
TEST_P(Deletions, SentFromTheBaselinesDayOn)
{
    Geloescht("1", At(2025, 3, 10, 8), "same-day", "Projekte");
    Geloescht("2", At(2025, 3, 9, 23, 59, 59), "day-before", "Projekte");
    Geloescht("3", At(2025, 3, 11, 0), "day-after", "Ersteller");
    Befehl("AbgleichZeit", "2025-03-10 14:00:00 +0000");
    QStringList ids;
    // A row is date, ID, table, so section 1 is the deleted ID.
    for (const QString& zeile : GetGeloescht(false).split("<Zeile>"))
        ids << zeile.section("<Spalte>", 1, 1);
    ids.sort();
    EXPECT_EQ(ids, QStringList({"day-after", "same-day"}));
    // With GlobalReset on, no baseline applies: all three rows go, joined by two separators.
    Befehl("GlobalReset", "1");
    EXPECT_EQ(GetGeloescht(false).count("<Zeile>"), 2);
}

// With now at 2025-03-15 10:00, the purge keeps the whole cut-off day a year back: 2024-03-15
// 00:00 stays and one second earlier goes. A row with no date goes too.
TEST_P(Deletions, ThePurgeKeepsTheCutOffDay)
{
    Programm().SetzeJetzt(At(2025, 3, 15, 10));
    Geloescht("1", At(2024, 3, 14, 23, 59, 59), "gone", "Projekte");
    Geloescht("2", NoDate(), "no-date", "Projekte");
    Geloescht("3", At(2024, 3, 15, 0), "kept", "Projekte");
    Geloescht("4", At(2025, 3, 15, 9), "today", "Projekte");
    BereinigeGeloescht();
    fw::RowSet rs = Db().SQLSelect("select LoeschID from Geloescht order by ID");
    QStringList ids;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids << rs.Text("LoeschID");
    EXPECT_EQ(ids, QStringList({"kept", "today"}));
}

// An ID that reads like SQL matches nothing in any of the three tables, so nothing is deleted.
TEST_P(Deletions, AnIDIsOnlyEverItself)
{
    const QString boese = "x') or ('1'='1";
    Ersteller("e1", "Creator", NoDate());
    Kategorie("k1", "10000", "00000", 1, "Cat", NoDate());
    Eintrag e;
    e.id = "p1";
    Projekt(e);
    QStringList zeilen;
    for (const char* tabelle : {"Ersteller", "Kategorien", "Projekte"})
        zeilen << "2025-03-01 00:00:00 +0000<Spalte>" + boese + "<Spalte>" + tabelle;
    ASSERT_EQ(Befehl("SetGeloescht", zeilen.join("<Zeile>")), "<ZVX><SetGeloeschtOK></ZVX>");
    EXPECT_EQ(Count("Ersteller"), 1);
    EXPECT_EQ(Count("Kategorien"), 1);
    EXPECT_EQ(Count("Projekte"), 1);
    EXPECT_EQ(Count("Geloescht"), 0) << "a deletion that deleted no row is not logged";

    // Applied as a row, it is a new creator under exactly that ID.
    ASSERT_EQ(Befehl("SetErsteller", boese + "<Spalte>Evil<Spalte>2025-03-01 00:00:00 +0000"),
              "<ZVX><SetErstellerOK></ZVX>");
    // Stored under the literal ID, beside e1.
    EXPECT_EQ(Count("Ersteller"), 2);
    EXPECT_EQ(Row("Ersteller", "e1").Text("Name"), "Creator");
    EXPECT_EQ(Row("Ersteller", boese).Text("Name"), "Evil");
    // Deleting by that ID removes its row alone and logs it once.
    ASSERT_EQ(Befehl("SetGeloescht", "2025-03-01 00:00:00 +0000<Spalte>" + boese + "<Spalte>Ersteller"),
              "<ZVX><SetGeloeschtOK></ZVX>");
    EXPECT_EQ(Count("Ersteller"), 1);
    EXPECT_EQ(Row("Ersteller", "e1").Text("Name"), "Creator");
    EXPECT_EQ(Count("Geloescht"), 1);
}

} // namespace

ZOLVO_BEIDE_DATENBANKEN(Deletions);

} // namespace synctest
