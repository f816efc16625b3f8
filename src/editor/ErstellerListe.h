#pragma once

#include "platform/controls/ListBox.h"
#include "platform/text/Texts.h"
#include "platform/windows/Window.h"

#include <QPushButton>
#include <QStringList>

// The modal window "Texts for creators": the rows of table Ersteller are
// inserted, renamed and deleted in the window's list and written together
// by OK, in one transaction; Cancel writes nothing. Reached through its
// class name and run modally; callers refill their creator popups once it
// has closed, by OK or Cancel alike:
//
//   fw::ExecModal(ErstellerListe::Instance());
//   Hilfsroutinen::ErstellePopErstellerTexte(popup, true, false);
//
// The list holds the creator's name in its one column and the ID in a
// hidden cell beside it; a deleted creator's ID waits in LoeschListe.
class ErstellerListe : public fw::ModalWindow, public fw::ImplicitInstance<ErstellerListe> {
    Q_OBJECT
public:
    fw::ListBox* Hauptliste() const { return ui_.Hauptliste; }
    QPushButton* Einfuegen() const { return ui_.Einfuegen; }
    QPushButton* Aendern() const { return ui_.Aendern; }
    QPushButton* Loeschen() const { return ui_.Loeschen; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }

    // The IDs removed from the list since it was built, in removal order.
    const QStringList& LoeschListe() const { return loeschListe_; }

    static ZOLVO_TEXT(ErstellerListe, ResFensterTitel, "Texts for creators");
    static ZOLVO_TEXT(ErstellerListe, ResErstellerVorhanden,
                      "This default value is used by a project.\r\rYou can not delete it.");
    // The list not stored (the cause follows), and a list that may be
    // stored: the answer to its COMMIT was lost and the server could not be
    // asked afterwards (the cause follows).
    static QString ResErstellerNichtGespeichert();
    static QString ResErstellerVielleichtGespeichert();

private:
    friend class fw::ImplicitInstance<ErstellerListe>;
    ErstellerListe();

    void Event_Open() override;
    void ErstelleListe();
    void DimTasten();
    void Einfuegen_Action();
    void Aendern_Action();
    void Loeschen_Action();
    void OK_Action();
    // Writes the deletions and each listed row as one unit of work
    // (DBInterface::DBSchreibeErstellerListe); false (nothing written) when a
    // creator to be deleted is named by an entry by now.
    bool Schreibe();
    // An in-place edit still open goes into its cell.
    void EditUebernehmen();

    struct Ui {
        fw::ListBox* Hauptliste = nullptr;
        QPushButton* Einfuegen = nullptr;
        QPushButton* Aendern = nullptr;
        QPushButton* Loeschen = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
    QStringList loeschListe_;
};
