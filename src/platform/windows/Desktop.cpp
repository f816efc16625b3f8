#include "platform/windows/Desktop.h"

#include <QGuiApplication>
#include <QNetworkInterface>
#include <QPalette>
#include <QScreen>

namespace fw {
namespace {
int g_darkOverride = -1;
int g_shiftOverride = -1;
std::optional<QList<QRect>> g_screensOverride;
std::optional<QString> g_addressOverride;
int g_altOverride = -1;
int g_metaOverride = -1;

bool ModifierDown(int override, Qt::KeyboardModifier modifier)
{
    if (override >= 0)
        return override == 1;
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}
} // namespace

bool IsDarkMode()
{
    if (g_darkOverride >= 0)
        return g_darkOverride == 1;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void SetDarkModeOverride(int mode)
{
    g_darkOverride = mode;
}

QList<QRect> ScreenFrames()
{
    if (g_screensOverride)
        return *g_screensOverride;
    QList<QRect> frames;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        frames << primary->geometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            frames << screen->geometry();
    }
    return frames;
}

void SetScreenFramesOverride(std::optional<QList<QRect>> screens)
{
    g_screensOverride = std::move(screens);
}

bool ShiftKeyDown()
{
    return ModifierDown(g_shiftOverride, Qt::ShiftModifier);
}

void SetShiftKeyOverride(int mode)
{
    g_shiftOverride = mode;
}

QString LocalIPv4Address()
{
    if (g_addressOverride)
        return *g_addressOverride;
    for (const QNetworkInterface& netz : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = netz.flags();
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

void SetLocalIPv4AddressOverride(std::optional<QString> address)
{
    g_addressOverride = std::move(address);
}

bool AltKeyDown()
{
    return ModifierDown(g_altOverride, Qt::AltModifier);
}

void SetAltKeyOverride(int mode)
{
    g_altOverride = mode;
}

bool MetaKeyDown()
{
    return ModifierDown(g_metaOverride, Qt::MetaModifier);
}

void SetMetaKeyOverride(int mode)
{
    g_metaOverride = mode;
}

} // namespace fw
