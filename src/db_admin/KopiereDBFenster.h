#pragma once

#include "db/DBSchema.h"
#include "db_admin/TabellenKopie.h"
#include "platform/windows/Window.h"

#include <QString>

#include <memory>

class QLabel;
class QPushButton;
namespace fw {
class Canvas;
class Connection;
} // namespace fw

// What the two copy windows (KopiereDBServer, KopiereDBLokal) share: one
// question beside the caution icon, Cancel and OK. OK copies every table of
// the source database into the target, the database just created (the one
// given to SetzeZiel, else the open database GlobaleDaten::Datenbank), in
// one transaction, and closes; Cancel closes without copying. Both close the
// window, so every opening works on a fresh instance.
//
// The copy runs with the progress window shown and the "database busy" flag
// set, both for its whole run and taken down on every way out; the source
// connection is the run's own and is closed on every way out too. Rows the
// target refuses are named afterwards in one message (TabellenKopie). A
// copy that stops on a database error (the table list, a column listing,
// delete or select, a full disk), for want of memory, or of room for the
// copy of the file that a copy to the server reads, has taken back all it
// wrote; the message ResKopierFehler names the error, with the system's
// cause where it is known, and the program goes on. While the file is
// copied aside, before the transaction, the progress window moves on. A
// forced quit raised by a check of the source, or met as the progress window
// moves on, unwinds the run and copies nothing.
//
// The connection to a server can break while the copy's commit is under
// way: the server, asked afterwards, says whether it stored the copy, and
// the message says what the target now holds (Festschreibung).
//
// The modal run gives back how the window ended (Ergebnis): Cancel, a copy
// that completed, or one that was started and did not complete (its message
// has been shown); a run that the program's quit ended, wherever it stood,
// is one that did not complete. The windows read globals and change none:
// the callers set the database type afterwards, whatever the user chose.
class KopiereDBFenster : public fw::ModalWindow {
    Q_OBJECT
public:
    fw::Canvas* Icon() const { return ui_.Icon; }
    QLabel* MeldungsText() const { return ui_.MeldungsText; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }

    static QString ResKopierFehler();
    static QString ResKopieGespeichert();
    static QString ResKopieUnbekannt();

protected:
    struct Ui {
        fw::Canvas* Icon = nullptr;
        QLabel* MeldungsText = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
    };
    // The twins differ in their width only.
    static fw::WindowLayout<Ui> LayoutMitBreite(const char* key, int breite);

    KopiereDBFenster(const fw::WindowLayout<Ui>& layout, const QString& titel, const QString& meldung);

    // The source, connected; none when it cannot be had (the message that
    // says so has been shown then).
    virtual std::unique_ptr<fw::Connection> OeffneQuelle() = 0;
    virtual QString Fortschrittstext() const = 0;
    // Which rows of the source go to the target; all when empty.
    virtual TabellenKopie::Filter Filter() const { return {}; }
    // The database the copy goes into, when it is not the open one.
    void SetzeZiel(fw::Connection& ziel) { ziel_ = &ziel; }

    // The copy driver of the window: progress, busy flag, source, every
    // table. True when every table was copied.
    bool KopiereDB();

    // Shows the window modally and gives back how it ended.
    static DBSchema::Fuellergebnis Ergebnis(KopiereDBFenster& fenster);

private:
    void Event_Open() override;
    // Escape, and a close by the window system, cancel.
    void reject() override;
    void OK_Action();
    void Abbrechen_Action();
    void Schliesse(DBSchema::Fuellergebnis ergebnis);

    Ui ui_;
    fw::Connection* ziel_ = nullptr;
    // Until a button ends the run: a run left otherwise did not complete.
    DBSchema::Fuellergebnis ergebnis_ = DBSchema::Fuellergebnis::Gescheitert;
};
