// The four status date fields: checked at every change, rewritten in the
// date format when left, stepped by a day with the arrows, picked from the
// calendar; leaving a field or picking a date runs the cascade below it.

#include "editor/ProjektBearbeiten.h"

#include "date_picker/KalenderPopUp.h"
#include "foundation/StringUtils.h"
#include "platform/windows/ControlEvents.h"
#include "platform/windows/MouseDown.h"
#include "ui_common/CMRoutinen.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QValidator>

namespace {

// Typing and pasting stop at ten characters; a longer text the program puts
// in is shown whole, and the user may only shorten it. The validator sees the
// text as it would become; the text before is the one last reported.
class ZehnZeichen : public QValidator {
public:
    explicit ZehnZeichen(QLineEdit* feld) : QValidator(feld), vorher_(int(feld->text().size()))
    {
        connect(feld, &QLineEdit::textChanged, this, [this](const QString& text) { vorher_ = int(text.size()); });
    }

    State validate(QString& text, int&) const override
    {
        return text.size() <= 10 || text.size() < vorher_ ? Acceptable : Invalid;
    }

private:
    int vorher_;
};

} // namespace

QLineEdit* ProjektBearbeiten::DatumFeld(int feld) const
{
    QLineEdit* const felder[] = {ui_.Implementiert, ui_.Dokumentiert, ui_.Getestet, ui_.Freigegeben};
    return felder[feld];
}

bool& ProjektBearbeiten::DatumOK(int feld)
{
    bool* const flags[] = {&implementiertOK_, &dokumentiertOK_, &getestetOK_, &freigegebenOK_};
    return *flags[feld];
}

void ProjektBearbeiten::VerbindeDaten()
{
    fw::BevelButton* const kalender[] = {ui_.ImplementiertKalender, ui_.DokumentiertKalender, ui_.GetestetKalender,
                                         ui_.FreigegebenKalender};
    for (int feld = 0; feld < 4; ++feld) {
        QLineEdit* f = DatumFeld(feld);
        f->setValidator(new ZehnZeichen(f));
        connect(f, &QLineEdit::textChanged, this, [this, feld] { Datum_TextChange(feld); });
        fw::OnMouseDown(f, [this, feld](int, int) { return Datum_MouseDown(feld); });
        fw::OnLostFocus(f, [this, feld] { Datum_LostFocus(feld); });
        fw::OnKeyDown(f, [this, feld](const QString& taste) { return Datum_KeyDown(feld, taste); });
        connect(kalender[feld], &fw::BevelButton::Action, this, [this, feld] { Kalender_Action(feld); });
    }
}

// Every change of the text, typed or set by the program, tests it anew.
void ProjektBearbeiten::Datum_TextChange(int feld)
{
    DatumTesten(DatumFeld(feld), DatumOK(feld));
    DimOK();
}

bool ProjektBearbeiten::Datum_MouseDown(int feld)
{
    CMRoutinen::CMEditDialog(DatumFeld(feld));
    return false;
}

// Accepted input is written in the date format; refused input stays as
// typed. The cascade runs also when nothing changed.
void ProjektBearbeiten::Datum_LostFocus(int feld)
{
    QLineEdit* f = DatumFeld(feld);
    f->setText(StringUtils::DatumTrennKorrekt(StringUtils::TextEncode(f->text())));
    Kaskade(feld);
}

bool ProjektBearbeiten::Datum_KeyDown(int feld, const QString& taste)
{
    return DialogHilfsroutinen::AendereDatum(taste, DatumFeld(feld)) || DialogBlaettern(taste);
}

// The picker opens at the button's top left corner on the screen; Cancel
// gives the field its own text back, and the cascade runs after either.
void ProjektBearbeiten::Kalender_Action(int feld)
{
    fw::BevelButton* const kalender[] = {ui_.ImplementiertKalender, ui_.DokumentiertKalender, ui_.GetestetKalender,
                                         ui_.FreigegebenKalender};
    const QPoint ecke = kalender[feld]->mapToGlobal(QPoint(0, 0));
    KalenderPopUp::Waehle(DatumFeld(feld), ecke.x(), ecke.y());
    Kaskade(feld);
}
