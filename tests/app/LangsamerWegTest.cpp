// Every kind of write that carries one large value, made through the whole
// program on a path so slow that the value takes twice the server's bound on
// a transaction left idle (and twice the program's own ceiling on silence
// that the test sets) to arrive: a pasted log, a styled text with pictures, on a home
// uplink or a VPN. The work is still in progress, and no bound may end it:
// each write is stored once, the program tells nothing but what it stored,
// and the server never waits inside the write's transaction for the path to
// carry more than it carries in a fraction of its bound.

#include "SchreibFall.h"
#include "db/DBSchema.h"
#include "db_admin/KopiereDBServer.h"
#include "foundation/FileTypes.h"
#include "support/ImportStamm.h"
#include "support/OeffnenFixture.h"
#include "support/PgProxy.h"
#include "support/Werkzeuge.h"
#include "sync/Synchronisieren.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using schreibfall::Fall;
using testsupport::Datenbank;
using testsupport::Engine;

constexpr qint64 Rate = 100 * 1024;
// The server's bound on a transaction left idle: far above the pauses a
// loaded machine makes between two statements of the program (an idle one's
// are a few milliseconds, ones of 0.5 s were seen beside eight busy
// processes), so that it ends only a program that waits for the path.
constexpr std::chrono::milliseconds Grenze = 2000ms;
// Twice the server's bound on the path, and twice the program's ceiling on
// silence that the test sets.
constexpr qsizetype Laenge = 2 * Rate * std::max(Grenze, testsupport::KurzeStille).count() / 1000;

// Words of 79 letters, as a pasted log has lines: the editor lays out a
// value of one word of this length far more slowly than the path carries it.
QString Gross(char zeichen)
{
    QString wert(Laenge, QLatin1Char(zeichen));
    for (qsizetype stelle = 79; stelle < Laenge; stelle += 80)
        wert[stelle] = QLatin1Char(' ');
    return wert;
}

// A kind of write: the rows and the window it is made in, the write itself,
// and whether it stored its value once. Set status and Delete carry no
// value up: the entry's large text must not come down inside their
// transaction either.
struct Art {
    const char* name;
    std::function<void(Fall&)> vorbereiten;
    std::function<void(Fall&)> schreiben;
    std::function<bool(Fall&)> gespeichert;
    bool traegt = true;
};

// How many entries hold the large value of this letter in their plain text.
qint64 MitWert(Fall& f, char zeichen)
{
    return f.Zahl(QStringLiteral("select count(*) from Projekte where Textfeld = ?"), {Gross(zeichen)});
}

void Eintrag(Fall& f, const QString& id, const QString& textfeld)
{
    f.Eintrag(id, QStringLiteral("vorher"));
    f.Db().SQLExecute(QStringLiteral("update Projekte set Textfeld = ? where ID = ?"), {textfeld, id});
}

