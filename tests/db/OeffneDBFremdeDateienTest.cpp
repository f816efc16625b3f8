// Files that are no database of the program, or damaged ones, through the
// real opening at start: each goes to its message or to the choose-database
// window, and none is changed by a single byte. A current file is opened
// without a write; a damage found later is named to the user the same way.

#include "support/OeffnenFixture.h"

#include "db/DBAktualisieren.h"
#include "db/DBInterface.h"
#include "db/DBWahl.h"
#include "db/HilfsroutinenWartung.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/database/Transaction.h"
#include "support/Databases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>

using namespace oeffnentest;

namespace {

QByteArray Pruefsumme(const QString& pfad)
{
    return QCryptographicHash::hash(Bytes(pfad), QCryptographicHash::Sha256).toHex();
}

QString Datei(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    return pfad;
}

// A SQLite file made by hand, statement by statement.
QString SQLiteDatei(const QString& pfad, const QStringList& statements)
{
    EXPECT_TRUE(fw::SQLiteConnection::CreateDatabaseFile(pfad));
    fw::SQLiteConnection c(pfad);
    EXPECT_TRUE(c.Connect());
    for (const QString& sql : statements)
        c.SQLExecute(sql);
    return pfad;
}

// Overwrites one page (counted from 1) with random bytes of a fixed seed.
void BeschaedigeSeite(const QString& pfad, qint64 seite)
{
    qint64 groesse = 0;
    {
        fw::SQLiteConnection c(pfad);
        ASSERT_TRUE(c.Connect());
        groesse = c.SQLSelect(QStringLiteral("PRAGMA page_size")).Value(0).toLongLong();
    }
    QByteArray zufall(int(groesse), '\0');
    QRandomGenerator gen(quint32(seite) * 7919u);
    for (char& b : zufall)
        b = char(gen.bounded(256));
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GE(f.size(), seite * groesse);
    ASSERT_TRUE(f.seek((seite - 1) * groesse));
    f.write(zufall);
}

qint64 Wurzelseite(const QString& pfad, const QString& tabelle)
{
    fw::SQLiteConnection c(pfad);
    EXPECT_TRUE(c.Connect());
    return c.SQLSelect(QStringLiteral("select rootpage from sqlite_master where name = ?"), {tabelle})
        .Value(0)
        .toLongLong();
}

// A database of the program whose entries fill many pages, the version row
// as the given program version left it.
QString VolleDatenbank(const QString& pfad, const QString& version)
{
    NeueDatenbank(pfad);
    fw::SQLiteConnection c(pfad);
    EXPECT_TRUE(c.Connect());
    c.Begin();
    for (int i = 0; i < 300; ++i)
        c.SQLExecute(QStringLiteral("insert into Projekte (ID, Titel, TextStyled) values (?, ?, ?)"),
                     {QStringLiteral("P%1").arg(i), QStringLiteral("Eintrag %1").arg(i), QString(600, u'r')});
    c.SQLExecute(QStringLiteral("delete from Voreinstellung where Feld = 'Version'"));
    c.SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values ('Version', 1, ?)"), {version});
    c.Commit();
    return pfad;
}

class OeffneFremdeDateien : public OeffnenTest {
protected:
    // The choose-database window: counts, notes what was said before it, and
    // the user quits in it.
    int gezeigt_ = 0;
    QStringList meldungenVorFenster_;
    void FensterBeendet()
    {
        gezeigt_ = 0;
        meldungenVorFenster_.clear();
        DBWahl::WaehleDB = [this] {
            ++gezeigt_;
            meldungenVorFenster_ = seam_.messages;
            GlobaleDaten::ForceQuit = true;
            return true;
        };
    }
    QString Schaden(const QString& pfad) const
    {
        return StringUtils::ErsetzeText(Hilfsroutinen::ResDBBeschaedigt())
            .replace(QStringLiteral("^1"), QDir::toNativeSeparators(pfad));
    }
};

TEST_F(OeffneFremdeDateien, EachGoesToItsMessageOrTheWindowAndStaysByteForByteAsItWas)
{
    struct Fall {
        const char* name;
        std::function<QString(const QString&)> datei;
        bool schaden; // the damage message before the window
    };
    const std::vector<Fall> faelle = {
        {"zero bytes", [](const QString& p) { return Datei(p, {}); }, false},
        {"one byte", [](const QString& p) { return Datei(p, "x"); }, false},
        {"another program's SQLite file",
         [](const QString& p) {
             return SQLiteDatei(p, {QStringLiteral("create table Notizen (ID integer primary key, Text varchar)"),
                                    QStringLiteral("insert into Notizen (Text) values ('Einkauf')")});
         },
         false},
        {"a settings table without Wert",
         [](const QString& p) {
             return SQLiteDatei(p, {QStringLiteral("create table Voreinstellung (Feld varchar, Nummer integer)"),
                                    QStringLiteral("insert into Voreinstellung values ('Schema', 1)")});
         },
         false},
        {"a text file",
         [](const QString& p) { return Datei(p, QByteArray("Kein Datenbank, nur Text.\n").repeated(80)); }, true},
        {"a damaged page the opening reads",
         [](const QString& p) {
             NeueDatenbank(p);
             DBAktualisieren::Versionspruefung(p); // the version row is current: a plain opening
             BeschaedigeSeite(p, Wurzelseite(p, QStringLiteral("Voreinstellung")));
             return p;
         },
         true},
        {"a damaged page elsewhere, written by an older version",
         [](const QString& p) {
             VolleDatenbank(p, QStringLiteral("0.9.0"));
             BeschaedigeSeite(p, Wurzelseite(p, QStringLiteral("Projekte")));
             return p;
         },
         true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        GlobaleZuruecksetzen();
        seam_.messages.clear();
        FensterBeendet();
        const QString pfad = fall.datei(Pfad(QString::fromLatin1(fall.name).replace(u' ', u'_') + ".rsd"));
        SchreibePref(3, pfad);
        const QByteArray vorher = Pruefsumme(pfad);

        EXPECT_TRUE(Oeffne()) << "the user quits in the window";

        EXPECT_EQ(gezeigt_, 1);
        EXPECT_EQ(meldungenVorFenster_, fall.schaden ? QStringList{Schaden(pfad)} : QStringList{});
        EXPECT_EQ(Pruefsumme(pfad), vorher) << "the file was changed";
        EXPECT_FALSE(QFileInfo::exists(pfad + QStringLiteral("-journal")));
        EXPECT_FALSE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    }
}

TEST_F(OeffneFremdeDateien, ACurrentFileIsOpenedWithoutAWriteAnOlderOneGetsItsVersionRow)
{
    const QString pfad = VolleDatenbank(Pfad("Projects.rsd"), QStringLiteral("0.9.0"));
    SchreibePref(3, pfad);
    ASSERT_FALSE(Oeffne());
    ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    EXPECT_EQ(Wert(*GlobaleDaten::Datenbank, QStringLiteral("Version")), StringUtils::GetProgVersion());
    GlobaleDaten::Datenbank.reset();

    const QByteArray vorher = Pruefsumme(pfad);
    const QDateTime geaendert = QFileInfo(pfad).lastModified();
    GlobaleZuruecksetzen();
    SchreibePref(3, pfad);
    ASSERT_FALSE(Oeffne());
    ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    GlobaleDaten::Datenbank.reset();
    EXPECT_EQ(Pruefsumme(pfad), vorher);
    EXPECT_EQ(QFileInfo(pfad).lastModified(), geaendert);
    EXPECT_TRUE(seam_.messages.isEmpty());
}

// A file in write-ahead-log mode (a database import of an earlier build took
// its source's mode) is opened in the program's own mode, a rollback journal,
// with every row the log held, and keeps no log or index beside it. While
// another program still has it open, it is opened as it is, without a word,
// and turned at the next opening.
TEST_F(OeffneFremdeDateien, AFileInWriteAheadLogModeIsOpenedInTheProgramsOwnJournalMode)
{
    const QString pfad = VolleDatenbank(Pfad("Projects.rsd"), StringUtils::GetProgVersion());
    const auto modus = [](fw::Connection& c) {
        return c.SQLSelect(QStringLiteral("PRAGMA journal_mode")).Value(0).toString();
    };
    const auto oeffne = [&] {
        GlobaleZuruecksetzen();
        SchreibePref(3, pfad);
        EXPECT_FALSE(Oeffne());
        EXPECT_TRUE(seam_.messages.isEmpty()) << seam_.messages.join(u'\n').toStdString();
        return GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected();
    };
    auto andere = std::make_unique<fw::SQLiteConnection>(pfad);
    ASSERT_TRUE(andere->Connect());
    ASSERT_EQ(andere->SQLSelect(QStringLiteral("PRAGMA journal_mode = WAL")).Value(0).toString(), QString("wal"));
    andere->SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values ('W', 'im Log')"));

    ASSERT_TRUE(oeffne());
    EXPECT_EQ(modus(*GlobaleDaten::Datenbank), QString("wal"));
    GlobaleDaten::Datenbank.reset();

    andere.reset();
    ASSERT_TRUE(oeffne());
    fw::Connection& c = *GlobaleDaten::Datenbank;
    EXPECT_EQ(modus(c), QString("delete"));
    EXPECT_EQ(c.SQLSelect(QStringLiteral("select Titel from Projekte where ID = 'W'")).Value(0).toString(),
              QString("im Log"));
    c.SQLExecute(QStringLiteral("update Projekte set Titel = 'danach' where ID = 'W'"));
    for (const char* endung : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(pfad + endung)) << endung;
    GlobaleDaten::Datenbank.reset();
}

// A damaged page that the opening does not read shows when the program
// reads it: the user is told the file and what to do, the program goes on,
// and the file stays as it was.
TEST_F(OeffneFremdeDateien, ADamageFoundLaterIsNamedToTheUserNotReportedAsAnError)
{
    const QString pfad = VolleDatenbank(Pfad("Projects.rsd"), StringUtils::GetProgVersion());
    BeschaedigeSeite(pfad, Wurzelseite(pfad, QStringLiteral("Projekte")));
    SchreibePref(3, pfad);
    ASSERT_FALSE(Oeffne());
    ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    EXPECT_TRUE(seam_.messages.isEmpty());
    const QByteArray vorher = Pruefsumme(pfad);

    QStringList unbehandelt;
    fw::Application::SetUnhandledErrorHandler([&](const std::exception*, const QString& m) { unbehandelt << m; });
    fw::Application::SetDatabaseDamageHandler(
        [](const fw::DatabaseError& fehler) { Hilfsroutinen::MeldeBeschaedigt(fehler); });
    QObject ziel;
    QTimer::singleShot(0, &ziel, [] {
        fw::Transaction transaktion(DBInterface::Datenbank());
        DBInterface::DBDelProjekteID(QStringLiteral("P1"));
        DBInterface::DBSelProjekte();
        transaktion.Commit();
    });
    QCoreApplication::processEvents();
    fw::Application::SetUnhandledErrorHandler(nullptr);
    fw::Application::SetDatabaseDamageHandler(nullptr);

    EXPECT_TRUE(unbehandelt.isEmpty()) << unbehandelt.join(u'/').toStdString();
    EXPECT_EQ(seam_.messages, QStringList{Schaden(pfad)});
    EXPECT_FALSE(fw::QuitRequested());
    EXPECT_FALSE(GlobaleDaten::Datenbank->InTransaction());
    GlobaleDaten::Datenbank.reset();
    EXPECT_EQ(Pruefsumme(pfad), vorher);
}

// The server: a database without the program's settings table is not
// written into either; the user chooses another.
TEST_F(OeffneFremdeDateien, AServerDatabaseOfAnotherProgramGoesToTheWindowUntouched)
{
    testsupport::PgTestDatabase pg;
    {
        auto c = pg.Connect();
        c->SQLExecute(QStringLiteral("create table Notizen (ID integer primary key, Text varchar)"));
    }
    FensterBeendet();
    const fw::ServerParams& p = pg.Params();
    SchreibePref(5, QString(), p.database, p.host, p.port, p.user, p.password);

    EXPECT_TRUE(Oeffne());

    EXPECT_EQ(gezeigt_, 1);
    EXPECT_TRUE(meldungenVorFenster_.isEmpty());
    auto c = pg.Connect();
    EXPECT_EQ(c->TableNames(), QStringList{QStringLiteral("notizen")});
}

} // namespace
