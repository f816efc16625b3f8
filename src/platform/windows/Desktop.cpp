/*
 * Answers the program's questions about the desktop, the keyboard and the network. Each query
 * first checks its DesktopForTests value and reads Qt only when that value is -1 or an empty
 * optional.
 */
#include "platform/windows/Desktop.h"

#include <QGuiApplication>
#include <QNetworkInterface>
#include <QPalette>
#include <QScreen>

namespace fw {

// With these starting values every query reads the machine until a test sets a value.
int DesktopForTests::darkMode = -1;
std::optional<QList<QRect>> DesktopForTests::screenFrames;
std::optional<QString> DesktopForTests::localIPv4Address;
int DesktopForTests::shiftKey = -1;
int DesktopForTests::altKey = -1;
int DesktopForTests::metaKey = -1;
int DesktopForTests::menuShortcutKey = -1;

namespace {

// Any value from 0 up replaces the keyboard, and only 1 counts as held; queryKeyboardModifiers
// asks the system at this moment rather than going by the last event.
bool ModifierDown(int override, Qt::KeyboardModifier modifier)
{
    if (override >= 0)
        return override == 1;
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}
} // namespace

bool IsDarkMode()
{
    if (DesktopForTests::darkMode >= 0)
        return DesktopForTests::darkMode == 1;
    const QPalette palette = QGuiApplication::palette();
    // A window lightness of 30 under text of 220 counts as dark; equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QList<QRect> ScreenFrames()
{
    if (DesktopForTests::screenFrames)
        return *DesktopForTests::screenFrames;
    QList<QRect> frames;
    QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen every screen is listed, in Qt's order; with no screens at all the
    // list is empty.
    if (primary)
        frames << primary->geometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            frames << screen->geometry();
    }
    return frames;
}

bool ShiftKeyDown()
{
    return ModifierDown(DesktopForTests::shiftKey, Qt::ShiftModifier);
}

QString LocalIPv4Address()
{
    if (DesktopForTests::localIPv4Address)
        return *DesktopForTests::localIPv4Address;
    for (const QNetworkInterface& netz : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = netz.flags();
        // The first qualifying interface that has an IPv4 address wins; interfaces with only IPv6
        // addresses are passed over.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& eintrag : netz.addressEntries()) {
            const QHostAddress adresse = eintrag.ip();
            if (adresse.protocol() == QAbstractSocket::IPv4Protocol && !adresse.isLoopback())
                return adresse.toString();
        }
    }
    return QString();
}

bool AltKeyDown()
{
    return ModifierDown(DesktopForTests::altKey, Qt::AltModifier);
}

bool MetaKeyDown()
{
    return ModifierDown(DesktopForTests::metaKey, Qt::MetaModifier);
}

} // namespace fw
