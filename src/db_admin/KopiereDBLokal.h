#pragma once

#include "db_admin/KopiereDBFenster.h"

// "Copy database": asks whether the data of the server are to be copied into
// the new local database file. The callers open it right after a new local
// file was created and made GlobaleDaten::Datenbank while the database open
// before was a server: only when GlobaleDaten::DatenbankTyp is still 5 and
// neither DatenbankHost nor DatenbankName is empty. The source is a
// connection of its own to the server the five connection globals name.
//
//     KopiereDBLokal::Zeige();
//     GlobaleDaten::DatenbankTyp = DBSchema::TypLokal; // whatever the user chose
//
// Every row of every table is copied; nothing is filtered.
class KopiereDBLokal : public KopiereDBFenster, public fw::ImplicitInstance<KopiereDBLokal> {
    Q_OBJECT
public:
    // Shows the window modally through its implicit instance; returns once
    // it has closed.
    static void Zeige();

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
