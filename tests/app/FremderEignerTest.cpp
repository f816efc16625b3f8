// The program on a server database that another role owns, whose search
// path puts operators and functions of the catalog's names before the
// catalog (testsupport::PgEinrichtung::FremderEigner): every operation that
// writes or locks rows acts on exactly its own rows, none of the owner's
// objects is ever called, and the tables lie in the owner's schema "app".
// The unqualified statements both engines share would otherwise run the
// owner's "=", which holds for everything: one entry's deletion would
// delete them all.

#include "db/DBInterface.h"
#include "documents/DateiVerweis.h"
#include "documents/DokuControl.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/database/Transaction.h"
#include "support/ProgramScope.h"
#include "support/Schatten.h"
#include "support/TestZeilen.h"
#include "support/VorschauImport.h"
#include "support/Werkzeuge.h"
#include "sync/SyncIntern.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using testsupport::Datenbank;
using testsupport::Engine;
using testsupport::PgEinrichtung;

// The tables a row of the program lives in, and the columns that name a new
// row (its ID is a new one).
struct Tabelle {
    const char* name;
    QStringList merkmale;
};
const Tabelle Tabellen[] = {
    {"Ersteller", {"Name"}},
    {"Kategorien", {"Wert"}},
    {"Projekte", {"Titel", "Ersteller", "Kategorie1", "Kategorie2"}},
    {"Dokumente", {"Titel"}},
    {"Geloescht", {"LoeschTabelle", "LoeschID"}},
};

