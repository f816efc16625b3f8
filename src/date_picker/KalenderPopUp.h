#pragma once

#include "platform/BevelButton.h"
#include "platform/Texts.h"
#include "platform/Window.h"

#include <QByteArray>
#include <QLabel>
#include <QString>

#include <array>

class QLineEdit;
class QPushButton;

// The nineteen texts of the date picker under a key prefix: the window's own
// ("KalenderPopUp.ResJan") and the copies its control sets carry
// ("KalenderPopUp.Monat.ResJan"). The month names of January to September
// end with a carriage return, as they always have; the buttons do not draw it.
template <class Owner> class KalenderTexte {
public:
    static QString ResMo() { return Text("ResMo", "Mo"); }
    static QString ResDi() { return Text("ResDi", "Tu"); }
    static QString ResMi() { return Text("ResMi", "We"); }
    static QString ResDo() { return Text("ResDo", "Th"); }
    static QString ResFr() { return Text("ResFr", "Fr"); }
    static QString ResSa() { return Text("ResSa", "Sa"); }
    static QString ResSo() { return Text("ResSo", "Su"); }
    static QString ResJan() { return Text("ResJan", "Jan\r"); }
    static QString ResFeb() { return Text("ResFeb", "Feb\r"); }
    static QString ResMae() { return Text("ResMae", "Mar\r"); }
    static QString ResApr() { return Text("ResApr", "Apr\r"); }
    static QString ResMai() { return Text("ResMai", "May\r"); }
    static QString ResJun() { return Text("ResJun", "Jun\r"); }
    static QString ResJul() { return Text("ResJul", "Jul\r"); }
    static QString ResAug() { return Text("ResAug", "Aug\r"); }
    static QString ResSep() { return Text("ResSep", "Sep\r"); }
    static QString ResOkt() { return Text("ResOkt", "Oct"); }
    static QString ResNov() { return Text("ResNov", "Nov"); }
    static QString ResDez() { return Text("ResDez", "Dec"); }

    // The weekday names Monday (0) to Sunday (6); the month names January
    // (1) to December (12).
    static QString WochentagText(int tag);
    static QString MonatText(int monat);

private:
    static QString Text(const char* name, const char* defaultText);
};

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
class KalenderPopUp : public fw::ModalWindow, public KalenderTexte<KalenderPopUp> {
    Q_OBJECT
public:
    static constexpr const char* TextPraefix = "KalenderPopUp.";

    // The control sets. Month buttons count 1 (January) to 12, day buttons
    // 1 to 42 row by row from the top left, weekday labels 0 (Monday) to 6.
    class Monat : public fw::SetMember<fw::BevelButton>, public KalenderTexte<Monat> {
    public:
        static constexpr const char* TextPraefix = "KalenderPopUp.Monat.";
        using SetMember::SetMember;
    };
    class Tag : public fw::SetMember<fw::BevelButton>, public KalenderTexte<Tag> {
    public:
        static constexpr const char* TextPraefix = "KalenderPopUp.Tag.";
        using SetMember::SetMember;
    };
    class Wochentag : public fw::SetMember<QLabel>, public KalenderTexte<Wochentag> {
    public:
        static constexpr const char* TextPraefix = "KalenderPopUp.Wochentag.";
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

template <class Owner> QString KalenderTexte<Owner>::Text(const char* name, const char* defaultText)
{
    const QByteArray key = QByteArray(Owner::TextPraefix) + name;
    return fw::Localized(key.constData(), QString::fromUtf8(defaultText));
}

template <class Owner> QString KalenderTexte<Owner>::WochentagText(int tag)
{
    switch (tag) {
    case 0:
        return ResMo();
    case 1:
        return ResDi();
    case 2:
        return ResMi();
    case 3:
        return ResDo();
    case 4:
        return ResFr();
    case 5:
        return ResSa();
    case 6:
        return ResSo();
    default:
        return QString();
    }
}

template <class Owner> QString KalenderTexte<Owner>::MonatText(int monat)
{
    switch (monat) {
    case 1:
        return ResJan();
    case 2:
        return ResFeb();
    case 3:
        return ResMae();
    case 4:
        return ResApr();
    case 5:
        return ResMai();
    case 6:
        return ResJun();
    case 7:
        return ResJul();
    case 8:
        return ResAug();
    case 9:
        return ResSep();
    case 10:
        return ResOkt();
    case 11:
        return ResNov();
    case 12:
        return ResDez();
    default:
        return QString();
    }
}
