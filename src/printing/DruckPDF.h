#pragma once

#include "platform/windows/Window.h"
#include "ui_common/FensterRoutinen.h"

#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fw {
class PopupMenu;
}

// The modal dialog "Export to PDF" that every PDF export shows first (the
// list's and a chart's): paper, orientation, font, size, border and left
// border, handed out already as the PDF writer's parameters. The choices are
// kept as window values under "WertePDF" on every close, OK and Cancel
// alike, by row position, so a translation of the rows changes nothing.
//
//     DruckPDF dialog;
//     dialog.DisableBorder();                 // a chart page has no margins
//     fw::ExecModal(dialog);
//     QString papier, ausrichtung, schrift;
//     qint64 groesse = 0, links = 0, rand = 0;
//     if (!dialog.GetWerte(papier, ausrichtung, schrift, groesse, links, rand))
//         return;                             // cancelled
//     rada pdf(ausrichtung, "pt", papier);    // "a4", "p"; font "Courier", 10 ...
class DruckPDF : public fw::ModalWindow {
    Q_OBJECT
public:
    DruckPDF();

    // Paper "a3", "a4", "a5", "letter" or "legal"; orientation "p" or "l";
    // a core font name; the size; then the left border and the border (in
    // this order). True only after OK; after Cancel "", "", "", 0, 0, 0.
    bool GetWerte(QString& papier, QString& ausrichtung, QString& schrift, qint64& groesse, qint64& links,
                  qint64& rand) const;
    // Greys the two border rows; their values are still kept and handed out.
    void DisableBorder();

    fw::PopupMenu* Papierformat() const { return ui_.Papierformat; }
    fw::PopupMenu* Ausrichtung() const { return ui_.Ausrichtung; }
    fw::PopupMenu* SchriftArt() const { return ui_.SchriftArt; }
    fw::PopupMenu* SchriftGroesse() const { return ui_.SchriftGroesse; }
    QLineEdit* BlattRand() const { return ui_.BlattRand; }
    QLineEdit* BlattLinks() const { return ui_.BlattLinks; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }

    static QString ResFensterTitel();
    static QString ResPapierformatDP();
    static QString ResLinksDP();
    static QString ResRandDP();
    static QString ResPapierformate();
    static QString ResAusrichtungen();
    static QString ResAusrichtungDP();
    static QString ResGroesseDP();

private:
    void Event_Open() override;
    void Event_Close() override;
    // Escape cancels.
    void reject() override;
    void OK_Action();
    void Abbrechen_Action();
    void SpeichereWerte();
    // The controls kept as window values 1 to 6, in their order.
    std::array<FensterRoutinen::FensterWertFeld, 6> FensterWerte() const;

    struct Ui {
        QLabel* PapierformatText = nullptr;
        fw::PopupMenu* Papierformat = nullptr;
        QLabel* AusrichtungText = nullptr;
        fw::PopupMenu* Ausrichtung = nullptr;
        QLabel* SchriftArtText = nullptr;
        fw::PopupMenu* SchriftArt = nullptr;
        QLabel* SchriftGroesseText = nullptr;
        fw::PopupMenu* SchriftGroesse = nullptr;
        QLabel* BlattRandText = nullptr;
        QLineEdit* BlattRand = nullptr;
        QLabel* BlattRandEinheit = nullptr;
        QLabel* BlattLinksText = nullptr;
        QLineEdit* BlattLinks = nullptr;
        QLabel* BlattLinksEinheit = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;

    QString PapierformatSave;
    qint64 BlattRandSave = 0;
    qint64 BlattLinksSave = 0;
    bool OKGedrueckt = false;
    QString AusrichtungSave;
    QString SchriftArtSave;
    qint64 SchriftGroesseSave = 0;
};
