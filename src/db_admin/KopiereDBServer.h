#pragma once

#include "db_admin/KopiereDBFenster.h"

// "Copy database": asks whether the local database file is to be copied into
// the new server database. The callers open it right after a new server
// database was connected, made GlobaleDaten::Datenbank and given its schema
// and initial data; GlobaleDaten::DatenbankTyp and DatenbankPfad still name
// the database open before, and the connection globals the new server.
//
//     KopiereDBServer::Zeige();
//     GlobaleDaten::DatenbankTyp = DBSchema::TypServer; // whatever the user chose
//
// The source is the file at GlobaleDaten::DatenbankPfad when the database
// open before was that file (after the stale-journal removal and the version
// check); otherwise the user is asked for a file. Settings rows without a
// value and the stored page setup stay off the server (RecordEinfuegen).
class KopiereDBServer : public KopiereDBFenster, public fw::ImplicitInstance<KopiereDBServer> {
    Q_OBJECT
public:
    // Shows the window modally through its implicit instance; returns once
    // it has closed, with how it ended.
    static DBSchema::Fuellergebnis Zeige();

    // The row filter of the server direction: every row but the settings
    // rows whose Wert is empty and those of the key "Papierformat".
    static bool RecordEinfuegen(const QString& tabelle, const fw::RowSet& zeile);

    static QString ResFensterTitel();
    static QString ResMeldung();
    static QString ResLokaleDBWaehlen();
    static QString ResKeineLokaleDB();
    static QString ResKopiere();

private:
    friend class fw::ImplicitInstance<KopiereDBServer>;
    KopiereDBServer();

    std::unique_ptr<fw::Connection> OeffneQuelle() override;
    QString Fortschrittstext() const override { return ResKopiere(); }
    TabellenKopie::Filter Filter() const override { return &RecordEinfuegen; }

    static const fw::WindowLayout<Ui> Layout;
};
