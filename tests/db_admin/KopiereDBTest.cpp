// The copy of a whole database between a file and a server: the copy windows
// and their table copy, on both engines as the open (target) database, the
// source being the other engine.

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db_admin/ImportDB.h"
#include "db_admin/KopiereDBLokal.h"
#include "db_admin/KopiereDBServer.h"
#include "db_admin/ServerEingabe.h"
#include "db_admin/TabellenKopie.h"
#include "db_admin/WaehleDB.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Progress.h"
#include "platform/application/Quit.h"
#include "platform/controls/PopupMenu.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "platform/files/TempFolder.h"
#include "support/DateiGrenze.h"
#include "support/FalscheDruckBefehle.h"
#include "support/Installationen.h"
#include "support/ModalScript.h"
#include "support/OeffnenFixture.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/ProgramScope.h"
#include "support/QtPrinting.h"
#include "support/ServerDialog.h"
#include "support/VollerTempOrdner.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace {

using oeffnentest::Anzahl;
using oeffnentest::Inhalt;
using oeffnentest::Zeile;

const QStringList Tabellen{"Kategorien", "Dokumente", "Eingearbeitet", "Ersteller",
                           "Geloescht",  "Projekte",  "Voreinstellung"};

QDateTime Tag(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

QDateTime Mitternacht()
{
    return Tag(2024, 5, 20);
}

// A styled text of about 2 KB.
QString Styled(int n)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Eintrag %1: ").arg(n);
    while (rtf.size() < 2000)
        rtf += QStringLiteral("Text mit \\'e4 und \\b fett\\b0 , ");
    return rtf + QLatin1Char('}');
}

// Rows in all seven tables beside those of a new database: quotes, NULLs,
// the no-date value and long styled texts.
void FuelleQuelle(fw::Connection& c)
{
    const QDateTime keinDatum = Tag(1715, 1, 1);
    Zeile(c, "Projekte",
          {{"ID", "3800000001"},
           {"Art", 1},
           {"Ersteller", "3600000001"},
           {"Erstellt", Tag(2024, 5, 17)},
           {"Implementiert", keinDatum},
           {"Dokumentiert", QVariant()},
           {"Geaendert", Tag(2024, 6, 1)},
           {"Kategorie1", "10"},
           {"Titel", "It's \"quoted\"; drop table Projekte"},
           {"Textfeld", "a'b\nc"},
           {"TextStyled", Styled(1)}});
    Zeile(c, "Projekte",
          {{"ID", "3800000002"},
           {"Art", 2},
           {"Erstellt", Tag(2023, 12, 31)},
           {"Titel", QString()},
           {"TextStyled", Styled(2)}});
    Zeile(c, "Dokumente",
          {{"ID", "3900000001"},
           {"Art", 3},
           {"MotherID", "3800000001"},
           {"Titel", "Notiz 'eins'"},
           {"TextStyled", Styled(3)}});
    Zeile(c, "Eingearbeitet", {{"ID", "E1"}, {"Datei", "/tmp/a b.zvx"}, {"Datum", Tag(2024, 1, 2)}});
    Zeile(c, "Geloescht",
          {{"ID", "G1"}, {"LoeschDatum", Tag(2024, 2, 3)}, {"LoeschID", "3800000009"}, {"LoeschTabelle", "Projekte"}});
    Zeile(c, "Ersteller", {{"ID", "3600000099"}, {"Name", "O'Brien"}, {"Geaendert", QVariant()}});
    Zeile(c, "Kategorien",
          {{"ID", "K99"}, {"Nummer", "99"}, {"MotherNummer", "0"}, {"Ebene", 1}, {"Wert", "Kategorie \"x\""}});
    Zeile(c, "Voreinstellung", {{"Feld", "Fensterbreite"}, {"Nummer", 3}, {"Wert", "1'024"}});
}

// Dates as the file stores them ("2024-05-17 00:00:00") and as the server
// gives them ("2024-05-17") compare alike.
QStringList Vergleichbar(const QStringList& zeilen)
{
    static const QRegularExpression mitternacht(QStringLiteral("(\\d{4}-\\d\\d-\\d\\d) 00:00:00"));
    QStringList aus;
    for (QString z : zeilen)
        aus << z.replace(mitternacht, QStringLiteral("\\1"));
    return aus;
}

// The rows one side has and the other lacks, for the failure message.
std::string Unterschied(const QStringList& a, const QStringList& b)
{
    QStringList nurA, nurB;
    for (const QString& z : a)
        if (!b.contains(z))
            nurA << z.left(200);
    for (const QString& z : b)
        if (!a.contains(z))
            nurB << z.left(200);
    return ("only left:\n" + nurA.join('\n') + "\nonly right:\n" + nurB.join('\n')).toStdString();
}

// The database of the other engine, built by the program's own creation
// code, as the source of a copy.
class Quelle {
public:
    explicit Quelle(bool server)
    {
        if (server) {
            pg_.emplace();
            conn_ = pg_->Connect();
            EXPECT_TRUE(DBSchema::DBAnlegen(*conn_, DBSchema::TypServer));
        } else {
            pfad_ = oeffnentest::NeueDatenbank(dir_.filePath(QStringLiteral("Quelle.rsd")));
            conn_ = std::make_unique<fw::SQLiteConnection>(pfad_);
            EXPECT_TRUE(conn_->Connect());
        }
    }
    fw::Connection& Db() { return *conn_; }
    bool IstServer() const { return pg_.has_value(); }
    QString Pfad() const { return pfad_; }
    fw::ServerParams Server() const { return pg_->Params(); }
    // Another installation's connection to the server.
    std::unique_ptr<fw::Connection> Andere() { return pg_->Connect(); }

private:
    QTemporaryDir dir_;
    QString pfad_;
    std::optional<testsupport::PgTestDatabase> pg_;
    std::unique_ptr<fw::Connection> conn_;
};

// The open database is the new one (either engine); the source is the other.
class KopiereDBTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override
    {
        ProgrammTest::SetUp();
        // The server's Date columns hold days: the stamps the creation writes
        // carry no time, so that both engines hold the same values.
        Programm().SetzeJetzt(Mitternacht());
        quelle_.emplace(!IstServer());
        // What the callers leave for the windows: the type of the database
        // open before, and its file or server.
        if (IstServer()) {
            GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
            GlobaleDaten::DatenbankPfad = quelle_->Pfad();
        } else {
            GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
            const fw::ServerParams s = quelle_->Server();
            GlobaleDaten::DatenbankName = s.database;
            GlobaleDaten::DatenbankHost = s.host;
            GlobaleDaten::DatenbankPort = s.port;
            GlobaleDaten::DatenbankUserName = s.user;
            GlobaleDaten::DatenbankPassword = s.password;
        }
    }
    void TearDown() override
    {
        quelle_.reset();
        ProgrammTest::TearDown();
    }

    // Presses OK in the window of the direction: file to server when the
    // open database is the server, server to file otherwise.
    void Kopiere()
    {
        if (IstServer())
            KopiereDBServer::Instance().OK()->click();
        else
            KopiereDBLokal::Instance().OK()->click();
    }

    fw::Connection& Ziel() { return Programm().Db(); }
    std::optional<Quelle> quelle_;
};

TEST_P(KopiereDBTest, CopiesEveryTableRowForRow)
{
    FuelleQuelle(quelle_->Db());
    // The server direction leaves out settings rows without a value.
    quelle_->Db().SQLExecute(QStringLiteral("Delete from Voreinstellung where Wert is null or Wert = ''"));
    Ziel().SQLExecute(QStringLiteral("Delete from Projekte"));
    Zeile(Ziel(), "Projekte", {{"ID", "1"}, {"Titel", "only in the target"}});

    Kopiere();

    EXPECT_EQ(Vergleichbar(Inhalt(Ziel())), Vergleichbar(Inhalt(quelle_->Db())))
        << Unterschied(Vergleichbar(Inhalt(Ziel())), Vergleichbar(Inhalt(quelle_->Db())));
    EXPECT_TRUE(Programm().Seam().shown.isEmpty()) << Programm().Seam().shown.join('\n').toStdString();
}

TEST_P(KopiereDBTest, SettingsRowsWithoutValueOrOfThePageSetupStayOffTheServer)
{
    struct Fall {
        const char* feld;
        int nummer;
        QVariant wert;
        bool aufDenServer;
    };
    const Fall faelle[] = {
        {"LeerText", 1, QString(""), false},          {"LeerNull", 1, QVariant(), false},
        {"Papierformat", 1, QString("A4"), false},    {"papierFORMAT", 2, QString("Letter"), false},
        {"PapierformatPruef", 1, QString("1"), true}, {"DruckerOS", 1, QString("cups"), true},
    };
    for (const Fall& f : faelle)
        Zeile(quelle_->Db(), "Voreinstellung", {{"Feld", f.feld}, {"Nummer", f.nummer}, {"Wert", f.wert}});
    // Other tables keep their empty values in both directions.
    Zeile(quelle_->Db(), "Projekte", {{"ID", "3800000003"}, {"Titel", ""}, {"Textfeld", QVariant()}});

    Kopiere();

    for (const Fall& f : faelle) {
        const int n = int(Ziel()
                              .SQLSelect(QStringLiteral("select count(*) as n from Voreinstellung where Feld = ? and "
                                                        "Nummer = ?"),
                                         {QString::fromLatin1(f.feld), f.nummer})
                              .Integer(QStringLiteral("n")));
        // The local direction carries every row.
        EXPECT_EQ(n, (f.aufDenServer || !IstServer()) ? 1 : 0) << f.feld;
    }
    EXPECT_EQ(Anzahl(Ziel(), QStringLiteral("Projekte")), 1);
}

