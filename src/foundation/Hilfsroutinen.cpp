#include "foundation/Hilfsroutinen.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/application/Clock.h"
#include "platform/application/UserSeam.h"
#include "platform/windows/Pictures.h"

#include <QDir>
#include <QFileInfo>

namespace Hilfsroutinen {

QDateTime GetDatumUngueltig()
{
    return ZeitUtils::TagesAnfang(QDate(LetztesJahrOhneDatum, 1, 1));
}

bool IstDatum(const QDate& tag)
{
    return tag.isValid() && tag.year() > LetztesJahrOhneDatum;
}

QDateTime GetDatumHeute()
{
    return fw::Now();
}

void StarteBrowser(const QString& adresse)
{
    // Addresses come from shared databases and imports: only the schemes of
    // web pages and mail reach the system's opener as they stand. Any other
    // ("javascript:", "file:" with an "http://" further on) is read as a host
    // name behind "http://" and cannot start a program.
    const QString anfang = adresse.trimmed();
    const bool erlaubt = anfang.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
                         anfang.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive) ||
                         anfang.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive);
    fw::Seam().OpenUrl(erlaubt ? adresse : QStringLiteral("http://") + adresse);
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
