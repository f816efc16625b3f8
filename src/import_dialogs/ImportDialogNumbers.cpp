/*
 * Builds the Numbers import on the ImportDialog frame. NumbersGestalt supplies the frame's layout
 * and texts, and the constructor adds a red hint label above the list. LeseQuelle reads the sheet
 * one row at a time through the row script. It turns each row's text into cells by the popups'
 * allocation and adds one preview row per sheet row, with its origin. A script error empties the
 * preview and is kept in fehler_. ErstelleVorschau reports that error only after the base preview
 * build has ended.
 */
#include "import_dialogs/ImportDialogNumbers.h"

#include "exchange/Skripte.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "import_dialogs/ImportDialogExcel.h"
#include "import_dialogs/NumbersZeile.h"
#include "platform/controls/ListBox.h"
#include "platform/text/Texts.h"

#include <QPalette>

namespace {

ImportDialog::Gestalt NumbersGestalt()
{
    ImportDialog::Gestalt g;
    g.key = "NumbersImport";
    g.titel = &ImportDialogNumbers::ResFenstertitel;
    g.zuordnung = &ImportDialogNumbers::ResZuordnung;
    g.spalte = &ImportDialogNumbers::ResSpalte;
    g.spaltenNr = &ImportDialogNumbers::ResSpaltenNr;
    g.minimum = QSize(818, 350);
    g.labelHoehe = 18;
    // The list moves down by 22 to make room for the red hint above it.
    g.liste = QRect(20, 237, 778, 133);
    g.hinweis = QRect(19, 254, 780, 116);
    g.quelleName = "GetNumbers";
    g.quelleText = &ImportDialogNumbers::ResAktualisieren;
    // The progress text is the Excel dialog's, so both spreadsheet imports show the same one.
    g.vorschau = &ImportDialogExcel::Vorschautext;
    return g;
}

} // namespace

ZOLVO_CLASS_TEXT(ImportDialogNumbers, ResFenstertitel, "Import from Numbers")
ZOLVO_CLASS_TEXT(ImportDialogNumbers, ResAktualisieren, "Update")
ZOLVO_CLASS_TEXT(ImportDialogNumbers, ResZuordnung, "Column allocation")
ZOLVO_CLASS_TEXT(ImportDialogNumbers, ResSpalte, "Column xx:")
ZOLVO_CLASS_TEXT(ImportDialogNumbers, ResSpaltenNr, "Column ")
ZOLVO_CLASS_TEXT(ImportDialogNumbers, ResNumbersHinweis,
                 "To import date values and numbers, it is necessary to set the format in Numbers to \"Text\".")
ZOLVO_CLASS_TEXT(ImportDialogNumbers, ResZeile, "sheet row ^1")

ImportDialogNumbers::ImportDialogNumbers() : ImportDialog(NumbersGestalt())
{
    // The hint sits at y 207 and is 20 high, in the gap above the list, which starts at 237.
    BaueZusatz<Ui>({{&Ui::NumbersHinweis, "NumbersHinweis", 20, 207, 778, 20}}, ui_);
    ui_.NumbersHinweis->setText(ResNumbersHinweis());
    NumbersHinweis_Open();
}

void ImportDialogNumbers::NumbersHinweis_Open()
{
    // Only the text colour changes in a copy of the label's palette; its other colours stay as
    // they were.
    QPalette farben = ui_.NumbersHinweis->palette();
    farben.setColor(QPalette::WindowText, GlobaleDaten::Rot);
    ui_.NumbersHinweis->setPalette(farben);
}

void ImportDialogNumbers::ErstelleVorschau()
{
    // Cleared before the build so that an error from an earlier preview is not reported again.
    fehler_.reset();
    ImportDialog::ErstelleVorschau();
    if (fehler_)
        Skripte::MeldeFehler(fw::ScriptError(*fehler_));
}

void ImportDialogNumbers::LeseQuelle()
{
    // auswahl[i - 1] holds the source column chosen for target column i. For example, Zuordnung(1)
    // = 2 makes target column 0 take field 2 of each row. A negative count gives an empty vector.
    const int c = int(FeldAnzahl);
    std::vector<int> auswahl(std::size_t(std::max(c, 0)));
    for (int i = 1; i <= c; ++i)
        auswahl[std::size_t(i - 1)] = Zuordnung(i);
    fw::ListBox& liste = *Hauptliste();
    // Every added row starts with one empty text per list column; the allocated cells are then set
    // one by one.
    const QStringList leer(liste.ColumnCount());
    try {
        // If the file is not opened, the reading ends with no rows and no error.
        if (!Skripte::OeffneQuelle(Skripte::Seite::Numbers))
            return;
        // Only an empty text ends the reading; a row of empty cells arrives
        // as "missing value"s and is read as a row.
        qint64 r = 1;
        // Reading starts at sheet row 1 and advances r before each further read, so r is always
        // the sheet row of text.
        for (QString text = Skripte::LeseZeileNumbers({r}); !text.isEmpty(); text = Skripte::LeseZeileNumbers({++r})) {
            const auto zellen = NumbersZeile::Zellen(NumbersZeile::Felder(text), auswahl);
            liste.AddRow(leer);
            const int zeile = liste.LastIndex();
            // Columns without a value (not allocated, or the row has fewer fields) are skipped and
            // keep the empty text.
            for (std::size_t i = 0; i < zellen.size(); ++i)
                if (zellen[i])
                    SetzeZelle(zeile, int(i), *zellen[i]);
            // The row number replaces ^1 in the origin text, giving "sheet row 7" for r = 7.
            SetzeHerkunft(liste, zeile, StringUtils::ErsetzeText(ResZeile(), QString::number(r)));
        }
    } catch (const fw::ScriptError& fehler) {
        // Rows added before the error are removed, so a failed reading leaves an empty preview
        // rather than a partial one.
        liste.DeleteAllRows();
        fehler_ = fehler.Message();
    }
}
