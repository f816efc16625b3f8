// A window's save told through Rueckmeldung::Fuehre when its unit of work fails
// on the database file itself.

#include "ui_common/Rueckmeldung.h"

#include "db/DBInterface.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Application.h"
#include "platform/database/Database.h"
#include "support/ProgramScope.h"
#include "support/Werkzeuge.h"

#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Overwrites the first page of the table in the open database file, as a
// failing disk or another program may leave it, and opens the file anew.
void Beschaedige(fw::Connection& db, const QString& datei, const QString& tabelle)
{
    const qint64 seite = db.SQLSelect(QStringLiteral("pragma page_size")).Value(0).toLongLong();
    const qint64 wurzel = db.SQLSelect(QStringLiteral("select rootpage from sqlite_master where name = ?"), {tabelle})
                              .Value(0)
                              .toLongLong();
    db.Close();
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((wurzel - 1) * seite));
    f.write(QByteArray(int(seite), '\xA5'));
    f.close();
    ASSERT_TRUE(db.Connect());
}

// A unit of work that fails on a damaged file, or on a file another program
// holds past the wait (SQLite's busy code), is no save that did not store:
// Fuehre tells nothing in the window's words, runs no refresh, and hands the
// error on to the program's own handling, which the event loop reaches (a
// damaged file to the handler that names the file, a busy one to the
// unhandled-error handler, whose busy check ends the program).
TEST(Rueckmeldung, AFileDamagedOrHeldElsewhereGoesToTheProgramsHandlingNotToTheWordsOfWorkNotStored)
{
    struct Fall {
        const char* name;
        // Spoils the file; what it returns holds it while the save runs.
        std::function<std::unique_ptr<fw::Connection>(testsupport::ProgramScope&, const QString& datei)> verderbe;
        QString behandelt;
    };
    const Fall faelle[] = {
        {"a damaged file",
         [](testsupport::ProgramScope& programm, const QString& datei) {
             Beschaedige(programm.Db(), datei, QStringLiteral("Projekte"));
             return std::unique_ptr<fw::Connection>();
         },
         QStringLiteral("damaged")},
        {"a file another program holds",
         [](testsupport::ProgramScope& programm, const QString&) {
             auto andere = programm.ZweiteVerbindung();
             andere->Begin();
             andere->SQLExecute(QStringLiteral("delete from Ersteller"));
             return andere;
         },
         QStringLiteral("busy")},
    };
    QStringList behandelt;
    fw::Application::SetDatabaseDamageHandler(
        [&](const fw::DatabaseError& e) { behandelt << (e.IsDamage() ? QStringLiteral("damaged") : e.Message()); });
    fw::Application::SetUnhandledErrorHandler([&](const std::exception* e, const QString& meldung) {
        const auto* fehler = dynamic_cast<const fw::DatabaseError*>(e);
        behandelt << (fehler && fehler->IsBusy() ? QStringLiteral("busy") : meldung);
    });
    const auto zurueck = qScopeGuard([] {
        fw::Application::SetDatabaseDamageHandler(nullptr);
        fw::Application::SetUnhandledErrorHandler(nullptr);
    });
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        testsupport::ProgramScope programm(testsupport::Datenbank::Angelegt);
        programm.Db().SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values ('P1', 'eins')"));
        const auto* datei = dynamic_cast<const fw::SQLiteConnection*>(GlobaleDaten::Datenbank.get());
        ASSERT_TRUE(datei);
        const auto halter = fall.verderbe(programm, datei->Path());
        behandelt.clear();
        bool aufgefrischt = false;
        testsupport::ImProgramm([&] {
            Rueckmeldung::Fuehre([] { DBInterface::DBLoescheProjekte({QStringLiteral("P1")}); },
                                 QStringLiteral("Not deleted."), QStringLiteral("Maybe deleted."),
                                 [&] { aufgefrischt = true; });
        });
        EXPECT_EQ(behandelt, QStringList{fall.behandelt});
        EXPECT_EQ(programm.Seam().messages, QStringList());
        EXPECT_FALSE(aufgefrischt);
        if (halter)
            halter->Rollback();
    }
}

} // namespace
