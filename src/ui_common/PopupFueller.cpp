#include "ui_common/PopupFueller.h"

#include "db/DBInterface.h"
#include "foundation/GlobaleDaten.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/PopupMenu.h"
#include "platform/text/Texts.h"

#include <QFontDatabase>

namespace Hilfsroutinen {

namespace {

const QString kSystem = QStringLiteral("System");

QStringList Groessen()
{
    return QStringLiteral("9;10;11;12;13;14;16;18;24;36;48;72").split(QLatin1Char(';'));
}

// Filled by the first font filler of a run and kept as it is afterwards.
const QStringList& SchriftCache()
{
    QStringList& fonts = GlobaleDaten::SchriftArten;
    if (fonts.isEmpty()) {
        fonts = QFontDatabase::families();
        fonts.sort(Qt::CaseInsensitive);
    }
    return fonts;
}

// Selects the first row whose text is the wanted one; no match keeps the
// selection.
void WaehleZeile(fw::PopupMenu* pop, const QString& text, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < pop->ListCount(); ++i) {
        if (!pop->IsSeparator(i) && pop->List(i).compare(text, cs) == 0) {
            pop->SetListIndex(i);
            return;
        }
    }
}

} // namespace

void ErstellePopSchriftArten(fw::PopupMenu* pop, const QString& schriftArt)
{
    const QStringList& fonts = SchriftCache();
    pop->DeleteAllRows();
    pop->AddRow(kSystem);
    pop->AddSeparator();
    for (const QString& font : fonts)
        pop->AddRow(font);
    pop->SetListIndex(0);
    WaehleZeile(pop, schriftArt, Qt::CaseInsensitive);
}

void ErstellePopSchriftGroessen(fw::PopupMenu* pop, qint64 groesse, bool mitSystem)
{
    pop->DeleteAllRows();
    if (mitSystem) {
        pop->AddRow(kSystem);
        pop->AddSeparator();
    }
    for (const QString& size : Groessen())
        pop->AddRow(size);
    pop->SetListIndex(mitSystem ? 0 : 2);
    WaehleZeile(pop, QString::number(groesse), Qt::CaseSensitive);
}

void ErstellePopErstellerTexte(fw::PopupMenu* pop, bool aendern, bool leerZeile)
{
    pop->DeleteAllRows();
    const fw::RowSet ersteller = DBInterface::DBSelErsteller();
    if (leerZeile)
        pop->AddRow(QString(), QString());
    for (fw::RowSet rs = ersteller; !rs.IsEOF(); rs.MoveNext())
        pop->AddRow(rs.Text(QStringLiteral("Name")), rs.Text(QStringLiteral("ID")));
    if (pop->ListCount() > 0) {
        pop->SetListIndex(0);
        if (aendern) {
            pop->AddSeparator();
            pop->AddRow(ResMenueAendern());
        }
    }
}

void SetzeErstellerPop(fw::PopupMenu* pop, const QString& erstellerID)
{
    // Only rows that carry a tag are creators (or the empty row): the
    // separator and "Change menu" must never be chosen by an empty ID.
    for (int i = 0; i < pop->ListCount(); ++i) {
        const QVariant tag = pop->RowTag(i);
        if (tag.isValid() && tag.toString().compare(erstellerID, Qt::CaseInsensitive) == 0) {
            pop->SetListIndex(i);
            return;
        }
    }
}

void ErstellePopKategorien(fw::PopupMenu* pop, int ebene, const fw::PopupMenu* oben)
{
    const QString mutter = oben && oben->ListIndex() >= 0 ? oben->SelectedTag() : QStringLiteral("Top");
    const int zeile = pop->ListIndex();
    const QString gewaehlt = zeile > 0 ? pop->SelectedTag() : QString();
    // Read before the popup changes: a read that fails leaves its rows and
    // its choice as they were.
    fw::RowSet rs = DBInterface::DBSelKategorienLevelMother(ebene, mutter);
    pop->DeleteAllRows();
    pop->AddRow(QString());
    // The category chosen stays chosen wherever the refill puts it (another
    // installation's or a synchronisation's new category sorted above it),
    // so that the filter keeps what the user chose; where it is no longer
    // among the rows (the level above changed, the category went), the row
    // at its place.
    int wahl = zeile >= 0 ? zeile : 0;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        const QString nummer = rs.Text(QStringLiteral("Nummer"));
        if (!gewaehlt.isEmpty() && nummer == gewaehlt)
            wahl = pop->ListCount();
        pop->AddRow(rs.Text(QStringLiteral("Wert")), nummer);
    }
    rs.Close();
    pop->SetListIndex(wahl < pop->ListCount() ? wahl : 0);
    pop->setEnabled(pop->ListCount() > 1);
}

void ErstelleBevelSchriftArten(fw::BevelButton* bevel)
{
    for (const QString& font : SchriftCache())
        bevel->AddRow(font);
}

void ErstelleBevelSchriftGroessen(fw::BevelButton* bevel)
{
    for (const QString& size : Groessen())
        bevel->AddRow(size);
}

ZOLVO_TEXT(Hilfsroutinen, ResMenueAendern, "Change menu")

} // namespace Hilfsroutinen
