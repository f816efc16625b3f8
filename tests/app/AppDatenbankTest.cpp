#include "app/App.h"

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db/DBWahl.h"
#include "db/PrefDatei.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "db_admin/KopiereDBLokal.h"
#include "db_admin/KopiereDBServer.h"
#include "db_admin/ServerEingabe.h"
#include "db_admin/TabellenKopie.h"
#include "db_admin/WaehleDB.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/SystemCause.h"
#include "platform/files/TempFolder.h"
#include "support/Databases.h"
#include "support/DateiGrenze.h"
#include "support/FalscheDruckBefehle.h"
#include "support/Installationen.h"
#include "support/ModalScript.h"
#include "support/OeffnenFixture.h"
#include "support/ProgramScope.h"
#include "support/ServerDialog.h"
#include "support/Werkzeuge.h"
#include "ui_common/Fortschritt.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

namespace {

using testsupport::Tippe;

using oeffnentest::Anzahl;
using oeffnentest::Bytes;
using oeffnentest::Inhalt;
using testsupport::Engine;
using testsupport::ModalScript;

fw::ServerParams Unerreichbar(const QString& passwort = QStringLiteral("geheim"))
{
    return {QStringLiteral("127.0.0.1"), 1, QStringLiteral("projekte"), QStringLiteral("ich"), passwort};
}

// A creator row that tells one database from another.
void Markiere(fw::Connection& conn, const QString& name)
{
    oeffnentest::Zeile(conn, "Ersteller",
                       {{"ID", QStringLiteral("90000") + QString::number(name.size())}, {"Name", name}});
}

int Markiert(fw::Connection& conn, const QString& name)
{
    fw::RowSet rs = conn.SQLSelect(QStringLiteral("select count(*) as n from Ersteller where Name = ?"), {name});
    return int(rs.Integer(QStringLiteral("n")));
}

QStringList Verbindungsglobale()
{
    return {QString::number(GlobaleDaten::DatenbankTyp),
            GlobaleDaten::DatenbankPfad,
            GlobaleDaten::DatenbankName,
            GlobaleDaten::DatenbankHost,
            QString::number(GlobaleDaten::DatenbankPort),
            GlobaleDaten::DatenbankUserName,
            GlobaleDaten::DatenbankPassword};
}

// A program with a database open (a file, or a server database with its
// connection values), a settings object with its preference file written,
// two registry windows open, and the main list's rebuild recorded: the state
// the File menu's database commands start from.
class Umgebung {
public:
    explicit Umgebung(Engine engine)
    {
        FileTypes::_Initialize();
        ServerEingabe::VergissEingabe();
        GlobaleDaten::PrefOrdner = dir_.path();
        if (engine == Engine::PostgreSQL) {
            server_.emplace();
            auto conn = server_->Connect();
            EXPECT_TRUE(DBSchema::DBAnlegen(*conn, DBSchema::TypServer));
            DBWahl::ServerInGlobale(server_->Params());
            GlobaleDaten::Datenbank = std::move(conn);
            GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
        } else {
            const QString datei = oeffnentest::NeueDatenbank(Pfad(QStringLiteral("Alt.rsd")));
            GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(datei);
            EXPECT_TRUE(GlobaleDaten::Datenbank->Connect());
            GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(datei);
            GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        }
        Markiere(*GlobaleDaten::Datenbank, QStringLiteral("Alt"));
        vorEin_ = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin_.get();
        vorEin_->Speichern();
        for (const char* name : {"Projekte", "ErstelltGraph"}) {
            const QString n = QString::fromLatin1(name);
            offen_ << n;
            app::Registriere(n, {[this, n] { return offen_.contains(n); },
                                 [this, n] {
                                     offen_.remove(n);
                                     protokoll << QStringLiteral("schliesse ") + n;
                                 },
                                 [] {}, [] {}});
        }
        hauptliste_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Datenbank,
                                                [this] { protokoll << QStringLiteral("hauptliste"); });
        GlobaleDaten::KategorienPuffer.insert(QStringLiteral("1"), QStringLiteral("aus der alten Datenbank"));

        Merke();
    }

    // What a failure must leave as it is, taken once the case has made its
    // target (a new server database counts its IDs in the open server's).
    void Merke()
    {
        alt = GlobaleDaten::Datenbank.get();
        altInhalt = Inhalt(*alt);
        altGlobale = Verbindungsglobale();
        prefBytes = Bytes(PrefPfad());
        EXPECT_FALSE(prefBytes.isEmpty());
    }

    ~Umgebung()
    {
        GlobaleDaten::VorEin = nullptr;
        GlobaleDaten::Datenbank.reset();
        app::HooksZuruecksetzen();
        ServerEingabe::VergissEingabe();
    }

    QString Pfad(const QString& name) const { return dir_.filePath(name); }
    void Jetzt(const QDateTime& jetzt) { programm_.SetzeJetzt(jetzt); }
    // Another connection to the open database, as a second installation (or
    // a process forked from the test) has it.
    std::unique_ptr<fw::Connection> EigeneVerbindung() const
    {
        if (server_)
            return server_->Connect();
        auto conn = std::make_unique<fw::SQLiteConnection>(QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad));
        EXPECT_TRUE(conn->Connect());
        return conn;
    }
    QString PrefPfad() const
    {
        return QDir(GlobaleDaten::PrefOrdner).filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()));
    }
    testsupport::ScriptedSeam& Seam() { return programm_.Seam(); }
    bool Offen(const QString& name) const { return offen_.contains(name); }

    app& App() { return app_; }

    // The database the case switches to.
    testsupport::PgTestDatabase& Server()
    {
        if (!ziel_)
            ziel_.emplace();
        return *ziel_;
    }
    // A server database of the program, marked "Ziel".
    fw::ServerParams ProgrammServer(const QStringList& schema = {})
    {
        auto conn = Server().Connect();
        EXPECT_TRUE(DBSchema::DBAnlegen(*conn, DBSchema::TypServer));
        Markiere(*conn, QStringLiteral("Ziel"));
        if (!schema.isEmpty())
            oeffnentest::SetzeSchemaZeilen(*conn, schema);
        return Server().Params();
    }
    // A database file of the program, marked "Ziel".
    QString ProgrammDatei(const QString& name, const QStringList& schema = {})
    {
        const QString datei = oeffnentest::NeueDatenbank(Pfad(name));
        fw::SQLiteConnection conn(datei);
        EXPECT_TRUE(conn.Connect());
        Markiere(conn, QStringLiteral("Ziel"));
        if (!schema.isEmpty())
            oeffnentest::SetzeSchemaZeilen(conn, schema);
        conn.Close();
        return datei;
    }

    QStringList protokoll;
    fw::Connection* alt = nullptr;
    QStringList altInhalt;
    QStringList altGlobale;
    QByteArray prefBytes;

