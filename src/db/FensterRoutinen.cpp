/*
 * Saves and restores a window's position and size and a list's column widths through the settings
 * object GlobaleDaten::VorEin, keyed by the window's name, and colours a line edit's background by
 * validity. Loading a window or dialog also sets its open flag, and SpeichereFensterInfo stores
 * the rectangle, clears that flag and hides the window. For columns, SetzeSpaltenWerte fetches the
 * stored text, SpaltenBreiten either keeps it or spreads the list's width evenly, and the parsed
 * numbers go to the visible columns in ascending logical index order.
 */
#include "db/FensterRoutinen.h"

#include "db/Voreinstellungen.h"
#include "db/WertText.h"
#include "foundation/GlobaleDaten.h"
#include "platform/Desktop.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace FensterRoutinen {
namespace {

// Any view other than a tree or table gives no header, so SichtbareSpalten returns an empty list
// and no column is read or resized.
QHeaderView* Kopf(QAbstractItemView* liste)
{
    if (auto* baum = qobject_cast<QTreeView*>(liste))
        return baum->header();
    if (auto* tabelle = qobject_cast<QTableView*>(liste))
        return tabelle->horizontalHeader();
    return nullptr;
}

// Logical indices in ascending order; a width list lines up with these, not with the columns as
// they appear on screen.
QList<int> SichtbareSpalten(QHeaderView* kopf)
{
    QList<int> spalten;
    if (!kopf)
        return spalten;
    for (int i = 0; i < kopf->count(); ++i) {
        if (!kopf->isSectionHidden(i))
            spalten << i;
    }
    return spalten;
}

Voreinstellungen& VorEin()
{
    return *GlobaleDaten::VorEin;
}

} // namespace

QList<int> ListenSpalten(QAbstractItemView* liste)
{
    QHeaderView* kopf = Kopf(liste);
    QList<int> breiten;
    for (int spalte : SichtbareSpalten(kopf))
        breiten << kopf->sectionSize(spalte);
    return breiten;
}

void SetzeListenSpalten(QAbstractItemView* liste, const QList<int>& breiten)
{
    QHeaderView* kopf = Kopf(liste);
    const QList<int> spalten = SichtbareSpalten(kopf);
    // Surplus widths or surplus columns are skipped, so with 3 visible columns and 2 widths the
    // third keeps its size; a negative width becomes 0.
    for (int i = 0; i < spalten.size() && i < breiten.size(); ++i)
        kopf->resizeSection(spalten.at(i), std::max(0, breiten.at(i)));
}

QString SpaltenBreiten(const QString& gespeichert, int listenBreite, int spalten)
{
    // An empty text holds no widths at all.
    const int felder = gespeichert.isEmpty() ? 0 : int(gespeichert.count(QLatin1Char(','))) + 1;
    // Example: "100,200" for 2 columns is returned as it stands; the same text for 3 columns, or
    // any text with '*' or '%', is recomputed.
    if (felder == spalten && !gespeichert.contains(QLatin1Char('*')) && !gespeichert.contains(QLatin1Char('%')))
        return gespeichert;
    // With no columns the empty result gives SetzeSpaltenWerte an empty width list, so nothing is
    // resized.
    if (spalten <= 0)
        return QString();
    // Example: width 415 and 3 columns give 400 to spread, 133 each, and the last takes the rest:
    // "133,133,134".
    const int verfuegbar = listenBreite - 15;
    const int breite = int(double(verfuegbar) / spalten);
    QStringList teile;
    for (int i = 0; i < spalten - 1; ++i)
        teile << QString::number(breite);
    teile << QString::number(verfuegbar - (spalten - 1) * breite);
    return teile.join(QLatin1Char(','));
}

void SetzeSpaltenWerte(const QString& name, qint64 nummer, QAbstractItemView* liste)
{
    QString gespeichert;
    VorEin().GetFensterWert(name, nummer, gespeichert);
    // The column count is that of the visible columns only, matching what SetzeListenSpalten will
    // resize.
    const QString text = SpaltenBreiten(gespeichert, liste->width(), int(ListenSpalten(liste).size()));
    QList<int> breiten;
    if (!text.isEmpty()) {
        for (const QString& teil : text.split(QLatin1Char(',')))
            breiten << int(WertText::Ganzzahl(teil));
    }
    SetzeListenSpalten(liste, breiten);
}

bool IsInScreen(const qint64& left, const qint64& top, const qint64& /*width*/, const qint64& /*height*/)
{
    // The test is half-open: a corner exactly on a screen's right or bottom edge counts as
    // outside; the sums are widened to qint64.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect bereich = screen->availableGeometry();
        if (left >= bereich.left() && left < qint64(bereich.left()) + bereich.width() && top >= bereich.top() &&
            top < qint64(bereich.top()) + bereich.height())
            return true;
    }
    return false;
}

void LadeFensterInfo(QWidget* fenster, const QString& name)
{
    qint64 left = 0, top = 0, width = 0, height = 0;
    // The size is applied even when the stored corner lies off every screen, and never below the
    // window's minimum size.
    if (VorEin().GetFensterInfo(name, left, top, width, height)) {
        if (IsInScreen(left, top, width, height))
            fenster->move(int(left), int(top));
        fenster->resize(int(std::max<qint64>(width, fenster->minimumWidth())),
                        int(std::max<qint64>(height, fenster->minimumHeight())));
    }
    // The open flag is set whether or not anything was stored for the name.
    VorEin().SetOffen(name);
}

void LadeDialogInfo(QWidget* fenster, const QString& name)
{
    qint64 left = 0, top = 0, width = 0, height = 0;
    // A dialog keeps its own size; only its position is restored.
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
    // Menu items are enabled afresh before a menu opens or a shortcut fires.
}

void SetzeTextFehler(QLineEdit* feld, bool gueltig)
{
    QPalette palette = feld->palette();
    const QColor jetzt = palette.color(QPalette::Base);
    QColor neu;
    if (gueltig) {
        // A field already white keeps its palette untouched, so repeated calls do not reset the
        // widget's palette.
        if (jetzt == GlobaleDaten::Weiss)
            return;
        neu = GlobaleDaten::Weiss;
    } else {
        // A field that already shows the light red keeps it.
        if (jetzt == GlobaleDaten::HellRot)
            return;
        neu = fw::IsDarkMode() ? GlobaleDaten::DunkelRot : GlobaleDaten::HellRot;
    }
    palette.setColor(QPalette::Base, neu);
    feld->setPalette(palette);
}

} // namespace FensterRoutinen
