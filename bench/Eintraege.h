#pragma once

// The two shapes of entry that the benchmarks outside the main list fill
// their files with, built through the tests' row builder: the short entry of
// the database layer and the whole-table copy, and the exchanged entry of
// about 1 KB that the synchronisation benchmarks send and read back.

#include "support/TestZeilen.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace eintraege {

// Entry `i`: type 1 and 2 in turn, of creator 3600000001 on the category path
// 10/11, created and changed at `datum`, no other date, a one-line text.
inline testzeilen::Eintrag Kurz(int i, const QDateTime& datum, const QString& styled)
{
    const QDateTime none = testzeilen::KeinDatum();
    return testzeilen::Eintrag{.id = QString::number(3800000000LL + i),
                               .art = 1 + i % 2,
                               .ersteller = QStringLiteral("3600000001"),
                               .erstellt = datum,
                               .implementiert = none,
                               .dokumentiert = none,
                               .getestet = none,
                               .freigegeben = none,
                               .kategorie = testzeilen::Pfad({QStringLiteral("10"), QStringLiteral("11")}),
                               .titel = QStringLiteral("Title %1").arg(i),
                               .textfeld = QStringLiteral("Plain text of the entry number %1").arg(i),
                               .textStyled = styled,
                               .geaendert = datum,
                               .eingearbeitet = none};
}

// Entry `i` as the exchange benchmarks hold it: created at `erstellt`,
// changed three days later; implemented then unless `i` is a multiple of
// three, tested then when it is a multiple of five; on the category path
// 10000/11000, with 11100 below for odd `i`; a text of about 1 KB with
// umlauts and a tag.
inline testzeilen::Eintrag Austausch(int i, const QDateTime& erstellt, const QString& styled)
{
    static const QString text =
        QStringLiteral("A plain text line of an entry, with umlauts äöü and a <tag>. ").repeated(14);
    const QDateTime none = testzeilen::KeinDatum();
    const QDateTime spaeter = erstellt.addDays(3);
    QStringList pfad = {QStringLiteral("10000"), QStringLiteral("11000")};
    if (i % 2)
        pfad << QStringLiteral("11100");
    return testzeilen::Eintrag{.id = QString::number(3800000000LL + i),
                               .art = 1 + i % 2,
                               .ersteller = QStringLiteral("3600000001"),
                               .erstellt = erstellt,
                               .implementiert = i % 3 ? spaeter : none,
                               .dokumentiert = none,
                               .getestet = i % 5 ? none : spaeter,
                               .freigegeben = none,
                               .kategorie = testzeilen::Pfad(pfad),
                               .titel = QStringLiteral("Title of entry number %1").arg(i),
                               .textfeld = QString::number(i) + QLatin1Char(' ') + text,
                               .textStyled = styled,
                               .geaendert = spaeter,
                               .eingearbeitet = none};
}

} // namespace eintraege
