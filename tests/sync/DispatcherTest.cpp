// The dispatcher: every command's reply, the run state it sets, and what a
// failed command leaves behind.
#include "SyncFixture.h"

#include "foundation/GlobaleDaten.h"
#include "platform/application/Application.h"
#include "support/PgProxy.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"
#include "ui_common/Aktualisierung.h"

#include <QElapsedTimer>

#include <iostream>

namespace synctest {
namespace {

using namespace Synchronisieren;

class Dispatcher : public SyncTest {};

TEST_P(Dispatcher, EveryCommandInAnyLetterCase)
{
    const std::pair<const char*, const char*> faelle[] = {
        {"TesteVerbindung", "<ZVX><VerbindungOK></ZVX>"},  {"GlobalReset", "<ZVX><GlobalResetOK></ZVX>"},
        {"AbgleichZeit", "<ZVX><AbgleichZeitOK></ZVX>"},   {"GetErsteller", "<ZVX></ZVX>"},
        {"SetErsteller", "<ZVX><SetErstellerOK></ZVX>"},   {"GetKategorien", "<ZVX></ZVX>"},
        {"SetKategorien", "<ZVX><SetKategorienOK></ZVX>"}, {"GetProjekte", "<ZVX></ZVX>"},
        {"SetProjekte", "<ZVX><SetProjekteOK></ZVX>"},     {"GetGeloescht", "<ZVX></ZVX>"},
        {"SetGeloescht", "<ZVX><SetGeloeschtOK></ZVX>"},   {"SetAktualisieren", "<ZVX><SetAktualisierenOK></ZVX>"},
    };
    for (const auto& [name, antwort] : faelle) {
        const QString n = QString::fromLatin1(name);
        const QString parameter = n == "AbgleichZeit" ? QStringLiteral("2025-03-01 00:00:00 +0000") : QString();
        // Letter case as QString compares it: the long s is an s, the Kelvin
        // sign a k.
        const QString fremd = n.toLower().replace(u's', u'\u017F').replace(u'k', u'\u212A');
        for (const QString& schreibung : {n, n.toLower(), n.toUpper(), fremd}) {
            SCOPED_TRACE(schreibung.toStdString());
            EXPECT_EQ(Befehl(schreibung, parameter), QString::fromLatin1(antwort));
        }
    }
}

TEST_P(Dispatcher, AnythingElseIsRefusedWithoutTheEnvelope)
{
    Befehl("GlobalReset", "1");
    const char* faelle[] = {
        "<GetDokumente></GetDokumente>",
        "<></>",
        "",
        "<TesteVerbindungX></TesteVerbindungX>",
        "< TesteVerbindung></ TesteVerbindung>",
        " <TesteVerbindung></TesteVerbindung>",
        "<GlobalReset",
        "<ZVX><TesteVerbindung></TesteVerbindung></ZVX>",
    };
    for (const char* befehl : faelle) {
        SCOPED_TRACE(befehl);
        EXPECT_EQ(intern::Synchronisiere(befehl), "<Fehler>");
    }
    EXPECT_TRUE(GlobalReset);
    EXPECT_FALSE(EingearbeitetDatum.isValid());
}

TEST_P(Dispatcher, GlobalResetIsOnForExactlyOne)
{
    const std::pair<const char*, bool> faelle[] = {
        {"<GlobalReset>1</GlobalReset>", true},
        {"<GlobalReset>0</GlobalReset>", false},
        {"<globalreset>1</GLOBALRESET>", true},
        {"<GlobalReset></GlobalReset>", false},
        {"<GlobalReset> 1</GlobalReset>", false},
        {"<GlobalReset>1 </GlobalReset>", false},
        {"<GlobalReset>11</GlobalReset>", false},
        // The closing tag is cut by its length, not read.
        {"<GlobalReset>1</GlobalResetX>", false},
        {"<GlobalReset>1</GlobalResex>", true},
    };
    for (const auto& [befehl, an] : faelle) {
        SCOPED_TRACE(befehl);
        GlobalReset = !an;
        EXPECT_EQ(intern::Synchronisiere(befehl), "<ZVX><GlobalResetOK></ZVX>");
        EXPECT_EQ(GlobalReset, an);
    }
}

TEST_P(Dispatcher, TheRunStateCommands)
{
    ASSERT_EQ(Befehl("TesteVerbindung"), "<ZVX><VerbindungOK></ZVX>");
    EXPECT_EQ(EingearbeitetDatum, Jetzt());
    ASSERT_EQ(Befehl("AbgleichZeit", " 2025-03-10 14:00:05 +0100 "), "<ZVX><AbgleichZeitOK></ZVX>");
    EXPECT_EQ(LetztAbgleich, At(2025, 3, 10, 14, 0, 5));
    ASSERT_EQ(Befehl("AbgleichZeit", "1970-01-01 00:00:00 +0000"), "<ZVX><AbgleichZeitOK></ZVX>");
    EXPECT_EQ(LetztAbgleich, NoDate());
    // A date that is none leaves the baseline as it was.
    EXPECT_EQ(Befehl("AbgleichZeit", "2025-02-30 00:00:00 +0000"), "<Fehler>");
    EXPECT_EQ(LetztAbgleich, NoDate());
}

TEST_P(Dispatcher, SetAktualisierenPurgesClearsTheCacheThenRebuildsTheList)
{
    Geloescht("1", At(2020, 1, 1), "old", "Projekte");
    Geloescht("2", At(2025, 3, 1), "recent", "Projekte");
    GlobaleDaten::KategorienPuffer.insert("10000", "cached");
    int gesehen = -1;
    bool pufferLeer = false;
    const Aktualisierung::Abo hauptliste = Aktualisierung::Abonniere(Aktualisierung::Anlass::Hauptliste, [&] {
        gesehen = Count("Geloescht");
        pufferLeer = GlobaleDaten::KategorienPuffer.isEmpty();
    });
    EXPECT_EQ(Befehl("SetAktualisieren"), "<ZVX><SetAktualisierenOK></ZVX>");
    EXPECT_EQ(gesehen, 1);
    EXPECT_TRUE(pufferLeer);
    EXPECT_EQ(Count("Geloescht"), 1);
}

// The steps run in their order, the list's rebuild outside any transaction:
// a list that cannot be rebuilt fails the command, the purge before it
// stays (the next command would do it again), and no transaction is left
// open.
TEST_P(Dispatcher, AMainListThatCannotBeRebuiltFailsTheCommandAfterThePurge)
{
    Geloescht("1", At(2020, 1, 1), "old", "Projekte");
    bool inTransaktion = true;
    const Aktualisierung::Abo hauptliste = Aktualisierung::Abonniere(Aktualisierung::Anlass::Hauptliste, [&] {
        inTransaktion = Db().InTransaction();
        throw fw::DatabaseError(-1, "list failed");
    });
    EXPECT_EQ(Befehl("SetAktualisieren"), "<Fehler>");
    EXPECT_FALSE(inTransaktion) << "the list is rebuilt outside the purge's transaction";
    EXPECT_EQ(Count("Geloescht"), 0);
    EXPECT_FALSE(Db().InTransaction());
}

// A third row that makes every command fail; the two before it would apply.
struct Fehlschlag {
    const char* befehl;
    QStringList zeilen;
};

QList<Fehlschlag> Fehlschlaege()
{
    const QString gut = "2024-03-05 00:00:00 +0000";
    const QString schlecht = "2024-02-30 00:00:00 +0000";
    auto projekt = [](const QString& id, const QString& datum) {
        return QStringList({id, "1", "E1", datum, datum, datum, datum, datum, "1", "2", "3", "4", "5", "Geheimtext",
                            "Geheimtitel", datum})
            .join("<Spalte>");
    };
    return {
        {"SetErsteller",
         {"new<Spalte>Geheim<Spalte>" + gut, "e1<Spalte>Geheim<Spalte>" + gut, "e2<Spalte>Geheim<Spalte>" + schlecht}},
        {"SetKategorien",
         {"new<Spalte>1<Spalte>0<Spalte>1<Spalte>Geheim<Spalte>" + gut,
          "k1<Spalte>1<Spalte>0<Spalte>1<Spalte>Geheim<Spalte>" + gut,
          "k2<Spalte>1<Spalte>0<Spalte>1<Spalte>Geheim<Spalte>" + schlecht}},
        {"SetProjekte", {projekt("new", gut), projekt("p1", gut), projekt("p2", schlecht)}},
        {"SetGeloescht",
         {gut + "<Spalte>p1<Spalte>Projekte", gut + "<Spalte>e1<Spalte>Ersteller",
          schlecht + "<Spalte>k1<Spalte>Kategorien"}},
    };
}

TEST_P(Dispatcher, AFailedCommandLeavesEverythingAsItWas)
{
    Ersteller("e1", "Creator", NoDate());
    Kategorie("k1", "10000", "00000", 1, "Cat", NoDate());
    Eintrag e;
    e.id = "p1";
    Projekt(e);
    GlobalReset = true;
    LetztAbgleich = At(2025, 1, 1);
    EingearbeitetDatum = At(2025, 2, 2);
    const QStringList vorher = Inhalt();
    for (const Fehlschlag& f : Fehlschlaege()) {
        SCOPED_TRACE(f.befehl);
        Programm().LeereLog();
        EXPECT_EQ(Befehl(QString::fromLatin1(f.befehl), f.zeilen.join("<Zeile>")), "<Fehler>");
        EXPECT_EQ(Inhalt(), vorher);
        EXPECT_FALSE(Db().InTransaction());
        const QStringList zeilen = Log().filter(QStringLiteral("Synchronisation"));
        ASSERT_EQ(zeilen.size(), 1) << Log().join("\n").toStdString();
        EXPECT_TRUE(zeilen[0].contains(f.befehl)) << zeilen[0].toStdString();
        EXPECT_TRUE(zeilen[0].contains("Day out of range")) << zeilen[0].toStdString();
        EXPECT_TRUE(Log().filter(QStringLiteral("Geheim")).isEmpty()) << Log().join("\n").toStdString();
    }
    EXPECT_TRUE(GlobalReset);
    EXPECT_EQ(LetztAbgleich, At(2025, 1, 1));
    EXPECT_EQ(EingearbeitetDatum, At(2025, 2, 2));
    // The database is still usable.
    EXPECT_EQ(Befehl("SetErsteller", "e9<Spalte>Nine<Spalte>2024-03-05 00:00:00 +0000"), "<ZVX><SetErstellerOK></ZVX>");
    EXPECT_EQ(Count("Ersteller"), 2);
}

TEST_P(Dispatcher, ARefusedStatementIsAnsweredWithFehler)
{
    // The database refuses the statements: their table is gone.
    Db().SQLExecute("drop table Ersteller");
    EXPECT_EQ(Befehl("SetErsteller", "e2<Spalte>Two<Spalte>2024-03-05 00:00:00 +0000"), "<Fehler>");
    EXPECT_EQ(Befehl("GetErsteller"), "<Fehler>");
    const QStringList zeilen = Log().filter(QStringLiteral("Synchronisation"));
    ASSERT_EQ(zeilen.size(), 2) << Log().join("\n").toStdString();
    EXPECT_TRUE(zeilen[0].contains("SetErsteller")) << zeilen[0].toStdString();
    EXPECT_TRUE(zeilen[1].contains("GetErsteller")) << zeilen[1].toStdString();
    EXPECT_TRUE(Log().filter(QStringLiteral("Two")).isEmpty()) << Log().join("\n").toStdString();
    EXPECT_FALSE(Db().InTransaction());
}

// A Set command whose COMMIT is lost on a path broken half-open is answered
// <Fehler>, as the phone has always been answered, and leaves no session of
// the program's own holding its rows: the command ends it from a new
// connection, or, where none can be made while it settles, the next command
// does, before its work. The next write of the rows passes at once.
TEST_P(Dispatcher, ASetCommandWhoseCommitIsLostHalfOpenLeavesNoSessionHoldingItsRows)
{
    if (!IsServer())
        GTEST_SKIP() << "a path to the server is a server's";
    Ersteller("e1", "Creator", NoDate());
    const auto andere = Programm().ZweiteVerbindung();
    for (const bool gesperrt : {false, true}) {
        SCOPED_TRACE(gesperrt ? "the path down while the command settles" : "the path back at once");
        // Short enough that a wait for the rows the session holds ends
        // within the test.
        testsupport::ProgrammUeberRelais relais({.lockTimeoutMilliseconds = 5000});
        relais.Relais().HalbOffenVor("COMMIT");
        relais.Relais().Sperre(gesperrt);
        EXPECT_EQ(Befehl("SetErsteller", "e1<Spalte>Lost<Spalte>2024-03-05 00:00:00 +0000"), "<Fehler>");
        const qint64 liegenGeblieben = testsupport::VerlasseneSitzungen(*andere);
        EXPECT_EQ(liegenGeblieben, gesperrt ? 1 : 0);
        relais.Relais().Sperre(false);
        QElapsedTimer uhr;
        uhr.start();
        EXPECT_EQ(Befehl("SetErsteller", "e1<Spalte>Next<Spalte>2024-03-06 00:00:00 +0000"),
                  "<ZVX><SetErstellerOK></ZVX>");
        const qint64 dauer = uhr.elapsed();
        std::cout << (gesperrt ? "the path down" : "the path back") << ": the Set command left " << liegenGeblieben
                  << " session(s) idle in a transaction; the next write took " << dauer << " ms" << std::endl;
        // At once: some 50 ms at the most beside busy processes. A write
        // that waited for the rows the session holds would run into the lock
        // time-out (5 s) and fail; one that waited for any other time-out of
        // the connection (to connect: 10 s, its keepalive, its silence)
        // would take longer than this limit.
        EXPECT_LT(dauer, 3000);
        EXPECT_EQ(testsupport::VerlasseneSitzungen(*andere), 0);
        EXPECT_EQ(Row("Ersteller", "e1").Text("Name"), "Next");
    }
}

// The connection breaks during a Set command of three rows. As the server
// answers its COMMIT: the rows are stored, the server says so when asked, and
// still the phone is answered <Fehler>, as for every commit it never heard of;
// the same when the server cannot be asked. Midway: nothing is stored. Either
// way the phone's resend of the command stores the rows at once, once.
TEST_P(Dispatcher, ASetCommandWhoseCommitsAnswerIsLostIsAnsweredFehlerWithItsRowsAsTheServerHasThem)
{
    if (!IsServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    using testsupport::Bruch;
    const auto projekt = [](const QString& id, const QString& titel) {
        const QString datum = "2024-03-05 00:00:00 +0000";
        return QStringList(
                   {id, "1", "E1", datum, datum, datum, datum, datum, "1", "2", "3", "4", "5", "text", titel, datum})
            .join("<Spalte>");
    };
    const QString zeilen =
        QStringList({projekt("p1", "Erster"), projekt("p2", "Zweiter"), projekt("p3", "Dritter")}).join("<Zeile>");
    // The rows as the server has them, past the relay.
    const auto andere = Programm().ZweiteVerbindung();
    const auto titel = [&andere] {
        QStringList titel;
        fw::RowSet rs = andere->SQLSelect(QStringLiteral("select Titel from Projekte order by ID"));
        for (; !rs.IsEOF(); rs.MoveNext())
            titel << rs.Text(QStringLiteral("Titel"));
        return titel.join(QLatin1Char(','));
    };
    for (const Bruch bruch : testsupport::Brueche) {
        SCOPED_TRACE(testsupport::BruchName(bruch));
        LeereTabellen();
        testsupport::ProgrammUeberRelais relais;
        testsupport::Stelle(relais.Relais(), bruch, "Zweiter");
        EXPECT_EQ(Befehl("SetProjekte", zeilen), "<Fehler>");
        EXPECT_EQ(titel(), bruch == Bruch::Mitte ? QString() : QStringLiteral("Erster,Zweiter,Dritter"));
        EXPECT_FALSE(Db().InTransaction());

        relais.Relais().Sperre(false);
        QElapsedTimer uhr;
        uhr.start();
        EXPECT_EQ(Befehl("SetProjekte", zeilen), "<ZVX><SetProjekteOK></ZVX>");
        const qint64 dauer = uhr.elapsed();
        std::cout << testsupport::BruchName(bruch) << ": the resent command took " << dauer << " ms" << std::endl;
        // At once: some 50 ms at the most beside busy processes; a resend
        // that waited for a time-out of the connection (to connect: 10 s, its
        // keepalive, its silence, a lock's: 30 s) would take longer than
        // this limit.
        EXPECT_LT(dauer, 3000);
        EXPECT_EQ(titel(), QStringLiteral("Erster,Zweiter,Dritter"));
    }
}

TEST_P(Dispatcher, NothingIsServedWhileAnotherOperationHoldsATransaction)
{
    Db().Begin();
    Ersteller("e1", "Creator", NoDate());
    EXPECT_EQ(Befehl("SetErsteller", "e2<Spalte>Two<Spalte>2024-03-05 00:00:00 +0000"), "<Fehler>");
    EXPECT_EQ(Befehl("TesteVerbindung"), "<Fehler>");
    EXPECT_FALSE(EingearbeitetDatum.isValid());
    // The other operation's work is untouched and still its own to commit.
    EXPECT_TRUE(Db().InTransaction());
    EXPECT_TRUE(Db().Commit());
    EXPECT_EQ(Count("Ersteller"), 1);
}

TEST_P(Dispatcher, WithoutADatabaseOnlyTheStateCommandsAnswer)
{
    GlobaleDaten::Datenbank.reset();
    EXPECT_EQ(Befehl("TesteVerbindung"), "<ZVX><VerbindungOK></ZVX>");
    EXPECT_EQ(Befehl("SetErsteller"), "<ZVX><SetErstellerOK></ZVX>"); // nothing to apply
    EXPECT_EQ(Befehl("GetErsteller"), "<Fehler>");
    EXPECT_EQ(Befehl("SetErsteller", "e<Spalte>E<Spalte>2024-03-05 00:00:00 +0000"), "<Fehler>");
    EXPECT_EQ(Befehl("SetAktualisieren"), "<Fehler>");
}

// A row of a Set command may carry a value of up to GroessterWert bytes as
// it came, wherever it stands in the rows; one byte more refuses the whole
// command before anything is written, with a line in the log that says so.
TEST_P(Dispatcher, AValueLargerThanTheCapRefusesTheCommand)
{
    const QByteArray datum = "2025-03-01 10:00:00 +0000";
    // An entry up to its plain text, and after it.
    const QByteArray eintrag = "P1<Spalte>1<Spalte>E1<Spalte>" + datum + QByteArray("<Spalte>" + datum).repeated(4) +
                               "<Spalte>10000<Spalte>11000" + QByteArray("<Spalte>-undefined-").repeated(3) +
                               "<Spalte>";
    const QByteArray titel = "<Spalte>Title<Spalte>" + datum;
    struct Fall {
        const char* why;
        const char* befehl;
        QByteArray vor; // the rows before the large value and after it
        QByteArray nach;
        qint64 groesse;
        const char* antwort;
    };
    const Fall faelle[] = {
        {"a text beyond it", "SetProjekte", eintrag, titel, GroessterWert + 1, "<Fehler>"},
        {"the last value of the rows",
         "SetErsteller",
         "E3<Spalte>n<Spalte>" + datum + "<zeile>E4<Spalte>n<Spalte>",
         {},
         GroessterWert + 1,
         "<Fehler>"},
        {"a first value",
         "SetKategorien",
         {},
         "<Spalte>1<Spalte>0<Spalte>1<Spalte>w<Spalte>" + datum,
         GroessterWert + 1,
         "<Fehler>"},
        {"a deletion", "SetGeloescht", datum + "<Spalte>", "<Spalte>Dokumente", GroessterWert + 1, "<Fehler>"},
        {"a text at the cap", "SetProjekte", eintrag, titel, GroessterWert, "<ZVX><SetProjekteOK></ZVX>"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        Programm().LeereLog();
        const QStringList vorher = Inhalt();
        QByteArray befehl;
        befehl.reserve(f.groesse + 500);
        befehl.append("<").append(f.befehl).append(">").append(f.vor);
        befehl.append(f.groesse, 'n').append(f.nach).append("</").append(f.befehl).append(">");
        EXPECT_EQ(intern::Synchronisiere(befehl), QLatin1String(f.antwort));
        if (QByteArray(f.antwort) == "<Fehler>") {
            EXPECT_EQ(Inhalt(), vorher);
            ASSERT_EQ(Log().size(), 1);
            EXPECT_TRUE(Log()[0].contains(QLatin1String("larger than"))) << Log()[0].toStdString();
        }
    }
    EXPECT_EQ(Row("Projekte", QStringLiteral("P1")).Text(QStringLiteral("Textfeld")).size(), GroessterWert);
}

TEST_P(Dispatcher, AValueWithANulCharacterIsRefusedOnTheServer)
{
    if (!IsServer())
        GTEST_SKIP() << "SQLite keeps the character";
    Ersteller("e1", "Creator", NoDate());
    const QStringList vorher = Inhalt();
    const QString name = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(Befehl("SetErsteller", "e1<Spalte>" + name + "<Spalte>2024-03-05 00:00:00 +0000"), "<Fehler>");
    EXPECT_EQ(Inhalt(), vorher);
}

ZOLVO_BEIDE_DATENBANKEN(Dispatcher);

class DispatcherOnAFile : public SyncTest {};

TEST_P(DispatcherOnAFile, ASecondInstanceHoldingTheFileIsAnsweredWithFehler)
{
    // Another program holds the file's write lock: the busy code is answered
    // "<Fehler>" and logged; the program does not quit.
    std::unique_ptr<fw::Connection> andere = Programm().ZweiteVerbindung();
    andere->Begin();
    andere->SQLExecute("insert into Voreinstellung (Feld, Nummer, Wert) values ('x', 1, 'y')");
    EXPECT_EQ(Befehl("SetErsteller", "e<Spalte>E<Spalte>2024-03-05 00:00:00 +0000"), "<Fehler>");
    const QStringList zeilen = Log().filter(QStringLiteral("Synchronisation"));
    ASSERT_EQ(zeilen.size(), 1) << Log().join("\n").toStdString();
    EXPECT_TRUE(zeilen[0].contains(QStringLiteral("database error %1").arg(fw::SQLiteBusyCode)))
        << zeilen[0].toStdString();
    EXPECT_FALSE(fw::QuitRequested());
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());
    andere->Rollback();
    EXPECT_EQ(Count("Ersteller"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DispatcherOnAFile, ::testing::Values(testsupport::Engine::SQLite),
                         testsupport::EngineName);

} // namespace
} // namespace synctest
