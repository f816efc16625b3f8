/*
 * Shared window helpers that hold no state of their own: they read preferences from
 * GlobaleDaten::VorEin where it exists, show cautions through fw::Seam(), and set looks only in
 * the dark appearance. The caution overloads all build one fw::CautionRequest and read back the
 * answer. The bevel helpers find a background picture by the button's exact size in BevelGroessen
 * and tell the user when a size has none.
 */
#include "ui_common/DialogHilfsroutinen.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/SpellChecking.h"
#include "platform/text/Texts.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Keys.h"
#include "platform/windows/Pictures.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace DialogHilfsroutinen {
namespace {

// Before the settings object exists these read as for an empty settings
// table: spell checking on, list rows painted in the default colours.
bool Rechtschreibkorrektur()
{
    return GlobaleDaten::VorEin ? GlobaleDaten::VorEin->GetRechtschreibkorrektur() : true;
}

bool ListHintergrund()
{
    return GlobaleDaten::VorEin ? GlobaleDaten::VorEin->GetListHintergrund() : true;
}

// With a settings object the list colour is the stored one; without it, one fixed colour for the
// dark appearance and another for the light one.
QColor ListFarbe()
{
    if (GlobaleDaten::VorEin)
        return GlobaleDaten::VorEin->GetListFarbe();
    return fw::IsDarkMode() ? QColor(52, 52, 52) : QColor(237, 243, 254);
}

// The sizes that have background pictures, in the order they are tried.
constexpr QSize BevelGroessen[] = {{18, 18}, {20, 20}, {22, 18}, {22, 22}, {26, 18}, {43, 20}, {80, 20}, {150, 20}};

// zustand chooses the Enabled or Disabled picture. The white caption is set before the lookup, so
// a button of an unknown size still gets it but keeps its old icon.
void SetzeBevelDark(fw::BevelButton* button, bool zustand)
{
    if (!button || !fw::IsDarkMode())
        return;
    button->SetCaptionColor(GlobaleDaten::Weiss);
    const QString name = BevelHintergrund(button->size(), zustand);
    if (name.isEmpty()) {
        // ^1 and ^2 of the message become the button's width and height.
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResBevelGroesseUnbekannt(), QString::number(button->width()),
                                                       QString::number(button->height())));
        return;
    }
    button->SetIcon(fw::ResourcePicture(name));
}

} // namespace

// ---- preparation and caution dialogs

void DialogPrepare(QWidget* window, QPushButton*, QPushButton*)
{
    if (!window)
        return;
    const bool rechtschreibung = Rechtschreibkorrektur();
    // findChildren walks every descendant, including those of nested widgets, so controls inside
    // group boxes are reached as well.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (qobject_cast<fw::BevelButton*>(control))
            control->setFocusPolicy(Qt::NoFocus);
        else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QTextEdit*>(control) ||
                 qobject_cast<QPlainTextEdit*>(control))
            fw::SetAutomaticSpellChecking(control, fw::AutomaticSpellChecking(control) && rechtschreibung);
    }
}

bool HazardCaution(const QString& message)
{
    return HazardCaution(message, QString(), Resourcen::ResOK(), Resourcen::ResAbbrechen());
}

bool HazardCaution(const QString& message, const QString& explanation)
{
    return HazardCaution(message, explanation, Resourcen::ResOK(), Resourcen::ResAbbrechen());
}

bool HazardCaution(const QString& message, const QString& actionCaption, const QString& cancelCaption)
{
    return HazardCaution(message, QString(), actionCaption, cancelCaption);
}

// Every bool overload ends here. The empty QString stands for a missing explanation, and only the
// answer Action counts as true; the other answers give false.
bool HazardCaution(const QString& message, const QString& explanation, const QString& actionCaption,
                   const QString& cancelCaption)
{
    fw::CautionRequest request;
    request.message = message;
    request.explanation = explanation;
    request.actionCaption = actionCaption;
    request.cancelCaption = cancelCaption;
    return fw::Seam().Caution(request) == fw::CautionAnswer::Action;
}

int HazardCaution(const QString& message, const QString& explanation, const QString& actionCaption,
                  const QString& alternateCaption, const QString& cancelCaption)
{
    fw::CautionRequest request;
    request.message = message;
    request.explanation = explanation;
    request.actionCaption = actionCaption;
    request.cancelCaption = cancelCaption;
    request.alternateCaption = alternateCaption;
    // Any answer other than Action or Alternate, Cancel included, leaves the switch and gives 0.
    switch (fw::Seam().Caution(request)) {
    case fw::CautionAnswer::Action:
        return 2;
    case fw::CautionAnswer::Alternate:
        return 1;
    case fw::CautionAnswer::Cancel:
        break;
    }
    return 0;
}

bool HazardLoeschen()
{
    // No cancel caption: the dialog shows its own.
    return HazardCaution(ResLoeschMeldung(), QString(), Resourcen::ResOK(), QString());
}

