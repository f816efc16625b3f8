// libFuzzer target for the text-file import's reader: any bytes, any
// separator and allocation. The lines hold no line end and give the text
// back with their line ends; the fields of a line joined with the
// separator give the line; the field count is the first line's; each
// preview cell is the field its column takes.
#include "exchange/ImportLeser.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Pruefe(bool bedingung)
{
    if (!bedingung)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // First byte: the separator popup's index (4 and up: no selection).
    static const char* const trennzeichen[] = {";", ",", "\t", " ", ""};
    const QString trenn = QString::fromLatin1(trennzeichen[data[0] % 5]);
    // Second byte: how many target columns, then one allocation byte each.
    const size_t spalten = data[1] % 16;
    if (size < 2 + spalten)
        return 0;
    QList<int> zuordnung;
    for (size_t k = 0; k < spalten; ++k)
        zuordnung << static_cast<int>(static_cast<int8_t>(data[2 + k]) % 20);
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 2 + spalten,
                           static_cast<qsizetype>(size - 2 - spalten));

    const QString text = ImportLeser::Dekodiere(bytes);
    const QStringList zeilen = ImportLeser::TeileZeilen(text);
    Pruefe(!zeilen.isEmpty());
    qsizetype laenge = 0;
    for (const QString& zeile : zeilen) {
        Pruefe(!zeile.contains(u'\r') && !zeile.contains(u'\n'));
        laenge += zeile.size();
    }
    // Every line but the last ended in one or two characters; the last
    // may have ended too.
    const qsizetype enden = text.count(u'\n') + text.count(u'\r') - text.count(QStringLiteral("\r\n"));
    Pruefe(laenge + enden + text.count(QStringLiteral("\r\n")) == text.size());
    Pruefe(enden == zeilen.size() - 1 || enden == zeilen.size());

    Pruefe(ImportLeser::ZaehleFelder(text, trenn) == ImportLeser::TeileFelder(zeilen.first(), trenn).size());

    std::vector<ImportLeser::Zeile> vorschau;
    ImportLeser::TextVorschau(text, ImportLeser::Textform::Datei(trenn), zuordnung,
                              [&vorschau](ImportLeser::Zeile& zeile) { vorschau.push_back(std::move(zeile)); });
    Pruefe(vorschau.size() == static_cast<size_t>(zeilen.size()));
    for (size_t i = 0; i < vorschau.size(); ++i) {
        const ImportLeser::Zeile& zeile = vorschau[i];
        const QStringList felder = ImportLeser::TeileFelder(zeilen.at(static_cast<qsizetype>(i)), trenn);
        Pruefe(felder.join(trenn) == zeilen.at(static_cast<qsizetype>(i)));
        Pruefe(zeile.nummer == static_cast<qint64>(i) + 1);
        Pruefe(zeile.zellen.size() == static_cast<qsizetype>(spalten) && zeile.belegt.size() == zeile.zellen.size());
        for (qsizetype k = 0; k < zeile.zellen.size(); ++k) {
            const int c = zuordnung.at(k);
            Pruefe(zeile.belegt.at(k) == (c > 0));
            Pruefe(zeile.zellen.at(k) == (c > 0 && c <= felder.size() ? felder.at(c - 1) : QString()));
        }
    }
    return 0;
}
