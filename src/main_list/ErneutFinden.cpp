/*
 * Continues the search: ErneutFinden parses the string into the file-local fields and SucheNaechst
 * searches below the stored row. SchreibeParameter then writes the string back with the new row.
 * SucheZeile and Markiere are also what Finden uses for its first search from row 0.
 */
#include "main_list/ErneutFinden.h"

#include "foundation/WertText.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"

namespace ErneutFinden {
namespace {

// What one call reads from the string; nothing carries over to the next call
// but through the string.
fw::ListBox* AktListe = nullptr;
int SuchSpalte = 0;
int SuchArt = 0;
QString SuchText;
int AktPos = 0;
bool Markieren = false;

void LeseParameter(const QString& params)
{
    const QStringList felder = params.split(QLatin1Char(','));
    SuchSpalte = WertText::GanzzahlBegrenzt(felder.value(0));
    SuchArt = WertText::GanzzahlBegrenzt(felder.value(1));
    AktPos = WertText::GanzzahlBegrenzt(felder.value(2));
    // Only an exact "1" turns marking on; any other text leaves it off.
    Markieren = felder.value(3) == QLatin1String("1");
    // The text is everything from the fifth field on, commas included. For example, "0,1,5,1,a,b"
    // gives "A,B"; case does not matter, since every comparison ignores it.
    SuchText = felder.size() > 4 ? params.section(QLatin1Char(','), 4).toUpper() : QString();
}

void SucheNaechst()
{
    // A stored row at or beyond the end (the list was rebuilt shorter) ends
    // the search at once, before any cell is read.
    const int ab = AktPos + 1;
    // After a miss, row -1 makes ab equal 0, so the next call searches again from the top.
    const int treffer =
        ab < AktListe->ListCount() && ab >= 0 ? SucheZeile(*AktListe, ab, SuchSpalte, SuchArt, SuchText) : -1;
    if (treffer < 0) {
        fw::Seam().Beep();
        AktPos = -1;
        return;
    }
    AktPos = treffer;
    Markiere(*AktListe, AktPos, Markieren);
}

QString SchreibeParameter()
{
    // The layout matches what LeseParameter reads: four numbers, each followed by a comma, then
    // the text.
    return QStringLiteral("%1,%2,%3,%4,").arg(SuchSpalte).arg(SuchArt).arg(AktPos).arg(Markieren ? 1 : 0) + SuchText;
}

} // namespace

QString ErneutFinden(fw::ListBox* liste, const QString& params)
{
    // An empty string leaves the list and all stored fields untouched.
    if (params.isEmpty()) {
        fw::Seam().Beep();
        return QString();
    }
    AktListe = liste;
    LeseParameter(params);
    SucheNaechst();
    return SchreibeParameter();
}

bool Passt(const QString& zelle, const QString& text, int vergleich)
{
    switch (vergleich) {
    case 0:
        return zelle.compare(text, Qt::CaseInsensitive) == 0;
    case 1:
        return zelle.contains(text, Qt::CaseInsensitive);
    case 2:
        return zelle.startsWith(text, Qt::CaseInsensitive);
    case 3:
        return zelle.endsWith(text, Qt::CaseInsensitive);
    // An unknown comparison never matches.
    default:
        return false;
    }
}

int SucheZeile(const fw::ListBox& liste, int ab, int spaltenWahl, int vergleich, const QString& text)
{
    const int spalten = liste.ColumnCount();
    int von = 0;
    int bis = spalten - 1;
    if (spaltenWahl != 0) {
        // Column choice n + 2 is column n; for example, choice 2 is column 0. Choice 1 gives -1
        // and so finds nothing.
        von = bis = spaltenWahl - 2;
        if (von < 0 || von >= spalten)
            return -1;
    }
    // An invalid comparison is rejected before any cell is read.
    if (vergleich < 0 || vergleich > 3)
        return -1;
    // A negative start row is treated as row 0.
    for (int zeile = std::max(ab, 0); zeile < liste.ListCount(); ++zeile) {
        for (int spalte = von; spalte <= bis; ++spalte)
            if (Passt(liste.CellText(zeile, spalte), text, vergleich))
                return zeile;
    }
    return -1;
}

void Markiere(fw::ListBox& liste, int zeile, bool markieren)
{
    liste.SetListIndex(zeile);
    liste.SetSelected(liste.ListIndex(), markieren);
}

} // namespace ErneutFinden
