#pragma once

// Database files and server databases in the forms the opening meets: the
// current schema, a schema-9 database with rows in every table, damaged and
// protected files. Shared by the tests of the opening checks, the upgrade,
// the maintenance and the start-up opening.

#include "platform/database/Database.h"
#include "support/ProgramScope.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace oeffnentest {

class OeffnenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Pfad(const QString& name) const { return dir_.filePath(name); }
    // The preference file in the test's folder, which becomes the program's
    // preferences folder.
    QString PrefPfad() const;
    void SchreibePref(qint64 typ, const QString& pfad, const QString& name = QString(), const QString& host = QString(),
                      qint64 port = 0, const QString& user = QString(), const QString& password = QString());
    // The start-up constructor; true when the start-up was ended by a quit.
    bool Oeffne();
    // The start-up as the work of an installation in a process of its own
    // (testsupport::Installation): "quit" or "opened", then each message
    // shown, one a line.
    std::function<void(std::string& aus)> OeffneUndMelde();
    // The same in a process of its own, made ready there first (another
    // user, a system that refuses calls), run to its end; "error: " and why
    // when the child failed.
    std::string OeffneAnderswo(const std::function<void()>& vorbereiten);

    // Puts the program back to its start between the cases of one test.
    void GlobaleZuruecksetzen() { programm_.Neustart(); }

    QTemporaryDir dir_;
    testsupport::ProgramScope programm_;
    testsupport::ScriptedSeam& seam_ = programm_.Seam();
};

// A new database file made by the program's own creation code.
QString NeueDatenbank(const QString& pfad);

// The seven tables in their schema-9 form (no keys in the file form, old
// indexes, an extra column, columns in another order) with a few rows each,
// among them quotes, NULLs and dates. On a server every table but Dokumente
// has its "_pKey" constraint. Voreinstellung holds "Schema" 9.
void Schema9Anlegen(fw::Connection& conn);
// The same file form, as a file.
QString Schema9Datei(const QString& pfad);

// Inserts one row, the columns set by name.
void Zeile(fw::Connection& conn, const char* tabelle, const QList<std::pair<const char*, QVariant>>& werte);

// Replaces the "Schema" rows by one row per value (none for an empty list).
void SetzeSchemaZeilen(fw::Connection& conn, const QStringList& werte);

// Every row of every table, in key order, over the columns of the current
// schema: what an upgrade must keep.
QStringList Inhalt(fw::Connection& conn);

QString Wert(fw::Connection& conn, const QString& feld);
int Anzahl(fw::Connection& conn, const QString& tabelle);

QByteArray Bytes(const QString& pfad);
// The bytes of a database file as a copy through SQLite keeps them: the
// counters SQLite sets anew in a copy's header (the file change counter, the
// schema cookie, the change counter the version number is valid for) blanked.
QByteArray OhneZaehler(QByteArray datei);
void SetzeZeit(const QString& pfad, const QDateTime& zeit);

// Sets the immutable attribute for the object's lifetime; Gesetzt() is false
// where the file system or the rights do not allow it.
class Unveraenderlich {
public:
    explicit Unveraenderlich(const QString& pfad);
    ~Unveraenderlich();
    bool Gesetzt() const { return gesetzt_; }

private:
    QString pfad_;
    bool gesetzt_ = false;
};

} // namespace oeffnentest