TEST_P(KopiereDBTest, AnEmptySourceEmptiesTheTarget)
{
    // Empty but for the rows that make it a database of the program.
    for (const QString& t : Tabellen)
        quelle_->Db().SQLExecute(QStringLiteral("Delete from ") + t +
                                 (t == "Voreinstellung" ? " where Feld <> 'Schema' and Feld <> 'Version'" : ""));
    ASSERT_GT(Anzahl(Ziel(), QStringLiteral("Kategorien")), 0);

    Kopiere();

    for (const QString& t : Tabellen)
        EXPECT_EQ(Anzahl(Ziel(), t), t == "Voreinstellung" ? Anzahl(quelle_->Db(), t) : 0) << t.toStdString();
    EXPECT_EQ(Inhalt(Ziel()), Inhalt(quelle_->Db()));
    EXPECT_TRUE(Programm().Seam().shown.isEmpty());
}

TEST_P(KopiereDBTest, ARefusedRowIsNamedAndTheRowsAroundItAreCopied)
{
    fw::Connection& q = quelle_->Db();
    q.SQLExecute(QStringLiteral("Delete from Ersteller"));
    Zeile(q, "Ersteller", {{"ID", "1"}, {"Name", "Zwilling"}});
    Zeile(q, "Ersteller", {{"ID", "2"}, {"Name", "Zwilling"}});
    Zeile(q, "Ersteller", {{"ID", "3"}, {"Name", "Danach"}});
    FuelleQuelle(q);
    // The target refuses a second creator of the same name.
    Ziel().SQLExecute(QStringLiteral("Create Unique Index ErstellerName on Ersteller (Name)"));
    Programm().LeereLog();

    Kopiere();

    fw::RowSet rs = Ziel().SQLSelect(QStringLiteral("select ID from Ersteller order by ID"));
    QStringList ids;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids << rs.Text(QStringLiteral("ID"));
    EXPECT_EQ(ids, QStringList({"1", "3", "3600000099"}));
    // The tables after it were copied too.
    EXPECT_EQ(Anzahl(Ziel(), QStringLiteral("Projekte")), 2);

    QStringList logZeilen;
    for (const QString& z : Programm().LogLines())
        if (z.contains(QLatin1String("Fehler beim Kopieren der Tabelle: ")))
            logZeilen << z;
    ASSERT_EQ(logZeilen.size(), 1) << Programm().LogLines().join('\n').toStdString();
    // The server lists its tables in lower case.
    EXPECT_TRUE(logZeilen[0].contains(QLatin1String("Fehler beim Kopieren der Tabelle: Ersteller, ID 2: "),
                                      Qt::CaseInsensitive))
        << logZeilen[0].toStdString();

    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString meldung = Programm().Seam().messages[0];
    EXPECT_TRUE(meldung.startsWith(
        QLatin1String("Some rows could not be copied; all other rows were copied.\r\rTable Ersteller: 1 rows not "
                      "copied\r    ID 2: "),
        Qt::CaseInsensitive))
        << meldung.toStdString();
    // The database's own reason follows the ID.
    EXPECT_TRUE(meldung.contains(IstServer() ? QLatin1String("duplicate key") : QLatin1String("UNIQUE constraint")))
        << meldung.toStdString();
}

TEST_P(KopiereDBTest, NamesLikeSqlInTheSourceAreNotCopiedButNamed)
{
    fw::Connection& q = quelle_->Db();
    FuelleQuelle(q);
    q.SQLExecute(QStringLiteral("Create Table \"Projekte; drop table Ersteller\" (a Integer)"));
    q.SQLExecute(QStringLiteral("Alter Table Ersteller Add Column \"Name) values (1); --\" VarChar"));

    Kopiere();

    EXPECT_EQ(Anzahl(Ziel(), QStringLiteral("Projekte")), 2);
    EXPECT_EQ(Anzahl(Ziel(), QStringLiteral("Ersteller")), Anzahl(q, QStringLiteral("Ersteller")));
    EXPECT_FALSE(Ziel().TableNames().contains(QStringLiteral("Projekte; drop table Ersteller"), Qt::CaseInsensitive));
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString meldung = Programm().Seam().messages[0];
    EXPECT_TRUE(meldung.startsWith(QLatin1String("Not copied, since their names are no plain names: ")))
        << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(QLatin1String("Projekte; drop table Ersteller"), Qt::CaseInsensitive));
    EXPECT_TRUE(meldung.contains(QLatin1String("Ersteller.Name) values (1); --"), Qt::CaseInsensitive));
}

// What fw::ProgressStep does for its scope, the other hooks kept; restores
// the hooks when it ends.
class Schritt {
public:
    explicit Schritt(std::function<void()> schritt) : vorher_(fw::SetProgressHooks({}))
    {
        fw::ProgressHooks mit = vorher_;
        mit.step = std::move(schritt);
        fw::SetProgressHooks(std::move(mit));
    }
    ~Schritt() { fw::SetProgressHooks(vorher_); }
    Schritt(const Schritt&) = delete;
    Schritt& operator=(const Schritt&) = delete;

private:
    fw::ProgressHooks vorher_;
};

// The window moves on while the file is copied aside for the server,
// before the transaction begins; the busy flag stays set meanwhile.
TEST_P(KopiereDBTest, TheCopyShowsProgressAndHoldsTheBusyFlagOnlyWhileItRuns)
{
    QStringList gesehen;
    struct Haken {
        fw::ProgressHooks vorher;
        ~Haken() { fw::SetProgressHooks(vorher); }
    } haken{fw::SetProgressHooks({
        [&](const QString& text) { gesehen << "show " + text + (DatenbankBeschaeftigt::Aktiv() ? " busy" : ""); },
        [&] { gesehen << QStringLiteral("close"); },
        [&] {
            const QString s = QStringLiteral("step") + (DatenbankBeschaeftigt::Aktiv() ? " busy" : "") +
                              (Ziel().InTransaction() ? " in the transaction" : "");
            if (gesehen.last() != s)
                gesehen << s;
        },
    })};

    Kopiere();

    EXPECT_EQ(gesehen, IstServer() ? QStringList({"show Copy data... busy", "step busy", "close"})
                                   : QStringList({"show Copy data... busy", "close"}));
    EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
}

TEST_P(KopiereDBTest, CancelCopiesNothing)
{
    FuelleQuelle(quelle_->Db());
    const QStringList vorher = Inhalt(Ziel());
    if (IstServer())
        KopiereDBServer::Instance().Abbrechen()->click();
    else
        KopiereDBLokal::Instance().Abbrechen()->click();
    EXPECT_EQ(Inhalt(Ziel()), vorher);
    EXPECT_TRUE(Programm().Seam().shown.isEmpty());
}

// A quit while the window runs ends it as a copy that did not complete,
// whatever the window came to after it: the caller keeps nothing of it (a
// new database file does not take the old one's place).
TEST_P(KopiereDBTest, AQuitDuringTheWindowIsACopyThatDidNotComplete)
{
    using DBSchema::Fuellergebnis;
    FuelleQuelle(quelle_->Db());
    struct Fall {
        const char* was;
        bool ok;   // OK is pressed, else Cancel
        bool quit; // the program quits, with OK while the copy runs
        Fuellergebnis ergebnis;
    };
    const Fall faelle[] = {
        {"the copy completes", true, false, Fuellergebnis::Gefuellt},
        {"a quit while the copy runs, which completes", true, true, Fuellergebnis::Gescheitert},
        {"Cancel", false, false, Fuellergebnis::Abgelehnt},
        {"a quit, then Cancel", false, true, Fuellergebnis::Gescheitert},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        if (f.ok && f.quit)
            TabellenKopie::SetzeNachTabelle([](const QString&, fw::Connection&) { fw::Quit(false); });
        Programm().Seam().modalScripts << [&f](QDialog& dialog) {
            auto& fenster = static_cast<KopiereDBFenster&>(dialog);
            if (!f.ok && f.quit)
                fw::Quit(false);
            (f.ok ? fenster.OK() : fenster.Abbrechen())->click();
        };
        const Fuellergebnis ergebnis = IstServer() ? KopiereDBServer::Zeige() : KopiereDBLokal::Zeige(Ziel());
        TabellenKopie::SetzeNachTabelle({});
        EXPECT_EQ(ergebnis, f.ergebnis);
        EXPECT_EQ(fw::QuitRequested(), f.quit);
        fw::ResetQuitState();
    }
}

