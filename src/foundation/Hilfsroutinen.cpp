#include "foundation/Hilfsroutinen.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/Clock.h"
#include "platform/UserSeam.h"

#include <QCoreApplication>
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
    // The resources folder lies beside the executable on Linux (in a macOS
    // bundle it was two levels up; here the executable's folder takes that
    // place).
    const QString programmOrdner = QCoreApplication::applicationDirPath();
    if (programmOrdner.isEmpty())
        return false;
    const QDir resourcen(QDir(programmOrdner).filePath(StringUtils::GetResourceOrdner()));
    return QFileInfo::exists(resourcen.filePath(GlobaleDaten::DokuDatei()));
}

} // namespace Hilfsroutinen