private:
    testsupport::ProgramScope programm_;
    QTemporaryDir dir_;
    std::optional<testsupport::PgTestDatabase> server_;
    std::optional<testsupport::PgTestDatabase> ziel_;
    std::unique_ptr<Voreinstellungen> vorEin_;
    QSet<QString> offen_;
    app app_;
    Aktualisierung::Abo hauptliste_;
};

// The server dialog answered with the values, OK.
void ServerDialog(ModalScript& script, const fw::ServerParams& werte)
{
    script.On<ServerEingabe>("ServerEingabe", [werte](ServerEingabe& d) {
        Tippe(d, werte);
        d.OK()->click();
    });
}

void Abbrechen(ModalScript& script)
{
    script.On<ServerEingabe>("ServerEingabe", [](ServerEingabe& d) { d.Abbrechen()->click(); });
}

// What a successful case must have switched to.
struct Ziel {
    qint64 typ = 0;
    QString pfad;      // a file's
    QString datenbank; // a server database's name
};

class AppDatenbankTest : public ::testing::TestWithParam<Engine> {
protected:
    bool IstServer() const { return GetParam() == Engine::PostgreSQL; }
};

QString Text(const QString& text)
{
    return StringUtils::ErsetzeText(text);
}

TEST_P(AppDatenbankTest, EachCommandEitherSwitchesCompletelyOrLeavesTheOpenDatabaseAsItWas)
{
    using Befehl = void (app::*)();
    const Befehl neuLokal = &app::_LokalNeu_Action;
    const Befehl oeffneLokal = &app::_LokalOeffnen_Action;
    const Befehl neuServer = &app::_PostgreSQLNeu_Action;
    const Befehl oeffneServer = &app::_PostgreSQLOeffnen_Action;
    const QString serverFehler =
        "Error connecting Server\r\rIt is not possible to connect to the server:\r\r    DatabaseName: projekte\r"
        "    Host: 127.0.0.1\r    Port: 1\r    UserName: ich\r    Password: ********";

    struct Fall {
        const char* name;
        Befehl befehl;
        // Makes the target, queues the answers; returns what a success
        // switches to (typ 0: the case fails).
        std::function<Ziel(Umgebung&, ModalScript&)> vorbereiten;
        std::function<QStringList()> meldungen;
        bool nurMitDatei = false;
    };
    const auto keine = [] { return QStringList(); };
    // A new local file while a server with host and name is open offers the
    // server's data.
    const auto neueDatei = [this](Umgebung& u, ModalScript& script, const QString& name) {
        u.Seam().fileAnswers << u.Pfad(name);
        if (IstServer())
            script.On<KopiereDBLokal>("KopiereDBLokal", [](KopiereDBLokal& k) { k.Abbrechen()->click(); });
        return Ziel{DBSchema::TypLokal, u.Pfad(name), {}};
    };
    QString geschuetzt;
    const auto schreibgeschuetzt = [&geschuetzt](Umgebung& u, ModalScript&) {
        geschuetzt = u.ProgrammDatei(QStringLiteral("Geschuetzt.rsd"));
        QFile::setPermissions(geschuetzt, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        u.Seam().fileAnswers << geschuetzt;
        return Ziel{};
    };
    const auto sicherung = [](Umgebung& u, ModalScript&) {
        const QString datei = u.ProgrammDatei(QStringLiteral("Vorher.rsd"));
        const QString tag = QFileInfo(datei).lastModified().toString(QStringLiteral("yyMMdd"));
        const QString kopie = u.Pfad(QStringLiteral("Projects-") + tag + QStringLiteral("1200.rsd"));
        QFile::rename(datei, kopie);
        u.Seam().fileAnswers << kopie;
        return Ziel{};
    };

    const Fall faelle[] = {
        {"new local: done", neuLokal, [&](Umgebung& u, ModalScript& s) { return neueDatei(u, s, "Neu.rsd"); }, keine},
        {"new local: cancelled", neuLokal,
         [](Umgebung& u, ModalScript&) {
             u.Seam().fileAnswers << QString();
             return Ziel{};
         },
         keine},
        {"new local: the folder is gone", neuLokal,
         [](Umgebung& u, ModalScript&) {
             u.Seam().fileAnswers << u.Pfad(QStringLiteral("fehlt/Neu.rsd"));
             return Ziel{};
         },
         [] { return QStringList{fw::WithCause(Resourcen::ResSchreibschutztOrdner(), fw::SystemWords(ENOENT))}; }},
        {"new local: over the open file", neuLokal,
         [](Umgebung& u, ModalScript&) {
             u.Seam().fileAnswers << QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad);
             return Ziel{};
         },
         [] { return QStringList{Text(app::ResOffeneDatenbank())}; }, true},
        {"new local: over the open file through a link", neuLokal,
         [](Umgebung& u, ModalScript&) {
             const QString link = u.Pfad(QStringLiteral("Verweis.rsd"));
             EXPECT_TRUE(QFile::link(QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad), link));
             u.Seam().fileAnswers << link;
             return Ziel{};
         },
         [] { return QStringList{Text(app::ResOffeneDatenbank())}; }, true},
        {"new local: over the open file through a hard link", neuLokal,
         [](Umgebung& u, ModalScript&) {
             const QString link = u.Pfad(QStringLiteral("Hart.rsd"));
             EXPECT_EQ(::link(QFile::encodeName(QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad)).constData(),
                              QFile::encodeName(link).constData()),
                       0);
             u.Seam().fileAnswers << link;
             return Ziel{};
         },
         [] { return QStringList{Text(app::ResOffeneDatenbank())}; }, true},
        {"open local: done", oeffneLokal,
         [](Umgebung& u, ModalScript&) {
             u.Seam().fileAnswers << u.ProgrammDatei(QStringLiteral("Andere.rsd"));
             return Ziel{DBSchema::TypLokal, u.Pfad(QStringLiteral("Andere.rsd")), {}};
         },
         keine},
        {"open local: the same file again", oeffneLokal,
         [](Umgebung& u, ModalScript&) {
             const QString datei = QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad);
             u.Seam().fileAnswers << datei;
             return Ziel{DBSchema::TypLokal, datei, {}};
         },
         keine, true},
        {"open local: cancelled", oeffneLokal,
         [](Umgebung& u, ModalScript&) {
             u.Seam().fileAnswers << QString();
             return Ziel{};
         },
         keine},
        {"open local: no database of the program", oeffneLokal,
         [](Umgebung& u, ModalScript&) {
             const QString datei = u.Pfad(QStringLiteral("Fremd.rsd"));
             EXPECT_TRUE(fw::SQLiteConnection::CreateDatabaseFile(datei));
             u.Seam().fileAnswers << datei;
             return Ziel{};
         },
         [] { return QStringList{WaehleDB::ResNoDB()}; }},
        // SQLite reads it as no database at all, as it reads a damaged file:
        // the command's refusal is the one message.
        {"open local: a text file", oeffneLokal,
         [](Umgebung& u, ModalScript&) {
             const QString datei = u.Pfad(QStringLiteral("Notiz.rsd"));
             QFile f(datei);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("Keine Datenbank, nur eine Notiz.\n").repeated(80));
             u.Seam().fileAnswers << datei;
             return Ziel{};
         },
         [] { return QStringList{WaehleDB::ResNoDB()}; }},
        {"open local: write protected", oeffneLokal, schreibgeschuetzt,
         [&geschuetzt] {
             return QStringList{fw::WithCause(Text(DBAktualisieren::ResSchreibGeschuetztOhneEnde()),
                                              QDir::toNativeSeparators(geschuetzt))};
         }},
        {"open local: a dated backup copy", oeffneLokal, sicherung,
         [] { return QStringList{Text(DBAktualisieren::ResBackupAusgewählt())}; }},
        {"open local: a newer schema", oeffneLokal,
         [](Umgebung& u, ModalScript&) {
             u.Seam().fileAnswers << u.ProgrammDatei(QStringLiteral("Neuer.rsd"), {"11"});
             return Ziel{};
         },
         [] { return QStringList{Text(DBAktualisieren::ResFehlerNeuerOhneEnde())}; }},
        {"open local: a schema too old to upgrade", oeffneLokal,
         [](Umgebung& u, ModalScript&) {
             u.Seam().fileAnswers << u.ProgrammDatei(QStringLiteral("Alt8.rsd"), {"8"});
             return Ziel{};
         },
         [] { return QStringList{Text(DBAktualisieren::ResKeinUpdate())}; }},
        {"open server: done", oeffneServer,
         [](Umgebung& u, ModalScript& s) {
             const fw::ServerParams werte = u.ProgrammServer();
             ServerDialog(s, werte);
             return Ziel{DBSchema::TypServer, {}, werte.database};
         },
         keine},
        {"open server: cancelled", oeffneServer,
         [](Umgebung&, ModalScript& s) {
             Abbrechen(s);
             return Ziel{};
         },
         keine},
        {"open server: unreachable", oeffneServer,
         [](Umgebung&, ModalScript& s) {
             ServerDialog(s, Unerreichbar());
             return Ziel{};
         },
         [&] { return QStringList{serverFehler}; }},
        {"open server: a newer schema", oeffneServer,
         [](Umgebung& u, ModalScript& s) {
             ServerDialog(s, u.ProgrammServer({"11"}));
             return Ziel{};
         },
         [] { return QStringList{Text(DBAktualisieren::ResFehlerNeuerOhneEnde())}; }},
        {"open server: no database of the program", oeffneServer,
         [](Umgebung& u, ModalScript& s) {
             ServerDialog(s, u.Server().Params());
             return Ziel{};
         },
         [] { return QStringList{WaehleDB::ResNoDB()}; }},
        {"new server: done, the open database copied", neuServer,
         [this](Umgebung& u, ModalScript& s) {
             ServerDialog(s, u.Server().Params());
             s.On<KopiereDBServer>("KopiereDBServer", [](KopiereDBServer& k) { k.OK()->click(); });
             // With a server open, the window asks for the file to copy.
             if (IstServer())
                 u.Seam().fileAnswers << u.ProgrammDatei(QStringLiteral("Quelle.rsd"));
             return Ziel{DBSchema::TypServer, {}, u.Server().Params().database};
         },
         // With a server open there is no open file to copy: the window says
         // it will ask for one.
         [this] { return IstServer() ? QStringList{KopiereDBServer::ResLokaleDBWaehlen()} : QStringList(); }},
        {"new server: done without the copy", neuServer,
         [](Umgebung& u, ModalScript& s) {
             ServerDialog(s, u.Server().Params());
             s.On<KopiereDBServer>("KopiereDBServer", [](KopiereDBServer& k) { k.Abbrechen()->click(); });
             return Ziel{DBSchema::TypServer, {}, u.Server().Params().database};
         },
         keine},
        {"new server: cancelled", neuServer,
         [](Umgebung&, ModalScript& s) {
             Abbrechen(s);
             return Ziel{};
         },
         keine},
        {"new server: unreachable", neuServer,
         [](Umgebung&, ModalScript& s) {
             ServerDialog(s, Unerreichbar());
             return Ziel{};
         },
         [&] { return QStringList{serverFehler}; }},
        {"new server: the schema cannot be built", neuServer,
         [](Umgebung& u, ModalScript& s) {
             ServerDialog(s, u.ProgrammServer());
             return Ziel{};
         },
         // With the cause in the server's words.
         [] {
             return QStringList{fw::WithCause(DBSchema::ResAnlegeFehler(),
                                              QStringLiteral("ERROR:  relation \"kategorien\" already exists"))};
         }},
    };

    for (const Fall& f : faelle) {
        if (f.nurMitDatei && IstServer())
            continue;
        SCOPED_TRACE(f.name);
        Umgebung u(GetParam());
        ModalScript script;
        const Ziel ziel = f.vorbereiten(u, script);
        u.Merke();
        (u.App().*f.befehl)();

        EXPECT_FALSE(fw::QuitRequested());
        EXPECT_FALSE(GlobaleDaten::ForceQuit);
        ASSERT_TRUE(GlobaleDaten::Datenbank);
        EXPECT_TRUE(GlobaleDaten::Datenbank->IsConnected());
        // New local closes the registry windows first, whatever follows;
        // the open commands only to switch; new server never.
        const bool erfolg = ziel.typ != 0;
        const bool schliesst = f.befehl == neuLokal || (erfolg && f.befehl != neuServer);
        EXPECT_EQ(u.Offen(QStringLiteral("ErstelltGraph")), !schliesst);
        EXPECT_EQ(u.Offen(QStringLiteral("Projekte")), !schliesst);
        // The main window shows the open database: after a switch, and
        // after new local in any case (it closed the window).
        EXPECT_EQ(u.protokoll.count(QStringLiteral("hauptliste")), erfolg || f.befehl == neuLokal ? 1 : 0);

        if (!erfolg) {
            EXPECT_EQ(u.Seam().messages, f.meldungen());
            EXPECT_EQ(GlobaleDaten::Datenbank.get(), u.alt);
            EXPECT_EQ(Inhalt(*GlobaleDaten::Datenbank), u.altInhalt);
            EXPECT_EQ(Verbindungsglobale(), u.altGlobale);
            EXPECT_EQ(Bytes(u.PrefPfad()), u.prefBytes);
            EXPECT_FALSE(GlobaleDaten::KategorienPuffer.isEmpty());
            continue;
        }
        EXPECT_EQ(u.Seam().messages, f.meldungen());
        EXPECT_EQ(GlobaleDaten::DatenbankTyp, ziel.typ);
        const PrefDatei::Gelesen pref = PrefDatei::Dekodiere(Bytes(u.PrefPfad()));
        EXPECT_EQ(pref.typ.value_or(-1), ziel.typ);
        if (ziel.typ == DBSchema::TypLokal) {
            EXPECT_EQ(GlobaleDaten::Datenbank->GetEngine(), fw::Connection::Engine::SQLite);
            EXPECT_EQ(QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad), ziel.pfad);
            EXPECT_EQ(pref.pfad.value_or(QString()), QDir::toNativeSeparators(ziel.pfad));
        } else {
            EXPECT_EQ(GlobaleDaten::Datenbank->GetEngine(), fw::Connection::Engine::PostgreSQL);
            EXPECT_EQ(GlobaleDaten::DatenbankName, ziel.datenbank);
            EXPECT_EQ(pref.name.value_or(QString()), ziel.datenbank);
        }
        EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
        // The database now open is the target: marked, or new and copied
        // from the open one, or new with its initial data only.
        const int ausAlt = Markiert(*GlobaleDaten::Datenbank, QStringLiteral("Alt"));
        const int ausZiel = Markiert(*GlobaleDaten::Datenbank, QStringLiteral("Ziel"));
        if (QString(f.name).contains("copied"))
            EXPECT_EQ(IstServer() ? ausZiel : ausAlt, 1);
        else if (QString(f.name).contains("same file"))
            EXPECT_EQ(ausAlt, 1);
        else if (f.befehl == neuLokal || f.befehl == neuServer)
            EXPECT_EQ(ausAlt + ausZiel, 0);
        else
            EXPECT_EQ(ausZiel, 1);
    }
}