// The connection to the server breaks while a file is copied into it.
// Midway: nothing is copied, and the message says so in the connection's
// words. As the COMMIT is answered: the server, asked afterwards, has the
// copy, and the message says the new database holds it all; when the server
// cannot be asked, that it may.
TEST_P(KopiereDBTest, ACopyWhoseConnectionBrokeSaysWhatTheServerHolds)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    using testsupport::Bruch;
    FuelleQuelle(quelle_->Db());
    for (const Bruch bruch : testsupport::Brueche) {
        SCOPED_TRACE(testsupport::BruchName(bruch));
        // A row the copy takes away when it completes.
        Ziel().SQLExecute(QStringLiteral("delete from Projekte"));
        Zeile(Ziel(), "Projekte", {{"ID", "NurZiel"}});
        Programm().Seam().messages.clear();
        {
            testsupport::ProgrammUeberRelais relais;
            testsupport::Stelle(relais.Relais(), bruch, "Notiz 'eins'");
            Kopiere();
        }
        ASSERT_EQ(Programm().Seam().messages.size(), 1);
        const QString& meldung = Programm().Seam().messages.first();
        const QString anfang = bruch == Bruch::Mitte
                                   ? StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(), QString())
                               : bruch == Bruch::Antwort ? KopiereDBFenster::ResKopieGespeichert()
                                                         : KopiereDBFenster::ResKopieUnbekannt();
        EXPECT_TRUE(meldung.startsWith(anfang)) << meldung.toStdString();
        EXPECT_FALSE(Ziel().InTransaction());
        // The server had the COMMIT whenever it was its answer that was lost.
        const bool kopiert = bruch != Bruch::Mitte;
        EXPECT_EQ(Anzahl(Ziel(), QStringLiteral("Projekte")), kopiert ? 2 : 1);
        EXPECT_EQ(Ziel().SQLSelect(QStringLiteral("select ID from Projekte where ID = 'NurZiel'")).RecordCount(),
                  kopiert ? 0 : 1);
        if (bruch == Bruch::AntwortGesperrt) {
            EXPECT_TRUE(meldung.contains(QLatin1String("The connection to the server broke off")))
                << meldung.toStdString();
        }
    }
}

// Another installation holds a table of the target past the lock time-out:
// nothing is copied, and the message says who was in the way, in the words
// every save uses for it.
TEST_P(KopiereDBTest, AWaitForAnotherInstallationThatRanOutIsToldInItsWords)
{
    if (!IstServer())
        GTEST_SKIP() << "a wait for a lock is a server's";
    FuelleQuelle(quelle_->Db());
    const QStringList vorher = Inhalt(Ziel());
    const testsupport::ProgrammUeberRelais kurz({.lockTimeoutMilliseconds = 300});
    std::unique_ptr<fw::Connection> andere = Programm().ZweiteVerbindung();
    andere->Begin();
    andere->SQLExecute(QStringLiteral("lock table Projekte in share mode"));
    Kopiere();
    andere->Rollback();
    EXPECT_EQ(Programm().Seam().messages,
              QStringList{StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(),
                                                   StringUtils::ErsetzeText(Resourcen::ResAndereInstallationHaelt()))});
    EXPECT_EQ(Inhalt(Ziel()), vorher);
    EXPECT_FALSE(Ziel().InTransaction());
}

// A long text goes to the server as the bytes the file holds where they are
// UTF-8 throughout, and as the text they read as where they are not
// (another program wrote them): the invalid byte as U+FFFD, as every text of
// a file always went, never a row the server refuses for its bytes.
TEST_P(KopiereDBTest, ALongTextArrivesAsTheFileReadsIt)
{
    if (!IstServer())
        GTEST_SKIP() << "a server's texts are UTF-8 throughout";
    fw::Connection& q = quelle_->Db();
    FuelleQuelle(q);
    const QByteArray faelle[] = {
        QStringLiteral("Grüße € 𝄞 ").repeated(1000).toUtf8(),
        QByteArray(5000, 'a') + "\xff\xc3" + QByteArray(10, 'b'),
    };
    for (const QByteArray& bytes : faelle) {
        SCOPED_TRACE(bytes.right(12).toHex().toStdString());
        q.SQLExecute(QStringLiteral("update Projekte set Textfeld = cast(? as text) where ID = '3800000001'"), {bytes});
        Programm().Seam().messages.clear();
        Kopiere();
        EXPECT_TRUE(Programm().Seam().messages.isEmpty()) << Programm().Seam().messages.join('\n').toStdString();
        fw::RowSet rs = Ziel().SQLSelect(QStringLiteral("select Textfeld from Projekte where ID = '3800000001'"));
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.Text(QStringLiteral("Textfeld")), QString::fromUtf8(bytes));
    }
}

// Another installation saves while a server is copied into a file, right
// after the first table of the copy (the documents): an entry with its
// document, the deletion of an entry with its document, an entry and its
// document retitled. The file holds the server as it was when the copy
// began and nothing of that save: no document without its entry, no entry
// without the documents it had, the titles of one moment.
TEST_P(KopiereDBTest, ACopyFromAServerHoldsOneMomentOfIt)
{
    if (IstServer())
        GTEST_SKIP() << "a file copied to a server is read from a copy of its own";
    fw::Connection& q = quelle_->Db();
    FuelleQuelle(q);
    Zeile(q, "Dokumente", {{"ID", "3900000002"}, {"MotherID", "3800000002"}, {"Titel", "Notiz zwei"}});
    const QStringList vorher = Vergleichbar(Inhalt(q));
    const std::unique_ptr<fw::Connection> andere = quelle_->Andere();
    QStringList kopiert;
    TabellenKopie::SetzeNachTabelle([&](const QString& tabelle, fw::Connection&) {
        kopiert << tabelle.toLower();
        if (kopiert.size() != 1)
            return;
        fw::Transaction t(*andere);
        Zeile(*andere, "Projekte", {{"ID", "3800000005"}, {"Titel", "saved meanwhile"}});
        Zeile(*andere, "Dokumente", {{"ID", "3900000005"}, {"MotherID", "3800000005"}, {"Titel", "its note"}});
        andere->SQLExecute(QStringLiteral("delete from Dokumente where MotherID = '3800000001'"));
        andere->SQLExecute(QStringLiteral("delete from Projekte where ID = '3800000001'"));
        andere->SQLExecute(QStringLiteral("update Projekte set Titel = 'retitled' where ID = '3800000002'"));
        andere->SQLExecute(QStringLiteral("update Dokumente set Titel = 'retitled' where MotherID = '3800000002'"));
        t.Commit();
    });
    const auto ohneHaken = qScopeGuard([] { TabellenKopie::SetzeNachTabelle({}); });

    Kopiere();

    ASSERT_EQ(kopiert.value(0), QStringLiteral("dokumente"));
    EXPECT_EQ(kopiert.size(), Tabellen.size());
    const QStringList nachher = Vergleichbar(Inhalt(Ziel()));
    EXPECT_EQ(nachher, vorher) << Unterschied(nachher, vorher);
    EXPECT_TRUE(Programm().Seam().messages.isEmpty()) << Programm().Seam().messages.join('\n').toStdString();
}

// The connection to the server breaks between two tables: the copy ends on
// the lost connection with nothing copied, and makes no new one to read
// the tables after it at another moment.
TEST_P(KopiereDBTest, AServerLostBetweenTwoTablesEndsTheCopy)
{
    if (IstServer())
        GTEST_SKIP() << "a file copied to a server is read from a copy of its own";
    FuelleQuelle(quelle_->Db());
    const QStringList vorher = Inhalt(Ziel());
    testsupport::PgProxy relais(quelle_->Server());
    const fw::ServerParams ueber = relais.Ueber(quelle_->Server());
    GlobaleDaten::DatenbankHost = ueber.host;
    GlobaleDaten::DatenbankPort = ueber.port;
    int tabellen = 0;
    TabellenKopie::SetzeNachTabelle([&](const QString&, fw::Connection&) {
        if (++tabellen == 1)
            relais.Trenne();
    });
    const auto ohneHaken = qScopeGuard([] { TabellenKopie::SetzeNachTabelle({}); });

    Kopiere();

    EXPECT_EQ(tabellen, 1);
    EXPECT_EQ(relais.Verbindungen(), 1);
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_TRUE(Programm().Seam().messages[0].startsWith(
        StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(), QString())))
        << Programm().Seam().messages[0].toStdString();
    EXPECT_EQ(Inhalt(Ziel()), vorher);
    EXPECT_FALSE(Ziel().InTransaction());
}

// The copy reads the rows as it writes them and holds a group of them, a
// few megabytes, never a table: not the file's (read from the copy of it
// that it makes), not the server's, whose rows are handed over as they
// arrive; and a group of large values is written before it grows large.
TEST_P(KopiereDBTest, TheCopyHoldsAGroupOfRowsNotATable)
{
    constexpr int Zeilen = 30;
    constexpr qsizetype Text = 1000 * 1000; // two megabytes as a text in memory
    {
        fw::Transaction t(quelle_->Db());
        for (int n = 0; n < Zeilen; ++n)
            Zeile(quelle_->Db(), "Projekte",
                  {{"ID", QStringLiteral("39%1").arg(n)}, {"Textfeld", QString(Text, QLatin1Char('a' + n % 26))}});
        t.Commit();
    }
    const qint64 vorher = testsupport::BelegterSpeicher();
    qint64 spitze = 0;
    TabellenKopie kopie(quelle_->Db(), Ziel(), [&](const QString&, const fw::RowSet&) {
        spitze = std::max(spitze, testsupport::BelegterSpeicher() - vorher);
        return true;
    });
    const Festschreibung::Ausgang ausgang = kopie.KopiereAlle();
    ASSERT_FALSE(ausgang.fehler) << ausgang.fehler->Message().toStdString();
    EXPECT_EQ(Anzahl(Ziel(), QStringLiteral("Projekte")), Anzahl(quelle_->Db(), QStringLiteral("Projekte")));
    // The table is 60 MB as texts in memory.
    EXPECT_LT(spitze, 16 * Text) << "held " << spitze / 1000000 << " MB";
}

