// libFuzzer target for the Numbers row reading: any row text and any popup
// allocation. The fields joined again give the text without "missing
// value", no field holds the separator, and a cell gets a value exactly
// when its popup selects a field the row has, that field's.
#include "import_dialogs/NumbersZeile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first bytes are the popups' selections (up to 15), the rest the row.
    const size_t popups = std::min<size_t>(data[0] % 16, size - 1);
    std::vector<int> auswahl;
    for (size_t i = 0; i < popups; ++i)
        auswahl.push_back(int(data[1 + i] % 20));
    const size_t anfang = 1 + popups;
    const QString zeile =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + anfang, static_cast<qsizetype>(size - anfang));

    const QStringList felder = NumbersZeile::Felder(zeile);
    QString ohne = zeile;
    ohne.remove(QLatin1String(NumbersZeile::FehlenderWert));
    if (felder.join(QLatin1String(NumbersZeile::Trenner)) != ohne)
        abort();
    if (felder.size() != ohne.count(QLatin1String(NumbersZeile::Trenner)) + 1)
        abort();
    for (const QString& feld : felder)
        if (feld.contains(QLatin1String(NumbersZeile::Trenner)))
            abort();

    const auto zellen = NumbersZeile::Zellen(felder, auswahl);
    if (zellen.size() != auswahl.size())
        abort();
    for (size_t i = 0; i < auswahl.size(); ++i) {
        const int p = auswahl[i];
        const bool hat = p >= 1 && p <= felder.size();
        if (zellen[i].has_value() != hat || (hat && *zellen[i] != felder.at(p - 1)))
            abort();
    }
    return 0;
}
