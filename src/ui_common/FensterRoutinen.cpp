/*
 * Keeps each window's rectangle, its open flag and numbered window values in the settings object
 * under the window's name, and puts them back into windows and controls. InstalliereFensterZustand
 * hands the window base two hooks: the first restores the rectangle or only the position, the
 * second stores the rectangle and hides the window. The Get and Set routines move single values,
 * or a list of FensterWertFeld numbered from erste, between controls and the settings object. All
 * routines except the hooks expect GlobaleDaten::VorEin to exist.
 */
#include "ui_common/FensterRoutinen.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/WertText.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/MenuModel.h"
#include "platform/windows/Window.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace FensterRoutinen {
namespace {

Voreinstellungen& VorEin()
{
    return *GlobaleDaten::VorEin;
}

} // namespace

QString SpaltenBreiten(const QString& gespeichert, int listenBreite, int spalten)
{
    // An empty text holds no widths at all.
    const int felder = gespeichert.isEmpty() ? 0 : int(gespeichert.count(QLatin1Char(','))) + 1;
    // A stored text is kept only when it has one field per column and neither '*' nor '%';
    // anything else is replaced by an even spread.
    if (felder == spalten && !gespeichert.contains(QLatin1Char('*')) && !gespeichert.contains(QLatin1Char('%')))
        return gespeichert;
    if (spalten <= 0)
        return QString();
    // 15 pixels of the width are left out of the columns. A width of 215 with 3 columns leaves
    // 200, gives 66 per column, and the last takes 200 - 132 = 68, so "66,66,68".
    const int verfuegbar = listenBreite - 15;
    const int breite = int(double(verfuegbar) / spalten);
    QStringList teile;
    for (int i = 0; i < spalten - 1; ++i)
        teile << QString::number(breite);
    teile << QString::number(verfuegbar - (spalten - 1) * breite);
    return teile.join(QLatin1Char(','));
}

void InstalliereFensterZustand()
{
    fw::SetWindowStateHooks({
        [](QWidget& fenster, const QString& name, fw::KeepState was) {
            if (!GlobaleDaten::VorEin)
                return;
            if (was == fw::KeepState::Rectangle)
                LadeFensterInfo(&fenster, name);
            else
                LadeDialogInfo(&fenster, name);
        },
        [](QWidget& fenster, const QString& name) {
            if (GlobaleDaten::VorEin)
                SpeichereFensterInfo(&fenster, name);
        },
    });
}

void GetFensterWert(const QString& name, qint64 nummer, QLineEdit* feld)
{
    QString wert;
    if (VorEin().GetFensterWert(name, nummer, wert))
        feld->setText(wert);
}

void GetFensterWert(const QString& name, qint64 nummer, fw::PopupMenu* popup, int standardZeile)
{
    QString wert;
    int zeile = standardZeile;
    if (VorEin().GetFensterWert(name, nummer, wert)) {
        const qint64 gespeichert = WertText::Ganzzahl(wert);
        // A stored value outside 0 up to ListCount() - 1 falls back to standardZeile; the value is
        // checked here before it is narrowed to int.
        if (gespeichert >= 0 && gespeichert < popup->ListCount())
            zeile = int(gespeichert);
    }
    popup->SetListIndex(zeile);
}

void SetListenSpalten(const QString& name, qint64 nummer, fw::ListBox* liste)
{
    VorEin().SetFensterWert(name, nummer, liste->ColumnWidths());
}

void SetFensterWert(const QString& name, qint64 nummer, const QLineEdit* feld)
{
    VorEin().SetFensterWert(name, nummer, feld->text());
}

void SetFensterWert(const QString& name, qint64 nummer, const fw::PopupMenu* popup)
{
    VorEin().SetFensterWert(name, nummer, WertText::AusGanzzahl(popup->ListIndex()));
}