// The connection to the server breaks while a table's rows come to the file,
// after some were handed over: the copy ends on the lost connection and
// leaves the file as it was. The read is not run again on a new session,
// which would hand those rows over twice.
TEST(TabellenKopie, AServerSourceThatBreaksWhileItsRowsComeEndsTheCopy)
{
    testsupport::ProgramScope programm(testsupport::Datenbank::Angelegt, testsupport::Engine::SQLite);
    testsupport::PgTestDatabase server;
    {
        auto c = server.Connect();
        ASSERT_TRUE(DBSchema::DBAnlegen(*c, DBSchema::TypServer));
        fw::Transaction t(*c);
        // More than the path holds at once: rows are still to come.
        for (int n = 0; n < 200; ++n)
            Zeile(*c, "Projekte",
                  {{"ID", QStringLiteral("39%1").arg(n)}, {"Textfeld", QString(100000, QLatin1Char('a' + n % 26))}});
        t.Commit();
    }
    testsupport::PgProxy relais(server.Params());
    fw::PostgreSQLConnection quelle(relais.Ueber(server.Params()));
    ASSERT_TRUE(quelle.Connect());
    const QStringList vorher = Inhalt(programm.Db());
    int zeilen = 0;
    // The reset is ordered as the second row is handed over, and the relay
    // passes on at most one piece more: the rows still to come are far more
    // than the sockets hold after the copy has read two of them, however
    // slowly or quickly either side runs.
    TabellenKopie kopie(quelle, programm.Db(), [&](const QString& tabelle, const fw::RowSet&) {
        if (tabelle.compare(QLatin1String("Projekte"), Qt::CaseInsensitive) == 0 && ++zeilen == 2)
            relais.TrenneBald();
        return true;
    });
    const Festschreibung::Ausgang ausgang = kopie.KopiereAlle();
    ASSERT_TRUE(ausgang.fehler);
    EXPECT_TRUE(ausgang.fehler->ConnectionLost()) << ausgang.fehler->Message().toStdString();
    EXPECT_EQ(ausgang.stand, Festschreibung::Stand::Rueckgaengig);
    EXPECT_LT(zeilen, 200);
    EXPECT_TRUE(kopie.Abgelehnt().isEmpty());
    EXPECT_EQ(Inhalt(programm.Db()), vorher);
}

// Memory runs short somewhere in the copy: while the file is copied aside
// for the server (the progress window's step throws), or inside the
// transaction after a table was written. The copy ends in the window's
// words with the cause, the target is as it was, and the program goes on.
TEST_P(KopiereDBTest, AShortageOfMemoryEndsTheCopyInWords)
{
    FuelleQuelle(quelle_->Db());
    const QStringList vorher = Inhalt(Ziel());
    const auto kein = [] { throw std::bad_alloc(); };
    struct Fall {
        const char* wo;
        bool inDerTransaktion;
    };
    for (const Fall& f : {Fall{"while the file is copied aside", false}, Fall{"after a table is written", true}}) {
        if (!f.inDerTransaktion && !IstServer())
            continue; // a server's rows are read as they are written
        SCOPED_TRACE(f.wo);
        Programm().Seam().messages.clear();
        {
            Schritt schritt(f.inDerTransaktion ? std::function<void()>() : kein);
            if (f.inDerTransaktion)
                TabellenKopie::SetzeNachTabelle([&](const QString&, fw::Connection&) { kein(); });
            EXPECT_NO_THROW(Kopiere());
            TabellenKopie::SetzeNachTabelle({});
        }
        EXPECT_EQ(Programm().Seam().messages, QStringList{StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(),
                                                                                   TabellenKopie::ResKeinSpeicher())});
        EXPECT_EQ(Inhalt(Ziel()), vorher);
        EXPECT_FALSE(Ziel().InTransaction());
        EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
        EXPECT_FALSE(fw::QuitRequested());
    }
}

// The bytes of address space the process has now.
qint64 Adressraum()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The same for a real shortage, in a process of its own whose address space
// is bounded to what it has and a little more, under bounds from 48 MB
// above that to more than the copy of an entry of 32 MB needs: wherever the
// memory runs out (the file copied aside, a row read, its value sent to the
// server or written to the file), the copy stores every row, or ends in the
// copy window's words for a lack of memory with the target as it was, and
// the program goes on. Never a copy that completes without the row that
// found no memory. Once one bound copies, a larger one copies too.
TEST_P(KopiereDBTest, ACopyThatRunsOutOfMemoryInAProcessOfItsOwnEndsInWords)
{
    FuelleQuelle(quelle_->Db());
    Zeile(quelle_->Db(), "Projekte", {{"ID", "3800000077"}, {"Textfeld", QString(32 * 1000 * 1000, QLatin1Char('x'))}});
    const QString keinSpeicher =
        StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(), TabellenKopie::ResKeinSpeicher());
    for (int mb = 48; mb <= 240; mb += 16) {
        SCOPED_TRACE(mb);
        EXPECT_TRUE(testsupport::EndetNormal([&] {
            // The parent's connection stays the parent's.
            (void)GlobaleDaten::Datenbank.release();
            GlobaleDaten::Datenbank = Programm().ZweiteVerbindung();
            const QStringList vorher = Inhalt(Ziel());
            rlimit grenze{};
            getrlimit(RLIMIT_AS, &grenze);
            const rlim_t frei = grenze.rlim_cur;
            grenze.rlim_cur = rlim_t(Adressraum() + qint64(mb) * 1000 * 1000);
            setrlimit(RLIMIT_AS, &grenze);
            Kopiere();
            grenze.rlim_cur = frei;
            setrlimit(RLIMIT_AS, &grenze);
            const QStringList& gesagt = Programm().Seam().messages;
            std::fprintf(stderr, "[          ] %d MB: %s\n", mb,
                         gesagt.isEmpty() ? "copied" : qPrintable(gesagt.join(QStringLiteral(" / ")).simplified()));
            const bool ganz = gesagt.isEmpty() && Anzahl(Ziel(), QStringLiteral("Projekte")) == 3;
            const bool nichts = gesagt == QStringList{keinSpeicher} && Inhalt(Ziel()) == vorher;
            return (ganz || nichts) && !Ziel().InTransaction() && !DatenbankBeschaeftigt::Aktiv();
        }));
        if (Anzahl(Ziel(), QStringLiteral("Projekte")) == 3)
            break;
    }
}

ZOLVO_BEIDE_DATENBANKEN(KopiereDBTest);

// ---- the source of the server direction

class KopiereDBServerQuelleTest : public testsupport::ProgrammTest {
protected:
    // The server direction: the open database is the new server.
    void SetUp() override
    {
        ProgrammTest::SetUp();
        quelle_ = oeffnentest::NeueDatenbank(dir_.filePath(QStringLiteral("Gewaehlt.rsd")));
        fw::SQLiteConnection c(quelle_);
        ASSERT_TRUE(c.Connect());
        FuelleQuelle(c);
    }
    bool Kopiert() { return Anzahl(Programm().Db(), QStringLiteral("Projekte")) == 2; }
    // More than a step of the copy aside (64 KiB).
    void Vergroessere()
    {
        fw::SQLiteConnection c(quelle_);
        ASSERT_TRUE(c.Connect());
        for (int n = 0; n < 40; ++n)
            Zeile(c, "Projekte",
                  {{"ID", QStringLiteral("39%1").arg(n)}, {"Textfeld", QString(8000, QLatin1Char('x'))}});
    }
    // OK in the window, with the file chosen before as its source.
    void KopiereDatei()
    {
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        GlobaleDaten::DatenbankPfad = quelle_;
        KopiereDBServer::Instance().OK()->click();
    }

    QTemporaryDir dir_;
    QString quelle_;
};

