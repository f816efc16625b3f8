/*
 * Sets up a throwaway folder with bin, protokoll and the named tmp folder, puts bin first on PATH
 * and points TMPDIR and ZOLVO_TEST_PROTOKOLL there through Umgebung, then writes the fake lpr and
 * rm scripts. The scripts append tab-separated lines to protokoll/aufrufe, and lpr also copies
 * pages and notes folder modes. Aufrufe() and Modi() read those logs back.
 */
#include "support/FalscheDruckBefehle.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "printing/CUPSBefehle.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// The last argument is taken as the page file; counting the existing seite files numbers the
// copies from 0: with seite0.jpg present, the next is seite1.jpg.
const char* const FalschesLpr = R"SH(#!/bin/sh
{ printf lpr; for a in "$@"; do printf '\t%s' "$a"; done; printf '\n'; } >> "$ZOLVO_TEST_PROTOKOLL/aufrufe"
for a in "$@"; do letztes="$a"; done
n=$(ls "$ZOLVO_TEST_PROTOKOLL" | grep -c '^seite')
cp "$letztes" "$ZOLVO_TEST_PROTOKOLL/seite$n.jpg"
stat -c %a "$(dirname "$letztes")" >> "$ZOLVO_TEST_PROTOKOLL/modi"
)SH";
// Calls the real rm by its absolute path, so this script does not find itself again on PATH.
const char* const FalschesRm = R"SH(#!/bin/sh
{ printf rm; for a in "$@"; do printf '\t%s' "$a"; done; printf '\n'; } >> "$ZOLVO_TEST_PROTOKOLL/aufrufe"
exec /bin/rm "$@"
)SH";

// An absent log gives an empty list, and SkipEmptyParts drops the empty piece after the final
// newline.
QStringList Zeilen(const QString& pfad)
{
    QFile datei(pfad);
    return datei.open(QIODevice::ReadOnly) ? QString::fromUtf8(datei.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                           : QStringList();
}

} // namespace

// hatte_ keeps apart a variable that was unset from one set to empty, so the destructor can unset
// it again.
Umgebung::Umgebung(const char* name, const QByteArray& wert)
    : name_(name), hatte_(qEnvironmentVariableIsSet(name)), vorher_(qgetenv(name))
{
    qputenv(name, wert);
}

Umgebung::~Umgebung()
{
    if (hatte_)
        qputenv(name_, vorher_);
    else
        qunsetenv(name_);
}

FalscheDruckBefehle::FalscheDruckBefehle(const QString& tmpName) : tmpName_(tmpName)
{
    const QDir basis(basis_.path());
    // On failure nothing in the environment changes and bereit_ stays false.
    if (!basis_.isValid() || !basis.mkpath("bin") || !basis.mkpath("protokoll") || !basis.mkpath(tmpName_))
        return;
    pfad_.emplace("PATH", QFile::encodeName(basis.filePath("bin")) + ':' + qgetenv("PATH"));
    tmp_.emplace("TMPDIR", QFile::encodeName(Tmp()));
    protokoll_.emplace("ZOLVO_TEST_PROTOKOLL", QFile::encodeName(Protokoll()));
    // When writing lpr fails, rm is not written.
    bereit_ = Skript("lpr", FalschesLpr) && Skript("rm", FalschesRm);
}

void FalscheDruckBefehle::Eigener(const QString& feld, const QString& vorlage)
{
    // A preferences folder the test already set is kept.
    if (GlobaleDaten::PrefOrdner.isEmpty()) {
        QDir(basis_.path()).mkpath("prefs");
        GlobaleDaten::PrefOrdner = QDir(basis_.path()).filePath("prefs");
    }
    // Every field other than CUPSLoeschen is stored as CUPSDrucken.
    if (feld == QLatin1String("CUPSLoeschen"))
        GlobaleDaten::VorEin->SetCUPSLoeschen(vorlage);
    else
        GlobaleDaten::VorEin->SetCUPSDrucken(vorlage);
    EXPECT_TRUE(CUPSBefehle::Bestaetige({feld, vorlage}));
}

QString FalscheDruckBefehle::Tmp() const
{
    return QDir(basis_.path()).filePath(tmpName_);
}

QString FalscheDruckBefehle::Protokoll() const
{
    return QDir(basis_.path()).filePath("protokoll");
}

QString FalscheDruckBefehle::Seite(int n) const
{
    return QDir(Protokoll()).filePath(QStringLiteral("seite%1.jpg").arg(n));
}

bool FalscheDruckBefehle::Skript(const QString& name, const char* text)
{
    QFile datei(QDir(basis_.path()).filePath("bin/" + name));
    if (!datei.open(QIODevice::WriteOnly) || datei.write(text) < 0)
        return false;
    datei.close();
    return datei.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

std::vector<QStringList> FalscheDruckBefehle::Aufrufe() const
{
    std::vector<QStringList> aufrufe;
    // Splits "lpr\t-P\tx" into {"lpr", "-P", "x"}.
    for (const QString& zeile : Zeilen(QDir(Protokoll()).filePath("aufrufe")))
        aufrufe.push_back(zeile.split(u'\t'));
    return aufrufe;
}

QStringList FalscheDruckBefehle::Modi() const
{
    return Zeilen(QDir(Protokoll()).filePath("modi"));
}

} // namespace testsupport
