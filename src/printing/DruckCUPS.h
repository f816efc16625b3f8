#pragma once

#include "platform/windows/ControlTable.h"
#include "platform/windows/Window.h"
#include "ui_common/FensterRoutinen.h"

#include <QLabel>
#include <QString>

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fw {
class BevelButton;
class PopupMenu;
} // namespace fw

// The modal "Print" dialog of printing through CUPS commands: paper and
// resolution, the page size in pixels with the left margin and the border
// derived from them (the user may overwrite the four numbers), and the
// commands that print and then delete each page file. The choices are kept
// as window values under "WerteCUPS" on every close, OK and Cancel alike;
// the two commands reach the settings only through OK. A command the user
// typed (or put back with its "S" button) is confirmed by OK as this user's
// own; one left as the settings gave it is not (CUPSBefehle).
//
//     DruckCUPS dialog;
//     fw::ExecModal(dialog);
//     QString papier;
//     qint64 breite = 0, hoehe = 0;
//     if (!dialog.GetWerte(papier, breite, hoehe))
//         return;                             // cancelled
//     QImage bild = SeitenBild(breite, hoehe, ...);   // "A4", 1190 x 1684 ...
class DruckCUPS : public fw::ModalWindow {
    Q_OBJECT
public:
    // The unit labels beside the four numbers: one control set.
    class PixelText : public fw::SetMember<QLabel> {
    public:
        // A lone member: index 0, captioned "Pixel".
        explicit PixelText(QWidget* parent);
        PixelText(QWidget* parent, fw::ControlIndex index) : SetMember(parent, index) {}
    };

    DruckCUPS();

    // Paper "A4" or "Letter" (the media name of the print command), pixels
    // per point, dots per inch, width and height of the page picture, left
    // margin and border in pixels. True only after OK; the fields are handed
    // out as they stand, so after Cancel "" and 0 except the dots per inch of
    // the resolution chosen when the dialog closed.
    bool GetWerte(QString& papier, qint64& faktor, qint64& aufloesung, qint64& breite, qint64& hoehe, qint64& links,
                  qint64& rand) const;
    bool GetWerte(QString& papier, qint64& breite, qint64& hoehe) const;

    fw::PopupMenu* Papierformat() const { return ui_.Papierformat; }
    fw::PopupMenu* DruckAufloesung() const { return ui_.DruckAufloesung; }
    QLineEdit* Rand() const { return ui_.Rand; }
    QLineEdit* Links() const { return ui_.Links; }
    QLineEdit* Breite() const { return ui_.Breite; }
    QLineEdit* Hoehe() const { return ui_.Hoehe; }
    QLineEdit* DruckPara() const { return ui_.DruckPara; }
    QLineEdit* LoeschPara() const { return ui_.LoeschPara; }
    fw::BevelButton* DruckParaStandard() const { return ui_.DruckParaStandard; }
    fw::BevelButton* LoeschParaStandard() const { return ui_.LoeschParaStandard; }
    PixelText* Pixel(int index) const { return ui_.PixelText.at(size_t(index)); }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }

    static QString ResFensterTitel();
    static QString ResPapierformatDP();
    static QString ResPapierFormate();
    static QString ResAufloesungDP();
    static QString ResAufloesungen();
    static QString ResRandDP();
    static QString ResLinksDP();
    static QString ResBreiteDP();
    static QString ResHoeheDP();
    static QString ResDetailsDP();
    static QString ResDruckParameterDP();
    static QString ResDruckenDP();
    static QString ResLoeschenDP();

private:
    void Event_Open() override;
    void Event_Close() override;
    // Escape cancels.
    void reject() override;

    void Papierformat_Change();
    void DruckAufloesung_Change();
    void Abbrechen_Action();
    void OK_Action();
    void DruckParaStandard_Action();
    void DruckParaStandard_Open();
    void LoeschParaStandard_Action();
    void LoeschParaStandard_Open();

    // Fills the four numbers from paper and resolution, over what was typed.
    void SetDetail();
    void SpeichereWerte();
    // The controls kept as window values 1 to 6, in their order.
    std::array<FensterRoutinen::FensterWertFeld, 6> FensterWerte() const;

    struct Ui {
        QLabel* PapierformatText = nullptr;
        fw::PopupMenu* Papierformat = nullptr;
        QLabel* DruckAufloesungText = nullptr;
        fw::PopupMenu* DruckAufloesung = nullptr;
        QGroupBox* Detailbox = nullptr;
        QLabel* RandText = nullptr;
        QLineEdit* Rand = nullptr;
        QLabel* LinksText = nullptr;
        QLineEdit* Links = nullptr;
        QLabel* BreiteText = nullptr;
        QLineEdit* Breite = nullptr;
        QLabel* HoeheText = nullptr;
        QLineEdit* Hoehe = nullptr;
        std::array<DruckCUPS::PixelText*, 4> PixelText{};
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
        QGroupBox* Detailbox1 = nullptr;
        QLabel* DruckParaText = nullptr;
        QLineEdit* DruckPara = nullptr;
        QLabel* LoeschParaText = nullptr;
        QLineEdit* LoeschPara = nullptr;
        fw::BevelButton* DruckParaStandard = nullptr;
        fw::BevelButton* LoeschParaStandard = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;

    QString PapierformatSave;
    qint64 SkalierfaktorSave = 0;
    qint64 BreiteSave = 0;
    qint64 HoeheSave = 0;
    qint64 LinksSave = 0;
    qint64 RandSave = 0;
    bool OKGedrueckt = false;
    // The command templates as the dialog found them in the settings: OK
    // confirms a command only where the user changed it (CUPSBefehle).
    QString druckGeladen_;
    QString loeschGeladen_;
    qint64 AufloesungSave = 0;
};
