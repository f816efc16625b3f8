#pragma once

#include <QDateTime>
#include <QString>

#include <array>

// The rules of an entry's four status dates after its creation, numbered in
// the order of its life: 0 Implementiert, 1 Dokumentiert, 2 Getestet,
// 3 Freigegeben. Plain rules on values: the editor applies the cascade to its
// fields, the database layer the stage to a stored entry.
namespace StatusDaten {

constexpr int Anzahl = 4;

// The editor's date cascade below the date `feld` (0 to 3): from the latest
// date below it down to the first, an empty text takes the next later one's
// text as it stands (a date, refused input or nothing), so a date runs down
// into every empty earlier field until it meets one that holds text. Dates are
// never compared. Its steps, latest first: SetzeDatumGetestet (Getestet from
// Freigegeben), SetzeDatumDokumentiert (Dokumentiert from Getestet) and
// SetzeDatumImplementiert (Implementiert from Dokumentiert).
void Kaskade(std::array<QString, Anzahl>& texte, int feld);

// Whether a stored date counts as set: it shows as a date, which a missing
// value, the no-date value and every date up to 1715 do not.
bool Gesetzt(const QDateTime& datum);

// What bringing an entry to a stage does with one status date.
enum class Schritt {
    Bleibt,   // left as stored
    Jetzt,    // set to now
    KeinDatum // set to the no-date value
};

// The stage rule of the main list's "Set" button: stage 0 (created) to 4
// (released). The dates up to the stage become now where they are not set
// and keep their date where they are; the dates after it lose theirs. Any
// other stage leaves all four.
std::array<Schritt, Anzahl> ZurStufe(int stufe, const std::array<QDateTime, Anzahl>& daten);

} // namespace StatusDaten
