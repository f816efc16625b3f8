#pragma once

// Two installations that share one database file: a share with a semaphore
// folder and a server database folder, and for each installation a
// preferences folder, a local database file and a machine identification,
// all in one temporary folder. One installation runs at a time: Werde() makes
// it the running one (its preferences folder, its machine). The program's
// test scope holds the rest: the clock is fixed, the scripted seam answers
// the dialogs and records the commands, and the debug log's lines are
// collected.

#include "db_admin/ServerSemaphore.h"
#include "support/ProgramScope.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace semaphortest {

struct Installation {
    QString name;     // the user name in its settings file
    QString maschine; // its machine identification
    QString prefOrdner;
    QString datenbank; // its local database file
};

class SemaphorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    QString Pfad(const QString& relativ) const { return dir_.filePath(relativ); }
    QString SemaOrdner() const { return Pfad(QStringLiteral("share/sema")); }
    QString ServerOrdner() const { return Pfad(QStringLiteral("share/db")); }
    QString SemaDatei() const; // "Zolvo.sem" in the semaphore folder
    QString Kopie() const;     // the shared copy of the database file

    // Makes the installation the running one.
    void Werde(const Installation& inst);
    // Sharing on, both folders, mount and eject commands, the installation's
    // user name, no notice of the last user.
    ServerSemaphore::Einstellungen Standard(const Installation& inst) const;
    // Writes the running installation's settings file.
    void SchreibeEinstellungen(const ServerSemaphore::Einstellungen& werte);
    // Writes "Zolvo.sem" as another machine would.
    void SchreibeSemaphor(qint64 zeit, const QString& maschine, const QString& inBenutzung,
                          const QString& userName = QStringLiteral("Bert"));
    // The start check and the quit-time write; true when the start ended in a
    // forced quit.
    bool Starte();
    void Beende();

    // The installation works on its database: adds an entry with the title,
    // at the clock's now. The titles of its entries, in title order.
    void Arbeite(const Installation& inst, const QString& titel);
    QStringList Titel(const Installation& inst);

    void Spaeter(qint64 sekunden);
    // The next case of a table starts as a new run: no quit, nothing shown
    // or logged yet.
    void NaechsterFall();

    testsupport::ScriptedSeam& Seam() { return programm_.Seam(); }
    const QStringList& Log() const { return programm_.LogLines(); }

    QTemporaryDir dir_;
    testsupport::ProgramScope programm_;
    Installation a_;
    Installation b_;
    QDateTime start_;
};

QByteArray Bytes(const QString& pfad);
void SchreibeBytes(const QString& pfad, const QByteArray& bytes);
void SetzeZeit(const QString& pfad, const QDateTime& zeit);
qint64 Sekunden(const QDateTime& zeit);
// A database file made by the program's own creation code, copied into place.
void NeueDatenbank(const QString& pfad);
// A database file with one entry of the title, copied into place.
void DatenbankMitEintrag(const QString& pfad);

} // namespace semaphortest
