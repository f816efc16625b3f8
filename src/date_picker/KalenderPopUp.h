#pragma once

#include "platform/controls/BevelButton.h"
#include "platform/windows/Window.h"

#include <QLabel>
#include <QString>

#include <array>

class QLineEdit;
class QPushButton;

// The pop-up calendar of the entry editor's status-date fields: a frameless
// modal window with the year between two arrows, twelve month buttons, the
// weekday names, 42 day buttons, Cancel and OK. A new picker is made for
// every use:
//
//   KalenderPopUp picker;
//   picker.SetzeDatum(field, buttonLeftOnScreen, buttonTopOnScreen);
//   fw::ExecModal(picker);
//   picker.LeseDatum(field);
//
// (Waehle does these four steps.) OK gives the field the chosen date in the
// date-format setting, Cancel (Escape) gives it back its own text. The picker
// reads and writes nothing else.
class KalenderPopUp : public fw::ModalWindow {
    Q_OBJECT
public:
    // The nineteen texts. The month names of January to September end with a
    // carriage return, as they always have; the buttons do not draw it.
    static QString ResMo();
    static QString ResDi();
    static QString ResMi();
    static QString ResDo();
    static QString ResFr();
    static QString ResSa();
    static QString ResSo();
    static QString ResJan();
    static QString ResFeb();
    static QString ResMae();
    static QString ResApr();
    static QString ResMai();
    static QString ResJun();
    static QString ResJul();
    static QString ResAug();
    static QString ResSep();
    static QString ResOkt();
    static QString ResNov();
    static QString ResDez();
    // The weekday names Monday (0) to Sunday (6); the month names January
    // (1) to December (12).
    static QString WochentagText(int tag);
    static QString MonatText(int monat);

    // The control sets. Month buttons count 1 (January) to 12, day buttons
    // 1 to 42 row by row from the top left, weekday labels 0 (Monday) to 6.
    class Monat : public fw::SetMember<fw::BevelButton> {
    public:
        using SetMember::SetMember;
    };
    class Tag : public fw::SetMember<fw::BevelButton> {
    public:
        using SetMember::SetMember;
    };
    class Wochentag : public fw::SetMember<QLabel> {
    public:
        using SetMember::SetMember;
    };

    KalenderPopUp();

    // The result: the field's text from SetzeDatum, or the chosen date's
    // text once OK was pressed.
    QString AusgabeText;

    // Places the picker for a calendar button whose top-left corner is at x,
    // y on the screen, keeps the field's text and shows the field's date (or
    // today when the field holds none). Call once, before the picker is shown.
    void SetzeDatum(QLineEdit* feld, int x, int y);
    // Gives the field the result; call once after the picker has closed.
    void LeseDatum(QLineEdit* feld) const;
    // Creates a picker for the field, runs it modally and hands its result
    // back: the calling order above in one call.
    static void Waehle(QLineEdit* feld, int x, int y);

    // The controls.
    fw::BevelButton* Links() const { return ui_.Links; }
    QLabel* Jahr() const { return ui_.Jahr; }
    fw::BevelButton* Rechts() const { return ui_.Rechts; }
    QPushButton* Cancel() const { return ui_.Cancel; }
    QPushButton* OK() const { return ui_.OK; }
    // A member of a set by its index; none outside the set's indexes.
    Monat* MonatKnopf(int index) const;
    Tag* TagKnopf(int index) const;
    Wochentag* WochentagLabel(int index) const;

    // The chosen month (1..12), the member of the chosen day (1..42) and the
    // chosen day's number, read from the pressed buttons.
    int GetMonat() const;
    int GetTagIndex() const;
    int GetTag() const;

private:
    void Event_Open() override;

    void Links_Action();
    void Rechts_Action();
    void Monat_Action(int index);
    void Tag_Action(int index);
    void OK_Action();
    void Cancel_Action();
    void Links_Open();
    void Rechts_Open();
    void Monat_Open(int index);
    void Tag_Open(int index);

    void Platziere(int x, int y);
    void ZeigeJahr(int jahr);
    int GezeigtesJahr() const;
    void TageVerbergen(int erster, int anzahl);
    void SetzeTage(int tag, int monat, int jahr);
    void AktualisiereTage();
    // Sets a month or day button's pressed state with its dark look.
    static void Druecke(fw::BevelButton* knopf, bool gedrueckt);

    struct Ui {
        fw::BevelButton* Links = nullptr;
        QLabel* Jahr = nullptr;
        fw::BevelButton* Rechts = nullptr;
        std::array<Monat*, 13> Monate{};        // 1..12
        std::array<Wochentag*, 7> Wochentage{}; // 0..6
        std::array<Tag*, 43> Tage{};            // 1..42
        QPushButton* Cancel = nullptr;
        QPushButton* OK = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
};
