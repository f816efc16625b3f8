// The import engine on both engines, on the rows a reader makes, without a
// window: the row checks and the marks they give, the import of rows with
// all or nothing, and the numbered rows' source texts.

#include "exchange/Import.h"
#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "exchange/ImportLeser.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "support/ImportStamm.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/ProgramScope.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The rows as the text and XML readers hand them over.
class Zeilen : public Import::Zeilen {
public:
    // Each row is padded with empty cells up to Import::Spalten and numbered from 1 in order, as
    // the readers hand rows over.
    explicit Zeilen(const std::vector<QStringList>& zeilen)
    {
        for (const QStringList& z : zeilen) {
            ImportLeser::Zeile zeile;
            zeile.zellen = z;
            while (zeile.zellen.size() < Import::Spalten)
                zeile.zellen << QString();
            zeile.nummer = qint64(zeilen_.size()) + 1;
            zeilen_.push_back(zeile);
        }
    }
    int Anzahl() const override { return int(zeilen_.size()); }
    // value(spalte) gives an empty string for a column past the row's cells.
    QString Zelle(int zeile, int spalte) const override { return zeilen_[size_t(zeile)].zellen.value(spalte); }

private:
    std::vector<ImportLeser::Zeile> zeilen_;
};

QStringList Gueltig(const QString& titel = QStringLiteral("t"))
{
    return testsupport::GueltigeImportZeile(titel);
}

// The columns the checks marked in row r.
QStringList MarkierteSpalten(const Import::Pruefung& p, int r)
{
    QStringList out;
    // Each Marke holds a row index and a bit mask of its marked columns. Bits 0 to 13 become
    // column numbers as text, so a mask with bits 0 and 7 gives {"0", "7"}.
    for (const Import::Marke& m : p.marken) {
        if (m.zeile != r)
            continue;
        for (int c = 0; c < 14; ++c) {
            if (m.spalten & (1u << c))
                out << QString::number(c);
        }
    }
    return out;
}

// On the categories and creators of testsupport::LegeImportStammAn.
class ImportTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override
    {
        ProgrammTest::SetUp();
        // The date cells below are written day first, which this format setting selects. The stem
        // data gives the categories and creators that the checks look up.
        Programm().VorEin().SetDatumFormat(0); // day.month.year
        testsupport::LegeImportStammAn(Db());
    }

    fw::Connection& Db() { return Programm().Db(); }
    // Counts the rows of Projekte, to show that a failed import stored none.
    int Eintraege() { return Db().SQLSelect(QStringLiteral("select ID from Projekte")).RecordCount(); }
};