std::vector<Art> Arten()
{
    std::vector<Art> arten;
    arten.push_back(Art{"the editor's new entry",
                        [](Fall&) {
                            ProjektBearbeiten::Einfuegen({0, 0, 0, 0, 0, 0, 0});
                            ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
                            ASSERT_TRUE(e);
                            e->Titel()->setText(QStringLiteral("gross"));
                            e->TextFeld()->SetText(Gross('a'));
                        },
                        [](Fall&) { ProjektBearbeiten::IfOpen()->OK()->click(); },
                        [](Fall& f) { return !ProjektBearbeiten::IfOpen() && MitWert(f, 'a') == 1; }});
    arten.push_back(
        Art{"the editor's change of the entry",
            [](Fall& f) {
                Eintrag(f, QStringLiteral("P1"), Gross('a'));
                f.liste = {QStringLiteral("P1")};
                ProjektBearbeiten::Aendern(QStringLiteral("P1"), 0);
                ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
                ASSERT_TRUE(e);
                e->TextFeld()->SetText(Gross('b'));
            },
            [](Fall&) { ProjektBearbeiten::IfOpen()->OK()->click(); },
            [](Fall& f) { return !ProjektBearbeiten::IfOpen() && MitWert(f, 'b') == 1 && MitWert(f, 'a') == 0; }});
    arten.push_back(Art{"the main list's Copy",
                        [](Fall& f) {
                            Eintrag(f, QStringLiteral("quelle"), Gross('c'));
                            Projekte::Instance();
                        },
                        [](Fall& f) {
                            f.Waehle({QStringLiteral("quelle")});
                            Projekte::Instance().Kopieren()->click();
                        },
                        [](Fall& f) { return MitWert(f, 'c') == 2; }});
    arten.push_back(Art{"the import of an exchange file",
                        [](Fall& f) {
                            Eintrag(f, QStringLiteral("Z1"), Gross('d'));
                            f.Seam().fileAnswers << f.Pfad(QStringLiteral("voll.zvx"));
                            Synchronisieren::SyncExport(true);
                            f.Db().SQLExecute(QStringLiteral("delete from Projekte"));
                        },
                        [](Fall& f) {
                            f.Seam().cautionAnswers << fw::CautionAnswer::Action;
                            Synchronisieren::SyncImport(f.Pfad(QStringLiteral("voll.zvx")));
                        },
                        [](Fall& f) { return MitWert(f, 'd') == 1; }});
    const auto telefon = [](bool aendern) {
        return Art{aendern ? "the phone's change of an entry" : "the phone's new entry",
                   [aendern](Fall& f) {
                       if (aendern)
                           Eintrag(f, QStringLiteral("telefon"), Gross('d'));
                   },
                   [](Fall& f) {
                       f.Befehl(QStringLiteral("SetProjekte"),
                                {QStringList({"telefon", "1", "E1", "2024-03-05 10:11:12 +0000",
                                              "1970-01-01 00:00:00 +0000", "1970-01-01 00:00:00 +0000",
                                              "1970-01-01 00:00:00 +0000", "1970-01-01 00:00:00 +0000", "", "", "", "",
                                              "", Gross('e'), "vom Telefon", "2030-03-09 00:00:00 +0000"})
                                     .join(QStringLiteral("<Spalte>"))});
                   },
                   [](Fall& f) {
                       return f.antwort == QLatin1String("<ZVX><SetProjekteOK></ZVX>") && MitWert(f, 'e') == 1 &&
                              MitWert(f, 'd') == 0;
                   }};
    };
    arten.push_back(telefon(false));
    arten.push_back(telefon(true));
    arten.push_back(Art{"the phone's SetAktualisieren, the main list showing an entry of a large value",
                        [](Fall& f) {
                            Eintrag(f, QStringLiteral("gezeigt"), Gross('j'));
                            Projekte::Instance();
                        },
                        [](Fall& f) { f.Befehl(QStringLiteral("SetAktualisieren"), {}); },
                        [](Fall& f) { return f.antwort == QLatin1String("<ZVX><SetAktualisierenOK></ZVX>"); }});
    arten.push_back(
        Art{"the main list's Set status",
            [](Fall& f) {
                Eintrag(f, QStringLiteral("status"), Gross('h'));
                Projekte::Instance();
            },
            [](Fall& f) {
                f.Waehle({QStringLiteral("status")});
                Projekte::Instance().DatumSetzen()->ChooseMenuRow(4);
            },
            [](Fall& f) {
                return f.Zahl(QStringLiteral("select count(*) from Projekte where Freigegeben > '2000-01-01'")) == 1;
            },
            false});
    arten.push_back(Art{"the main list's Delete",
                        [](Fall& f) {
                            Eintrag(f, QStringLiteral("weg"), Gross('i'));
                            Projekte::Instance();
                        },
                        [](Fall& f) {
                            f.Waehle({QStringLiteral("weg")});
                            f.Seam().cautionAnswers << fw::CautionAnswer::Action;
                            Projekte::Instance().Loeschen()->click();
                        },
                        [](Fall& f) { return MitWert(f, 'i') == 0; }, false});
    // An imported text holds at most 1,000 characters: the rows carry two
    // seconds of the path together.
    arten.push_back(Art{"the import of rows",
                        [](Fall& f) {
                            testsupport::LegeImportStammAn(f.Db());
                            f.import = std::make_unique<testsupport::VorschauImport>();
                            f.import->SetzeProjekte(f.import->Liste());
                            QStringList zeile = testsupport::GueltigeImportZeile(QStringLiteral("gross"));
                            zeile[13] = QString(1000, QLatin1Char('f'));
                            for (qsizetype n = 0; n < Laenge / 1000; ++n)
                                f.import->Liste().AddRow(zeile);
                            ASSERT_TRUE(f.import->PruefeVorschau());
                        },
                        [](Fall& f) { f.import->ImportiereVorschau(); },
                        [](Fall& f) {
                            return f.import->IsClosed() &&
                                   f.Zahl(QStringLiteral("select count(*) from Projekte where Titel = 'gross'")) ==
                                       Laenge / 1000;
                        }});
    arten.push_back(Art{"the copy of a file to the server",
                        [](Fall& f) {
                            const QString datei = oeffnentest::NeueDatenbank(f.Pfad(QStringLiteral("Quelle.rsd")));
                            fw::SQLiteConnection c(datei);
                            ASSERT_TRUE(c.Connect());
                            testzeilen::Schreibe(c, testzeilen::Eintrag{.id = QStringLiteral("aus-datei"),
                                                                        .art = 1,
                                                                        .titel = QStringLiteral("aus der Datei"),
                                                                        .textfeld = Gross('g')});
                            GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
                            GlobaleDaten::DatenbankPfad = datei;
                        },
                        [](Fall&) { KopiereDBServer::Instance().OK()->click(); },
                        [](Fall& f) { return MitWert(f, 'g') == 1; }});
    return arten;
}

