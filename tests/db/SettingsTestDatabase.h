#pragma once

// A settings object over a fresh database of either engine, installed as the
// program's GlobaleDaten::Datenbank and GlobaleDaten::VorEin for one test.

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "support/ProgramScope.h"

#include <gtest/gtest.h>

#include <optional>

namespace settingstest {

// The settings table as a new database has it; without the key when a test
// needs copies of one setting.
inline void ErstelleVoreinstellung(fw::Connection& db, bool mitSchluessel = true)
{
    const bool server = db.GetEngine() == fw::Connection::Engine::PostgreSQL;
    QString sql = QStringLiteral("Create Table Voreinstellung (Feld VarChar, Nummer Integer, Wert VarChar");
    if (mitSchluessel && !server)
        sql += QStringLiteral(", PRIMARY KEY (Feld, Nummer)");
    db.SQLExecute(sql + QStringLiteral(")"));
    if (mitSchluessel && server)
        db.SQLExecute(
            QStringLiteral("ALTER TABLE Voreinstellung ADD CONSTRAINT Voreinstellung_pKey PRIMARY KEY(Feld, Nummer)"));
}

// The settings table alone, with the settings object on it
// (testsupport::Datenbank::Einstellungen); without its key when a fixture's
// MitSchluessel() says so.
class SettingsFixture : public testsupport::ProgrammTest {
protected:
    testsupport::Datenbank Aufbau() const override { return testsupport::Datenbank::Einstellungen; }
    void SetUp() override
    {
        ProgrammTest::SetUp();
        if (!MitSchluessel()) {
            Db().SQLExecute(QStringLiteral("drop table Voreinstellung"));
            ErstelleVoreinstellung(Db(), false);
        }
    }

    virtual bool MitSchluessel() const { return true; }
    bool Server() const { return IstServer(); }
    fw::Connection& Db() { return Programm().Db(); }
    Voreinstellungen& VorEin() { return Programm().VorEin(); }

    // The table as it is, past the buffer.
    std::optional<QString> Gespeichert(const QString& feld, qint64 nummer = 1)
    {
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = ?"),
                                       {feld, nummer});
        if (rs.RecordCount() != 1)
            return std::nullopt;
        return rs.Text(QStringLiteral("Wert"));
    }
    int Zeilen(const QString& feld, qint64 nummer = 1)
    {
        return Db()
            .SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = ?"), {feld, nummer})
            .RecordCount();
    }
    // Changes the table behind the buffer's back.
    void Setze(const QString& feld, qint64 nummer, const QString& wert)
    {
        Db().SQLExecute(QStringLiteral("Delete from Voreinstellung where Feld = ? and Nummer = ?"), {feld, nummer});
        Db().SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values (?, ?, ?)"),
                        {feld, nummer, wert});
    }
    void Setze(const QString& feld, const QString& wert) { Setze(feld, 1, wert); }
};

} // namespace settingstest
