// What the four Get commands send and how the Set commands apply the peer's
// rows, on both engines.
#include "SyncFixture.h"

#include "foundation/GlobaleDaten.h"
#include "support/TimeZoneScope.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

namespace synctest {
namespace {

using namespace Synchronisieren;

// Adds nothing to SyncTest; every test below is a TEST_P, so it runs once per engine, and
// IsServer() selects the expectations that differ between them.
class Rows : public SyncTest {};

// Joins the given UTF-8 pieces with "<Zeile>" between them, so an empty last piece leaves a
// trailing separator: {"a", ""} gives "a<Zeile>".
QString Zeilen(std::initializer_list<const char*> zeilen)
{
    QStringList liste;
    for (const char* z : zeilen)
        liste << QString::fromUtf8(z);
    return liste.join(QStringLiteral("<Zeile>"));
}

TEST_P(Rows, ChangedFromTheBaselinesSecondOnIsSent)
{
    // Baseline 10 March 14:00. Change dates hold whole seconds: a change in
    // the baseline's second may have been saved after it. A server database
    // keeps days: there every change of the baseline's day is sent, or a
    // change made later that day would be lost.
    struct Fall {
        const char* id;
        QDateTime geaendert;
        bool lokal;
        bool server;
    };
    // lokal and server say whether the row must come back on each engine; e.g. "earlier-that-day"
    // at 08:00 is six hours before the 14:00 baseline but on its day, so only the server sends it.
    const Fall faelle[] = {
        {"at", At(2025, 3, 10, 14), true, true},
        {"second-after", At(2025, 3, 10, 14, 0, 1), true, true},
        {"earlier-that-day", At(2025, 3, 10, 8), false, true},
        {"day-after", At(2025, 3, 11, 0), true, true},
        {"day-before", At(2025, 3, 9, 23, 59, 59), false, false},
        {"no-date", NoDate(), false, false},
        {"null", QDateTime(), false, false},
    };
    QStringList erwartet;
    for (const Fall& f : faelle) {
        // Each case's id doubles as its name, so the first column of the output identifies the
        // case.
        Ersteller(QString::fromLatin1(f.id), QString::fromLatin1(f.id), f.geaendert);
        if (IsServer() ? f.server : f.lokal)
            erwartet << QString::fromLatin1(f.id);
    }
    // The baseline is set through the command, and its OK reply is asserted before the Get reads
    // it.
    ASSERT_EQ(Befehl("AbgleichZeit", "2025-03-10 14:00:00 +0000"), "<ZVX><AbgleichZeitOK></ZVX>");
    QStringList gesendet;
    // SkipEmptyParts keeps an empty reply from turning into one empty id; both lists are sorted
    // because order is not under test here.
    for (const QString& zeile : GetErsteller(false).split(QStringLiteral("<Zeile>"), Qt::SkipEmptyParts))
        gesendet << zeile.section(QStringLiteral("<Spalte>"), 0, 0);
    gesendet.sort();
    erwartet.sort();
    EXPECT_EQ(gesendet, erwartet);
}

// A baseline with a fraction of a second counts from the start of its
// second too, as one from the phone's text (whole seconds) does.
TEST_P(Rows, ABaselineWithAFractionCountsFromItsSecond)
{
    Ersteller("at", "at", At(2025, 3, 10, 14));
    Ersteller("before", "before", At(2025, 3, 10, 13, 59, 59));
    // The baseline is 14:00:00.700, so "at" (14:00:00) still goes out; "before" (13:59:59) is on
    // the same day and is sent only by the server.
    LetztAbgleich = QDateTime(QDate(2025, 3, 10), QTime(14, 0, 0, 700));
    QStringList gesendet;
    for (const QString& zeile : GetErsteller(false).split(QStringLiteral("<Zeile>"), Qt::SkipEmptyParts))
        gesendet << zeile.section(QStringLiteral("<Spalte>"), 0, 0);
    gesendet.sort();
    EXPECT_EQ(gesendet, IsServer() ? QStringList({"at", "before"}) : QStringList({"at"}));
}

TEST_P(Rows, WithoutABaselineEveryDatedChangeIsSent)
{
    // A date as early as 1800 still counts as a change, while the no-date marker and a null date
    // are never sent.
    Ersteller("a", "A", At(1800, 1, 1, 0));
    Ersteller("b", "B", NoDate());
    Ersteller("c", "C", QDateTime());
    const QString nurA = "a<Spalte>A<Spalte>1800-01-01 00:00:00 +0000";
    EXPECT_EQ(GetErsteller(false), nurA);
    // A baseline at 1970-01-01 00:00:00 gives the same result as having no baseline at all.
    ASSERT_EQ(Befehl("AbgleichZeit", "1970-01-01 00:00:00 +0000"), "<ZVX><AbgleichZeitOK></ZVX>");
    EXPECT_EQ(GetErsteller(false), nurA);
}

TEST_P(Rows, AChangeEqualToTheRunStampIsNotSent)
{
    // Midnight, so that the server's days hold the stamp exactly; also with
    // the baseline in the stamp's second.
    Programm().SetzeJetzt(At(2025, 3, 15, 0));
    // TesteVerbindung takes the run stamp from the time SetzeJetzt fixed, and the next line checks
    // exactly that.
    ASSERT_EQ(Befehl("TesteVerbindung"), "<ZVX><VerbindungOK></ZVX>");
    ASSERT_EQ(EingearbeitetDatum, At(2025, 3, 15, 0));
    Kategorie("k1", "10000", "00000", 1, "stamped", At(2025, 3, 15, 0));
    Kategorie("k2", "20000", "00000", 1, "later", At(2025, 3, 16, 0));
    // The first baseline lies well before both changes and the second equals the stamp; in both
    // cases only k2 goes out while GlobalReset is 0.
    for (const char* abgleich : {"2025-01-01 00:00:00 +0000", "2025-03-15 00:00:00 +0000"}) {
        SCOPED_TRACE(abgleich);
        Befehl("GlobalReset", "0");
        Befehl("AbgleichZeit", abgleich);
        EXPECT_EQ(GetKategorien(false),
                  "k2<Spalte>20000<Spalte>00000<Spalte>1<Spalte>later<Spalte>2025-03-16 00:00:00 +0000");
        Befehl("GlobalReset", "1");
        // One separator means two rows, so with GlobalReset 1 the stamped k1 is sent as well.
        EXPECT_EQ(GetKategorien(false).count(QStringLiteral("<Zeile>")), 1);
    }
}

TEST_P(Rows, GlobalResetSendsEveryRowInTheOrderOfItsQuery)
{
    // The rows are inserted out of id order, and one of them has no date; the expected reply shows
    // id 1 first and its date as the 1970 marker.
    Ersteller("2", "Zed", At(2020, 1, 1, 0));
    Ersteller("1", "Alpha <&> \"x\"", NoDate());
    Eintrag spaet;
    spaet.id = "p-late";
    spaet.erstellt = At(2024, 5, 1);
    Eintrag frueh;
    frueh.id = "p-early";
    frueh.erstellt = At(2023, 5, 1);
    Projekt(spaet);
    Projekt(frueh);
    Geloescht("20", At(2020, 1, 1), "x", "Projekte");
    Geloescht("10", At(2020, 1, 1), "y", "Ersteller");
    // GlobalReset 1 overrides the 2030 baseline set next, which would otherwise hold every row
    // back.
    ASSERT_EQ(Befehl("GlobalReset", "1"), "<ZVX><GlobalResetOK></ZVX>");
    Befehl("AbgleichZeit", "2030-01-01 00:00:00 +0000");

    // The name's <, & and quote marks go out unescaped. Befehl returns the whole <ZVX> frame,
    // unlike the Get helpers called with false.
    EXPECT_EQ(Befehl("GetErsteller"), "<ZVX>1<Spalte>Alpha <&> \"x\"<Spalte>1970-01-01 00:00:00 +0000<Zeile>"
                                      "2<Spalte>Zed<Spalte>2020-01-01 00:00:00 +0000</ZVX>");
    QStringList ids;
    for (const QString& zeile : GetProjekte(false).split(QStringLiteral("<Zeile>")))
        ids << zeile.section(QStringLiteral("<Spalte>"), 0, 0);
    // p-early comes back before p-late, the reverse of the order they were inserted in.
    EXPECT_EQ(ids, QStringList({"p-early", "p-late"}));
    // Both deletions share one date and come back ordered 10 then 20. The local engine reports
    // 12:00 for that date, while the server's day-only storage gives 00:00.
    EXPECT_EQ(GetGeloescht(false), "2020-01-01 " + QString(IsServer() ? "00" : "12") +
                                       ":00:00 +0000<Spalte>y<Spalte>Ersteller<Zeile>2020-01-01 " +
                                       QString(IsServer() ? "00" : "12") + ":00:00 +0000<Spalte>x<Spalte>Projekte");
}

// Column order is id, Art, Ersteller, Erstellt, Implementiert (left unset here, so it shows the
// 1970 marker), Dokumentiert, Getestet, Freigegeben, five category numbers, Textfeld, Titel,
// Geaendert.
TEST_P(Rows, AnEntryGoesOutInSixteenColumns)
{
    Eintrag e;
    e.id = "42";
    e.art = 2;
    e.ersteller = "E7";
    e.erstellt = At(2024, 3, 5, 0);
    e.dokumentiert = At(2024, 3, 6, 0);
    e.getestet = At(2024, 3, 7, 0);
    e.freigegeben = At(2024, 3, 8, 0);
    // The empty third category goes out as "-undefined-".
    e.kategorien = QStringList({"10000", "11000", "", "11110", "11111"});
    // CRLF, & and <b> in Textfeld and the < in Titel pass through unescaped. GetProjekte(true)
    // keeps the <ZVX> frame.
    e.textfeld = "line 1\r\nline 2 & <b>";
    e.titel = "A<B";
    e.geaendert = At(2024, 3, 9, 0);
    Projekt(e);
    EXPECT_EQ(GetProjekte(true), "<ZVX>42<Spalte>2<Spalte>E7<Spalte>2024-03-05 00:00:00 +0000<Spalte>"
                                 "1970-01-01 00:00:00 +0000<Spalte>2024-03-06 00:00:00 +0000<Spalte>"
                                 "2024-03-07 00:00:00 +0000<Spalte>2024-03-08 00:00:00 +0000<Spalte>"
                                 "10000<Spalte>11000<Spalte>-undefined-<Spalte>11110<Spalte>11111<Spalte>"
                                 "line 1\r\nline 2 & <b><Spalte>A<B<Spalte>2024-03-09 00:00:00 +0000</ZVX>");
}

TEST_P(Rows, ADateThatIsNullGoesOutAsNoDate)
{
    Eintrag e;
    e.id = "n";
    e.erstellt = QDateTime();
    e.implementiert = QDateTime();
    e.geaendert = At(2025, 3, 1, 0);
    Projekt(e);
    // Columns 3 and 4 are Erstellt and Implementiert; both are null here and go out as the 1970
    // marker.
    const QStringList spalten = GetProjekte(false).split(QStringLiteral("<Spalte>"));
    ASSERT_EQ(spalten.size(), 16);
    EXPECT_EQ(spalten[3], "1970-01-01 00:00:00 +0000");
    EXPECT_EQ(spalten[4], "1970-01-01 00:00:00 +0000");
}

TEST_P(Rows, EmptyTablesGiveTheEmptyText)
{
    // With no rows, each Get gives an empty string rather than any row text.
    Befehl("GlobalReset", "1");
    EXPECT_EQ(GetErsteller(false), "");
    EXPECT_EQ(GetKategorien(false), "");
    EXPECT_EQ(GetProjekte(false), "");
    EXPECT_EQ(GetGeloescht(false), "");
}

TEST_P(Rows, SetErstellerAppliesTheRowsItCan)
{
    Programm().SetzeJetzt(At(2025, 3, 15, 0));
    Befehl("TesteVerbindung");
    // Eingearbeitet of every applied row becomes the run stamp fixed just above.
    Ersteller("old", "Old name", At(2030, 1, 1, 0)); // stored later than the incoming change: still replaced
    // Rows skipped: two or four columns, an empty id, and the empty piece after the final
    // separator. Applied: new, old, empty-name, x1 and x2, which makes the count of five.
    const QString zeilen = Zeilen({
        "new<Spalte>A&#60;B &#38; C<Spalte>2024-03-05 00:00:00 +0000",
        "old<Spalte>Renamed<Spalte>2024-03-06 00:00:00 +0000",
        "two<Spalte>columns",
        "four<Spalte>a<Spalte>2024-03-05 00:00:00 +0000<Spalte>x",
        "<Spalte>no id<Spalte>2024-03-05 00:00:00 +0000",
        "empty-name<Spalte><Spalte>2024-03-05 00:00:00 +0000",
        // Separators in any letter case; a "<" of a value is no separator.
        "x1<SPALTE>X<spalte>2024-03-05 00:00:00 +0000<zEILE>x2<sPalte>a <b> <Spalt<Spalte>2024-03-05 00:00:00 +0000",
        "",
    });
    ASSERT_TRUE(zeilen.endsWith("<Zeile>"));
    ASSERT_EQ(Befehl("SetErsteller", zeilen), "<ZVX><SetErstellerOK></ZVX>");

    EXPECT_EQ(Count("Ersteller"), 5);
    EXPECT_EQ(Row("Ersteller", "x1").Text("Name"), "X");
    EXPECT_EQ(Row("Ersteller", "x2").Text("Name"), "a <b> <Spalt");
    fw::RowSet neu = Row("Ersteller", "new");
    // &#60; and &#38; in a value are decoded to < and &.
    EXPECT_EQ(neu.Text("Name"), "A<B & C");
    EXPECT_EQ(neu.DateTime("Geaendert"), At(2024, 3, 5, 0));
    EXPECT_EQ(neu.DateTime("Eingearbeitet"), At(2025, 3, 15, 0));
    fw::RowSet alt = Row("Ersteller", "old");
    EXPECT_EQ(alt.Text("Name"), "Renamed");
    // Geaendert takes the peer's date even though the stored one (2030) was later.
    EXPECT_EQ(alt.DateTime("Geaendert"), At(2024, 3, 6, 0));
    EXPECT_EQ(alt.DateTime("Eingearbeitet"), At(2025, 3, 15, 0));
    EXPECT_EQ(Row("Ersteller", "empty-name").Text("Name"), "");
}

TEST_P(Rows, WithoutARunStampTheSetStampsTheCurrentTime)
{
    Programm().SetzeJetzt(At(2025, 3, 15, 0));
    // No TesteVerbindung has run, so there is no run stamp; the call goes straight to intern,
    // bypassing Befehl, and the current time from SetzeJetzt is stored.
    intern::SetErsteller("e<Spalte>Name<Spalte>2024-03-05 00:00:00 +0000");
    EXPECT_EQ(Row("Ersteller", "e").DateTime("Eingearbeitet"), At(2025, 3, 15, 0));
}

TEST_P(Rows, SetKategorienReadsTheLevelAsItsLeadingNumber)
{
    // The level reads an optional sign and leading blanks, then stops at the first non-digit:
    // "2.9" gives 2, "-1.5" gives -1, " 4" gives 4, and "x" with no digits gives 0.
    const std::pair<const char*, qint64> faelle[] = {{"3", 3}, {"2.9", 2}, {"x", 0}, {" 4", 4}, {"-1.5", -1}};
    QStringList zeilen;
    for (const auto& [ebene, _] : faelle)
        zeilen << QStringLiteral("k%1<Spalte>1&#62;0<Spalte>00000<Spalte>%1<Spalte>W&#228;rt<Spalte>2024-03-05 "
                                 "00:00:00 +0000")
                      .arg(QString::fromLatin1(ebene));
    ASSERT_EQ(intern::SetKategorien(zeilen.join("<Zeile>").toUtf8()), "<ZVX><SetKategorienOK></ZVX>");
    for (const auto& [ebene, wert] : faelle) {
        SCOPED_TRACE(ebene);
        fw::RowSet rs = Row("Kategorien", QStringLiteral("k%1").arg(QString::fromLatin1(ebene)));
        EXPECT_EQ(rs.Integer("Ebene"), wert);
        EXPECT_EQ(rs.Text("Nummer"), "1>0");
        EXPECT_EQ(rs.Text("Wert"), QString::fromUtf8("Wärt"));
    }
}

TEST_P(Rows, SetKategorienLeavesTheCategoryCache)
{
    // Applying categories must leave a cached number's text untouched, even when the incoming row
    // renames that number.
    GlobaleDaten::KategorienPuffer.insert("10000", "cached");
    intern::SetKategorien("k<Spalte>10000<Spalte>00000<Spalte>1<Spalte>New<Spalte>2024-03-05 00:00:00 +0000");
    EXPECT_EQ(GlobaleDaten::KategorienPuffer.value("10000"), "cached");
}

// Builds a 16-column row. Ersteller E&#38;1 must be stored as E&1, the upper-case "-UNDEFINED-"
// marker and the empty fourth category both become "", and Erstellt carries a time of day, which
// the server drops.
QString ProjektZeile(const QString& id, const QString& art, const QString& titel,
                     const QString& kategorie3 = QStringLiteral("-UNDEFINED-"))
{
    return QStringList({id, art, "E&#38;1", "2024-03-05 10:11:12 +0000", "1970-01-01 00:00:00 +0000",
                        "2024-03-06 00:00:00 +0000", "1970-01-01 00:00:00 +0000", "1970-01-01 00:00:00 +0000", "10000",
                        "11000", kategorie3, "", "11111", "line 1\nline 2 &#60;", titel, "2024-03-09 00:00:00 +0000"})
        .join("<Spalte>");
}

TEST_P(Rows, SetProjekteInsertsAndReplacesByID)
{
    Programm().SetzeJetzt(At(2025, 3, 15, 0));
    Befehl("TesteVerbindung");
    Eintrag alt;
    alt.id = "7";
    alt.geaendert = At(2030, 1, 1, 0);
    Projekt(alt);
    Dokument("d1", "7");
    // siebzehn has one column too many. fuenfzehn is cut at its last separator, which drops
    // Geaendert and leaves 15 columns; both rows are skipped.
    QString siebzehn = ProjektZeile("17", "1", "seventeen") + "<Spalte>extra";
    QString fuenfzehn = ProjektZeile("15", "1", "fifteen");
    fuenfzehn.truncate(fuenfzehn.lastIndexOf("<Spalte>"));
    // Stored afterwards: 7, new, twice (the later row wins) and " ", since a blank id is kept. The
    // empty id, the wrong column counts and the split title are dropped, which gives four rows.
    const QStringList zeilen = {
        ProjektZeile("7", "-1.5", "replaced"),
        ProjektZeile("new", "2", "T&#60;i&#62;tle"),
        ProjektZeile("twice", "1", "first"),
        ProjektZeile("twice", "2", "second"),
        ProjektZeile(" ", "1", "blank id"),
        ProjektZeile("", "1", "empty id"),
        siebzehn,
        fuenfzehn,
        // A title holding the column separator splits its row: skipped.
        ProjektZeile("split", "1", "a<Spalte>b"),
    };
    ASSERT_EQ(Befehl("SetProjekte", zeilen.join("<Zeile>")), "<ZVX><SetProjekteOK></ZVX>");

    EXPECT_EQ(Count("Projekte"), 4);
    fw::RowSet r = Row("Projekte", "7");
    // Art "-1.5" is read like a category level and truncated to -1.
    EXPECT_EQ(r.Integer("Art"), -1);
    EXPECT_EQ(r.Text("Ersteller"), "E&1");
    EXPECT_EQ(r.DateTime("Erstellt"), IsServer() ? At(2024, 3, 5, 0) : At(2024, 3, 5, 10, 11, 12));
    EXPECT_EQ(r.DateTime("Implementiert"), NoDate());
    EXPECT_EQ(r.DateTime("Dokumentiert"), At(2024, 3, 6, 0));
    EXPECT_EQ(r.Text("Kategorie3"), "");
    EXPECT_EQ(r.Text("Kategorie4"), "");
    EXPECT_EQ(r.Text("Kategorie5"), "11111");
    EXPECT_EQ(r.Text("Textfeld"), "line 1\nline 2 <");
    EXPECT_EQ(r.Text("Titel"), "replaced");
    EXPECT_EQ(r.DateTime("Geaendert"), At(2024, 3, 9, 0)); // the peer's, though older than the stored one
    EXPECT_EQ(r.DateTime("Eingearbeitet"), At(2025, 3, 15, 0));
    // TextStyled is cleared for both the replaced and the new entry.
    EXPECT_EQ(r.Text("TextStyled"), "");
    EXPECT_EQ(Count("Dokumente"), 1); // the entry's documents stay

    fw::RowSet n = Row("Projekte", "new");
    EXPECT_EQ(n.Integer("Art"), 2);
    EXPECT_EQ(n.Text("Titel"), "T<i>tle");
    EXPECT_EQ(n.Text("TextStyled"), "");
    EXPECT_EQ(Row("Projekte", "twice").Text("Titel"), "second");
    EXPECT_EQ(Row("Projekte", " ").Text("Titel"), "blank id");
}

TEST_P(Rows, SetProjekteStoresEachDateWithItsWallClockDigits)
{
    // A day without a change of the clocks, the day they skip 2:00 to 3:00
    // (a time before the gap comes first) and the day they go back: the time
    // of day that came is stored, also one the local clocks skip (it was
    // written where they do not).
    testsupport::TimeZoneScope berlin("Europe/Berlin");
    // 01:59:59 comes just before the gap, 02:30 and 02:00 fall inside it, and 27 October 02:30
    // lies in the repeated hour. Any time on 1970-01-01 reads as no date.
    const std::pair<const char*, QDateTime> faelle[] = {
        {"2024-03-30 02:30:00 +0000", At(2024, 3, 30, 2, 30)},
        {"2024-03-31 01:59:59 +0000", At(2024, 3, 31, 1, 59, 59)},
        {"2024-03-31 02:30:00 +0000", At(2024, 3, 31, 2, 30)},
        {"2024-03-31 02:00:00 +0000", At(2024, 3, 31, 2, 0)},
        {"2024-10-27 02:30:00 +0000", At(2024, 10, 27, 2, 30)},
        {"1970-01-01 12:00:00 +0000", NoDate()},
        {"2024-03-30 23:59:59 +0000", At(2024, 3, 30, 23, 59, 59)},
    };
    QStringList zeilen;
    // The case index serves as the row id; Erstellt, Dokumentiert and Geaendert get the case's
    // date, and Implementiert gets the marker.
    for (size_t i = 0; i < std::size(faelle); ++i) {
        const char* datum = faelle[i].first;
        const char* keins = "1970-01-01 00:00:00 +0000";
        zeilen << QStringList({QString::number(i), "1", "E1", datum, keins, datum, keins, keins, "10000", "11000",
                               "11100", "11110", "11111", "text", "title", datum})
                      .join("<Spalte>");
    }
    intern::SetProjekte(zeilen.join("<Zeile>").toUtf8());
    for (size_t i = 0; i < std::size(faelle); ++i) {
        SCOPED_TRACE(faelle[i].first);
        // The wall-clock time stored (the time of day twice on the day the
        // clocks go back is either moment); a server database keeps the day.
        const QDateTime& datum = faelle[i].second;
        const QTime zeit = IsServer() ? QTime(0, 0) : datum.time();
        fw::RowSet r = Row("Projekte", QString::number(i));
        for (const char* spalte : {"Erstellt", "Dokumentiert", "Geaendert", "Implementiert"}) {
            const QDateTime gespeichert = r.DateTime(spalte);
            // Implementiert was sent as the marker, so its stored date must be NoDate at 00:00 on
            // either engine.
            const bool keins = QByteArray(spalte) == "Implementiert";
            EXPECT_EQ(gespeichert.date(), keins ? NoDate().date() : datum.date()) << spalte;
            EXPECT_EQ(gespeichert.time(), keins ? QTime(0, 0) : zeit) << spalte;
        }
    }
}

TEST_P(Rows, ACategoryValueIsStoredAsItCame)
{
    // Besides the marker, the ID and the category numbers take only the two
    // references a value's markup goes out as; any other stays as it came.
    intern::SetProjekte(ProjektZeile("a&#38;b&#62;", "1", "t", "11&#60;00&#228;").toUtf8());
    // &#38; in the ID is decoded but &#62; is not, so "a&#38;b&#62;" is stored as "a&b&#62;".
    fw::RowSet r = Row("Projekte", "a&b&#62;");
    EXPECT_EQ(r.Text("Kategorie3"), "11<00&#228;");
}

TEST_P(Rows, WhatASetAppliedComesBackTheSame)
{
    // The row has a "-undefined-" category, the Implementiert and Getestet markers, and a CRLF
    // text, all of which must survive the trip in and back out.
    const QString zeile = QStringList({"rt", "2", "E1", "2024-03-05 00:00:00 +0000", "1970-01-01 00:00:00 +0000",
                                       "2024-03-06 00:00:00 +0000", "1970-01-01 00:00:00 +0000",
                                       "2024-03-08 00:00:00 +0000", "10000", "-undefined-", "11100", "11110", "11111",
                                       "line 1\r\nline 2", "title", "2024-03-09 00:00:00 +0000"})
                              .join("<Spalte>");
    intern::SetProjekte(zeile.toUtf8());
    // GlobalReset makes the Get send the row whatever the baseline is.
    Befehl("GlobalReset", "1");
    EXPECT_EQ(GetProjekte(false), zeile);
}

} // namespace

// Instantiates the Rows suite for both database engines.
ZOLVO_BEIDE_DATENBANKEN(Rows);

} // namespace synctest
