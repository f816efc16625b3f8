#pragma once

#include "platform/windows/Window.h"

#include <QString>

class QLabel;
class QPushButton;
namespace fw {
class Canvas;
class PopupMenu;
} // namespace fw

// The modal "Choose database" window of the start-up: offered when the
// database the preference file names cannot be opened. The user picks a
// type (local file or PostgreSQL server) and creates a new database (Neu),
// opens an existing one (Auswaehlen), or ends the program (Beenden).
//
// The window replaces GlobaleDaten::Datenbank, DatenbankTyp and, for a file,
// DatenbankPfad, and takes server values into the connection globals once
// their connection has succeeded. It writes no setting, no preference file,
// and closes, rebuilds or clears nothing else: start-up goes on afterwards.
// It closes itself on Quit, a successful New and a successful Open; every
// other outcome leaves it open for another try.
//
// The start-up reaches it through the hook of the database layer:
//
//     DBWahl::WaehleDB = &WaehleDB::Zeige;
class WaehleDB : public fw::ModalWindow {
    Q_OBJECT
public:
    WaehleDB();

    // Creates the window, shows it modally and returns its ProgBeenden. A
    // refusal of a file check inside unwinds through it (forced quit).
    static bool Zeige();

    // True when the user ended with Quit (the button, Escape, or a close
    // by the window system); the force-quit flag is set then.
    bool ProgBeenden() const { return beendenGewaehlt_; }

    fw::Canvas* Canvas1() const { return ui_.Canvas1; }
    QLabel* Hinweistext() const { return ui_.Hinweistext; }
    QLabel* TypText() const { return ui_.TypText; }
    fw::PopupMenu* Typ() const { return ui_.Typ; }
    QPushButton* Beenden() const { return ui_.Beenden; }
    QPushButton* Neu() const { return ui_.Neu; }
    QPushButton* Auswaehlen() const { return ui_.Auswaehlen; }

    void Beenden_Action();
    void Neu_Action();
    void Auswaehlen_Action();

    // The About item stays disabled while the window is in front.
    void EnableMenuItems() override;

    static QString Fenstertitel();
    static QString ResHinweis();
    static QString ResdatenbanktypDP();
    static QString ResDatenbankTypen();
    static QString ResOeffnen();
    static QString ResNoDB();

private:
    void Event_Open() override;
    // Escape, and a close by the window system, count as Quit.
    void reject() override;

    bool ServerGewaehlt() const;
    void NeuLokal();
    void NeuServer();
    void OeffneLokal();
    void OeffneServer();

    struct Ui {
        fw::Canvas* Canvas1 = nullptr;
        QLabel* Hinweistext = nullptr;
        QLabel* TypText = nullptr;
        fw::PopupMenu* Typ = nullptr;
        QPushButton* Beenden = nullptr;
        QPushButton* Neu = nullptr;
        QPushButton* Auswaehlen = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
    bool beendenGewaehlt_ = false;
};