// A file bound to a second name by a bind mount, where the test may mount
// (as the superuser); unmounted at the end.
class Gebunden {
public:
    Gebunden(const QString& datei, const QString& name) : name_(QFile::encodeName(name))
    {
        QFile(name).open(QIODevice::WriteOnly);
        if (::mount(QFile::encodeName(datei).constData(), name_.constData(), nullptr, MS_BIND, nullptr) == 0)
            gebunden_ = true;
        else
            grund_ = fw::SystemWords(errno);
    }
    ~Gebunden()
    {
        if (gebunden_)
            ::umount2(name_.constData(), MNT_DETACH);
    }
    Gebunden(const Gebunden&) = delete;
    Gebunden& operator=(const Gebunden&) = delete;

    explicit operator bool() const { return gebunden_; }
    const QString& Grund() const { return grund_; }

private:
    QByteArray name_;
    bool gebunden_ = false;
    QString grund_;
};

// A file another instance has open (a process of its own), reached under
// any of its names: opening it and making a new database in its place say
// so and quit the normal way, with the file untouched and the open database
// still the one in use.
TEST_P(AppDatenbankTest, EveryNameOfAFileAnotherInstanceHasOpenIsRefused)
{
    Umgebung u(GetParam());
    const QString datei = u.ProgrammDatei(QStringLiteral("Andere.rsd"));
    const QString ordner = QFileInfo(datei).absolutePath();
    QTemporaryDir anderswo;
    const auto dort = [&](const char* name) { return anderswo.filePath(QString::fromLatin1(name)); };
    ASSERT_TRUE(QFile::link(ordner, dort("Ordner")));
    ASSERT_TRUE(QFile::link(datei, u.Pfad(QStringLiteral("Link.rsd"))));
    ASSERT_TRUE(QFile::link(datei, dort("Link.rsd")));
    ASSERT_EQ(::link(QFile::encodeName(datei).constData(), QFile::encodeName(dort("Hart.rsd")).constData()), 0);
    std::vector<std::pair<const char*, QString>> namen = {
        {"its own name", datei},
        {"spelled with ./", ordner + QStringLiteral("/./Andere.rsd")},
        {"spelled with //", ordner + QStringLiteral("//Andere.rsd")},
        {"through a linked folder", dort("Ordner/Andere.rsd")},
        {"a link beside it", u.Pfad(QStringLiteral("Link.rsd"))},
        {"a link in another folder", dort("Link.rsd")},
        {"a hard link in another folder", dort("Hart.rsd")},
    };
    const Gebunden gebunden(datei, dort("Gebunden.rsd"));
    if (gebunden)
        namen.push_back({"a bind-mounted file", dort("Gebunden.rsd")});
    else
        std::cout << "[ note ] no bind mount here: " << gebunden.Grund().toStdString() << "\n";

    testsupport::Installation andere(testsupport::HaeltDatei(datei), [](std::string&) {});
    ASSERT_TRUE(andere.Bereit());
    const QByteArray vorher = oeffnentest::Bytes(datei);
    // No window is to come up (a new file made after all would offer the
    // server's data): one that did fails the case instead of waiting.
    ModalScript keinFenster;
    using Befehl = void (app::*)();
    for (const auto& [was, name] : namen) {
        for (const Befehl befehl : {&app::_LokalOeffnen_Action, &app::_LokalNeu_Action}) {
            SCOPED_TRACE(std::string(was) + (befehl == &app::_LokalNeu_Action ? ", File > New" : ", File > Open"));
            u.Seam().fileAnswers << name;
            (u.App().*befehl)();
            EXPECT_EQ(u.Seam().messages, QStringList{Text(Debug::ResDBLocked())});
            EXPECT_TRUE(fw::QuitRequested());
            EXPECT_FALSE(GlobaleDaten::ForceQuit) << "the open database is closed down the normal way";
            EXPECT_EQ(GlobaleDaten::Datenbank.get(), u.alt);
            EXPECT_FALSE(fw::SameFile(GlobaleDaten::DatenbankPfad, datei));
            EXPECT_EQ(oeffnentest::Bytes(datei), vorher);
            u.Seam().messages.clear();
            fw::ResetQuitState();
        }
    }
}

