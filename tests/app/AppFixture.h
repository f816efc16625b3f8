#pragma once

// The application object's start-up in a sandbox: a fresh HOME (the system
// preferences folder under QStandardPaths' test mode lies in it), a program
// folder of its own with its Resources folder, stand-ins in every hook of a
// window not built here, and a log of the start-up steps and hook calls in
// the order they happened.

#include "app/App.h"
#include "support/Databases.h"
#include "support/ProgramScope.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace apptest {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start-up as main.cpp runs it, on the test program's application: the
    // exit code, and whether the event loop would have been entered (it is
    // left again at once).
    struct Ende {
        int code = -1;
        bool eventLoop = false;
    };
    Ende Starte(const QStringList& argumente = {});
    // Start-up that stops (by a test exception) just before the named step.
    void StarteBis(const QString& schritt);
    // Start-up that goes on to the event loop: false when it quit instead.
    bool StarteGanz(const QStringList& argumente = {});

    // Each SetUp starts with a new folder and a new seam, so that a table's
    // cases can run TearDown and SetUp between them.
    testsupport::ScriptedSeam& Seam() { return programm_->Seam(); }
    QString Home() const { return dir_->filePath(QStringLiteral("home")); }
    QString ProgrammOrdner() const { return dir_->filePath(QStringLiteral("programm")); }
    QString Resourcen() const { return ProgrammOrdner() + QStringLiteral("/Resources"); }
    QString SystemPrefOrdner() const { return Home() + QStringLiteral("/.qttest/config"); }
    QString PrefDatei(const QString& ordner) const;
    QString Datei(const QString& name) const { return dir_->filePath(name); }
    // A preference file naming a local database or a server.
    void SchreibePref(const QString& ordner, qint64 typ, const QString& pfad,
                      const fw::ServerParams& server = fw::ServerParams());
    // A new database file made by the program's own creation code.
    QString NeueDatenbank(const QString& name);
    // A second connection to the database the program has open.
    std::unique_ptr<fw::Connection> ZweiteVerbindung() const;

    std::optional<QTemporaryDir> dir_;
    std::optional<testsupport::ProgramScope> programm_;
    std::unique_ptr<app> app_;
    // Steps ("step: GetPrefOrdner") and hook calls ("start: zeigen",
    // "waehleDB", "semaphore: teste", "semaphore: schreibe", "hauptfenster",
    // "sync: <file>") in order.
    QStringList protokoll_;
    // The stand-in of the "Choose database" window: makes and opens a new
    // database file; it can be replaced.
    std::function<bool()> waehleDB_;
    QString gewaehlteDatenbank_;

private:
    QByteArray altHome_;
    bool hatteHome_ = false;
};

// Reads one setting straight from a database.
QString Einstellung(fw::Connection& db, const QString& feld);

} // namespace apptest