// One kind of write a test: each runs for several seconds, and the test
// program's shares run them side by side.
class LangsamerWeg : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LangsamerWeg, EveryWriteOfALargeValueIsStoredOnce)
{
    const fw::ServerTimeouts zeiten{.connectSeconds = 5,
                                    .shortIdleMilliseconds = int(Grenze.count()),
                                    .silenceMilliseconds = testsupport::KurzeStilleMs,
                                    .serverIdleInTransactionMilliseconds = int(Grenze.count())};
    const std::vector<Art> arten = Arten();
    ASSERT_LT(GetParam(), arten.size());
    const Art& art = arten[GetParam()];
    testsupport::ProgramScope programm(Datenbank::Angelegt, Engine::PostgreSQL);
    programm.SetzeJetzt(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
    FileTypes::_Initialize(); // as the program does at start
    Fall f(programm);
    art.vorbereiten(f);
    if (::testing::Test::HasFatalFailure())
        return;
    testsupport::UnbehandelteFehler handler;
    const auto beginn = std::chrono::steady_clock::now();
    {
        testsupport::ProgrammUeberRelais relais(zeiten);
        relais.Relais().Forme({.bytesProSekunde = Rate});
        relais.Relais().PausenZuruecksetzen();
        testsupport::ImProgramm([&] { art.schreiben(f); });
        const auto dauer =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - beginn);
        std::cout << art.name << ": " << dauer.count() << " ms, the server's longest wait inside its transaction "
                  << relais.Relais().LaengstePause().count() << " ms, the most it waited for on the path "
                  << relais.Relais().GroessteFracht() << " bytes" << std::endl;
        if (art.traegt) {
            EXPECT_GT(dauer, Grenze * 3 / 2) << "the path was slow";
        }
        EXPECT_TRUE(testsupport::WartetNichtAufDenWeg(relais.Relais(), Rate, Grenze));
    }
    EXPECT_TRUE(art.gespeichert(f));
    EXPECT_TRUE(f.Seam().messages.isEmpty()) << f.Seam().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(handler.meldungen.isEmpty()) << handler.meldungen.join(QLatin1Char('\n')).toStdString();
}

// The kind's name as the test's: its words run together, each capitalised.
std::string ArtName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name;
    bool gross = true;
    for (const char zeichen : std::string(Arten().at(info.param).name)) {
        if (std::isalnum(static_cast<unsigned char>(zeichen)) == 0) {
            gross = zeichen != '\'';
            continue;
        }
        name += gross ? char(std::toupper(static_cast<unsigned char>(zeichen))) : zeichen;
        gross = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(, LangsamerWeg, ::testing::Range(std::size_t{0}, Arten().size()), ArtName);

} // namespace