TEST_P(AppDatenbankTest, TheCounterNeverHandsOutAnIdTwiceAcrossSwitches)
{
    Umgebung u(GetParam());
    Hilfsroutinen::LadeUniqueID();
    const double vorher = GlobaleDaten::LastUniqueID;
    // A file whose IDs run far ahead of the counter.
    const QString voraus = u.ProgrammDatei(QStringLiteral("Voraus.rsd"));
    const double weit = vorher + 5000000;
    {
        fw::SQLiteConnection conn(voraus);
        ASSERT_TRUE(conn.Connect());
        oeffnentest::Zeile(conn, "Projekte", {{"ID", QString::number(qint64(weit))}, {"Titel", "voraus"}});
    }
    u.Seam().fileAnswers << voraus;
    u.App()._LokalOeffnen_Action();
    ASSERT_EQ(QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad), voraus);
    const double ersteInVoraus = Hilfsroutinen::GetUniqueID().toDouble();
    EXPECT_GT(ersteInVoraus, weit);

    // Back to a database whose own IDs are all below: the counter goes on.
    const QString zurueck = u.ProgrammDatei(QStringLiteral("Zurueck.rsd"));
    u.Seam().fileAnswers << zurueck;
    u.App()._LokalOeffnen_Action();
    ASSERT_EQ(QDir::fromNativeSeparators(GlobaleDaten::DatenbankPfad), zurueck);
    EXPECT_GT(Hilfsroutinen::GetUniqueID().toDouble(), ersteInVoraus);
    // The counter was stored in the file left.
    fw::SQLiteConnection conn(voraus);
    ASSERT_TRUE(conn.Connect());
    EXPECT_GE(oeffnentest::Wert(conn, QStringLiteral("LastUniqueID")).toDouble(), ersteInVoraus);
}

