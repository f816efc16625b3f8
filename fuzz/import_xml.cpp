// libFuzzer target for the XML import's reader: any bytes. A refused
// document gives no rows; an accepted one has no document type declaration
// and is well-formed to the plain stream reader; every row has a cell per
// column, a cell without a value is empty, and records count from 1.
#include "exchange/ImportLeser.h"

#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

namespace {

void Pruefe(bool bedingung)
{
    if (!bedingung)
        abort();
}

const QStringList Spalten = {"Categorie1", "Type", "Creator", "Created", "Title", "Text"};

int Spalte(const QString& name)
{
    for (qsizetype k = 0; k < Spalten.size(); ++k)
        if (Spalten.at(k).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(k);
    // Names the reader must not trust: out of range both ways.
    return name.size() % 2 ? -1 : 99;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<ImportLeser::Zeile> zeilen;
    const int spalten = static_cast<int>(Spalten.size());
    const bool gelesen = ImportLeser::LeseXML(xml, QStringLiteral("Liste"), spalten, Spalte, zeilen);

    QXmlStreamReader leser(xml);
    bool dtd = false;
    while (!leser.atEnd())
        dtd = leser.readNext() == QXmlStreamReader::DTD || dtd;
    Pruefe(gelesen == (!dtd && !leser.hasError()));
    if (!gelesen) {
        Pruefe(zeilen.empty());
        return 0;
    }
    for (size_t i = 0; i < zeilen.size(); ++i) {
        const ImportLeser::Zeile& zeile = zeilen[i];
        Pruefe(zeile.nummer == static_cast<qint64>(i) + 1);
        Pruefe(zeile.zellen.size() == spalten && zeile.belegt.size() == spalten);
        for (int k = 0; k < spalten; ++k)
            Pruefe(zeile.belegt.at(k) || zeile.zellen.at(k).isEmpty());
    }
    return 0;
}