class FremderEigner : public ::testing::Test {
protected:
    void SetUp() override
    {
        programm_.emplace(Datenbank::Angelegt, Engine::PostgreSQL, PgEinrichtung::FremderEigner);
        // The test's own look, the catalog first whatever the program does.
        pruefer_ = programm_->Verwaltung();
        pruefer_->SQLExecute(QStringLiteral("set search_path = app"));
        fw::Application::SetUnhandledErrorHandler(
            [this](const std::exception*, const QString& meldung) { fehler_ << meldung; });
    }
    void TearDown() override
    {
        SchliesseFenster();
        if (Projekte* liste = Projekte::IfOpen()) {
            GlobaleDaten::AutoBeenden = false;
            liste->close();
            GlobaleDaten::AutoBeenden = true;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fw::Application::SetUnhandledErrorHandler({});
        pruefer_.reset();
        programm_.reset();
    }

    testsupport::ProgramScope& Programm() { return *programm_; }
    fw::Connection& Pruefer() { return *pruefer_; }
    qint64 Aufrufe() { return testsupport::SchattenAufrufe(*pruefer_); }

    static void SchliesseFenster()
    {
        if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
            e->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The rows every step starts from, the tables emptied first, written by
    // the test's own session:
    //   creators   Carl c1, Anna c2, Bert c3, Dora c4
    //   tree       Alpha N1 (k1) ── Eins N11 (k2) ── Drei N111 (k3)
    //              Beta N2 (k4) ── Eins N21 (k5)
    //   entries    p1 Eins (Carl, Alpha/Eins) ... p6 Sechs
    //   documents  files in a folder that is gone: d1 of p1, d2 of p2 and
    //              d3 of p4 in /fremd/alt/ (d3 in a subfolder), d4 of p3
    //              and d5 of p6 in /fremd/anders/
    void Grunddaten()
    {
        for (const Tabelle& t : Tabellen)
            Pruefer().SQLExecute(QStringLiteral("delete from ") + QLatin1String(t.name));
        const std::pair<const char*, const char*> ersteller[] = {
            {"c1", "Carl"}, {"c2", "Anna"}, {"c3", "Bert"}, {"c4", "Dora"}};
        for (const auto& [id, name] : ersteller)
            testzeilen::Schreibe(Pruefer(), testzeilen::Ersteller{.id = id, .name = name});
        struct K {
            const char *id, *nummer, *mutter;
            int ebene;
            const char* wert;
        };
        const K baum[] = {{"k1", "N1", "Top", 1, "Alpha"},
                          {"k2", "N11", "N1", 2, "Eins"},
                          {"k3", "N111", "N11", 3, "Drei"},
                          {"k4", "N2", "Top", 1, "Beta"},
                          {"k5", "N21", "N2", 2, "Eins"}};
        for (const K& k : baum)
            testzeilen::Schreibe(
                Pruefer(),
                testzeilen::Kategorie{
                    .id = k.id, .nummer = k.nummer, .motherNummer = k.mutter, .ebene = k.ebene, .wert = k.wert});
        const char* titel[] = {"Eins", "Zwei", "Drei", "Vier", "Fuenf", "Sechs"};
        for (int i = 0; i < 6; ++i)
            testzeilen::Schreibe(Pruefer(),
                                 testzeilen::Eintrag{.id = QStringLiteral("p%1").arg(i + 1),
                                                     .art = 1,
                                                     .ersteller = QStringLiteral("c%1").arg(i % 4 + 1),
                                                     .erstellt = QDateTime(QDate(2020, 1, i + 1), QTime(12, 0)),
                                                     .implementiert = testzeilen::KeinDatum(),
                                                     .dokumentiert = testzeilen::KeinDatum(),
                                                     .getestet = testzeilen::KeinDatum(),
                                                     .freigegeben = testzeilen::KeinDatum(),
                                                     .kategorie = testzeilen::Pfad({"N1", "N11"}),
                                                     .titel = titel[i]});
        struct D {
            const char *id, *mutter, *pfad;
        };
        const D dokumente[] = {{"d1", "p1", "/fremd/alt/x.pdf"},
                               {"d2", "p2", "/fremd/alt/y.pdf"},
                               {"d3", "p4", "/fremd/alt/unter/z.pdf"},
                               {"d4", "p3", "/fremd/anders/w.pdf"},
                               {"d5", "p6", "/fremd/anders/v.pdf"}};
        for (const auto& [id, mutter, pfad] : dokumente) {
            const DateiVerweis datei = DateiVerweis::AusPfad(QString::fromLatin1(pfad));
            testzeilen::Schreibe(Pruefer(), testzeilen::Dokument{.id = id,
                                                                 .art = 2,
                                                                 .motherID = mutter,
                                                                 .titel = datei.Name,
                                                                 .dateiPfadAbs = datei.NativerPfad,
                                                                 .dateiPfadShell = datei.ShellPfad});
        }
    }

    // A row: all its columns, and what names it when it is new.
    struct Zeile {
        QStringList spalten;
        QString merkmal;
    };
    // Every row of the tables by "table ID".
    QMap<QString, Zeile> Stand()
    {
        QMap<QString, Zeile> stand;
        for (const Tabelle& t : Tabellen) {
            for (fw::RowSet rs = Pruefer().SQLSelect(QStringLiteral("select * from ") + QLatin1String(t.name));
                 !rs.IsEOF(); rs.MoveNext()) {
                Zeile zeile;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    zeile.spalten << rs.Text(rs.ColumnName(i));
                zeile.merkmal = QLatin1String(t.name);
                for (const QString& merkmal : t.merkmale)
                    zeile.merkmal += QLatin1Char(' ') + rs.Text(merkmal);
                stand.insert(QLatin1String(t.name) + QLatin1Char(' ') + rs.Text(QStringLiteral("ID")), zeile);
            }
        }
        return stand;
    }

    // What changed between two states: "- table ID" for a row gone,
    // "~ table ID" for a row changed, "+ table" with the columns that name
    // it for a new row.
    static QStringList Aenderung(const QMap<QString, Zeile>& vorher, const QMap<QString, Zeile>& nachher)
    {
        QStringList aenderung;
        for (auto it = vorher.begin(); it != vorher.end(); ++it) {
            if (!nachher.contains(it.key()))
                aenderung << QStringLiteral("- ") + it.key();
            else if (nachher.value(it.key()).spalten != it->spalten)
                aenderung << QStringLiteral("~ ") + it.key();
        }
        for (auto it = nachher.begin(); it != nachher.end(); ++it) {
            if (!vorher.contains(it.key()))
                aenderung << QStringLiteral("+ ") + it->merkmal;
        }
        aenderung.sort();
        return aenderung;
    }

    // The IDs of the table's rows that another session finds locked.
    QStringList Gesperrt(const char* tabelle)
    {
        QStringList gesperrt;
        for (fw::RowSet rs = Pruefer().SQLSelect(QStringLiteral("select ID from %1 order by ID").arg(tabelle));
             !rs.IsEOF(); rs.MoveNext()) {
            const QString id = rs.Text(QStringLiteral("ID"));
            try {
                Pruefer().SQLSelect(QStringLiteral("select ID from %1 where ID = ? for update nowait").arg(tabelle),
                                    {id});
            } catch (const fw::DatabaseError&) {
                gesperrt << id;
            }
        }
        return gesperrt;
    }

    // Texts one a line, as a failure shows them.
    static std::string Zeilen(const QStringList& texte) { return texte.join(QLatin1Char('\n')).toStdString(); }

    // The main list with the entries chosen, as the user marks them.
    static Projekte& ListeMit(const QStringList& ids)
    {
        Projekte& liste = Projekte::Instance();
        liste.Aktualisiere();
        fw::ListBox* zeilen = liste.Hauptliste();
        for (int i = 0; i < zeilen->ListCount(); ++i)
            zeilen->SetSelected(i, ids.contains(liste.GetID(i)));
        return liste;
    }

    // An import of preview rows as the import dialogs run it: the checks,
    // then the import.
    static void Importiere(const QList<QStringList>& zeilen)
    {
        testsupport::VorschauImport dialog;
        dialog.SetzeProjekte(dialog.Liste());
        for (const QStringList& zeile : zeilen)
            dialog.Liste().AddRow(zeile);
        ASSERT_TRUE(dialog.PruefeVorschau());
        dialog.ImportiereVorschau();
    }
    static QStringList ImportZeile(const char* titel, const char* ersteller, const char* ebene1, const char* ebene2)
    {
        QStringList z(14);
        z[0] = QLatin1String(ebene1);
        z[1] = QLatin1String(ebene2);
        z[5] = QStringLiteral("Error");
        z[6] = QLatin1String(ersteller);
        z[12] = QLatin1String(titel);
        return z;
    }

    std::optional<testsupport::ProgramScope> programm_;
    std::unique_ptr<fw::Connection> pruefer_;
    QStringList fehler_;
};

TEST_F(FremderEigner, EveryOperationActsOnExactlyItsRowsAndNeverCallsTheOwnersObjects)
{
    // Made by the program's creation code in the owner's schema named
    // first, and found there.
    EXPECT_EQ(Aufrufe(), 0);
    QStringList tabellen;
    for (fw::RowSet rs = Pruefer().SQLSelect(
             QStringLiteral("select schemaname || '.' || tablename as t from pg_tables where schemaname not in "
                            "('pg_catalog', 'information_schema') order by 1"));
         !rs.IsEOF(); rs.MoveNext())
        tabellen << rs.Text(QStringLiteral("t"));
    EXPECT_EQ(Zeilen(tabellen), Zeilen({"app.dokumente", "app.eingearbeitet", "app.ersteller", "app.geloescht",
                                        "app.kategorien", "app.projekte", "app.voreinstellung"}));
    EXPECT_TRUE(Programm().Db().TableNames().contains(QStringLiteral("projekte")));

    const QString neuerOrdner = QDir(Programm().Ordner()).filePath(QStringLiteral("neu/"));
    ASSERT_TRUE(QDir().mkpath(neuerOrdner));
    QFile neu(neuerOrdner + QStringLiteral("x.pdf"));
    ASSERT_TRUE(neu.open(QIODevice::WriteOnly));
    neu.close();

    struct Schritt {
        const char* name;
        std::function<void()> arbeit;
        QStringList aenderung;
    };
    const Schritt schritte[] = {
        {"a phone's SetGeloescht",
         [] {
             Synchronisieren::intern::Synchronisiere(
                 "<SetGeloescht>2025-03-01 00:00:00 +0000<Spalte>p2<Spalte>Projekte</SetGeloescht>");
         },
         {"+ Geloescht Projekte p2", "- Projekte p2"}},
        {"a phone's SetErsteller",
         [] {
             Synchronisieren::intern::Synchronisiere(
                 "<SetErsteller>c2<Spalte>Anne<Spalte>2025-03-01 00:00:00 +0000</SetErsteller>");
         },
         {"~ Ersteller c2"}},
        {"the editor's save of a change",
         [] {
             ProjektBearbeiten::Aendern(QStringLiteral("p3"), 0);
             ProjektBearbeiten& e = *ProjektBearbeiten::IfOpen();
             e.Titel()->setText(QStringLiteral("Drei neu"));
             e.OK()->click();
         },
         {"~ Projekte p3"}},
        {"the main list's Copy",
         [] { ListeMit({QStringLiteral("p1")}).Kopieren()->click(); },
         {"+ Dokumente x.pdf", "+ Projekte Eins c1 N1 N11"}},
        {"the main list's Set status",
         [] { ListeMit({QStringLiteral("p5")}).DatumSetzen()->ChooseMenuRow(4); },
         {"~ Projekte p5"}},
        {"the main list's Delete",
         [this] {
             Programm().Seam().cautionAnswers << fw::CautionAnswer::Action;
             ListeMit({QStringLiteral("p6")}).Loeschen()->click();
         },
         {"+ Geloescht Projekte p6", "- Dokumente d5", "- Projekte p6"}},
        {"the import of rows",
         [] {
             Importiere(
                 {ImportZeile("Neu eins", "Bert", "Beta", "Eins"), ImportZeile("Neu zwei", "Dora", "Alpha", "")});
         },
         {"+ Projekte Neu eins c3 N2 N21", "+ Projekte Neu zwei c4 N1 Top"}},
        {"the documents' folder change",
         [this, neuerOrdner] {
             ProjektBearbeiten::Aendern(QStringLiteral("p1"), 0);
             DokuControl& dokumente = *ProjektBearbeiten::IfOpen()->Dokumente();
             dokumente.HauptListe()->SetListIndex(0); // d1, whose file is gone
             Programm().Seam().cautionAnswers << fw::CautionAnswer::Action << fw::CautionAnswer::Action;
             Programm().Seam().fileAnswers << neuerOrdner + QStringLiteral("x.pdf");
             dokumente.Oeffnen()->click();
         },
         {"~ Dokumente d1", "~ Dokumente d2", "~ Dokumente d3"}},
    };
    for (const Schritt& schritt : schritte) {
        SCOPED_TRACE(schritt.name);
        Grunddaten();
        const QMap<QString, Zeile> vorher = Stand();
        const qint64 aufrufe = Aufrufe();
        Programm().Seam().messages.clear();
        schritt.arbeit();
        SchliesseFenster();
        EXPECT_EQ(Zeilen(Aenderung(vorher, Stand())), Zeilen(schritt.aenderung));
        EXPECT_EQ(Aufrufe(), aufrufe) << "the owner's objects were called";
        EXPECT_EQ(Zeilen(fehler_), "");
        EXPECT_EQ(Zeilen(Programm().Seam().messages), "");
        EXPECT_FALSE(Programm().Db().InTransaction());
        fehler_.clear();
    }
    struct Sperre {
        const char* name;
        std::function<void()> sperre;
        const char* tabelle;
        QStringList gesperrt;
    };
    const Sperre sperren[] = {
        {"rows by ID",
         [] {
             DBInterface::DBSperreZeilen(QStringLiteral("Ersteller"), {QStringLiteral("c3"), QStringLiteral("c1")});
         },
         "Ersteller",
         {"c1", "c3"}},
        {"a category's subtree",
         [] { DBInterface::DBSperreKategorieBaum(QStringLiteral("N1")); },
         "Kategorien",
         {"k1", "k2", "k3"}},
        {"a whole table",
         [] { DBInterface::DBSperreTabelle(QStringLiteral("Projekte")); },
         "Projekte",
         {"p1", "p2", "p3", "p4", "p5", "p6"}},
    };
    Grunddaten();
    for (const Sperre& s : sperren) {
        SCOPED_TRACE(s.name);
        const qint64 aufrufe = Aufrufe();
        fw::Transaction transaktion(Programm().Db());
        s.sperre();
        EXPECT_EQ(Zeilen(Gesperrt(s.tabelle)), Zeilen(s.gesperrt));
        EXPECT_EQ(Aufrufe(), aufrufe) << "the owner's objects were called";
    }
    EXPECT_EQ(Aufrufe(), 0);
}

// The README's commands for the server's administrator are those the
// NachAnleitung set-ups run in psql, word for word.
TEST(NachAnleitung, TheSetUpsRunTheReadmesCommandsWordForWord)
{
    QFile readme(QStringLiteral(ZOLVO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << readme.errorString().toStdString();
    const QString block = QStringLiteral("```\n") +
                          testsupport::Anleitung(QStringLiteral("zolvo"), QStringLiteral("fehler")) +
                          QStringLiteral("```\n");
    EXPECT_TRUE(QString::fromUtf8(readme.readAll()).contains(block))
        << "the README does not give these lines as one block:\n"
        << block.toStdString();
}

// The README's advice to the server's administrator, followed word for word
// on the servers it must hold on (PgEinrichtung::NachAnleitung and the two
// beside it): the program's role keeps its tables in a schema of its own
// (moved there from public where they stood) and has its own search path in
// that database, naming that schema alone. Another role's = for varchar in
// public, which the server's default path would choose over the catalog's
// for the program's own statements, and its format(text, name), which the
// administrator's own look at the tables would call, are then never called:
// the program finds its twenty entries, one deletion deletes one of them,
// and the role keeps its password.
TEST(NachAnleitung, NothingAnotherRolePutInPublicIsCalledAndOneDeletionDeletesOneEntry)
{
    struct Fall {
        const char* name;
        PgEinrichtung einrichtung;
        Datenbank datenbank; // Vorhanden: the set-up made the tables and the entries in public
    };
    const Fall faelle[] = {
        {"another role owns the database", PgEinrichtung::NachAnleitung, Datenbank::Angelegt},
        {"the role owns the database, public with the rights of servers before 15",
         PgEinrichtung::NachAnleitungAlteRechte, Datenbank::Vorhanden},
        {"the database handed to the role with OWNER TO", PgEinrichtung::NachAnleitungUebergeben, Datenbank::Angelegt},
    };
    const auto pruefe = [](const Fall& fall) {
        testsupport::ProgramScope programm(fall.datenbank, Engine::PostgreSQL, fall.einrichtung);
        testsupport::UnbehandelteFehler fehler;
        // The main list goes before the program's scope, however the case ends.
        struct ListeZu {
            ~ListeZu()
            {
                if (Projekte* liste = Projekte::IfOpen()) {
                    GlobaleDaten::AutoBeenden = false;
                    liste->close();
                    GlobaleDaten::AutoBeenden = true;
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        } listeZu;
        const fw::ServerParams rolle = dynamic_cast<fw::PostgreSQLConnection&>(programm.Db()).Server();
        const auto pruefer = programm.Verwaltung();
        // The role's name is the test's own, made of digits and letters.
        pruefer->SQLExecute(QStringLiteral("set search_path = %1").arg(rolle.user));
        EXPECT_EQ(testsupport::AnleitungAufrufe(*pruefer), 0)
            << "the set-up or the program's opening called the other role's objects";
        const auto zahl = [&](const char* select) {
            return pruefer->SQLSelect(QString::fromLatin1(select), {rolle.user}).Value(0).toInt();
        };
        EXPECT_EQ(zahl("select count(*) from pg_catalog.pg_tables where schemaname = ? and tablename = 'projekte'"), 1)
            << "the program's tables stand in its role's schema";
        // Tables, their indexes and keys, and anything else of the role's.
        EXPECT_EQ(zahl("select count(*) from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = "
                       "c.relnamespace where n.nspname = 'public' and pg_catalog.pg_get_userbyid(c.relowner) = ?"),
                  0)
            << "the role's are left in public";

        // The role's setting is not the other role's to change.
        pruefer->SQLExecute(QStringLiteral("set role %1").arg(programm.ServerDatenbank().AndereRolle()));
        EXPECT_THROW(pruefer->SQLExecute(QStringLiteral("alter role %1 in database %2 set search_path = public")
                                             .arg(rolle.user, rolle.database)),
                     fw::DatabaseError);
        pruefer->SQLExecute(QStringLiteral("reset role"));

        // The server's default path would run the other role's operator in
        // the program's own deletion.
        {
            fw::PostgreSQLConnection alsRolle(rolle);
            ASSERT_TRUE(alsRolle.Connect()) << alsRolle.ErrorMessage().toStdString();
            alsRolle.SQLExecute(QStringLiteral("set search_path = \"$user\", public"));
            // A view of the comparison the deletion makes, which the server
            // notes as depending on the operator it chose; nothing is called.
            alsRolle.SQLExecute(
                QStringLiteral("create temporary view probe as select id = 'p01' as gleich from projekte"));
            const fw::RowSet gewaehlt = alsRolle.SQLSelect(QStringLiteral(
                "select count(*) from pg_catalog.pg_depend d join pg_catalog.pg_rewrite r on r.oid = d.objid "
                "where r.ev_class = 'pg_temp.probe'::pg_catalog.regclass "
                "and d.refclassid = 'pg_catalog.pg_operator'::pg_catalog.regclass "
                "and d.refobjid = 'public.=(varchar, varchar)'::pg_catalog.regoperator"));
            ASSERT_EQ(gewaehlt.Value(0).toInt(), 1)
                << "the server's default path would not choose the other role's operator: the test shows nothing";
        }

        if (fall.datenbank != Datenbank::Vorhanden)
            testsupport::ZwanzigEintraege(*pruefer);
        QStringList ids;
        for (int i = 1; i <= 20; ++i)
            ids << QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
        const auto passwort = [&] {
            return pruefer
                ->SQLSelect(QStringLiteral("select rolpassword from pg_catalog.pg_authid where rolname = ?"),
                            {rolle.user})
                .Text(QStringLiteral("rolpassword"));
        };
        const QString passwortVorher = passwort();

        // The main list's Delete, the entry chosen as the user marks it.
        Projekte& liste = Projekte::Instance();
        liste.Aktualisiere();
        fw::ListBox* zeilen = liste.Hauptliste();
        QStringList gezeigt;
        for (int i = 0; i < zeilen->ListCount(); ++i) {
            gezeigt << liste.GetID(i);
            zeilen->SetSelected(i, liste.GetID(i) == QLatin1String("p07"));
        }
        gezeigt.sort();
        EXPECT_EQ(gezeigt.join(QLatin1Char(' ')).toStdString(), ids.join(QLatin1Char(' ')).toStdString())
            << "the entries the main list shows";
        programm.Seam().cautionAnswers << fw::CautionAnswer::Action;
        liste.Loeschen()->click();

        QStringList bleiben;
        for (fw::RowSet rs = pruefer->SQLSelect(QStringLiteral("select id from projekte order by id")); !rs.IsEOF();
             rs.MoveNext())
            bleiben << rs.Text(QStringLiteral("id"));
        ids.removeOne(QStringLiteral("p07"));
        EXPECT_EQ(bleiben.join(QLatin1Char(' ')).toStdString(), ids.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(testsupport::AnleitungAufrufe(*pruefer), 0) << "the other role's objects were called";
        EXPECT_EQ(passwort(), passwortVorher) << "the role's password was changed";
        fw::PostgreSQLConnection wieder(rolle);
        EXPECT_TRUE(wieder.Connect()) << "the role's password no longer lets it in: "
                                      << wieder.ErrorMessage().toStdString();
        EXPECT_TRUE(programm.Seam().messages.isEmpty()) << programm.Seam().messages.join(u'\n').toStdString();
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join(u'\n').toStdString();
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        try {
            pruefe(fall);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

} // namespace