TEST_P(ImportTest, ChecksMarkEveryInvalidCellOfARow)
{
    const QString e250(250, QChar(0xE9));
    const QString e1000(1000, QChar(0xE9));
    struct Case {
        const char* name;
        std::function<void(QStringList&)> setze;
        QStringList marken;
    };
    // Each case changes one valid row and names the columns that must be marked. Column 12 allows
    // 250 characters and column 13 allows 1000; one more is marked. Category levels 0 to 2 are
    // checked as a path, so a gap, a wrong parent or a duplicate marks the level where the path
    // goes wrong.
    const std::vector<Case> cases = {
        {"valid", [](QStringList&) {}, {}},
        {"title of 250 characters", [&](QStringList& z) { z[12] = e250; }, {}},
        {"title of 251 characters", [&](QStringList& z) { z[12] = e250 + QChar(0xE9); }, {"12"}},
        {"text of 1000 characters", [&](QStringList& z) { z[13] = e1000; }, {}},
        {"text of 1001 characters", [&](QStringList& z) { z[13] = e1000 + QChar(0xE9); }, {"13"}},
        {"path A B C", [](QStringList& z) { z[0] = "A", z[1] = "B", z[2] = "C"; }, {}},
        {"level 1 empty", [](QStringList& z) { z[1] = "B"; }, {"1"}},
        {"level 2 empty", [](QStringList& z) { z[0] = "A", z[2] = "C"; }, {"2"}},
        {"B under the other parent then bad C", [](QStringList& z) { z[0] = "X", z[1] = "B", z[2] = "C"; }, {"2"}},
        {"unknown value stops the walk", [](QStringList& z) { z[0] = "Q", z[1] = "nonsense"; }, {"0"}},
        {"duplicate under one parent", [](QStringList& z) { z[0] = "A", z[1] = "D"; }, {"1"}},
        {"quote in a category", [](QStringList& z) { z[0] = "O'Brien"; }, {"0"}},
        {"type in lower case", [](QStringList& z) { z[5] = "function"; }, {}},
        {"empty type", [](QStringList& z) { z[5] = ""; }, {"5"}},
        {"unknown creator", [](QStringList& z) { z[6] = "Nobody"; }, {"6"}},
        {"quote in a creator", [](QStringList& z) { z[6] = "O'Brien"; }, {"6"}},
        {"shared creator name", [](QStringList& z) { z[6] = "Sam"; }, {}},
        {"valid date", [](QStringList& z) { z[8] = "29.02.2024"; }, {}},
        {"impossible date", [](QStringList& z) { z[7] = "31.02.2024"; }, {"7"}},
        {"letter in a date", [](QStringList& z) { z[11] = "1.x.2024"; }, {"11"}},
        // Its stored text would not read back as a date.
        {"year past 9999", [](QStringList& z) { z[9] = "1.1.10000"; }, {"9"}},
        {"year 9999", [](QStringList& z) { z[9] = "31.12.9999"; }, {}},
        {"several cells of one row",
         [&](QStringList& z) { z[0] = "A", z[1] = "Z", z[5] = "Bug", z[6] = "", z[12] = e250 + "x"; },
         {"1", "5", "6", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList z = Gueltig();
        c.setze(z);
        const Import::Pruefung p = Import::Teste(Zeilen({z}));
        EXPECT_EQ(p.Gueltig(), c.marken.isEmpty());
        // ErsteUngueltige is 0 for a single row whether or not it is valid, because with no
        // invalid row the first row is where a preview starts.
        EXPECT_EQ(p.ErsteUngueltige(), 0);
        EXPECT_EQ(MarkierteSpalten(p, 0), c.marken);
    }
}

TEST_P(ImportTest, ChecksGiveTheInvalidRowsInOrderAndTheFirstOfThem)
{
    std::vector<QStringList> zeilen;
    for (int r = 0; r < 12; ++r)
        zeilen.push_back(Gueltig(QString::number(r)));
    // Rows 3, 8 and 9 are broken, row 9 in two cells. The checks give one mark per invalid row, in
    // row order, with both of row 9's columns in one mask, and the first invalid row is 3.
    zeilen[3][5] = QStringLiteral("Bug");
    zeilen[8][6] = QStringLiteral("Nobody");
    zeilen[9][0] = QStringLiteral("Q");
    zeilen[9][7] = QStringLiteral("x");
    const Import::Pruefung p = Import::Teste(Zeilen(zeilen));
    EXPECT_FALSE(p.Gueltig());
    EXPECT_EQ(p.ErsteUngueltige(), 3);
    ASSERT_EQ(p.marken.size(), 3u);
    EXPECT_EQ(MarkierteSpalten(p, 3), QStringList{"5"});
    EXPECT_EQ(MarkierteSpalten(p, 8), QStringList{"6"});
    EXPECT_EQ(MarkierteSpalten(p, 9), (QStringList{"0", "7"}));
    // No rows: valid, and the first row is where a preview starts.
    const Import::Pruefung leer = Import::Teste(Zeilen({}));
    EXPECT_TRUE(leer.Gueltig());
    EXPECT_EQ(leer.ErsteUngueltige(), 0);
}

TEST(ImportEngine, OnlyTheEntriesTableTakesRows)
{
    // Only the name Projekte matches, in any case; a trailing blank or a near name does not.
    for (const char* name : {"Projekte", "projekte", "PROJEKTE"})
        EXPECT_TRUE(Import::FuerProjekte(QString::fromLatin1(name))) << name;
    for (const char* name : {"", "Kategorien", "Projekt", "Projekte "})
        EXPECT_FALSE(Import::FuerProjekte(QString::fromLatin1(name))) << name;
}

TEST_P(ImportTest, ReadersRowsAreStoredInTheirOrderWithoutAWindow)
{
    QStringList zwei = Gueltig(QStringLiteral("zwei"));
    // The second row uses a category path, a lower-case type, a shared creator name and a date,
    // all of which the checks accept.
    zwei[0] = "A", zwei[1] = "B", zwei[5] = "function", zwei[6] = "Sam", zwei[7] = "05.06.2024";
    const Zeilen zeilen({Gueltig(QStringLiteral("eins")), zwei});
    ASSERT_TRUE(Import::Teste(zeilen).Gueltig());
    int schritte = 0;
    bool beschaeftigt = false;
    // The callback runs once per row and records whether the database is marked busy while it
    // runs. nullopt means the import did not fail.
    EXPECT_EQ(Import::Importiere(zeilen,
                                 [&] {
                                     ++schritte;
                                     beschaeftigt = DatenbankBeschaeftigt::Aktiv();
                                 }),
              std::nullopt);
    EXPECT_EQ(schritte, 2);
    EXPECT_TRUE(beschaeftigt);
    EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select ID, Titel, Kategorie2, Art, Ersteller from Projekte"));
    ASSERT_EQ(rs.RecordCount(), 2);
    QStringList titel;
    double vorige = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        titel << rs.Text(QStringLiteral("Titel"));
        const double id = rs.Text(QStringLiteral("ID")).toDouble();
        // IDs rise in the order the rows come back, and the titles follow the order the rows were
        // given.
        EXPECT_GT(id, vorige);
        vorige = id;
    }
    EXPECT_EQ(titel, (QStringList{"eins", "zwei"}));
}

// A failed row write is the one error the import catches: the log keeps
// it, and a database file that another copy of the program holds ends
// this one, as every failed write does.
TEST_P(ImportTest, AFailedRowWriteIsLoggedAndABusyFileEndsTheProgram)
{
    // On either engine, a trigger refuses every insert with the text "row refused", so the first
    // row fails.
    if (IstServer()) {
        Db().SQLExecute(QStringLiteral("create function nein() returns trigger as $$ begin "
                                       "raise exception 'row refused'; end $$ language plpgsql"));
        Db().SQLExecute(QStringLiteral("create trigger nein before insert on Projekte "
                                       "for each row execute function nein()"));
    } else {
        Db().SQLExecute(QStringLiteral("create trigger nein before insert on Projekte "
                                       "begin select raise(abort, 'row refused'); end"));
    }
    Programm().LeereLog();
    std::optional<Import::Fehlschlag> f = Import::Importiere(Zeilen({Gueltig()}));
    ASSERT_TRUE(f.has_value());
    // The failure names row 0 and carries the engine's message. The log holds it once, the user
    // gets no message, and the program keeps running.
    EXPECT_EQ(f->zeile, 0);
    EXPECT_TRUE(f->meldung.contains(QStringLiteral("row refused"))) << f->meldung.toStdString();
    EXPECT_EQ(Programm().LogLines().filter(QStringLiteral("row refused")).size(), 1)
        << Programm().LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());
    EXPECT_FALSE(fw::QuitRequested());
    if (IstServer())
        return; // a server has no busy file

    // Once the trigger is dropped the insert reaches the file, but a second connection's open
    // write transaction holds the file's lock.
    Db().SQLExecute(QStringLiteral("drop trigger nein"));
    std::unique_ptr<fw::Connection> andere = Programm().ZweiteVerbindung();
    andere->Begin();
    andere->SQLExecute(QStringLiteral("delete from Ersteller where ID = 'E9'")); // holds the file's write lock
    f = Import::Importiere(Zeilen({Gueltig()}));
    // The other connection is rolled back only after the import, so the import meets the held
    // lock.
    andere->Rollback();
    ASSERT_TRUE(f.has_value());
    const auto* datei = dynamic_cast<const fw::SQLiteConnection*>(GlobaleDaten::Datenbank.get());
    ASSERT_TRUE(datei);
    // The user gets the busy-database text with the file's native path filled in. Quitting is
    // requested without being forced, and no row is stored.
    EXPECT_EQ(Programm().Seam().messages,
              QStringList{StringUtils::ErsetzeText(Debug::ResDBBelegt(), QDir::toNativeSeparators(datei->Path()))});
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_FALSE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(Eintraege(), 0);
}