// The copies aside in the folder: the program's folders of that kind.
QStringList Abzuege(const QString& ordner)
{
    return QDir(ordner).entryList({fw::WorkFolder::Prefix(QStringLiteral("Abzug")) + QLatin1Char('*')},
                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A text file that SQLite reads as no database at all, as it reads a
// damaged one.
QString Textdatei(const QString& pfad)
{
    QFile text(pfad);
    EXPECT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("no database, a note\n").repeated(100));
    return pfad;
}

TEST_P(KopiereDBServerQuelleTest, WithoutTheFileOpenBeforeTheUserPicksOne)
{
    struct Fall {
        const char* was;
        qint64 typ;
        QString pfad;
    };
    const Fall faelle[] = {
        {"the database open before was a server", DBSchema::TypServer, QStringLiteral("/nirgends/x.rsd")},
        {"no path stored", DBSchema::TypLokal, QString()},
        {"the file is gone", DBSchema::TypLokal, QStringLiteral("/nirgends/x.rsd")},
        {"the file is no database", DBSchema::TypLokal, Textdatei(dir_.filePath(QStringLiteral("Alt.rsd")))},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Programm().Db().SQLExecute(QStringLiteral("Delete from Projekte"));
        Programm().Seam().shown.clear();
        GlobaleDaten::DatenbankTyp = f.typ;
        GlobaleDaten::DatenbankPfad = f.pfad;
        Programm().Seam().fileAnswers << quelle_;
        KopiereDBServer::Instance().OK()->click();
        EXPECT_EQ(Programm().Seam().shown,
                  QStringList({"message: Please select the local database file in the following dialog.", "open: "}));
        EXPECT_TRUE(Kopiert());
    }
}

TEST_P(KopiereDBServerQuelleTest, NoUsableFileCopiesNothing)
{
    const QString text = Textdatei(dir_.filePath(QStringLiteral("Text.rsd")));
    for (const QString& antwort : {QString(), text}) {
        SCOPED_TRACE(antwort.isEmpty() ? "cancelled" : "a text file");
        Programm().Seam().shown.clear();
        GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
        Programm().Seam().fileAnswers << antwort;
        const QByteArray bytes = oeffnentest::Bytes(text);
        KopiereDBServer::Instance().OK()->click();
        EXPECT_EQ(Programm().Seam().shown,
                  QStringList({"message: Please select the local database file in the following dialog.",
                               "open: ", "message: You selected no local database."}));
        EXPECT_FALSE(Kopiert());
        EXPECT_EQ(oeffnentest::Bytes(text), bytes);
    }
}

TEST_P(KopiereDBServerQuelleTest, TheFileOpenBeforeIsCheckedAndUpgradedFirst)
{
    const QString alt = oeffnentest::Schema9Datei(dir_.filePath(QStringLiteral("Alt.rsd")));
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    GlobaleDaten::DatenbankPfad = alt;
    KopiereDBServer::Instance().OK()->click();
    EXPECT_TRUE(Programm().Seam().shown.isEmpty()) << Programm().Seam().shown.join('\n').toStdString();
    fw::SQLiteConnection c(alt);
    ASSERT_TRUE(c.Connect());
    EXPECT_EQ(oeffnentest::Wert(c, QStringLiteral("Schema")), QString("10"));
    EXPECT_EQ(Inhalt(Programm().Db()).filter(QStringLiteral("Projekte:")).size(),
              Inhalt(c).filter(QStringLiteral("Projekte:")).size());
}

TEST_P(KopiereDBServerQuelleTest, ARefusedFileEndsTheProgramAndCopiesNothing)
{
    {
        fw::SQLiteConnection c(quelle_);
        ASSERT_TRUE(c.Connect());
        oeffnentest::SetzeSchemaZeilen(c, {QStringLiteral("11")});
    }
    const QByteArray bytes = oeffnentest::Bytes(quelle_);
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    GlobaleDaten::DatenbankPfad = quelle_;
    EXPECT_THROW(KopiereDBServer::Instance().OK()->click(), fw::QuitUnwind);
    // The forced quit ends the program; here the window is closed by hand.
    if (KopiereDBServer* offen = KopiereDBServer::IfOpen())
        offen->close();
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_FALSE(Kopiert());
    EXPECT_EQ(oeffnentest::Bytes(quelle_), bytes);
    EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
}

// A file another instance has open (a process of its own) is neither read
// nor upgraded, and the journal beside it stays, whether it is the file open
// before or one the user picks: the user is told, and the program quits the
// normal way.
TEST_P(KopiereDBServerQuelleTest, AFileAnotherInstanceHasOpenIsNotRead)
{
    const QString journal = quelle_ + QStringLiteral("-journal");
    oeffnentest::SetzeZeit(quelle_, QDateTime::currentDateTime());
    testsupport::Installation andere(testsupport::HaeltDatei(quelle_), [](std::string&) {});
    ASSERT_TRUE(andere.Bereit());
    const QString gesperrt = "message: " + StringUtils::ErsetzeText(Debug::ResDBLocked());
    for (const bool offenVorher : {true, false}) {
        SCOPED_TRACE(offenVorher ? "the file open before" : "a file the user picks");
        // Old enough to count as left over, were the file this instance's.
        {
            QFile j(journal);
            ASSERT_TRUE(j.open(QIODevice::WriteOnly));
            j.write("the other instance's journal");
        }
        oeffnentest::SetzeZeit(journal, QDateTime::currentDateTime().addDays(-1));
        const QByteArray bytes = oeffnentest::Bytes(quelle_);
        Programm().Seam().shown.clear();
        GlobaleDaten::DatenbankTyp = offenVorher ? DBSchema::TypLokal : DBSchema::TypServer;
        GlobaleDaten::DatenbankPfad = offenVorher ? quelle_ : QString();
        if (!offenVorher)
            Programm().Seam().fileAnswers << quelle_;
        KopiereDBServer::Instance().OK()->click();
        EXPECT_EQ(Programm().Seam().shown,
                  offenVorher ? QStringList{gesperrt}
                              : QStringList({"message: Please select the local database file in the following dialog.",
                                             "open: ", gesperrt}));
        EXPECT_TRUE(fw::QuitRequested());
        EXPECT_FALSE(Kopiert());
        EXPECT_EQ(oeffnentest::Bytes(quelle_), bytes);
        EXPECT_EQ(oeffnentest::Bytes(journal), "the other instance's journal");
        if (KopiereDBServer* offen = KopiereDBServer::IfOpen())
            offen->close();
        fw::ResetQuitState();
    }
}

// The copy to a server reads a copy of the file that it makes in the
// temporary folder first. Without room there, on a disk that fails the
// writes, or without the folder, it ends in words that name the folder,
// before anything is written; nothing of the copy is left there.
TEST_P(KopiereDBServerQuelleTest, ATemporaryFolderWithoutRoomEndsTheCopyBeforeAnythingIsWritten)
{
    Vergroessere();
    QTemporaryDir temp;
    const QString ordner = QDir::toNativeSeparators(temp.path());
    const QString keinOrdner = temp.filePath(QStringLiteral("eine Datei"));
    {
        QFile datei(keinOrdner);
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    }
    const auto keinPlatz = [&](const QString& ursache) {
        return StringUtils::ErsetzeText(
            KopiereDBFenster::ResKopierFehler(),
            StringUtils::ErsetzeText(TabellenKopie::ResKeinPlatzFuerAbzug(), ordner, ursache));
    };
    struct Fall {
        const char* was;
        QString tmp;
        std::function<void(std::optional<testsupport::VollerOrdner>&, std::optional<testsupport::DateiGrenze>&)> voll;
        QString meldung; // the whole message, or its start
    };
    const Fall faelle[] = {
        {"the folder's disk is full", temp.path(), [&](auto& voll, auto&) { voll.emplace(temp.path()); },
         keinPlatz(QStringLiteral("database or disk is full (") + fw::SystemWords(ENOSPC) + QLatin1Char(')'))},
        {"no file may grow so large", temp.path(), [](auto&, auto& grenze) { grenze.emplace(64 * 1024); },
         keinPlatz(fw::SystemWords(EFBIG))},
        {"the folder's disk fails the writes", temp.path(),
         [&](auto& voll, auto&) { voll.emplace(temp.path(), testsupport::VollerTempOrdner::Fehler::EA); },
         StringUtils::ErsetzeText(
             KopiereDBFenster::ResKopierFehler(),
             StringUtils::ErsetzeText(TabellenKopie::ResKeinAbzugsOrdner(), ordner, fw::SystemWords(EIO)))},
        {"the folder is a file", keinOrdner, [](auto&, auto&) {},
         StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(),
                                  StringUtils::ErsetzeText(TabellenKopie::ResKeinAbzugsOrdner(),
                                                           QDir::toNativeSeparators(keinOrdner), QString()))},
    };
    const QStringList vorher = Inhalt(Programm().Db());
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Programm().Seam().messages.clear();
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        GlobaleDaten::DatenbankPfad = quelle_;
        {
            const testsupport::Umgebung tmp("TMPDIR", QFile::encodeName(f.tmp));
            std::optional<testsupport::VollerOrdner> voll;
            std::optional<testsupport::DateiGrenze> grenze;
            f.voll(voll, grenze);
            KopiereDBServer::Instance().OK()->click();
        }
        ASSERT_EQ(Programm().Seam().messages.size(), 1);
        EXPECT_TRUE(Programm().Seam().messages[0].startsWith(f.meldung)) << Programm().Seam().messages[0].toStdString();
        EXPECT_EQ(Inhalt(Programm().Db()), vorher);
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"eine Datei"});
    }
}

// The copy aside that the disk of the temporary folder fails to give back
// is told as the temporary folder's, never as the file's damage: SQLite
// calls a read that failed with EIO a damaged database.
TEST_P(KopiereDBServerQuelleTest, ACopyAsideThatCannotBeReadBackIsToldAsTheTemporaryFolders)
{
    Vergroessere();
    QTemporaryDir temp;
    const testsupport::Umgebung tmp("TMPDIR", QFile::encodeName(temp.path()));
    std::optional<testsupport::DateiLesefehler> lesefehler;
    // Once the first table is copied, every read of the copy aside from its
    // second page on fails.
    TabellenKopie::SetzeNachTabelle([&](const QString&, fw::Connection&) {
        const QStringList abzug = Abzuege(temp.path());
        if (!lesefehler && abzug.size() == 1)
            lesefehler.emplace(QDir(temp.filePath(abzug[0])).filePath(QStringLiteral("Abzug.rsd")), 4096);
    });
    const QStringList vorher = Inhalt(Programm().Db());
    KopiereDatei();
    TabellenKopie::SetzeNachTabelle({});
    ASSERT_TRUE(lesefehler && lesefehler->Gesetzt());
    EXPECT_GT(testsupport::DateiLesefehler::Abgewiesen(), 0);
    lesefehler.reset();

    EXPECT_EQ(Programm().Seam().messages,
              QStringList{StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(),
                                                   StringUtils::ErsetzeText(TabellenKopie::ResAbzugUnlesbar(),
                                                                            QDir::toNativeSeparators(temp.path()),
                                                                            fw::SystemWords(EIO)))});
    EXPECT_EQ(Inhalt(Programm().Db()), vorher);
    EXPECT_TRUE(Abzuege(temp.path()).isEmpty());
}

