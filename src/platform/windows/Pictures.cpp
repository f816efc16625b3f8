/*
 * Loads pictures from a resources folder and caches each one that loads, by name, for the run.
 * Changing either folder empties the cache, so later requests read from the new place.
 */
#include "platform/windows/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

namespace fw {
namespace {
QString g_folder;
QString g_programFolder;
QHash<QString, QPixmap>& Cache()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}
} // namespace

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder)
{
    g_programFolder = folder;
    Cache().clear();
}

QString ResourcesFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    // With no override, this folder follows ProgramFolder, so setting the program folder also
    // moves the pictures.
    return QDir(ProgramFolder()).filePath(QStringLiteral("Resources"));
}

void SetResourcesFolder(const QString& folder)
{
    g_folder = folder;
    Cache().clear();
}

QPixmap ResourcePicture(const QString& name)
{
    auto it = Cache().constFind(name);
    if (it != Cache().constEnd())
        return *it;
    QPixmap picture(QDir(ResourcesFolder()).filePath(name + QStringLiteral(".png")));
    if (!picture.isNull())
        Cache().insert(name, picture);
    return picture;
}

} // namespace fw
