#include "SettingsTestDatabase.h"

#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/database/Transaction.h"
#include "support/PgProxy.h"

#include <QDir>

#include <functional>
#include <limits>
#include <optional>

using namespace settingstest;
using testsupport::Engine;

namespace {

using SettingsStoreTest = SettingsFixture;

TEST_P(SettingsStoreTest, AbsenceIsBufferedUntilReset)
{
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("8080"));
    Setze(QStringLiteral("Port"), QStringLiteral("9000"));
    // The second read runs no query: it still knows the setting as absent.
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("8080"));
    VorEin().ResetPuffer();
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("9000"));
}

TEST_P(SettingsStoreTest, ValueIsReadOnceAndWritesReachTheTable)
{
    Setze(QStringLiteral("Port"), QStringLiteral("9000"));
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("9000"));
    Setze(QStringLiteral("Port"), QStringLiteral("9001"));
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("9000"));

    VorEin().SetPort(QStringLiteral("7000"));
    EXPECT_EQ(Gespeichert(QStringLiteral("Port")), QStringLiteral("7000"));
    EXPECT_EQ(Zeilen(QStringLiteral("Port")), 1);
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("7000"));
}

TEST_P(SettingsStoreTest, EmptyValueIsStoredAsMarker)
{
    VorEin().SetSchriftArtBildschirm(QString());
    EXPECT_EQ(Gespeichert(QStringLiteral("ListSchriftArtBildschirm")), QStringLiteral("_Leer_"));
    EXPECT_EQ(VorEin().GetSchriftArtBildschirm(), QString()); // from the buffer
    VorEin().ResetPuffer();
    EXPECT_EQ(VorEin().GetSchriftArtBildschirm(), QString()); // from the table

    Setze(QStringLiteral("ListSchriftArtDrucker"), QStringLiteral("_LEER_"));
    EXPECT_EQ(VorEin().GetSchriftArtDrucker(), QString());
}

TEST_P(SettingsStoreTest, AbsentWindowValueLeavesNothingUsable)
{
    QString wert = QStringLiteral("alt");
    EXPECT_FALSE(VorEin().GetFensterWert(QStringLiteral("Projekte"), 3, wert));
    EXPECT_EQ(wert, QString());
    wert = QStringLiteral("alt");
    EXPECT_FALSE(VorEin().GetFensterWert(QStringLiteral("Projekte"), 3, wert)); // buffered absence
    EXPECT_EQ(wert, QString());
}

TEST_P(SettingsStoreTest, SubKeysAboveNineHundredNinetyNineAreNotBuffered)
{
    VorEin().SetFensterWert(QStringLiteral("X"), 999, QStringLiteral("a"));
    VorEin().SetFensterWert(QStringLiteral("X"), 1000, QStringLiteral("a"));
    Setze(QStringLiteral("WertX"), 999, QStringLiteral("b"));
    Setze(QStringLiteral("WertX"), 1000, QStringLiteral("b"));
    QString wert;
    ASSERT_TRUE(VorEin().GetFensterWert(QStringLiteral("X"), 999, wert));
    EXPECT_EQ(wert, QStringLiteral("a"));
    ASSERT_TRUE(VorEin().GetFensterWert(QStringLiteral("X"), 1000, wert));
    EXPECT_EQ(wert, QStringLiteral("b"));
}

// The buffer key of every sub-key, the smallest 64-bit number included,
// which has no positive counterpart to negate into.
TEST_P(SettingsStoreTest, NegativeSubKeysDownToTheSmallestAreBufferedUnderTheirOwnKey)
{
    const qint64 kleinste = std::numeric_limits<qint64>::min();
    EXPECT_EQ(Voreinstellungen::PufferSchluessel(QStringLiteral("W"), kleinste),
              QStringLiteral("-9223372036854775808W"));
    EXPECT_EQ(Voreinstellungen::PufferSchluessel(QStringLiteral("W"), -5), QStringLiteral("-005W"));
    EXPECT_EQ(Voreinstellungen::PufferSchluessel(QStringLiteral("Port"), 1), QStringLiteral("001Port"));
    // The server's column holds 32 bits; SQLite's the whole range.
    const qint64 kleinsteGespeicherte = Server() ? qint64(std::numeric_limits<qint32>::min()) : kleinste;
    for (const qint64 nummer : {kleinsteGespeicherte, qint64(-1)}) {
        VorEin().SetFensterWert(QStringLiteral("W"), nummer, QString::number(nummer));
        QString wert;
        ASSERT_TRUE(VorEin().GetFensterWert(QStringLiteral("W"), nummer, wert));
        EXPECT_EQ(wert, QString::number(nummer));
        VorEin().ResetPuffer();
        ASSERT_TRUE(VorEin().GetFensterWert(QStringLiteral("W"), nummer, wert));
        EXPECT_EQ(wert, QString::number(nummer));
    }
}