void GetFensterWerte(const QString& name, std::span<const FensterWertFeld> felder, qint64 erste)
{
    // Each entry takes the next number whatever its kind, so a dialog must pass the same list and
    // the same erste to GetFensterWerte and SetFensterWerte; with erste 1, three entries use
    // values 1, 2 and 3.
    for (const FensterWertFeld& f : felder) {
        if (f.popup)
            GetFensterWert(name, erste++, f.popup, f.standardZeile);
        else
            GetFensterWert(name, erste++, f.text);
    }
}

void SetFensterWerte(const QString& name, std::span<const FensterWertFeld> felder, qint64 erste)
{
    for (const FensterWertFeld& f : felder) {
        if (f.popup)
            SetFensterWert(name, erste++, f.popup);
        else
            SetFensterWert(name, erste++, f.text);
    }
}

void SetzeSpaltenWerte(const QString& name, qint64 nummer, fw::ListBox* liste)
{
    // gespeichert starts empty, and an empty text makes SpaltenBreiten spread the width evenly.
    QString gespeichert;
    VorEin().GetFensterWert(name, nummer, gespeichert);
    liste->SetColumnWidths(SpaltenBreiten(gespeichert, liste->width(), liste->ColumnCount()));
}

bool IsInScreen(const qint64& left, const qint64& top, const qint64& /*width*/, const qint64& /*height*/)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect bereich = screen->availableGeometry();
        // The bounds are half-open and computed in qint64, so left + width cannot overflow int; a
        // corner on the right or bottom edge of a screen counts as outside.
        if (left >= bereich.left() && left < qint64(bereich.left()) + bereich.width() && top >= bereich.top() &&
            top < qint64(bereich.top()) + bereich.height())
            return true;
    }
    return false;
}

void LadeFensterInfo(QWidget* fenster, const QString& name)
{
    qint64 left = 0, top = 0, width = 0, height = 0;
    if (VorEin().GetFensterInfo(name, left, top, width, height)) {
        // The stored size is applied even when the position is off every screen; the window then
        // stays where it was but takes the size, never below its minimum.
        if (IsInScreen(left, top, width, height))
            fenster->move(int(left), int(top));
        fenster->resize(int(std::max<qint64>(width, fenster->minimumWidth())),
                        int(std::max<qint64>(height, fenster->minimumHeight())));
    }
    // The open flag is set even when nothing was stored for this name.
    VorEin().SetOffen(name);
}

void LadeDialogInfo(QWidget* fenster, const QString& name)
{
    qint64 left = 0, top = 0, width = 0, height = 0;
    if (VorEin().GetFensterInfo(name, left, top, width, height) && IsInScreen(left, top, width, height))
        fenster->move(int(left), int(top));
    VorEin().SetOffen(name);
}

void SpeichereFensterInfo(QWidget* fenster, const QString& name)
{
    // Position as move() takes it back, size as resize() does.
    VorEin().SetFensterInfo(name, fenster->x(), fenster->y(), fenster->width(), fenster->height());
    VorEin().ResetOffen(name);
    fenster->hide();
    fw::UpdateMenuEnabling();
}

void SetzeTextFehler(QLineEdit* feld, bool gueltig)
{
    const QColor jetzt = feld->palette().color(QPalette::Base);
    QColor grund;
    if (gueltig)
        grund = GlobaleDaten::Weiss;
    else if (jetzt == GlobaleDaten::HellRot) // a field that already shows the light red keeps it
        grund = GlobaleDaten::HellRot;
    else
        grund = fw::IsDarkMode() ? GlobaleDaten::DunkelRot : GlobaleDaten::HellRot;
    // The text stays readable on its ground, also under a dark palette whose
    // text colour is light: white on dark red, black on the light colours.
    const QColor schrift = grund == GlobaleDaten::DunkelRot ? GlobaleDaten::Weiss : GlobaleDaten::Schwarz;
    QPalette palette = feld->palette();
    // Nothing is set when the field already has the ground and text colour it would get.
    if (jetzt == grund && palette.color(QPalette::Text) == schrift)
        return;
    palette.setColor(QPalette::Base, grund);
    palette.setColor(QPalette::Text, schrift);
    feld->setPalette(palette);
}

} // namespace FensterRoutinen
