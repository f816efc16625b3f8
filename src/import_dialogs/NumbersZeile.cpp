/*
 * Splits the row script's text into fields and picks, for each target column, the field its
 * 1-based allocation names.
 */
#include "import_dialogs/NumbersZeile.h"

namespace NumbersZeile {

QStringList Felder(const QString& zeile)
{
    QString text = zeile;
    text.remove(QLatin1String(FehlenderWert));
    return text.split(QLatin1String(Trenner));
}

std::vector<std::optional<QString>> Zellen(const QStringList& felder, const std::vector<int>& auswahl)
{
    std::vector<std::optional<QString>> zellen(auswahl.size());
    for (size_t i = 0; i < auswahl.size(); ++i) {
        const int p = auswahl[i];
        // An allocation of 0, or one beyond the row's fields, leaves the cell empty; for example,
        // p = 3 with two fields.
        if (p >= 1 && p <= felder.size())
            zellen[i] = felder.at(p - 1);
    }
    return zellen;
}

} // namespace NumbersZeile
