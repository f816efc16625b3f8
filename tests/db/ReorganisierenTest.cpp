// The reorganisation with its integrity check, on an intact database and on a
// damaged copy, and the removal of a stale journal file.

#include "support/OeffnenFixture.h"

#include "db/DBSchema.h"
#include "db/HilfsroutinenWartung.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Progress.h"
#include "support/Databases.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace oeffnentest;

namespace {

// Records what the core asks of the progress window.
class AnzeigeProtokoll {
public:
    AnzeigeProtokoll()
        : vorher_(fw::SetProgressHooks({[this](const QString& text) { protokoll << QStringLiteral("show: ") + text; },
                                        [this] { protokoll << QStringLiteral("close"); },
                                        {}}))
    {
    }
    ~AnzeigeProtokoll() { fw::SetProgressHooks(vorher_); }
    QStringList protokoll;

private:
    fw::ProgressHooks vorher_;
};

class Reorganisieren : public OeffnenTest {
protected:
    // A copy of a new database in which three creators have no name although
    // the table now demands one: damage that SQLite's integrity check reports
    // row by row and that neither REINDEX nor VACUUM repairs.
    QString BeschaedigteKopie()
    {
        const QString original = NeueDatenbank(Pfad("Original.rsd"));
        const QString kopie = Pfad("Kaputt.rsd");
        EXPECT_TRUE(QFile::copy(original, kopie));
        fw::SQLiteConnection c(kopie);
        EXPECT_TRUE(c.Connect());
        for (const char* id : {"N1", "N2", "N3"})
            c.SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values (?, NULL)"), {QLatin1String(id)});
        c.Close();
        // The program's own connections refuse to rewrite the schema; another
        // program, without that safeguard, damages the file.
        sqlite3* roh = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(kopie).constData(), &roh), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(roh,
                               "PRAGMA writable_schema = ON; update sqlite_master set sql = replace(sql, "
                               "'Name VarChar', 'Name VarChar NOT NULL') where type = 'table' and name = "
                               "'Ersteller'; PRAGMA writable_schema = OFF;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(roh);
        return kopie;
    }

    void Oeffne(const QString& pfad)
    {
        auto conn = std::make_unique<fw::SQLiteConnection>(pfad);
        ASSERT_TRUE(conn->Connect());
        GlobaleDaten::Datenbank = std::move(conn);
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        GlobaleDaten::DatenbankPfad = pfad;
    }
};

TEST_F(Reorganisieren, ReportsEachBadRowOfADamagedCopyAndNothingOnAnIntactFile)
{
    struct Fall {
        const char* name;
        bool beschaedigt;
        int meldungen;
    };
    for (const Fall& fall : {Fall{"intact", false, 0}, Fall{"damaged copy", true, 3}}) {
        SCOPED_TRACE(fall.name);
        GlobaleZuruecksetzen();
        seam_.messages.clear();
        Oeffne(fall.beschaedigt ? BeschaedigteKopie() : NeueDatenbank(Pfad("Intakt.rsd")));
        const int kategorien = Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Kategorien"));
        GlobaleDaten::KategorienPuffer.insert(QStringLiteral("1"), QStringLiteral("cached"));
        AnzeigeProtokoll anzeige;

        Hilfsroutinen::Reorganisieren(*GlobaleDaten::Datenbank, true);

        EXPECT_EQ(seam_.messages, QStringList(fall.meldungen, Hilfsroutinen::ResDBIntegraty()));
        EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
        EXPECT_FALSE(GlobaleDaten::Datenbank->InTransaction());
        EXPECT_EQ(Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Kategorien")), kategorien);
        // The progress window is shown for the run and closed after it.
        EXPECT_EQ(anzeige.protokoll, QStringList({QStringLiteral("show: ") + Hilfsroutinen::ResReorgFortschritt(),
                                                  QStringLiteral("close")}));
    }
}

TEST(ReorganisierenServer, ReindexesAndCompactsWithoutAnIntegrityCheck)
{
    testsupport::ProgramScope programm(testsupport::Datenbank::Angelegt, testsupport::Engine::PostgreSQL);
    const int kategorien = Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Kategorien"));
    AnzeigeProtokoll anzeige;

    Hilfsroutinen::Reorganisieren(*GlobaleDaten::Datenbank, false);

    EXPECT_TRUE(anzeige.protokoll.isEmpty());
    EXPECT_TRUE(programm.Seam().messages.isEmpty());
    EXPECT_FALSE(GlobaleDaten::Datenbank->InTransaction());
    EXPECT_EQ(Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Kategorien")), kategorien);
}

class LoescheJournal : public OeffnenTest {
protected:
    QString Journal() const { return Pfad("Projects.rsd-journal"); }

    // A leftover journal that belongs to no transaction (its header is blank),
    // modified the given number of seconds before the database file.
    void Vorbereiten(qint64 aelter)
    {
        const QString db = NeueDatenbank(Pfad("Projects.rsd"));
        QFile j(Journal());
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write(QByteArray(1024, '\0'));
        j.close();
        const QDateTime t = QDateTime::currentDateTime().addSecs(-10);
        SetzeZeit(db, t);
        SetzeZeit(Journal(), t.addSecs(-aelter));
        GlobaleDaten::DatenbankPfad = db;
    }
};

TEST_F(LoescheJournal, OnlyAJournalOlderByMoreThanFiveMinutesThatNoOneUsesIsRemoved)
{
    struct Fall {
        const char* name;
        qint64 aelter;
        bool entfernt;
    };
    for (const Fall& fall : {Fall{"301 seconds older", 301, true}, Fall{"300 seconds older", 300, false},
                             Fall{"newer than the file", -60, false}}) {
        SCOPED_TRACE(fall.name);
        QFile::remove(Journal());
        QFile::remove(Pfad("Projects.rsd"));
        Vorbereiten(fall.aelter);
        const QByteArray vorher = Bytes(Pfad("Projects.rsd"));
        Hilfsroutinen::LoescheJournalDatei();
        EXPECT_EQ(QFileInfo::exists(Journal()), !fall.entfernt);
        EXPECT_TRUE(Bytes(Pfad("Projects.rsd")) == vorher);
    }
}

TEST_F(LoescheJournal, AJournalStaysWhileAnotherConnectionWrites)
{
    Vorbereiten(3600);
    fw::SQLiteConnection schreiber(Pfad("Projects.rsd"));
    ASSERT_TRUE(schreiber.Connect());
    schreiber.SQLExecute(QStringLiteral("BEGIN IMMEDIATE"));

    Hilfsroutinen::LoescheJournalDatei();

    EXPECT_TRUE(QFileInfo::exists(Journal()));
    schreiber.SQLExecute(QStringLiteral("ROLLBACK"));
}

} // namespace
