// The web and mail addresses of the Help menu: kept in one file of the
// resources folder, so that an installation names its own without a build.

#include "foundation/GlobaleDaten.h"

#include "platform/windows/Pictures.h"

#include <QDir>
#include <QFile>

namespace GlobaleDaten {
namespace {

QString Adresse(const char* name, const char* platzhalter)
{
    QFile datei(QDir(fw::ResourcesFolder()).filePath(QStringLiteral("Links.txt")));
    if (datei.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString schluessel = QLatin1String(name) + QLatin1Char('\t');
        while (!datei.atEnd()) {
            const QString zeile = QString::fromUtf8(datei.readLine()).trimmed();
            if (zeile.startsWith(schluessel))
                return zeile.mid(schluessel.size()).trimmed();
        }
    }
    return QLatin1String(platzhalter);
}

} // namespace

QString MacZolvoURL()
{
    return Adresse("MacZolvoURL", "https://www.example.com/zolvo/");
}

QString KestraneURL()
{
    return Adresse("KestraneURL", "https://www.example.com/");
}

QString KestraneSMTP()
{
    return Adresse("KestraneSMTP", "mailto:contact@example.com?subject=^P");
}

QString DatenschutzURL()
{
    return Adresse("DatenschutzURL", "https://www.example.com/privacy/");
}

QString KestraneForumURL()
{
    return Adresse("KestraneForumURL", "https://www.example.com/forum/");
}

} // namespace GlobaleDaten
