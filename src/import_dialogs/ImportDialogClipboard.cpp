#include "import_dialogs/ImportDialogClipboard.h"

#include "platform/ListBox.h"
#include "platform/Texts.h"
#include "platform/UserSeam.h"

#include <algorithm>

namespace {

// The line end the main list's clipboard export writes, so that an exported
// list reads back line by line.
constexpr char16_t Zeilenende = u'\n';
constexpr char16_t Feldtrenner = u'\t';

ImportDialog::Gestalt ClipboardGestalt()
{
    ImportDialog::Gestalt g;
    g.key = "ClipboardImport";
    g.titel = &ImportDialogClipboard::ResFenstertitel;
    g.zuordnung = &ImportDialogClipboard::ResZuordnung;
    g.spalte = &ImportDialogClipboard::ResSpalte;
    g.spaltenNr = &ImportDialogClipboard::ResSpaltenNr;
    g.quelleName = "GetClipboard";
    g.quelleText = &ImportDialogClipboard::ResAktualisieren;
    g.vorschau = &ImportDialogClipboard::ResVorschau;
    return g;
}

} // namespace

ZOLVO_CLASS_TEXT(ImportDialogClipboard, ResFenstertitel, "Import from Clipboard")
ZOLVO_CLASS_TEXT(ImportDialogClipboard, ResZuordnung, "Column allocation")
ZOLVO_CLASS_TEXT(ImportDialogClipboard, ResSpalte, "Column xx:")
ZOLVO_CLASS_TEXT(ImportDialogClipboard, ResAktualisieren, "Update")
ZOLVO_CLASS_TEXT(ImportDialogClipboard, ResSpaltenNr, "Column ")
ZOLVO_CLASS_TEXT(ImportDialogClipboard, ResVorschau, "Create preview...")
ZOLVO_CLASS_TEXT(ImportDialogClipboard, ResZeile, "line ^1")

ImportDialogClipboard::ImportDialogClipboard() : ImportDialog(ClipboardGestalt()) {}

void ImportDialogClipboard::LeseQuelle()
{
    std::vector<int> zuordnung(std::size_t(std::max<qint64>(FeldAnzahl, 0)));
    for (std::size_t c = 0; c < zuordnung.size(); ++c)
        zuordnung[c] = Zuordnung(int(c) + 1);
    LeseText(fw::Seam().ClipboardText(), zuordnung, *Hauptliste());
}

void ImportDialogClipboard::LeseText(const QString& text, const std::vector<int>& zuordnung, fw::ListBox& liste)
{
    const int spalten = int(zuordnung.size());
    int felderNoetig = 0;
    for (int c = 0; c < spalten; ++c) {
        // Every row has every allocated field, if only as an empty cell.
        liste.SetColumnType(c, zuordnung[std::size_t(c)] > 0 ? fw::ListBox::CellType::Editable
                                                             : fw::ListBox::CellType::Normal);
        felderNoetig = std::max(felderNoetig, zuordnung[std::size_t(c)]);
    }
    const Import::HerkunftMuster herkunft(ResZeile());

    // One pass over the text: each line and each field is found once.
    const QStringView alles(text);
    std::vector<QStringView> felder;
    felder.reserve(std::size_t(felderNoetig));
    qsizetype start = 0;
    int nummer = 0;
    while (start <= alles.size()) {
        qsizetype ende = alles.indexOf(Zeilenende, start);
        if (ende < 0)
            ende = alles.size();
        const QStringView zeile = alles.mid(start, ende - start);
        // The first empty line ends the data.
        if (zeile.isEmpty())
            break;
        ++nummer;
        felder.clear();
        qsizetype von = 0;
        while (int(felder.size()) < felderNoetig) {
            const qsizetype tab = zeile.indexOf(Feldtrenner, von);
            if (tab < 0) {
                felder.push_back(zeile.mid(von));
                break;
            }
            felder.push_back(zeile.mid(von, tab - von));
            von = tab + 1;
        }
        QStringList zellen;
        zellen.reserve(spalten);
        for (int c = 0; c < spalten; ++c) {
            const int k = zuordnung[std::size_t(c)];
            zellen << (k > 0 && k <= int(felder.size()) ? felder[std::size_t(k - 1)].toString() : QString());
        }
        liste.AddRow(zellen);
        Import::SetzeHerkunft(liste, liste.LastIndex(), herkunft.Text(nummer));
        start = ende + 1;
    }
}
