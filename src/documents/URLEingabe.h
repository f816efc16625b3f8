#pragma once

#include "platform/windows/Window.h"

#include <QString>

class QLabel;
class QPushButton;

namespace fw {
class TextField;
}

// "Enter URL": the modal dialog in which the user types a web address to
// attach to an entry, with a title and a free text. Made anew for each use
// and read after it has closed:
//
//   URLEingabe dialog;
//   fw::ExecModal(dialog);
//   QString titel, text, adresse;
//   if (dialog.GetWerte(titel, text, adresse)) ...
//
// The title follows the address while the address is typed. Nothing is
// checked or trimmed.
class URLEingabe : public fw::ModalWindow {
    Q_OBJECT
public:
    URLEingabe();

    fw::TextField* Titel() const { return ui_.Titel; }
    fw::TextField* URL() const { return ui_.URL; }
    fw::TextField* Text() const { return ui_.Text; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }

    // Title, free text and address (not the order on screen) as confirmed
    // with OK; true only after OK. Answers the same however often it is asked.
    bool GetWerte(QString& titel, QString& text, QString& adresse) const;

private:
    void Event_Open() override;
    void URL_TextChange();
    void OK_Action();
    void Abbrechen_Action();

    QString DiagTitel;
    QString DiagURL;
    QString DiagText;
    bool DiagOK = false;

    struct Ui {
        QLabel* TitelText = nullptr;
        fw::TextField* Titel = nullptr;
        QLabel* UrlText = nullptr;
        fw::TextField* URL = nullptr;
        QLabel* TextText = nullptr;
        fw::TextField* Text = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
};