// A TMPDIR that names no folder at all: the copy aside goes where SQLite
// puts its own temporary files then, never into the file system's root (Qt
// names no temporary folder then).
TEST_P(KopiereDBServerQuelleTest, ATemporaryFolderThatIsNotThereIsPassedOverAsSQLitePassesItOver)
{
    QTemporaryDir temp;
    const QString sqliteOrdner = temp.filePath(QStringLiteral("sqlite"));
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("sqlite")));
    // Where SQLite goes on to: the first of these that may be written.
    QString systemOrdner;
    for (const QString& o : {QStringLiteral("/var/tmp"), QStringLiteral("/usr/tmp"), QStringLiteral("/tmp")}) {
        if (systemOrdner.isEmpty() && QFileInfo(o).isDir() && QFileInfo(o).isWritable())
            systemOrdner = o;
    }
    struct Fall {
        const char* was;
        std::optional<QString> sqliteTmp;
        QString ordner; // where the copy aside is made
    };
    const Fall faelle[] = {
        {"SQLITE_TMPDIR names a folder", sqliteOrdner, sqliteOrdner},
        {"SQLITE_TMPDIR names none either", temp.filePath(QStringLiteral("auch nicht")), systemOrdner},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Programm().Db().SQLExecute(QStringLiteral("Delete from Projekte"));
        const testsupport::Umgebung tmp("TMPDIR", QFile::encodeName(temp.filePath(QStringLiteral("nirgends"))));
        std::optional<testsupport::Umgebung> sqliteTmp;
        if (f.sqliteTmp)
            sqliteTmp.emplace("SQLITE_TMPDIR", QFile::encodeName(*f.sqliteTmp));
        const QStringList vorher = Abzuege(f.ordner);
        QStringList waehrend;
        TabellenKopie::SetzeNachTabelle([&](const QString&, fw::Connection&) {
            if (waehrend.isEmpty())
                waehrend = Abzuege(f.ordner);
        });
        KopiereDatei();
        TabellenKopie::SetzeNachTabelle({});
        EXPECT_TRUE(Programm().Seam().messages.isEmpty()) << Programm().Seam().messages.join('\n').toStdString();
        EXPECT_TRUE(Kopiert());
        EXPECT_EQ(waehrend.size(), vorher.size() + 1) << waehrend.join(' ').toStdString();
        EXPECT_EQ(Abzuege(f.ordner), vorher);
    }
}

// A folder for a test, made now; given a time, last changed then.
void Ordner(const QString& pfad, std::optional<QDateTime> geaendert = std::nullopt)
{
    ASSERT_TRUE(QDir().mkpath(pfad));
    if (!geaendert)
        return;
    const timespec zeit{time_t(geaendert->toSecsSinceEpoch()), 0};
    const timespec zeiten[2] = {zeit, zeit};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(pfad).constData(), zeiten, 0), 0);
}

// The process that copies a file to the server is killed while it copies
// the file aside: its copy aside stays in the temporary folder until the
// next copy removes it. Every other folder there stays: the one of a copy
// another program makes right now (a process that holds its lock), one of
// another user's, one of another name, and one made a moment ago that has
// no lock yet (its process is about to take it). One that never got its
// lock (a process killed right after making it) goes once it is an hour
// old.
TEST_P(KopiereDBServerQuelleTest, AKilledCopysFolderGoesWithTheNextCopyAndNoOtherFolderDoes)
{
    Vergroessere();
    QTemporaryDir temp;
    const testsupport::Umgebung tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QString prefix = fw::WorkFolder::Prefix(QStringLiteral("Abzug"));

    static std::optional<fw::WorkFolder> gehalten; // in the other program's process
    testsupport::Installation andere([](std::string&) { gehalten.emplace(QStringLiteral("Abzug")); },
                                     [](std::string&) { gehalten.reset(); });
    ASSERT_TRUE(andere.Bereit());
    const QStringList inArbeit = Abzuege(temp.path());
    ASSERT_EQ(inArbeit.size(), 1);

    // Killed while it copies the file aside (what its copy there holds of
    // the file is still in memory), then inside the server's transaction
    // (the whole file there): each copy removes what the one before left.
    QString getoetet;
    for (const bool imAbzug : {true, false}) {
        SCOPED_TRACE(imAbzug ? "killed while copying aside" : "killed after the first table");
        EXPECT_TRUE(testsupport::GetoetetDurch([&] {
            // The parent's connection stays the parent's.
            (void)GlobaleDaten::Datenbank.release();
            GlobaleDaten::Datenbank = Programm().ZweiteVerbindung();
            int schritte = 0;
            const Schritt schritt([&] {
                if (imAbzug && ++schritte == 2)
                    testsupport::Toete();
            });
            TabellenKopie::SetzeNachTabelle([](const QString&, fw::Connection&) { testsupport::Toete(); });
            KopiereDatei();
        }));
        QStringList da = Abzuege(temp.path());
        da.removeOne(inArbeit[0]);
        ASSERT_EQ(da.size(), 1) << da.join(' ').toStdString();
        EXPECT_NE(da[0], getoetet);
        getoetet = da[0];
    }
    EXPECT_GT(QFileInfo(QDir(temp.filePath(getoetet)).filePath(QStringLiteral("Abzug.rsd"))).size(), 0);

    const QDateTime jetzt = QDateTime::currentDateTime();
    QStringList bleiben = {inArbeit[0], prefix + QStringLiteral("neu123"), QStringLiteral("zolvo-Andere-abc123")};
    Ordner(temp.filePath(prefix + QStringLiteral("alt123")), jetzt.addSecs(-2 * 60 * 60));
    Ordner(temp.filePath(bleiben[1]), jetzt.addSecs(-60));
    Ordner(temp.filePath(bleiben[2]), jetzt.addSecs(-2 * 60 * 60));
    if (::geteuid() == 0) {
        // Another user's, its lock free.
        const QString fremd = temp.filePath(prefix + QStringLiteral("fremd1"));
        Ordner(fremd);
        QFile sperre(QDir(fremd).filePath(fw::WorkFolder::LockName()));
        ASSERT_TRUE(sperre.open(QIODevice::WriteOnly));
        ASSERT_EQ(::chown(QFile::encodeName(fremd).constData(), 65534, 65534), 0);
        bleiben << QFileInfo(fremd).fileName();
    }

    KopiereDatei();
    EXPECT_TRUE(Programm().Seam().messages.isEmpty()) << Programm().Seam().messages.join('\n').toStdString();
    EXPECT_EQ(Anzahl(Programm().Db(), QStringLiteral("Projekte")), 42);
    QStringList da = QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    da.sort();
    bleiben.sort();
    EXPECT_EQ(da, bleiben);

    // The other program's copy ends, and its folder goes with it.
    andere.Los();
    std::string zeilen;
    EXPECT_TRUE(andere.Ende(zeilen)) << zeilen;
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(inArbeit[0])));
}

