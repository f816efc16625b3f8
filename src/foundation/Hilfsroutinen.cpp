#include "foundation/Hilfsroutinen.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/Clock.h"
#include "platform/Pictures.h"
#include "platform/UserSeam.h"

#include <QDir>
#include <QFileInfo>

namespace Hilfsroutinen {

QDateTime GetDatumUngueltig()
{
    return ZeitUtils::TagesAnfang(QDate(1715, 1, 1));
}

QDateTime GetDatumHeute()
{
    return fw::Now();
}

void StarteBrowser(const QString& adresse)
{
    const bool hatSchema = adresse.contains(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                           adresse.contains(QStringLiteral("https://"), Qt::CaseInsensitive);
    const QString ziel = hatSchema ? adresse : QStringLiteral("http://") + adresse;
    fw::Seam().OpenUrl(ziel);
}

int GetTargetOS()
{
    return 2;
}

bool GetDokuAvailable()
{
    // The resources folder lies in the program's folder on Linux (in a macOS
    // bundle it was two levels up; here the executable's folder takes that
    // place).
    return QFileInfo::exists(QDir(fw::ResourcesFolder()).filePath(GlobaleDaten::DokuDatei()));
}

} // namespace Hilfsroutinen
