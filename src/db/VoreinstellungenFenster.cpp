// Window state kept by the settings object: rectangles per screen size,
// open flags and numbered window values.

#include "db/Voreinstellungen.h"
#include "foundation/WertText.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

// Gives "-width-height" of the first screen's available area, so 1920 by 1040 turns "WinMain" into
// "WinMain-1920-1040"; with no screen it is empty and the key is the plain one.
QString Voreinstellungen::ErgaenzeScreenSize()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QString();
    const QRect bereich = screens.first()->availableGeometry();
    return QStringLiteral("-%1-%2").arg(bereich.width()).arg(bereich.height());
}

void Voreinstellungen::SetFensterInfo(const QString& name, qint64 left, qint64 top, qint64 width, qint64 height)
{
    const QString wert = QStringLiteral("%1,%2,%3,%4").arg(left).arg(top).arg(width).arg(height);
    // Once for this screen size, once as the last rectangle on any screen.
    SpeichereFeld(QStringLiteral("Win") + name + ErgaenzeScreenSize(), wert);
    SpeichereFeld(QStringLiteral("Win") + name, wert);
}

bool Voreinstellungen::GetFensterInfo(const QString& name, qint64& left, qint64& top, qint64& width, qint64& height)
{
    QString wert;
    // The rectangle saved for this screen size comes first; only when that is absent is the last
    // rectangle from any screen used.
    if (!LadeFeld(QStringLiteral("Win") + name + ErgaenzeScreenSize(), wert))
        LadeFeld(QStringLiteral("Win") + name, wert);
    if (wert.isEmpty())
        return false;
    // A stored value with fewer than four parts gives empty texts for the missing ones.
    const QStringList teile = wert.split(QLatin1Char(','));
    left = WertText::Ganzzahl(teile.value(0));
    top = WertText::Ganzzahl(teile.value(1));
    width = WertText::Ganzzahl(teile.value(2));
    height = WertText::Ganzzahl(teile.value(3));
    return true;
}

void Voreinstellungen::SetOffen(const QString& name)
{
    SpeichereFeld(QStringLiteral("Offen") + name, WertText::AusBool(true));
}

void Voreinstellungen::ResetOffen(const QString& name)
{
    SpeichereFeld(QStringLiteral("Offen") + name, WertText::AusBool(false));
}

bool Voreinstellungen::IstOffen(const QString& name)
{
    QString wert;
    // An absent flag reads as closed.
    return LadeFeld(QStringLiteral("Offen") + name, wert) && WertText::Bool(wert);
}

bool Voreinstellungen::GetFensterWert(const QString& name, qint64 nummer, QString& wert)
{
    // nummer is the sub-key; values above 999 are never buffered, so each of their reads goes to
    // the table.
    return LadeFeld(QStringLiteral("Wert") + name, nummer, wert);
}

void Voreinstellungen::SetFensterWert(const QString& name, qint64 nummer, const QString& wert)
{
    SpeichereFeld(QStringLiteral("Wert") + name, nummer, wert);
}