// Another program saves to the file more often than one pass of the copy
// aside ends (after every step of it here): the copy is given up, told in
// the words the import has for it, and nothing is written.
TEST_P(KopiereDBServerQuelleTest, AFileSavedToThroughoutIsToldInTheImportsWords)
{
    Vergroessere();
    QTemporaryDir temp;
    const testsupport::Umgebung tmp("TMPDIR", QFile::encodeName(temp.path()));
    fw::SQLiteConnection andere(quelle_);
    ASSERT_TRUE(andere.Connect());
    int n = 0;
    const Schritt schritt(
        [&] { andere.SQLExecute(QStringLiteral("update Projekte set Titel = ? where ID = '3800000001'"), {++n}); });
    const QStringList vorher = Inhalt(Programm().Db());
    KopiereDatei();
    EXPECT_GT(n, 5);
    EXPECT_EQ(Programm().Seam().messages, QStringList{StringUtils::ErsetzeText(
                                              KopiereDBFenster::ResKopierFehler(),
                                              StringUtils::ErsetzeText(ImportDB::ResDateiInArbeit(),
                                                                       QDir::toNativeSeparators(quelle_), QString()))});
    EXPECT_EQ(Inhalt(Programm().Db()), vorher);
    EXPECT_TRUE(Abzuege(temp.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Server, KopiereDBServerQuelleTest, ::testing::Values(testsupport::Engine::PostgreSQL),
                         testsupport::EngineName);

TEST(KopiereDBLokal, AnUnreachableServerCopiesNothing)
{
    testsupport::ProgramScope programm(testsupport::Datenbank::Angelegt, testsupport::Engine::SQLite);
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    GlobaleDaten::DatenbankHost = QStringLiteral("127.0.0.1");
    GlobaleDaten::DatenbankPort = 1;
    GlobaleDaten::DatenbankName = QStringLiteral("x");
    const QStringList vorher = Inhalt(programm.Db());
    KopiereDBLokal::Instance().OK()->click();
    EXPECT_EQ(programm.Seam().messages,
              QStringList({"No conection to the server\r\rPlease connect again to the server and try to download the "
                           "data again."}));
    EXPECT_EQ(Inhalt(programm.Db()), vorher);
}

TEST(KopiereDB, TheWindowsAreAsTheirTablesSay)
{
    testsupport::ProgramScope programm;
    KopiereDBServer& server = KopiereDBServer::Instance();
    EXPECT_EQ(server.size(), QSize(461, 110));
    EXPECT_EQ(server.windowTitle(), QString("Copy database"));
    EXPECT_EQ(server.MeldungsText()->text(), QString("Do you want to copy the local database to the server?"));
    EXPECT_TRUE(testsupport::LayoutDifferences(server).isEmpty());
    server.Abbrechen()->click();
    KopiereDBLokal& lokal = KopiereDBLokal::Instance();
    EXPECT_EQ(lokal.size(), QSize(523, 110));
    EXPECT_EQ(lokal.MeldungsText()->text(),
              QString("Do you want copy the data from the server to the local database?"));
    EXPECT_EQ(lokal.OK()->geometry(), QRect(413, 70, 90, 20));
    EXPECT_EQ(lokal.Abbrechen()->geometry(), QRect(303, 70, 90, 20));
    EXPECT_TRUE(lokal.OK()->isDefault());
    EXPECT_TRUE(testsupport::LayoutDifferences(lokal).isEmpty());
    lokal.Abbrechen()->click();
}

// ---- how values are carried

// An error of the server's client library itself, which no answer of the
// server's carries: for want of memory, or on a connection gone.
fw::DatabaseError OhneServer(const char* meldung, bool keinSpeicher)
{
    fw::DatabaseError fehler(fw::Engine::PostgreSQL, fw::PostgreSQLErrorCode, QString::fromLatin1(meldung), "");
    fehler.MarkClientFailed(keinSpeicher);
    return fehler;
}

TEST(TabellenKopie, ValuesGoByTheirColumnsTypeAndNothingIsMadeUp)
{
    const QDateTime tag(QDate(2024, 5, 17), QTime(0, 0));
    struct Fall {
        const char* was;
        QVariant quelle;
        int typ;
        QVariant ziel;
    };
    const Fall faelle[] = {
        {"NULL stays NULL", QVariant(), fw::TypeInteger, QVariant()},
        {"NULL text stays NULL", QVariant(), fw::TypeText, QVariant()},
        {"an integer", QVariant(qint64(7)), fw::TypeSmallInt, QVariant(qint64(7))},
        {"an integer held as text", QString(" 12"), fw::TypeInteger, QVariant(qint64(12))},
        {"a text in an integer column goes as it is", QString("12abc"), fw::TypeInt64, QString("12abc")},
        {"a text", QString("a'b"), fw::TypeText, QString("a'b")},
        {"a number in a text column", QVariant(qint64(5)), fw::TypeText, QString("5")},
        {"a double", QString("2.5"), fw::TypeDouble, QVariant(2.5)},
        {"no double goes as it is", QString("x"), fw::TypeFloat, QString("x")},
        {"a stored date", QString("2024-05-17 10:30:00"), fw::TypeDate, QString("2024-05-17 10:30:00")},
        {"a server date", QString("2024-05-17"), fw::TypeDate, QString("2024-05-17 00:00:00")},
        {"a timestamp", QString("2024-05-17 00:00:00"), fw::TypeTimestamp, QString("2024-05-17 00:00:00")},
        {"a date in the T form", QString("2024-05-17T08:00:00"), fw::TypeDate, QVariant(tag.addSecs(8 * 3600))},
        {"a date-time", QVariant(tag), fw::TypeDate, QVariant(tag)},
        {"a server day", QVariant(QDate(2024, 5, 17)), fw::TypeDate, QVariant(tag)},
        {"no such day goes as it is", QString("2024-02-30"), fw::TypeDate, QString("2024-02-30")},
        {"no date goes as it is", QString("tomorrow"), fw::TypeDate, QString("tomorrow")},
        {"a boolean", QString("t"), fw::TypeBoolean, QVariant(true)},
        {"a boolean false", QString("0"), fw::TypeBoolean, QVariant(false)},
        {"no boolean goes as it is", QString("maybe"), fw::TypeBoolean, QString("maybe")},
        {"a decimal goes unchanged", QString("1.50"), fw::TypeDecimal, QString("1.50")},
        {"a blob goes unchanged", QVariant(QByteArray("\x01\x02")), fw::TypeBlob, QVariant(QByteArray("\x01\x02"))},
    };
    for (const Fall& f : faelle) {
        const QVariant wert = TabellenKopie::Wert(f.quelle, f.typ);
        EXPECT_EQ(wert, f.ziel) << f.was;
        EXPECT_EQ(wert.isNull(), f.ziel.isNull()) << f.was;
    }
}

// An error that ended a copy in the words the copy window shows below its
// own: the system's cause of a full disk, and a lack of memory that SQLite
// met as the copy's own is told.
TEST(TabellenKopie, AnErrorIsToldWithItsCause)
{
    struct Fall {
        const char* was;
        fw::DatabaseError fehler;
        QString worte;
    };
    const Fall faelle[] = {
        {"a full disk", fw::DatabaseError(fw::Engine::SQLite, fw::SQLiteFullCode, "database or disk is full", ""),
         "database or disk is full (" + fw::SystemWords(ENOSPC) + ")"},
        {"SQLite without memory", fw::DatabaseError(fw::Engine::SQLite, fw::SQLiteNoMemoryCode, "out of memory", ""),
         TabellenKopie::ResKeinSpeicher()},
        {"the server's own lack of memory",
         fw::DatabaseError(fw::Engine::PostgreSQL, fw::PostgreSQLErrorCode, "out of memory", "", "53200"),
         "out of memory"},
        {"the client library without memory", OhneServer("cannot allocate memory for output buffer", true),
         TabellenKopie::ResKeinSpeicher()},
        {"another error", fw::DatabaseError(fw::Engine::SQLite, 1, "no such table: X ", ""), "no such table: X"},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(TabellenKopie::MitUrsache(f.fehler), f.worte) << f.was;
}

// Only the target's answer to the row passes it over: the server's refusal
// with its code, SQLite's refusal of a key, a type or a size. A failure of
// the client itself says nothing of the row (a value the client library
// found no memory to send, a send on a connection gone), nor does the
// target's storage, a shortage of memory or another installation in the way: the copy ends with nothing
// copied, where passing the row over would make a copy that says it
// completed without it.
TEST(TabellenKopie, OnlyTheTargetsRefusalPassesARowOver)
{
    const auto server = [](const char* zustand) {
        return fw::DatabaseError(fw::Engine::PostgreSQL, fw::PostgreSQLErrorCode, "refused", "", zustand);
    };
    const auto datei = [](int code) { return fw::DatabaseError(fw::Engine::SQLite, code, "refused", ""); };
    fw::DatabaseError verloren = OhneServer("server closed the connection unexpectedly", false);
    verloren.MarkConnectionLost(false);
    struct Fall {
        const char* was;
        fw::DatabaseError fehler;
        bool abgelehnt;
    };
    const Fall faelle[] = {
        {"a key the server holds already", server("23505"), true},
        {"a value too long for the server's column", server("22001"), true},
        {"a column the server's table lacks", server("42703"), true},
        {"a text the server cannot hold (U+0000), refused before it is sent",
         fw::DatabaseError(fw::Engine::PostgreSQL, fw::PostgreSQLErrorCode, "NUL", ""), true},
        {"a key the file holds already", datei(19), true},
        {"a type the file's key does not take", datei(20), true},
        {"a value too large for the file", datei(18), true},
        {"a column the file's table lacks", datei(1), true},
        {"the client library without memory for the value", OhneServer("cannot allocate memory", true), false},
        {"the client library on a connection gone", OhneServer("no connection to the server", false), false},
        {"a connection lost", verloren, false},
        {"the server's disk full", server("53100"), false},
        {"another installation's lock held past the time-out", server("55P03"), false},
        {"a deadlock with another installation", server("40P01"), false},
        {"a serialization failure", server("40001"), false},
        {"another program holding the file", datei(fw::SQLiteBusyCode), false},
        {"SQLite without memory", datei(fw::SQLiteNoMemoryCode), false},
        {"the file's disk full", datei(fw::SQLiteFullCode), false},
        {"a failed write of the file", datei(fw::SQLiteIoErrorCode), false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(TabellenKopie::ZeileAbgelehnt(f.fehler), f.abgelehnt) << f.was;
}

// ---- a whole database there and back

// A new database file at the path holding the source's rows, chosen as the
// file open before: the copy to a server reads it.
QString QuellDatei(const QString& pfad)
{
    const QString datei = oeffnentest::NeueDatenbank(pfad);
    fw::SQLiteConnection c(datei);
    if (!c.Connect())
        throw std::runtime_error(c.ErrorMessage().toStdString());
    FuelleQuelle(c);
    c.SQLExecute(QStringLiteral("Delete from Voreinstellung where Wert is null or Wert = ''"));
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    GlobaleDaten::DatenbankPfad = datei;
    return datei;
}

TEST(KopiereDB, FileToServerToNewFileKeepsEveryRow)
{
    testsupport::ProgramScope programm;
    programm.SetzeJetzt(Mitternacht());
    programm.Oeffne(testsupport::Datenbank::Angelegt, testsupport::Engine::PostgreSQL);
    QTemporaryDir dir;
    const QString datei = QuellDatei(dir.filePath(QStringLiteral("Erste.rsd")));
    KopiereDBServer::Instance().OK()->click();
    // The version check has written the program's version into the file
    // before it was copied.
    fw::SQLiteConnection c(datei);
    ASSERT_TRUE(c.Connect());
    const QStringList erste = Inhalt(c);
    EXPECT_TRUE(erste.contains("Voreinstellung:Version|1|" + StringUtils::GetProgVersion()));
    const QStringList server = Inhalt(programm.Db());
    EXPECT_EQ(Vergleichbar(server), Vergleichbar(erste)) << Unterschied(Vergleichbar(server), Vergleichbar(erste));

    // The server stays where the connection globals name it; the new file is
    // the open database.
    auto zweite = programm.ZweiteVerbindung();
    ServerEingabe::Uebernehmen(dynamic_cast<fw::PostgreSQLConnection&>(*zweite).Server());
    const QString neu = oeffnentest::NeueDatenbank(dir.filePath(QStringLiteral("Zweite.rsd")));
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(neu);
    ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    KopiereDBLokal::Instance().OK()->click();

    EXPECT_EQ(Inhalt(programm.Db()), erste) << Unterschied(Inhalt(programm.Db()), erste);
    EXPECT_TRUE(programm.Seam().shown.isEmpty()) << programm.Seam().shown.join('\n').toStdString();
}

// A file on a slow disk (a USB stick, a share over a VPN): one table takes
// longer than the server's bound on a transaction left idle to read. The
// copy reads the whole file before the server's transaction begins (into a
// copy of its own, which it reads then), nothing of it inside, and stores
// every row.
TEST(KopiereDB, ASourceSlowerToReadThanTheServersBoundIsCopiedWhole)
{
    // The copy's own pauses inside its transaction stay far below the bound
    // (a few milliseconds on an idle machine, up to half a second seen beside
    // eight busy processes): only a read of the file inside it reaches it.
    const testsupport::ServerZeiten zeiten({.serverIdleInTransactionMilliseconds = 2000});
    testsupport::ProgramScope programm;
    programm.SetzeJetzt(Mitternacht());
    programm.Oeffne(testsupport::Datenbank::Angelegt, testsupport::Engine::PostgreSQL);
    QTemporaryDir dir;
    const QString datei = QuellDatei(dir.filePath(QStringLiteral("Langsam.rsd")));
    {
        fw::SQLiteConnection c(datei);
        ASSERT_TRUE(c.Connect());
        // More than SQLite keeps of a file in memory: the copy's own read
        // goes to the disk.
        for (int n = 10; n < 310; ++n)
            Zeile(c, "Projekte",
                  {{"ID", QStringLiteral("38000%1").arg(n, 5, 10, QLatin1Char('0'))},
                   {"Art", 1},
                   {"Erstellt", Tag(2024, 5, 17)},
                   {"Titel", QStringLiteral("Eintrag %1").arg(n)},
                   {"Textfeld", QString(20000, QLatin1Char('a' + n % 26))},
                   {"TextStyled", Styled(n)}});
    }
    constexpr auto ProLesen = std::chrono::milliseconds(2);
    {
        testsupport::LangsameDatei langsam(datei, ProLesen);
        ASSERT_TRUE(langsam.Gesetzt());
        // The reads of the file by the end of each table, inside the
        // transaction.
        QList<int> gelesen;
        TabellenKopie::SetzeNachTabelle(
            [&](const QString&, fw::Connection&) { gelesen << testsupport::LangsameDatei::Gelesen(); });
        KopiereDBServer::Instance().OK()->click();
        TabellenKopie::SetzeNachTabelle({});
        EXPECT_GT(testsupport::LangsameDatei::Gelesen() * ProLesen, std::chrono::seconds(3)) << "the disk was slow";
        ASSERT_EQ(gelesen.size(), Tabellen.size());
        EXPECT_EQ(gelesen.count(testsupport::LangsameDatei::Gelesen()), gelesen.size())
            << "the file was read inside the transaction";
    }
    EXPECT_TRUE(programm.Seam().shown.isEmpty()) << programm.Seam().shown.join('\n').toStdString();
    fw::SQLiteConnection c(datei);
    ASSERT_TRUE(c.Connect());
    const QStringList quelle = Inhalt(c);
    const QStringList server = Inhalt(programm.Db());
    EXPECT_EQ(Vergleichbar(server), Vergleichbar(quelle)) << Unterschied(Vergleichbar(server), Vergleichbar(quelle));
}

// ---- a new server database, filled with the file open before

// At the start the user makes a new server database and takes the copy of the
// file open before: every row of the file is there, and the program goes on
// with the new server database, whatever became of the copy. A connection
// that breaks during the copy leaves the new database holding all of the
// file or only what it was created with, never a part, and one message says
// which.
TEST(KopiereDBNeuerServer, TheFileOpenBeforeIsCopiedWholeOrNotAtAll)
{
    using testsupport::Bruch;
    testsupport::ProgramScope programm;
    // The server's Date columns hold days: the file is made at midnight.
    programm.SetzeJetzt(Mitternacht());
    FileTypes::_Initialize();
    QTemporaryDir dir;
    const QString datei = oeffnentest::NeueDatenbank(dir.filePath(QStringLiteral("Vorher.rsd")));
    {
        fw::SQLiteConnection c(datei);
        ASSERT_TRUE(c.Connect());
        FuelleQuelle(c);
        // The server direction leaves out settings rows without a value.
        c.SQLExecute(QStringLiteral("Delete from Voreinstellung where Wert is null or Wert = ''"));
    }
    const std::optional<Bruch> faelle[] = {std::nullopt, Bruch::Mitte, Bruch::Antwort, Bruch::AntwortGesperrt};
    for (const std::optional<Bruch>& bruch : faelle) {
        SCOPED_TRACE(bruch ? testsupport::BruchName(*bruch) : "the copy completes");
        programm.Neustart();
        programm.SetzeJetzt(Mitternacht());
        programm.Seam().messages.clear();
        ServerEingabe::VergissEingabe();
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(datei);
        testsupport::PgTestDatabase server;
        testsupport::PgProxy relais(server.Params());
        const fw::ServerParams eingegeben = relais.Ueber(server.Params());
        QStringList geschaffen;
        {
            WaehleDB w;
            w.Typ()->SetListIndex(1);
            testsupport::ModalScript script;
            script
                .On<ServerEingabe>("ServerEingabe",
                                   [&](ServerEingabe& d) {
                                       testsupport::Tippe(d, eingegeben);
                                       d.OK()->click();
                                   })
                .On<KopiereDBServer>("KopiereDBServer", [&](KopiereDBServer& k) {
                    geschaffen = Inhalt(*server.Connect());
                    if (bruch)
                        testsupport::Stelle(relais, *bruch, "Notiz 'eins'");
                    k.OK()->click();
                });
            w.Neu()->click();
            EXPECT_TRUE(w.IsClosed());
            EXPECT_FALSE(w.ProgBeenden());
        }
        relais.Sperre(false);

        // The new database as the server has it, past the relay.
        const bool kopiert = bruch != Bruch::Mitte;
        fw::SQLiteConnection quelle(datei);
        ASSERT_TRUE(quelle.Connect());
        const QStringList gehalten = Vergleichbar(Inhalt(*server.Connect()));
        const QStringList erwartet = Vergleichbar(kopiert ? Inhalt(quelle) : geschaffen);
        EXPECT_EQ(gehalten, erwartet) << Unterschied(gehalten, erwartet);

        const QString anfang = !bruch ? QString()
                               : *bruch == Bruch::Mitte
                                   ? StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(), QString())
                               : *bruch == Bruch::Antwort ? KopiereDBFenster::ResKopieGespeichert()
                                                          : KopiereDBFenster::ResKopieUnbekannt();
        ASSERT_EQ(programm.Seam().messages.size(), bruch ? 1 : 0) << programm.Seam().messages.join('\n').toStdString();
        if (bruch) {
            EXPECT_TRUE(programm.Seam().messages[0].startsWith(anfang)) << programm.Seam().messages[0].toStdString();
        }

        // The program goes on with the new server database, as entered.
        EXPECT_FALSE(fw::QuitRequested());
        EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
        EXPECT_EQ(GlobaleDaten::DatenbankTyp, DBSchema::TypServer);
        EXPECT_EQ(GlobaleDaten::DatenbankName, eingegeben.database);
        EXPECT_EQ(GlobaleDaten::DatenbankPort, eingegeben.port);
        ASSERT_TRUE(GlobaleDaten::Datenbank);
        ASSERT_EQ(GlobaleDaten::Datenbank->GetEngine(), fw::Connection::Engine::PostgreSQL);
        EXPECT_EQ(GlobaleDaten::Datenbank
                      ->SQLSelect(QStringLiteral("select count(*) as n from Projekte"), {}, fw::RunAgain::Yes)
                      .Integer(QStringLiteral("n")),
                  kopiert ? 2 : 0);
        GlobaleDaten::SchliesseDatenbank();
    }
}

} // namespace