TEST_P(SettingsStoreTest, KeysAreBoundNotSpliced)
{
    const QString name = QStringLiteral("O'Neil') or ('1'='1");
    VorEin().SetFensterWert(name, 1, QStringLiteral("x"));
    VorEin().SetFensterWert(QStringLiteral("Other"), 1, QStringLiteral("y"));
    VorEin().ResetPuffer();
    QString wert;
    ASSERT_TRUE(VorEin().GetFensterWert(name, 1, wert));
    EXPECT_EQ(wert, QStringLiteral("x"));
    EXPECT_EQ(Gespeichert(QStringLiteral("WertOther")), QStringLiteral("y"));
}

TEST_P(SettingsStoreTest, WriteJoinsTheCallersTransaction)
{
    {
        fw::Transaction aufrufer(Db());
        VorEin().SetPort(QStringLiteral("1234"));
        EXPECT_TRUE(Db().InTransaction()) << "the settings write committed its caller's transaction";
    } // the caller gives up: its transaction and the write go
    EXPECT_EQ(Gespeichert(QStringLiteral("Port")), std::nullopt);

    // On its own the write commits: another connection sees it.
    VorEin().SetPort(QStringLiteral("4321"));
    EXPECT_FALSE(Db().InTransaction());
    auto andere = Programm().ZweiteVerbindung();
    EXPECT_EQ(
        andere->SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ?"), {QStringLiteral("Port")})
            .Text(QStringLiteral("Wert")),
        QStringLiteral("4321"));
}

// A table that refuses one value, so that the row write fails while the
// statements around it succeed.
class SettingsStoreFailureTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        Db().SQLExecute(QStringLiteral("Drop Table Voreinstellung"));
        Db().SQLExecute(QStringLiteral(
            "Create Table Voreinstellung (Feld VarChar, Nummer Integer, Wert VarChar, CHECK (Wert <> 'kaputt'))"));
    }
};

TEST_P(SettingsStoreFailureTest, FailedRowWriteOnItsOwnIsLoggedAndKeptInTheBuffer)
{
    QStringList log;
    GlobaleDaten::DebugAusgeben = true;
    Debug::SetSystemLogSink([&](const QString& line) { log << line; });
    EXPECT_NO_THROW(VorEin().SetPort(QStringLiteral("kaputt")));
    Debug::SetSystemLogSink({});
    GlobaleDaten::DebugAusgeben = false;

    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Gespeichert(QStringLiteral("Port")), std::nullopt);
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("kaputt"));
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.first(), QStringLiteral("Insert SpeichereFeld(Port)"));
    EXPECT_TRUE(log[1].contains(QStringLiteral("check constraint"), Qt::CaseInsensitive)) << log[1].toStdString();
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());
    EXPECT_FALSE(fw::QuitRequested());
}

TEST_P(SettingsStoreFailureTest, FailedRowWriteInsideACallersTransactionReachesTheCaller)
{
    Db().SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values ('A', 1, 'x')"));
    fw::Transaction aufrufer(Db());
    Db().SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values ('B', 1, 'caller')"));
    // The caller's work is gone with the failed write; going on as if it
    // were still in a transaction would commit half of it.
    EXPECT_THROW(VorEin().SetPort(QStringLiteral("kaputt")), fw::DatabaseError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Gespeichert(QStringLiteral("B")), std::nullopt);
    EXPECT_EQ(Gespeichert(QStringLiteral("A")), QStringLiteral("x"));
}

// The server goes away under a setting written on its own (a window's place
// as it closes, after work that is stored): before the write's begin, at its
// row, at its commit. The setting is logged as not written and kept in the
// buffer, and the program goes on: nothing thrown, no message, no quit.
TEST_P(SettingsStoreTest, AWriteTheServerCannotTakeIsLoggedAndTheProgramGoesOn)
{
    if (!Server())
        GTEST_SKIP() << "a server that goes away is a server's";
    struct Fall {
        const char* name;
        std::function<void(testsupport::PgProxy&)> bruch;
        std::optional<QString> gespeichert;
    };
    const Fall faelle[] = {
        {"the server away before the begin",
         [](testsupport::PgProxy& relais) {
             relais.Sperre(true);
             relais.Trenne();
         },
         std::nullopt},
        {"the connection lost at the row", [](testsupport::PgProxy& relais) { relais.HalbOffenVor("on conflict"); },
         std::nullopt},
        {"the connection lost as the commit is answered",
         [](testsupport::PgProxy& relais) { relais.TrenneNachAntwort("COMMIT"); }, QStringLiteral("4321")},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Db().SQLExecute(QStringLiteral("delete from Voreinstellung"));
        VorEin().ResetPuffer();
        {
            testsupport::ProgrammUeberRelais relais;
            Programm().LeereLog();
            fall.bruch(relais.Relais());
            EXPECT_NO_THROW(VorEin().SetPort(QStringLiteral("4321")));
            EXPECT_FALSE(Db().InTransaction());
            EXPECT_EQ(VorEin().GetPort(), QStringLiteral("4321")) << "kept for this run";
            EXPECT_TRUE(Programm().LogLines().filter(QStringLiteral("server")).size() > 0)
                << Programm().LogLines().join('\n').toStdString();
        }
        EXPECT_EQ(Programm().Seam().messages, QStringList());
        EXPECT_FALSE(fw::QuitRequested());
        EXPECT_EQ(Gespeichert(QStringLiteral("Port")), fall.gespeichert);
    }
}

