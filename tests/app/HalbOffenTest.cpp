// Every kind of write the program makes on a server, its path broken
// half-open inside the write's transaction: at the first statement after
// its BEGIN, at one in the middle, at its COMMIT. The statement never
// reaches the server, the program's side of the connection is reset, and
// the server's session waits idle in its transaction, holding what it wrote
// and locked so far, until its path ends. That session is the program's
// own: once the path is back it must be gone, the next write of the same
// rows must pass at once, and no message may blame another installation for
// it. So it is on the server reached directly, through a connection pooler
// in session mode (which keeps the server's session for the silent client),
// as an ordinary role, and on a server set up as a careful administrator
// sets it up (an ordinary role, the view of the sessions closed to it).

#include "SchreibFall.h"
#include "categories/KategorienContainer.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "editor/ErstellerListe.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "main_list/Projekte.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/BevelButton.h"
#include "platform/windows/Desktop.h"
#include "prefs_window/VoreinMenue.h"
#include "support/ImportStamm.h"
#include "support/OffeneHauptliste.h"
#include "support/PgProxy.h"
#include "support/ProgramScope.h"
#include "support/TestZeilen.h"
#include "support/VorschauImport.h"
#include "support/Werkzeuge.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"
#include "ui_common/Aktualisierung.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

namespace {

using schreibfall::Fall;
using testsupport::Datenbank;
using testsupport::Engine;
using testsupport::PgEinrichtung;
using testsupport::PgWeg;

// A kind of write.
struct Art {
    const char* name;
    // The rows the write works on and the window it is made in, made before
    // the path is cut.
    std::function<void(Fall&)> vorbereiten;
    // The write as the user (or the phone) makes it; made again, it writes
    // the same rows.
    std::function<void(Fall&)> schreiben;
    // Whether the work is stored and the window done with it.
    std::function<bool(Fall&)> gespeichert;
    // Which transaction of the write is its work's: record IDs taken ahead
    // are committed before it.
    int transaktion;
    // A text that a statement in the middle of the work carries (a value
    // bound to it); none where the work has no statement between its first
    // and its COMMIT.
    QByteArray mitte;
};

std::vector<Art> Arten()
{
    const auto neuerEintrag = [](bool aendern) {
        return Art{
            aendern ? "the editor's changed entry, with a document" : "the editor's new entry, with a document",
            [aendern](Fall& f) {
                QFile datei(f.Pfad(QStringLiteral("Anhang.txt")));
                ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
                datei.write("angehaengt\n");
                datei.close();
                if (aendern) {
                    f.Eintrag(QStringLiteral("P1"), QStringLiteral("vorher"));
                    f.liste = {QStringLiteral("P1")};
                    ProjektBearbeiten::Aendern(QStringLiteral("P1"), 0);
                } else {
                    ProjektBearbeiten::Einfuegen({0, 0, 0, 0, 0, 0, 0});
                }
                ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
                ASSERT_TRUE(e);
                e->Titel()->setText(QStringLiteral("halb offen"));
                f.Seam().fileAnswers << datei.fileName();
                e->Dokumente()->DateiEinfuegen()->click();
                f.eintrag = e->ProjektID();
            },
            [](Fall&) {
                if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
                    e->OK()->click();
            },
            [](Fall& f) {
                return !ProjektBearbeiten::IfOpen() &&
                       f.Zahl(QStringLiteral("select count(*) from Projekte where ID = ? and Titel = 'halb offen'"),
                              {f.eintrag}) == 1 &&
                       f.Zahl(QStringLiteral("select count(*) from Dokumente where MotherID = ?"), {f.eintrag}) == 1;
            },
            1,
            "Anhang.txt"};
    };
    std::vector<Art> arten;
    arten.push_back(neuerEintrag(false));
    arten.push_back(neuerEintrag(true));
    arten.push_back(
        Art{"the import of rows",
            [](Fall& f) {
                testsupport::LegeImportStammAn(f.Db());
                f.import = std::make_unique<testsupport::VorschauImport>();
                f.import->SetzeProjekte(f.import->Liste());
                for (int r = 1; r <= 5; ++r)
                    f.import->Liste().AddRow(testsupport::GueltigeImportZeile(QStringLiteral("Zeile %1").arg(r)));
                ASSERT_TRUE(f.import->PruefeVorschau());
            },
            [](Fall& f) { f.import->ImportiereVorschau(); },
            [](Fall& f) {
                return f.import->IsClosed() &&
                       f.Zahl(QStringLiteral("select count(*) from Projekte where Titel like 'Zeile %'")) == 5;
            },
            2, "Zeile 3"});
    arten.push_back(
        Art{"the import of an exchange file",
            [](Fall& f) {
                f.Db().SQLExecute(QStringLiteral("delete from Kategorien"));
                f.Db().SQLExecute(QStringLiteral("delete from Ersteller"));
                for (int i = 1; i <= 5; ++i)
                    f.Eintrag(QStringLiteral("Z%1").arg(i), QStringLiteral("getauscht %1").arg(i));
                f.Seam().fileAnswers << f.Pfad(QStringLiteral("voll.zvx"));
                Synchronisieren::SyncExport(true);
                // An entry the file does not hold: the complete import takes it
                // away.
                f.Eintrag(QStringLiteral("NurHier"), QStringLiteral("nur hier"));
            },
            [](Fall& f) {
                f.Seam().cautionAnswers << fw::CautionAnswer::Action;
                Synchronisieren::SyncImport(f.Pfad(QStringLiteral("voll.zvx")));
            },
            [](Fall& f) {
                return f.Zahl(QStringLiteral("select count(*) from Projekte where ID = 'NurHier'")) == 0 &&
                       f.Zahl(QStringLiteral("select count(*) from Projekte where Titel like 'getauscht %'")) == 5;
            },
            1, "getauscht 3"});
    arten.push_back(Art{"Copy",
                        [](Fall& f) {
                            f.Eintrag(QStringLiteral("quelle"), QStringLiteral("kopiert"));
                            for (int i = 1; i <= 3; ++i)
                                f.Dokument(QStringLiteral("d%1").arg(i), QStringLiteral("quelle"),
                                           QStringLiteral("Dokument %1").arg(i));
                            Projekte::Instance();
                        },
                        [](Fall& f) {
                            f.Waehle({QStringLiteral("quelle")});
                            Projekte::Instance().Kopieren()->click();
                        },
                        [](Fall& f) {
                            return f.Zahl(QStringLiteral("select count(*) from Projekte where Titel = 'kopiert'")) ==
                                       2 &&
                                   f.Zahl(QStringLiteral("select count(*) from Dokumente")) == 6;
                        },
                        2, "Dokument 2"});
    arten.push_back(
        Art{"Set status",
            [](Fall& f) {
                for (const char* id : {"status-1", "status-2", "status-3"})
                    f.Eintrag(QString::fromLatin1(id), QStringLiteral("Status"));
                Projekte::Instance();
            },
            [](Fall& f) {
                f.Waehle({QStringLiteral("status-1"), QStringLiteral("status-2"), QStringLiteral("status-3")});
                Projekte::Instance().DatumSetzen()->ChooseMenuRow(4);
            },
            [](Fall& f) {
                return f.Zahl(QStringLiteral("select count(*) from Projekte where Freigegeben > '2000-01-01'")) == 3;
            },
            1, "status-2"});
    arten.push_back(Art{
        "Delete",
        [](Fall& f) {
            for (int i = 1; i <= 3; ++i) {
                f.Eintrag(QStringLiteral("weg-%1").arg(i), QStringLiteral("weg"));
                f.Dokument(QStringLiteral("d%1").arg(i), QStringLiteral("weg-%1").arg(i), QStringLiteral("Dokument"));
            }
            Projekte::Instance();
        },
        [](Fall& f) {
            f.Waehle({QStringLiteral("weg-1"), QStringLiteral("weg-2"), QStringLiteral("weg-3")});
            f.Seam().cautionAnswers << fw::CautionAnswer::Action;
            Projekte::Instance().Loeschen()->click();
        },
        [](Fall& f) {
            return f.Zahl(QStringLiteral("select count(*) from Projekte where Titel = 'weg'")) == 0 &&
                   f.Zahl(QStringLiteral("select count(*) from Geloescht where LoeschTabelle = 'Projekte'")) == 3;
        },
        2, "weg-2"});
    const auto baum = [](Fall& f) {
        f.Db().SQLExecute(QStringLiteral("delete from Kategorien"));
        f.Kategorie(QStringLiteral("N1"), QStringLiteral("Top"), 1, QStringLiteral("Alpha"));
        f.Kategorie(QStringLiteral("N11"), QStringLiteral("N1"), 2, QStringLiteral("Eins"));
        f.Kategorie(QStringLiteral("N12"), QStringLiteral("N1"), 2, QStringLiteral("Zwei"));
        f.Kategorie(QStringLiteral("N13"), QStringLiteral("N1"), 2, QStringLiteral("Drei"));
        f.Kategorie(QStringLiteral("N2"), QStringLiteral("Top"), 1, QStringLiteral("Beta"));
        f.kategorienFenster = std::make_unique<QWidget>();
        f.kategorien = new KategorienContainer(f.kategorienFenster.get());
        f.kategorienFenster->resize(560, 440);
        f.kategorienFenster->show();
        f.kategorien->Liste(1)->SetListIndex(0);
    };
    arten.push_back(Art{"the category insert", baum, [](Fall& f) { f.kategorien->EinfuegenKnopf(1)->click(); },
                        [](Fall& f) {
                            return f.Zahl(QStringLiteral("select count(*) from Kategorien where Ebene = 1")) == 3 &&
                                   f.Zahl(QStringLiteral("select count(*) from Kategorien where Wert = 'Zwei'")) == 2;
                        },
                        2, "Zwei"});
    arten.push_back(
        Art{"the category delete", baum, [](Fall& f) { f.kategorien->LoeschenKnopf(1)->click(); },
            [](Fall& f) {
                return f.Zahl(QStringLiteral("select count(*) from Kategorien")) == 1 &&
                       f.Zahl(QStringLiteral("select count(*) from Geloescht where LoeschTabelle = 'Kategorien'")) == 4;
            },
            2, "k-N12"});
    arten.push_back(
        Art{"the creators window",
            [](Fall& f) {
                f.Db().SQLExecute(QStringLiteral("delete from Ersteller"));
                for (int i = 1; i <= 3; ++i)
                    testzeilen::Schreibe(f.Db(), testzeilen::Ersteller{.id = QStringLiteral("E%1").arg(i),
                                                                       .name = QStringLiteral("Name %1").arg(i),
                                                                       .geaendert = testzeilen::KeinDatum(),
                                                                       .eingearbeitet = testzeilen::KeinDatum()});
                ErstellerListe& w = ErstellerListe::Instance();
                w.show();
                for (int zeile = 0; zeile < w.Hauptliste()->ListCount(); ++zeile)
                    w.Hauptliste()->SetCell(zeile, 0, QStringLiteral("Neu ") + w.Hauptliste()->Cell(zeile, 1));
            },
            [](Fall&) {
                if (ErstellerListe* w = ErstellerListe::IfOpen())
                    w->OK()->click();
            },
            [](Fall& f) {
                return !ErstellerListe::IfOpen() &&
                       f.Zahl(QStringLiteral("select count(*) from Ersteller where Name like 'Neu E%'")) == 3;
            },
            1, "Neu E2"});
    arten.push_back(Art{"the preferences' OK",
                        [](Fall&) {
                            GlobaleDaten::VorEin->SetPort(QStringLiteral("8080"));
                            VoreinMenue& f = VoreinMenue::Instance();
                            f.show();
                            f.IPPort()->setText(QStringLiteral("9317"));
                        },
                        [](Fall&) {
                            if (VoreinMenue* f = VoreinMenue::IfOpen())
                                f->OK()->click();
                        },
                        [](Fall& f) {
                            return !VoreinMenue::IfOpen() &&
                                   f.Zahl(QStringLiteral(
                                       "select count(*) from Voreinstellung where Feld = 'Port' and Wert = '9317'")) ==
                                       1;
                        },
                        1, "9317"});
    arten.push_back(Art{
        "a window-state field",
        [](Fall&) {
            GlobaleDaten::VorEin->SetFensterWert(QStringLiteral("ProjektBearbeiten"), 3, QStringLiteral("vorher"));
        },
        [](Fall&) {
            GlobaleDaten::VorEin->SetFensterWert(QStringLiteral("ProjektBearbeiten"), 3, QStringLiteral("halb offen"));
        },
        [](Fall& f) {
            return f.Zahl(QStringLiteral("select count(*) from Voreinstellung where Feld = 'WertProjektBearbeiten' and "
                                         "Nummer = 3 and Wert = 'halb offen'")) == 1;
        },
        1, "halb offen"});
    arten.push_back(Art{"the record-ID step",
                        [](Fall&) {},
                        [](Fall& f) {
                            // Its caller (a unit of work) takes its error as its own.
                            f.ids.clear();
                            f.idFehler.clear();
                            try {
                                f.ids = Hilfsroutinen::GetUniqueIDs(3);
                            } catch (const fw::DatabaseError& e) {
                                f.idFehler = e.Message();
                            }
                        },
                        [](Fall& f) { return f.ids.size() == 3 && f.idFehler.isEmpty(); },
                        1,
                        {}});
    arten.push_back(
        Art{"the sync server's SetProjekte", [](Fall&) {},
            [](Fall& f) {
                QStringList zeilen;
                for (int i = 1; i <= 3; ++i)
                    zeilen << QStringList({QStringLiteral("sync-%1").arg(i), "1", "E1", "2024-03-05 10:11:12 +0000",
                                           "1970-01-01 00:00:00 +0000", "2024-03-06 00:00:00 +0000",
                                           "1970-01-01 00:00:00 +0000", "1970-01-01 00:00:00 +0000", "10000", "11000",
                                           "-UNDEFINED-", "", "11111", "text", QStringLiteral("vom Telefon %1").arg(i),
                                           "2024-03-09 00:00:00 +0000"})
                                  .join(QStringLiteral("<Spalte>"));
                f.Befehl(QStringLiteral("SetProjekte"), zeilen);
            },
            [](Fall& f) {
                return f.antwort == QLatin1String("<ZVX><SetProjekteOK></ZVX>") &&
                       f.Zahl(QStringLiteral("select count(*) from Projekte where Titel like 'vom Telefon %'")) == 3;
            },
            1, "vom Telefon 2"});
    arten.push_back(
        Art{"the sync server's SetGeloescht",
            [](Fall& f) {
                for (int i = 1; i <= 3; ++i)
                    f.Eintrag(QStringLiteral("weg-%1").arg(i), QStringLiteral("weg"));
            },
            [](Fall& f) {
                QStringList zeilen;
                for (int i = 1; i <= 3; ++i)
                    zeilen << QStringLiteral("2024-03-0%1 00:00:00 +0000<Spalte>weg-%1<Spalte>Projekte").arg(i);
                f.Befehl(QStringLiteral("SetGeloescht"), zeilen);
            },
            [](Fall& f) {
                return f.antwort == QLatin1String("<ZVX><SetGeloeschtOK></ZVX>") &&
                       f.Zahl(QStringLiteral("select count(*) from Projekte where Titel = 'weg'")) == 0 &&
                       f.Zahl(QStringLiteral("select count(*) from Geloescht where LoeschTabelle = 'Projekte'")) == 3;
            },
            2,
            // The second deletion's row in the log: its date.
            "2024-03-02"});
    return arten;
}

enum class Schnitt { Erstes, Mitte, Commit };

const char* SchnittName(Schnitt s)
{
    switch (s) {
    case Schnitt::Erstes:
        return "cut at the first statement after its BEGIN";
    case Schnitt::Mitte:
        return "cut at a statement in the middle";
    case Schnitt::Commit:
        return "cut at its COMMIT";
    }
    return "";
}

// Whether a text names another installation: the words every save uses for
// a wait for it that ran out or a change that met it, and the exchange
// file's own.
bool NenntAndereInstallation(const QString& text)
{
    return text.contains(StringUtils::ErsetzeText(Resourcen::ResAndereInstallationHaelt())) ||
           text.contains(StringUtils::ErsetzeText(Resourcen::ResZugleichGeaendert())) ||
           text.contains(QStringLiteral("another installation"), Qt::CaseInsensitive);
}

// The server a case's write goes to, and how.
struct Server {
    PgWeg weg;
    PgEinrichtung einrichtung;
    // The server's own bound on a session idle in its transaction, set for
    // the program's connection (0: the program's own); the session the cut
    // left must be gone within it and a margin, the next write through.
    int leerlaufMs;
};

// The shortest time-out a next write that waits for something would wait
// for, and the test's lock time-out: ten times the server's bound where the
// server ends what the cut left, 10 s where the program must. Every other
// one is as long or longer: a connection's (the same), the program's
// ceiling on silence (a minute), its own bounds on the session the cut left
// (10 s for a short transaction, a minute otherwise). A write that waited
// for one of them takes that long on any machine; the next write takes
// about 0.1 s on an idle machine and up to about 1 s beside eight busy
// processes, or the server's bound and as much where the server ends the
// session.
int Zeitlimit(const Server& server)
{
    return 10 * std::max(server.leerlaufMs, 1000);
}

// How a case's path stays after the cut.
enum class Weg { Zurueck, BisZumNaechsten };

// Each kind of write, cut half-open at each of these places, with its path
// kept each of these ways, on the server given. The cut fails the write as a
// lost connection does. Afterwards no session waits idle in a transaction on
// the database, the next write of the same rows stores them without a wait
// for any time-out (it ends before half the shortest, Zeitlimit), the
// program keeps no note of a session left behind, no message names another
// installation, and no error reaches the program's error handler: every
// write tells what it stored and the program goes on.
void PruefeJedeArt(const Server& server, std::initializer_list<Schnitt> schnitte, std::initializer_list<Weg> wege)
{
    const int zeitlimit = Zeitlimit(server);
    fw::ServerTimeouts zeiten{.connectSeconds = zeitlimit / 1000, .lockTimeoutMilliseconds = zeitlimit};
    if (server.leerlaufMs > 0) {
        zeiten.serverIdleInTransactionMilliseconds = server.leerlaufMs;
        // The short transactions' own bound, below the lock time-out as the
        // program's is.
        zeiten.shortIdleMilliseconds = server.leerlaufMs;
    }
    const qint64 frist = zeitlimit / 2;
    for (const Art& art : Arten()) {
        SCOPED_TRACE(art.name);
        testsupport::ProgramScope programm(Datenbank::Angelegt, Engine::PostgreSQL, server.einrichtung);
        programm.SetzeJetzt(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        FileTypes::_Initialize(); // as the program does at start
        const auto andere = programm.Verwaltung();
        for (const Schnitt schnitt : schnitte) {
            if (schnitt == Schnitt::Mitte && art.mitte.isEmpty())
                continue;
            for (const Weg wegNachher : wege) {
                const bool wegBisZumNaechsten = wegNachher == Weg::BisZumNaechsten;
                const char* weg = wegBisZumNaechsten ? "the path down until the next write" : "the path back at once";
                SCOPED_TRACE(SchnittName(schnitt));
                SCOPED_TRACE(weg);
                Fall f(programm);
                art.vorbereiten(f);
                if (::testing::Test::HasFatalFailure())
                    return;
                testsupport::UnbehandelteFehler handler;
                QStringList meldungen;
                qint64 dauer = -1;
                qint64 liegenGeblieben = -1;
                qsizetype notiert = -1;
                const qsizetype notiertVorher = fw::PostgreSQLConnection::SessionsLeftBehind();
                {
                    testsupport::ProgrammUeberRelais relais(zeiten, server.weg);
                    testsupport::PgProxy& r = relais.Relais();
                    switch (schnitt) {
                    case Schnitt::Erstes:
                        r.HalbOffenNach("BEGIN", 1, art.transaktion);
                        break;
                    case Schnitt::Mitte:
                        r.HalbOffenVor(art.mitte);
                        break;
                    case Schnitt::Commit:
                        r.HalbOffenVor("COMMIT", art.transaktion);
                        break;
                    }
                    r.Sperre(wegBisZumNaechsten);
                    testsupport::ImProgramm([&] { art.schreiben(f); });
                    ASSERT_EQ(r.HalbOffen(), 1) << "the cut met the write";
                    if (wegBisZumNaechsten && server.leerlaufMs == 0) {
                        EXPECT_EQ(testsupport::VerlasseneSitzungen(*andere), 1) << "the cut left the session";
                    }
                    EXPECT_TRUE(handler.meldungen.isEmpty())
                        << "the program goes on: " << handler.meldungen.join(QLatin1Char('\n')).toStdString();
                    meldungen << f.Seam().messages << handler.meldungen;
                    f.Seam().messages.clear();
                    handler.meldungen.clear();

                    r.Sperre(false);
                    QElapsedTimer uhr;
                    uhr.start();
                    const auto beginn = std::chrono::steady_clock::now();
                    testsupport::ImProgramm([&] { art.schreiben(f); });
                    dauer = uhr.elapsed();
                    liegenGeblieben = testsupport::VerlasseneSitzungenBis(
                        *andere, beginn + std::chrono::milliseconds(server.leerlaufMs > 0 ? frist : 0));
                    notiert = fw::PostgreSQLConnection::SessionsLeftBehind() - notiertVorher;
                    EXPECT_TRUE(art.gespeichert(f)) << "the next write stored the work";
                    EXPECT_TRUE(f.Seam().messages.isEmpty()) << f.Seam().messages.join(QLatin1Char('\n')).toStdString();
                    EXPECT_TRUE(handler.meldungen.isEmpty()) << handler.meldungen.join(QLatin1Char('\n')).toStdString();
                    meldungen << f.Seam().messages << handler.meldungen;
                }
                std::cout << art.name << ", " << SchnittName(schnitt) << ", " << weg << ", "
                          << testsupport::PgWegName(server.weg) << ": the next write took " << dauer << " ms, "
                          << liegenGeblieben << " session(s) idle in a transaction after it" << std::endl;
                EXPECT_LT(dauer, frist) << "the next write waited for a time-out (" << zeitlimit << " ms)";
                EXPECT_EQ(liegenGeblieben, 0);
                EXPECT_EQ(notiert, 0) << "sessions noted as left behind";
                for (const QString& meldung : meldungen)
                    EXPECT_FALSE(NenntAndereInstallation(meldung)) << meldung.toStdString();
            }
        }
    }
}

class HalbOffen : public ::testing::TestWithParam<PgWeg> {};

// Every kind of write the program makes on a server, cut half-open at its
// first statement after the BEGIN, at one in the middle and at its COMMIT,
// with the path back at once and with the path down until the next write;
// on the server reached directly, and through a pooler in session mode,
// which keeps the server's session for the client gone silent and hands out
// another one to the program's connection made anew.
TEST_P(HalbOffen, EveryWriteCutHalfOpenLeavesNoSessionOfItsOwnAndTheNextWritePassesAtOnce)
{
    PruefeJedeArt({.weg = GetParam(), .einrichtung = PgEinrichtung::Test, .leerlaufMs = 0},
                  {Schnitt::Erstes, Schnitt::Mitte, Schnitt::Commit}, {Weg::Zurueck, Weg::BisZumNaechsten});
}

// The same as an ordinary login role on a database of its own, the view of
// the sessions open to it as the server ships it, and the server's bound at
// the program's minute: the program must end the session its cut COMMIT left
// by itself, as a role that may end only its own sessions, before the next
// write waits for it, on the server reached directly and through the pooler.
TEST_P(HalbOffen, AsAnOrdinaryRoleEveryWriteCutAtItsCommitLeavesNoSessionOfItsOwn)
{
    PruefeJedeArt({.weg = GetParam(), .einrichtung = PgEinrichtung::Gewoehnlich, .leerlaufMs = 0}, {Schnitt::Commit},
                  {Weg::Zurueck, Weg::BisZumNaechsten});
}

INSTANTIATE_TEST_SUITE_P(Wege, HalbOffen, ::testing::Values(PgWeg::Direkt, PgWeg::Pooler),
                         [](const ::testing::TestParamInfo<PgWeg>& info) {
                             return info.param == PgWeg::Pooler ? "Pooler" : "Direkt";
                         });

// The whole program on a server set up as a careful administrator sets it
// up: it opens its database as an ordinary login role on a database of that
// role, the view of the sessions closed to it, and every kind of write cut
// half-open at its COMMIT (its rows locked and written) leaves no session of
// its own once the next write of the same rows is through: the program ends
// it, or the server's own bound on a session idle in its transaction (2 s
// here, far above a loaded machine's pauses inside the program's own
// transactions) does, and the next write stores the work without a wait for
// the lock time-out, ten times that bound.
TEST(GehaerteterServer, EveryWriteCutHalfOpenIsEndedByTheProgramOrWithinTheServersBound)
{
    PruefeJedeArt({.weg = PgWeg::Direkt, .einrichtung = PgEinrichtung::Gehaertet, .leerlaufMs = 2000},
                  {Schnitt::Commit}, {Weg::Zurueck});
}

} // namespace