// A full disk is no fault of the row it meets: the failure names no row
// (the user is not asked to correct one) and gives the cause.
TEST_P(ImportTest, AFullDiskBlamesNoRow)
{
    if (IstServer())
        GTEST_SKIP() << "the server's disk is not the test's to fill";
    std::vector<QStringList> zeilen;
    for (int r = 0; r < 50; ++r)
        zeilen.push_back(Gueltig(QString(2000, QLatin1Char('a' + r % 26))));
    Db().SQLExecute(QStringLiteral("PRAGMA max_page_count = 1")); // no page more than it has
    const std::optional<Import::Fehlschlag> f = Import::Importiere(Zeilen(zeilen));
    // The page limit is raised again straight away, so later writes in the test and its teardown
    // do not fail.
    Db().SQLExecute(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    ASSERT_TRUE(f.has_value());
    // A row of -1 blames no row, and the message is the engine's own.
    EXPECT_EQ(f->zeile, -1);
    EXPECT_EQ(f->meldung, QStringLiteral("database or disk is full"));
    EXPECT_EQ(Eintraege(), 0);
    EXPECT_FALSE(fw::QuitRequested());
}

// Another installation holds the entries' table past the lock time-out: no
// row is to blame, and the failure says who was in the way, in the words
// every save uses for it.
TEST_P(ImportTest, AWaitForAnotherInstallationThatRanOutBlamesNoRow)
{
    if (!IstServer())
        GTEST_SKIP() << "a wait for a lock is a server's";
    // For this test the relay shortens the lock time-out to 300 ms, so the wait runs out quickly.
    const testsupport::ProgrammUeberRelais kurz({.lockTimeoutMilliseconds = 300});
    std::unique_ptr<fw::Connection> andere = Programm().ZweiteVerbindung();
    andere->Begin();
    // Share mode blocks inserts into Projekte until the rollback below.
    andere->SQLExecute(QStringLiteral("lock table Projekte in share mode"));
    const std::optional<Import::Fehlschlag> f = Import::Importiere(Zeilen({Gueltig()}));
    andere->Rollback();
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->zeile, -1);
    EXPECT_EQ(f->meldung, StringUtils::ErsetzeText(Resourcen::ResAndereInstallationHaelt()));
    EXPECT_EQ(Eintraege(), 0);
}

ZOLVO_BEIDE_DATENBANKEN(ImportTest);

TEST(ImportBase, ARowsSourceTakesItsNumberWhereThePatternSaysSo)
{
    const struct {
        const char* muster;
        const char* text;
    } cases[] = {
        {"line ^1", "line 42"},
        {"^1. record", "42. record"},
        {"row ^1 (^1)", "row 42 (^1)"},
        {"no number", "no number"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Import::HerkunftMuster(QString::fromUtf8(c.muster)).Text(42), QString::fromUtf8(c.text)) << c.muster;
}

} // namespace