ZOLVO_TEXT(DialogHilfsroutinen, ResLoeschMeldung, "Do you want to delete the selected entries?")

// ---- list and date-field helpers

bool ListSprung(const QString& key, fw::ListBox* list)
{
    if (!list)
        return false;
    for (int row = 0; row < list->ListCount(); ++row) {
        // Only the first character of the first column is compared, so a key of two or more
        // characters never matches; with key "b" a row "Berlin" matches. An empty key never
        // matches, because of the isEmpty test.
        if (list->Cell(row, 0).left(1).compare(key, Qt::CaseInsensitive) == 0 && !key.isEmpty()) {
            list->SetScrollPosition(row);
            // The viewport is repainted at once so the list shows the new scroll position.
            list->viewport()->update();
            return true;
        }
    }
    return false;
}

bool AendereDatum(const QString& key, QLineEdit* field)
{
    // Arrow keys without the menu-shortcut modifier give false and are left to the field's own
    // handling.
    if (!field || !fw::MenuShortcutKeyDown())
        return false;
    int tage = 0;
    if (key == QString(QChar(30)))
        tage = 1;
    else if (key == QString(QChar(31)))
        tage = -1;
    else
        return false;

    if (field->text().isEmpty()) {
        field->setText(StringUtils::Date2Text(Hilfsroutinen::GetDatumHeute()));
        return true;
    }
    // Whole calendar days, not 86400 seconds: a day with a daylight-saving
    // change has 23 or 25 hours, and a fixed step would land on the same day
    // or skip one. A text the parser refuses counts as the moment 0 (1970).
    const double sekunden = ZeitUtils::Date2Seconds(field->text());
    // The seconds become a local date, move by tage days, and the new date is written at the start
    // of its day.
    const QDate tag = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(sekunden)).date().addDays(tage);
    field->setText(StringUtils::Date2Text(ZeitUtils::TagesAnfang(tag)));
    return true;
}

// The settings object is read without a check, so GlobaleDaten::VorEin must exist before this is
// called. The family name is compared without letter case, so "system" also keeps the application
// font.
QFont ListenSchrift()
{
    QFont schrift = QApplication::font();
    const QString art = GlobaleDaten::VorEin->GetSchriftArtBildschirm();
    if (art.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        schrift.setFamily(art);
    if (const qint64 groesse = GlobaleDaten::VorEin->GetSchriftGroesseBildschirm(); groesse > 0)
        schrift.setPointSize(int(groesse));
    return schrift;
}

void SchreibeListenHintergrund(QPainter& g, const QSize& size, int row)
{
    // Odd rows, and every row while the preference is off, keep the background the list painted.
    if (row % 2 != 0 || !ListHintergrund())
        return;
    // The caller's brush is put back after the fill, so the painter leaves with the brush it came
    // with.
    const QBrush vorher = g.brush();
    g.setBrush(ListFarbe());
    g.fillRect(QRect(QPoint(0, 0), size), g.brush());
    g.setBrush(vorher);
}

// ---- dark-mode looks

void SetzeDarkMode(QTextEdit* area)
{
    if (!area || !fw::IsDarkMode())
        return;
    // Text without a colour of its own is drawn black too: in the dark
    // palette it would be light on the light grey.
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, GlobaleDaten::HellGrau);
    palette.setColor(QPalette::Text, GlobaleDaten::Schwarz);
    area->setPalette(palette);
    QTextCursor cursor = area->textCursor();
    // With a selection only the selected characters are recoloured; without one the colour applies
    // to text typed from the insertion point on.
    if (cursor.hasSelection()) {
        QTextCharFormat format;
        format.setForeground(GlobaleDaten::Schwarz);
        cursor.mergeCharFormat(format);
    } else {
        area->setTextColor(GlobaleDaten::Schwarz);
    }
}

void SetzeBevelDarkIcon(fw::BevelButton* button, const QPixmap& picture)
{
    if (button && fw::IsDarkMode())
        button->SetIcon(picture);
}

void SetzeBevelDarkValue(fw::BevelButton* button)
{
    if (button)
        SetzeBevelDark(button, button->Value());
}

void SetzeBevelDarkButton(fw::BevelButton* button)
{
    if (button)
        SetzeBevelDark(button, button->isEnabled());
}

// A size of 43x20 with on false gives "Disabled43x20".
QString BevelHintergrund(const QSize& size, bool on)
{
    for (const QSize& groesse : BevelGroessen)
        if (groesse == size)
            return QStringLiteral("%1%2x%3")
                .arg(on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"))
                .arg(size.width())
                .arg(size.height());
    return QString();
}

ZOLVO_TEXT(DialogHilfsroutinen, ResBevelGroesseUnbekannt, "There is no background with the size ^1 * ^2")

} // namespace DialogHilfsroutinen
