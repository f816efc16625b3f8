/*
 * Fills empty date texts from later ones and works out, for a target stage, which of the four
 * status dates to keep, set to now or clear.
 */
#include "foundation/StatusDaten.h"

#include "foundation/StringUtils.h"

#include <algorithm>

namespace StatusDaten {

void Kaskade(std::array<QString, Anzahl>& texte, int feld)
{
    // The clamp starts at index 2 at most, so feld 3 copies 3→2, 2→1 and 1→0 in turn; feld 0 or
    // below changes nothing.
    for (int i = std::min(feld, Anzahl - 1) - 1; i >= 0; --i) {
        if (texte[std::size_t(i)].isEmpty())
            texte[std::size_t(i)] = texte[std::size_t(i) + 1];
    }
}

bool Gesetzt(const QDateTime& datum)
{
    return !StringUtils::Date2Text(datum).isEmpty();
}

std::array<Schritt, Anzahl> ZurStufe(int stufe, const std::array<QDateTime, Anzahl>& daten)
{
    std::array<Schritt, Anzahl> schritte;
    schritte.fill(Schritt::Bleibt);
    // A stage outside 0..4 keeps every date.
    if (stufe < 0 || stufe > Anzahl)
        return schritte;
    for (int i = 0; i < Anzahl; ++i) {
        // Stage s reaches the dates 0 to s - 1: Implementiert is stage 1.
        if (i >= stufe)
            schritte[std::size_t(i)] = Schritt::KeinDatum;
        else if (!Gesetzt(daten[std::size_t(i)]))
            schritte[std::size_t(i)] = Schritt::Jetzt;
    }
    return schritte;
}

} // namespace StatusDaten
