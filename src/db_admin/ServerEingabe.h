#pragma once

#include "platform/database/Database.h"
#include "platform/windows/Window.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog "Enter Server data": database name, host, port, user name
// and password of a PostgreSQL server. It checks nothing, connects to
// nothing and writes no global: the caller reads the entered values, tries
// the connection, and only once it has succeeded (and whatever else it
// checks) takes the values into the five connection globals with
// Uebernehmen. So a failed attempt leaves no values for the preference file
// to save, and the next dialog shows the values entered, for another try.
//
//     ServerEingabe dialog;
//     fw::ExecModal(dialog);
//     if (!dialog.GetOKGedrueckt())
//         return;                                   // cancelled: nothing changed
//     ... connect with dialog.Werte() ...
//
// or, the usual way, all of it but taking the values:
//
//     auto conn = ServerEingabe::FrageUndVerbinde();
//     if (!conn)
//         return;                                   // cancelled, or the message shown
//     ServerEingabe::Uebernehmen(conn->Server());   // now the globals
class ServerEingabe : public fw::ModalWindow {
    Q_OBJECT
public:
    // Prefilled with Vorgabe().
    ServerEingabe();

    // True when the dialog was closed with OK.
    bool GetOKGedrueckt() const { return okGedrueckt_; }
    // The values entered, after OK; the port is the text's leading number
    // (the settings' lenient reader): "80.9" gives 80, no range check.
    const fw::ServerParams& Werte() const { return werte_; }

    // Shows the dialog and connects with the values entered. None when the
    // user cancelled, or when the server did not connect: then the message
    // Resourcen.ResFehlerDBServer has been shown with the values entered and
    // the password masked. The globals are not touched.
    static std::unique_ptr<fw::PostgreSQLConnection> FrageUndVerbinde();

    // What a new dialog shows: the values last entered with OK while they
    // have not been taken into the globals, else the five globals.
    static fw::ServerParams Vorgabe();
    // Puts the values into the five connection globals; the next dialog
    // shows the globals again.
    static void Uebernehmen(const fw::ServerParams& werte);
    // Forgets values entered but not taken (tests start clean with it).
    static void VergissEingabe();

    QLineEdit* Name() const { return ui_.Name; }
    QLineEdit* Host() const { return ui_.Host; }
    QLineEdit* Port() const { return ui_.Port; }
    QLineEdit* User() const { return ui_.User; }
    QLineEdit* Passwort() const { return ui_.Passwort; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }

    static QString Fenstertitel();
    static QString ResNameDP();
    static QString ResHostDP();
    static QString ResPortDP();
    static QString ResUserDP();
    static QString ResPasswordDP();

private:
    void Event_Open() override;
    // Escape, and a close by the window system, cancel.
    void reject() override;
    bool Feld_MouseDown(QLineEdit* feld);
    void OK_Action();
    void Abbrechen_Action();

    struct Ui {
        QLabel* NameText = nullptr;
        QLineEdit* Name = nullptr;
        QLabel* HostText = nullptr;
        QLineEdit* Host = nullptr;
        QLabel* PortText = nullptr;
        QLineEdit* Port = nullptr;
        QLabel* UserText = nullptr;
        QLineEdit* User = nullptr;
        QLabel* PasswortText = nullptr;
        QLineEdit* Passwort = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
    bool okGedrueckt_ = false;
    fw::ServerParams werte_;
};