// A window's close writes several settings, the quit those of every window:
// once one of them found the server out of reach, the next ones do not wait
// for it again, until other work has reached it. Then they are stored again.
TEST_P(SettingsStoreTest, AfterAWriteFoundTheServerOutOfReachTheNextOnesDoNotTryAgain)
{
    if (!Server())
        GTEST_SKIP() << "a server that goes away is a server's";
    testsupport::ProgrammUeberRelais relais;
    relais.Relais().Sperre(true);
    relais.Relais().Trenne();
    const int vorher = relais.Relais().Verbindungen();
    VorEin().SetPort(QStringLiteral("4321"));
    const int versuche = relais.Relais().Verbindungen();
    EXPECT_GT(versuche, vorher) << "the first write tries the server";
    VorEin().SetFensterInfo(QStringLiteral("Projekte"), 10, 20, 300, 400);
    VorEin().ResetOffen(QStringLiteral("Projekte"));
    EXPECT_EQ(relais.Relais().Verbindungen(), versuche) << "the next ones do not";

    relais.Relais().Sperre(false);
    Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung"), {}, fw::RunAgain::Yes);
    VorEin().SetPort(QStringLiteral("5678"));
    EXPECT_EQ(Gespeichert(QStringLiteral("Port")), QStringLiteral("5678"));
    EXPECT_EQ(Programm().Seam().messages, QStringList());
    EXPECT_FALSE(fw::QuitRequested());
}

// Another program holding the file's write lock: the user is told, the quit
// is asked for, and the setting stays in the buffer only.
TEST_P(SettingsStoreTest, AWriteToAFileAnotherProgramHoldsTellsOfTheFileHeld)
{
    if (Server())
        GTEST_SKIP() << "a server makes the second writer wait";
    auto andere = Programm().ZweiteVerbindung();
    andere->Begin();
    andere->SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values ('A', 1, 'x')"));
    EXPECT_NO_THROW(VorEin().SetPort(QStringLiteral("4321")));
    andere->Rollback();

    const auto* datei = dynamic_cast<const fw::SQLiteConnection*>(GlobaleDaten::Datenbank.get());
    ASSERT_TRUE(datei);
    EXPECT_EQ(Programm().Seam().messages,
              QStringList{StringUtils::ErsetzeText(Debug::ResDBBelegt(), QDir::toNativeSeparators(datei->Path()))});
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_FALSE(GlobaleDaten::ForceQuit);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Gespeichert(QStringLiteral("Port")), std::nullopt);
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("4321"));
}

// Copies of one setting can only arise in a table without its key.
class SettingsStoreCopiesTest : public SettingsFixture {
protected:
    bool MitSchluessel() const override { return false; }
    void ZweiKopien(const QString& feld)
    {
        for (const char* wert : {"1", "2"})
            Db().SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values (?, 1, ?)"),
                            {feld, QString::fromLatin1(wert)});
    }
};

TEST_P(SettingsStoreCopiesTest, ReadingCopiesRemovesThemAll)
{
    ZweiKopien(QStringLiteral("Port"));
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("8080"));
    EXPECT_EQ(Zeilen(QStringLiteral("Port")), 0);
    // Nothing was buffered: the next read asks the table again.
    Setze(QStringLiteral("Port"), QStringLiteral("9000"));
    EXPECT_EQ(VorEin().GetPort(), QStringLiteral("9000"));
}

TEST_P(SettingsStoreCopiesTest, WritingOverCopies)
{
    ZweiKopien(QStringLiteral("Port"));
    VorEin().SetPort(QStringLiteral("7000"));
    if (Server()) {
        // The server always deletes and inserts anew.
        EXPECT_EQ(Zeilen(QStringLiteral("Port")), 1);
        EXPECT_EQ(Gespeichert(QStringLiteral("Port")), QStringLiteral("7000"));
    } else {
        // The local file updates the first copy in place.
        fw::RowSet rs =
            Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = 'Port' order by Wert"));
        ASSERT_EQ(rs.RecordCount(), 2);
        EXPECT_EQ(rs.Text(QStringLiteral("Wert")), QStringLiteral("2"));
        rs.MoveNext();
        EXPECT_EQ(rs.Text(QStringLiteral("Wert")), QStringLiteral("7000"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SettingsStoreTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, SettingsStoreFailureTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, SettingsStoreCopiesTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::EngineName);

} // namespace
