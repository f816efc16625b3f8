#pragma once

#include "platform/controls/PopupMenu.h"
#include "platform/windows/Window.h"

#include <QLineEdit>
#include <QPushButton>

namespace fw {
class ListBox;
}

// The find dialog: the first row of a list with a cell that matches the typed
// text, in one column or in all, by one of four comparisons. Made for each
// use and run modally; it closes itself after every search:
//
//     Finden dialog;
//     dialog.SetzeWert(liste, true);
//     fw::ExecModal(dialog);
//     FindeInfo = dialog.GetWert(); // empty: nothing found or cancelled
//
// The result is the search parameter string of ErneutFinden, which goes on
// below the row found.
class Finden : public fw::ModalWindow {
    Q_OBJECT
public:
    Finden();

    fw::PopupMenu* Spalte() const { return ui_.Spalte; }
    fw::PopupMenu* Vergleich() const { return ui_.Vergleich; }
    QLineEdit* Text() const { return ui_.Text; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }

    // The list to search and whether the row found stays selected; offers
    // the list's columns.
    void SetzeWert(fw::ListBox* liste, bool markieren);
    // The parameter string of the hit; empty after a miss or a cancel.
    QString GetWert() const { return SpeicherWert; }

    static QString ResFensterTitel();
    static QString ResFinden();
    static QString ResVergleich1();
    static QString ResVergleich2();
    static QString ResVergleich3();
    static QString ResVergleich4();
    static QString ResAlleSpalten();

private:
    void Event_Open() override;
    void Vergleich_Open();
    void Suche();
    void DimOK();
    void SpeichereWert();

    fw::ListBox* AktListe = nullptr;
    QString SpeicherWert;
    bool Markieren = false;

    struct Ui {
        fw::PopupMenu* Spalte = nullptr;
        fw::PopupMenu* Vergleich = nullptr;
        QLineEdit* Text = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
};