// A new row as the windows write one: its ID from the counter.
void NeueZeile(const QString& tabelle, const QString& spalte, const QString& wert)
{
    fw::DatabaseRecord zeile;
    zeile.SetText(QStringLiteral("ID"), Hilfsroutinen::GetUniqueID());
    zeile.SetText(spalte, wert);
    GlobaleDaten::Datenbank->InsertRecord(tabelle, zeile);
}

double GroessteID(fw::Connection& conn)
{
    double groesste = 0;
    for (const char* tabelle : {"Kategorien", "Ersteller", "Projekte"}) {
        fw::RowSet rs = conn.SQLSelect(QStringLiteral("select ID from ") + QString::fromLatin1(tabelle));
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            groesste = std::max(groesste, rs.Text(QStringLiteral("ID")).toDouble());
    }
    return groesste;
}

TEST_P(AppDatenbankTest, ANewDatabaseHandsOutNoIdThatItsRowsHoldAlready)
{
    // Right after start, and after many IDs taken in a row (an import), when
    // the counter in memory has run ahead of the clock.
    for (const int genommen : {0, 100000}) {
        SCOPED_TRACE(genommen);
        Umgebung u(GetParam());
        u.Jetzt(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        Hilfsroutinen::LadeUniqueID();
        Hilfsroutinen::GetUniqueIDs(genommen);
        {
            ModalScript script;
            if (IstServer()) {
                ServerDialog(script, u.Server().Params());
                script.On<KopiereDBServer>("KopiereDBServer", [](KopiereDBServer& k) { k.Abbrechen()->click(); });
                u.App()._PostgreSQLNeu_Action();
            } else {
                u.Seam().fileAnswers << u.Pfad(QStringLiteral("Neu.rsd"));
                u.App()._LokalNeu_Action();
            }
        }
        ASSERT_EQ(Markiert(*GlobaleDaten::Datenbank, QStringLiteral("Alt")), 0) << "the new database is not open";
        ASSERT_EQ(Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Kategorien")), 426);

        // The creation stored the counter beside the IDs it gave out.
        auto zweite = IstServer() ? u.Server().Connect() : u.EigeneVerbindung();
        EXPECT_GE(oeffnentest::Wert(*zweite, QStringLiteral("LastUniqueID")).toDouble(), GroessteID(*zweite));

        // The "+" of the category editor, the creators list, the editor.
        for (int i = 0; i < 20; ++i) {
            SCOPED_TRACE(i);
            ASSERT_NO_THROW(NeueZeile(QStringLiteral("Kategorien"), QStringLiteral("Wert"), QStringLiteral("neu")));
            ASSERT_NO_THROW(NeueZeile(QStringLiteral("Ersteller"), QStringLiteral("Name"), QStringLiteral("neu")));
            ASSERT_NO_THROW(NeueZeile(QStringLiteral("Projekte"), QStringLiteral("Titel"), QStringLiteral("neu")));
        }
    }
}

TEST_P(AppDatenbankTest, AnUnreachableServerIsNamedWithTheValuesAsEnteredAndTheDialogKeepsThem)
{
    using Befehl = void (app::*)();
    const std::pair<const char*, Befehl> befehle[] = {{"open", &app::_PostgreSQLOeffnen_Action},
                                                      {"new", &app::_PostgreSQLNeu_Action}};
    const std::pair<QString, QString> passwoerter[] = {{"geheim", "********"}, {"", ""}};
    for (const auto& [was, befehl] : befehle) {
        for (const auto& [passwort, gezeigt] : passwoerter) {
            SCOPED_TRACE(std::string(was) + " / password '" + passwort.toStdString() + "'");
            Umgebung u(GetParam());
            {
                ModalScript script;
                ServerDialog(script, Unerreichbar(passwort));
                (u.App().*befehl)();
            }
            EXPECT_EQ(u.Seam().messages,
                      QStringList{"Error connecting Server\r\rIt is not possible to connect to the server:\r\r"
                                  "    DatabaseName: projekte\r    Host: 127.0.0.1\r    Port: 1\r    UserName: ich\r"
                                  "    Password: " +
                                  gezeigt});
            QString wiedergezeigt;
            ModalScript script;
            script.On<ServerEingabe>("ServerEingabe", [&](ServerEingabe& d) {
                wiedergezeigt = QStringList{d.Name()->text(), d.Host()->text(), d.Port()->text(), d.User()->text(),
                                            d.Passwort()->text()}
                                    .join('|');
                d.Abbrechen()->click();
            });
            (u.App().*befehl)();
            EXPECT_EQ(wiedergezeigt, "projekte|127.0.0.1|1|ich|" + passwort);
            EXPECT_EQ(Verbindungsglobale(), u.altGlobale);
        }
    }
}

TEST_P(AppDatenbankTest, ExportImportAndReorganisationHandTheirWorkToTheirServices)
{
    Umgebung u(GetParam());
    int exportiert = 0;
    app::ExportiereDB = [&] { ++exportiert; };
    u.App()._ExportierenDB_Action();
    EXPECT_EQ(exportiert, 1);

    // The import asks first; cancelled, nothing changes.
    u.Seam().cautionAnswers << fw::CautionAnswer::Cancel;
    u.App()._ImportierenDB_Action();
    EXPECT_EQ(u.Seam().cautions.size(), 1);
    EXPECT_EQ(GlobaleDaten::Datenbank.get(), u.alt);

    u.App()._AblageReorg_Action();
    EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
    EXPECT_EQ(Inhalt(*GlobaleDaten::Datenbank), u.altInhalt);
    EXPECT_TRUE(u.Seam().messages.isEmpty());
}

// No room while the indexes are rebuilt (the journal cannot grow):
// the user learns why, the database stays as it was, and the program goes
// on; with room again the reorganisation runs through.
TEST_P(AppDatenbankTest, AReorganisationWithoutRoomIsReportedAndTheProgramGoesOn)
{
    if (GetParam() == Engine::PostgreSQL)
        GTEST_SKIP() << "the server's disk is not the test's to fill";
    Umgebung u(GetParam());
    {
        // No file may grow: SQLite hears the system's "too large" on its
        // first write.
        testsupport::DateiGrenze grenze(1);
        u.App()._AblageReorg_Action();
    }
    EXPECT_EQ(u.Seam().messages, QStringList{fw::WithCause(app::ResReorgFehler(), fw::SystemWords(EFBIG))});
    EXPECT_FALSE(fw::QuitRequested());
    EXPECT_FALSE(Fortschritt::IfOpen());
    ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    EXPECT_FALSE(GlobaleDaten::Datenbank->InTransaction());
    EXPECT_EQ(Inhalt(*GlobaleDaten::Datenbank), u.altInhalt);

    u.Seam().messages.clear();
    u.App()._AblageReorg_Action();
    EXPECT_TRUE(u.Seam().messages.isEmpty());
    EXPECT_EQ(Inhalt(*GlobaleDaten::Datenbank), u.altInhalt);
}

// ---- a copy into a new database, killed on its way

// A row in each of the seven tables that tells the source's data apart.
void MarkiereJedeTabelle(fw::Connection& conn)
{
    const QString marke = QStringLiteral("AltMarke");
    oeffnentest::Zeile(conn, "Kategorien", {{"ID", "AltMarke1"}, {"Wert", marke}});
    oeffnentest::Zeile(conn, "Dokumente", {{"ID", "AltMarke2"}, {"Titel", marke}});
    oeffnentest::Zeile(conn, "Eingearbeitet", {{"ID", "AltMarke3"}, {"Datei", marke}});
    oeffnentest::Zeile(conn, "Ersteller", {{"ID", "AltMarke4"}, {"Name", marke}});
    oeffnentest::Zeile(conn, "Geloescht", {{"ID", "AltMarke5"}, {"LoeschTabelle", marke}});
    oeffnentest::Zeile(conn, "Projekte", {{"ID", "AltMarke6"}, {"Titel", marke}});
    oeffnentest::Zeile(conn, "Voreinstellung", {{"Feld", marke}, {"Nummer", 1}, {"Wert", marke}});
}

// The hidden files beside the databases: what a build of a new file leaves
// when it does not end (the file being built and its journal).
QStringList Versteckte(const QString& ordner)
{
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QRegularExpression("^\\."));
}

// How a copy into a new database ends without completing.
enum class Ende {
    Getoetet,            // the program killed after some tables
    KeineQuelle,         // the source cannot be reached
    FehlerDannAbbrechen, // an error midway, then Cancel if the window is still open
    PlatteVoll,          // no room for the target's file after some tables
    Beendet,             // the program quits while the copy window is shown
};

TEST(AppDatenbankKopie, ACopyThatDoesNotCompleteLeavesItsTargetAsItWasNeverHalfFull)
{
    struct Fall {
        const char* name;
        Engine offen; // the database open before: the source of the copy
        Ende ende;
        int nachTabellen; // tables copied when the program is killed or the disk is full
    };
    const Fall faelle[] = {
        {"server to a file, killed between the first two tables", Engine::PostgreSQL, Ende::Getoetet, 1},
        {"server to a file, killed after the last table", Engine::PostgreSQL, Ende::Getoetet, 7},
        {"server to a file, the server unreachable", Engine::PostgreSQL, Ende::KeineQuelle, 0},
        {"server to a file, an error midway, then Cancel", Engine::PostgreSQL, Ende::FehlerDannAbbrechen, 0},
        {"server to a file, the disk full after the first table", Engine::PostgreSQL, Ende::PlatteVoll, 1},
        {"server to a file, the program quits in the copy window", Engine::PostgreSQL, Ende::Beendet, 0},
        {"file to a new server, killed between the first two tables", Engine::SQLite, Ende::Getoetet, 1},
        {"file to a new server, killed after the last table", Engine::SQLite, Ende::Getoetet, 7},
        {"file to a new server, an error midway, then Cancel", Engine::SQLite, Ende::FehlerDannAbbrechen, 0},
    };
    // The copies of the file to the server make their copy aside in a
    // temporary folder of the test's own, where what they leave shows.
    QTemporaryDir temp;
    const testsupport::Umgebung tmp("TMPDIR", QFile::encodeName(temp.path()));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Umgebung u(f.offen);
        MarkiereJedeTabelle(*GlobaleDaten::Datenbank);
        const bool inDatei = f.offen == Engine::PostgreSQL;
        // A file at the new file's place, for its owner alone: the copy must
        // not take it before it is complete.
        const QString datei = inDatei ? u.ProgrammDatei(QStringLiteral("Neu.rsd")) : QString();
        if (inDatei) {
            ASSERT_TRUE(QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner));
        }
        const QByteArray dateiVorher = inDatei ? Bytes(datei) : QByteArray();
        const fw::ServerParams server = inDatei ? fw::ServerParams() : u.Server().Params();
        switch (f.ende) {
        case Ende::KeineQuelle:
            GlobaleDaten::DatenbankPort = 1;
            break;
        case Ende::FehlerDannAbbrechen:
            // A table the new database lacks: its delete fails once the
            // seven tables listed before it are copied.
            GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("Create Table Zusatz (ID VarChar)"));
            break;
        case Ende::PlatteVoll:
            // An entry that needs more room than the target has left.
            oeffnentest::Zeile(*GlobaleDaten::Datenbank, "Projekte",
                               {{"ID", "AltGross"}, {"Textfeld", QString(300000, QLatin1Char('x'))}});
            break;
        case Ende::Getoetet:
        case Ende::Beendet:
            break;
        }

        bool fehlerEntkommen = false;
        const auto kopiere = [&] {
            int kopiert = 0;
            TabellenKopie::SetzeNachTabelle([&](const QString&, fw::Connection& ziel) {
                if (++kopiert != f.nachTabellen)
                    return;
                if (f.ende == Ende::Getoetet)
                    testsupport::Toete();
                // Not a page more than the file has now. A pragma takes no
                // bound value; the number is the file's own.
                const qint64 seiten =
                    ziel.SQLSelect(QStringLiteral("PRAGMA page_count")).Integer(QStringLiteral("page_count"));
                ziel.SQLExecute(QStringLiteral("PRAGMA max_page_count = %1").arg(seiten));
            });
            const auto druecke = [&](KopiereDBFenster& k) {
                if (f.ende == Ende::Beendet) {
                    fw::Quit();
                    return;
                }
                try {
                    k.OK()->click();
                } catch (const fw::DatabaseError&) {
                    fehlerEntkommen = true;
                }
                if (k.isVisible())
                    k.Abbrechen()->click();
            };
            ModalScript script;
            if (inDatei) {
                u.Seam().fileAnswers << datei;
                script.On<KopiereDBLokal>("KopiereDBLokal", druecke);
                u.App()._LokalNeu_Action();
            } else {
                ServerDialog(script, server);
                script.On<KopiereDBServer>("KopiereDBServer", druecke);
                u.App()._PostgreSQLNeu_Action();
            }
            TabellenKopie::SetzeNachTabelle({});
        };

        if (f.ende == Ende::Getoetet) {
            EXPECT_TRUE(testsupport::GetoetetDurch([&] {
                // The parent's connection stays the parent's.
                (void)GlobaleDaten::Datenbank.release();
                GlobaleDaten::Datenbank = u.EigeneVerbindung();
                kopiere();
            }));
        } else if (f.ende == Ende::Beendet) {
            kopiere();
            // A failed fill, never a declined one: the new database does
            // not take the file's place.
            EXPECT_TRUE(fw::QuitRequested());
        } else {
            kopiere();
            // The program goes on, having said why the copy did not end.
            EXPECT_FALSE(fehlerEntkommen) << "the copy's error left the copy window";
            EXPECT_FALSE(fw::QuitRequested());
            EXPECT_EQ(u.Seam().messages.size(), 1) << u.Seam().messages.join('\n').toStdString();
            const QString meldung = u.Seam().messages.value(0);
            switch (f.ende) {
            case Ende::KeineQuelle:
                EXPECT_EQ(meldung, KopiereDBLokal::ResKeinServer());
                break;
            case Ende::FehlerDannAbbrechen:
                EXPECT_TRUE(
                    meldung.startsWith(StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(), QString())))
                    << meldung.toStdString();
                EXPECT_TRUE(meldung.contains(QLatin1String("zusatz"), Qt::CaseInsensitive)) << meldung.toStdString();
                break;
            default:
                // SQLite's words, and the system's.
                EXPECT_TRUE(meldung.contains(QLatin1String("database or disk is full"))) << meldung.toStdString();
                EXPECT_TRUE(meldung.contains(QLatin1String("No space left on device"))) << meldung.toStdString();
                break;
            }
        }

        if (inDatei) {
            // The file there before stays, whole; the new one never took its
            // place.
            EXPECT_TRUE(Bytes(datei) == dateiVorher) << "the file at the new file's place was replaced";
            EXPECT_EQ(QDir(u.Pfad(QString())).entryList({QStringLiteral("*.rsd")}, QDir::Files),
                      QStringList({QStringLiteral("Neu.rsd")}));
            if (f.ende == Ende::Beendet) {
                EXPECT_TRUE(Versteckte(u.Pfad(QString())).isEmpty())
                    << Versteckte(u.Pfad(QString())).join(' ').toStdString();
                continue;
            }
            if (f.ende != Ende::Getoetet) {
                // The program stays on the database it had, and nothing of
                // the build is left.
                EXPECT_EQ(GlobaleDaten::Datenbank.get(), u.alt);
                EXPECT_EQ(GlobaleDaten::DatenbankTyp, DBSchema::TypServer);
                EXPECT_TRUE(Versteckte(u.Pfad(QString())).isEmpty())
                    << Versteckte(u.Pfad(QString())).join(' ').toStdString();
                continue;
            }
            // A kill leaves the file being built and its journal, readable
            // by their owner alone ...
            const QStringList reste = Versteckte(u.Pfad(QString()));
            EXPECT_FALSE(reste.isEmpty());
            for (const QString& rest : reste)
                EXPECT_EQ(testsupport::Modus(u.Pfad(rest)), 0600u) << rest.toStdString();
            // ... until the next build of that file starts; the file built
            // then keeps the mode of the one it replaces.
            ASSERT_TRUE(DBSchema::DBAnlegen(datei, DBSchema::TypLokal));
            EXPECT_TRUE(Versteckte(u.Pfad(QString())).isEmpty())
                << Versteckte(u.Pfad(QString())).join(' ').toStdString();
            EXPECT_EQ(testsupport::Modus(datei), 0600u);
        } else {
            // The new server database holds what its creation gave it, and
            // nothing of the source.
            auto ziel = u.Server().Connect();
            EXPECT_TRUE(Inhalt(*ziel).filter(QStringLiteral("AltMarke")).isEmpty());
            EXPECT_EQ(Anzahl(*ziel, QStringLiteral("Kategorien")), 426);
            EXPECT_EQ(Anzahl(*ziel, QStringLiteral("Ersteller")), 2);
            // The program goes on with it, as after Cancel.
            if (f.ende != Ende::Getoetet) {
                EXPECT_EQ(GlobaleDaten::Datenbank->GetEngine(), fw::Connection::Engine::PostgreSQL);
                EXPECT_EQ(GlobaleDaten::DatenbankTyp, DBSchema::TypServer);
            }
        }
    }
    // A killed copy leaves its copy aside there, and the next copy removes
    // it: the last one the copy that fails midway. None is left.
    EXPECT_TRUE(QDir(temp.path())
                    .entryList({fw::WorkFolder::Prefix(QStringLiteral("Abzug")) + QLatin1Char('*')},
                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty())
        << QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, AppDatenbankTest,
                         ::testing::Values(testsupport::Engine::SQLite, testsupport::Engine::PostgreSQL),
                         testsupport::EngineName);

} // namespace
