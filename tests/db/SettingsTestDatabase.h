#pragma once

// A settings object over a fresh database of either engine, installed as the
// program's GlobaleDaten::Datenbank and GlobaleDaten::VorEin for one test.

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "support/Databases.h"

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
        db.SQLExecute(QStringLiteral("ALTER TABLE Voreinstellung ADD CONSTRAINT Voreinstellung_pKey PRIMARY KEY(Feld, Nummer)"));
}

class SettingsFixture : public ::testing::TestWithParam<testsupport::Engine> {
protected:
    void SetUp() override
    {
        datenbank_ = std::make_unique<testsupport::EngineDatabase>(GetParam());
        GlobaleDaten::Datenbank = datenbank_->Connect();
        GlobaleDaten::DatenbankTyp = Server() ? 5 : 3;
        ErstelleVoreinstellung(Db(), MitSchluessel());
        vorEin_ = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin_.get();
    }

    void TearDown() override
    {
        GlobaleDaten::VorEin = nullptr;
        vorEin_.reset();
        GlobaleDaten::Datenbank.reset();
        GlobaleDaten::DatenbankTyp = 0;
    }

    virtual bool MitSchluessel() const { return true; }
    bool Server() const { return GetParam() == testsupport::Engine::PostgreSQL; }
    fw::Connection& Db() { return *GlobaleDaten::Datenbank; }
    Voreinstellungen& VorEin() { return *vorEin_; }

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
        return Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = ?"),
                              {feld, nummer})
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

    std::unique_ptr<testsupport::EngineDatabase> datenbank_;
    std::unique_ptr<Voreinstellungen> vorEin_;
};

} // namespace settingstest
