#pragma once

#include "db/DBSchema.h"
#include "db_admin/KopiereDBFenster.h"

// "Copy database": asks whether the data of the server are to be copied into
// the new local database file. It is offered while a new local file is being
// built, before the file takes its place (DBSchema::DBAnlegen with Angebot()):
// only when the database open before is a server, that is when
// GlobaleDaten::DatenbankTyp is still 5 and neither DatenbankHost nor
// DatenbankName is empty. The source is a connection of its own to the
// server the five connection globals name; the target is the new file.
//
//     DBSchema::DBAnlegen(datei, DBSchema::TypLokal, KopiereDBLokal::Angebot());
//     GlobaleDaten::DatenbankTyp = DBSchema::TypLokal; // whatever the user chose
//
// Every row of every table is copied; nothing is filtered. A copy that does
// not complete (the server unreachable, an error, the program killed) never
// reaches the file's place: the file there before stays.
class KopiereDBLokal : public KopiereDBFenster, public fw::ImplicitInstance<KopiereDBLokal> {
    Q_OBJECT
public:
    // Shows the window modally through its implicit instance, copying into
    // the given database; returns once it has closed, with how it ended.
    static DBSchema::Fuellergebnis Zeige(fw::Connection& ziel);
    // What a new local database file is filled with: the window, when the
    // database open before is a server; nothing otherwise.
    static DBSchema::Fuellung Angebot();

    static QString ResFensterTitel();
    static QString ResMeldung();
    static QString ResKopiere();
    static QString ResKeinServer();

private:
    friend class fw::ImplicitInstance<KopiereDBLokal>;
    KopiereDBLokal();

    std::unique_ptr<fw::Connection> OeffneQuelle() override;
    QString Fortschrittstext() const override { return ResKopiere(); }

    static const fw::WindowLayout<Ui> Layout;
};
