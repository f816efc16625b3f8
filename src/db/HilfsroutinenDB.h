#pragma once

#include <QString>

// The lookups of module Hilfsroutinen that sit on the access functions:
// category number to display value (cached in GlobaleDaten::KategorienPuffer),
// creator ID to name and back, and the copy of an entry's documents.
namespace Hilfsroutinen {

// The Wert of the one category row with this Nummer; empty when there is
// none or more than one. Found values are cached until the cache is emptied.
QString Nummer2Kategorie(const QString& nummer);

// The creator's Name, empty unless exactly one creator has the ID.
QString GetErstellerText(const QString& id);

// The creator's ID, empty unless exactly one creator has the name.
QString GetErstellerID(const QString& name);

// Copies every document of the source entry to the target entry with new
// record IDs, in the ID order of the source rows. Opens no transaction.
void KopiereDokumente(const QString& quelle, const QString& ziel);

} // namespace Hilfsroutinen
