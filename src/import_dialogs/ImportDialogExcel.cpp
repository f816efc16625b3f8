/*
 * Builds the spreadsheet import dialog. ExcelGestalt gives the frame its key, texts and a few
 * layout values. LeseQuelle reads sheet cells one by one through the script layer.
 * ErstelleVorschau wraps the frame's rebuild, so that a script error caught while reading is
 * reported only once the preview is built. fehler_ is the state they share: it is cleared before
 * each rebuild, set in LeseQuelle's catch and read afterwards.
 */
#include "import_dialogs/ImportDialogExcel.h"

#include "exchange/Skripte.h"
#include "foundation/StringUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/text/Texts.h"

namespace {

ImportDialog::Gestalt ExcelGestalt()
{
    ImportDialog::Gestalt g;
    g.key = "ExcelImport";
    g.titel = &ImportDialogExcel::ResFenstertitel;
    g.zuordnung = &ImportDialogExcel::ResZuordnung;
    g.spalte = &ImportDialogExcel::ResSpalte;
    g.spaltenNr = &ImportDialogExcel::ResSpaltenNr;
    g.labelHoehe = 18;
    g.hinweis = QRect(19, 232, 780, 138);
    g.quelleName = "GetExcel";
    g.quelleText = &ImportDialogExcel::ResAktualisieren;
    g.vorschau = &ImportDialogExcel::Vorschautext;
    return g;
}

} // namespace

ZOLVO_CLASS_TEXT(ImportDialogExcel, ResFenstertitel, "Import from Excel")
ZOLVO_CLASS_TEXT(ImportDialogExcel, ResAktualisieren, "Update")
ZOLVO_CLASS_TEXT(ImportDialogExcel, ResZuordnung, "Column allocation")
ZOLVO_CLASS_TEXT(ImportDialogExcel, ResSpalte, "Column xx:")
ZOLVO_CLASS_TEXT(ImportDialogExcel, ResSpaltenNr, "Column ")
ZOLVO_CLASS_TEXT(ImportDialogExcel, ResZeile, "sheet row ^1")

QString ImportDialogExcel::Vorschautext()
{
    return QStringLiteral("Vorschau wird erstellt...");
}

ImportDialogExcel::ImportDialogExcel() : ImportDialog(ExcelGestalt()) {}

void ImportDialogExcel::ErstelleVorschau()
{
    // Clearing it keeps an error from an earlier rebuild from being reported again.
    fehler_.reset();
    ImportDialog::ErstelleVorschau();
    if (fehler_)
        Skripte::MeldeFehler(fw::ScriptError(*fehler_));
}

void ImportDialogExcel::LeseQuelle()
{
    const int n = int(FeldAnzahl);
    // Entry i - 1 holds the allocation of target column i. A negative FeldAnzahl gives an empty
    // vector.
    std::vector<int> zuordnung(std::size_t(std::max(n, 0)));
    bool zugeordnet = false;
    for (int i = 1; i <= n; ++i) {
        zuordnung[std::size_t(i - 1)] = Zuordnung(i);
        zugeordnet = zugeordnet || Zuordnung(i) > 0;
    }
    // Nothing allocated: nothing to read, not even the file.
    if (!zugeordnet)
        return;
    fw::ListBox& liste = *Hauptliste();
    const QStringList leer(liste.ColumnCount());
    try {
        // When this returns false, the preview stays empty.
        if (!Skripte::OeffneQuelle(Skripte::Seite::Excel))
            return;
        bool daten = true;
        // Each pass adds sheet row r and reads every allocated column k from the cell named
        // GetSpaltenName(k) followed by r. Reading stops after the first row whose allocated cells
        // are all empty, and that row is then removed.
        for (int r = 1; daten; ++r) {
            liste.AddRow(leer);
            const int zeile = liste.LastIndex();
            // Each row keeps its origin text, made from the pattern with r, for example "sheet row
            // 7".
            SetzeHerkunft(liste, zeile, StringUtils::ErsetzeText(ResZeile(), QString::number(r)));
            daten = false;
            const QString nummer = QString::number(r);
            for (int i = 1; i <= n; ++i) {
                const int k = zuordnung[std::size_t(i - 1)];
                if (k <= 0)
                    continue;
                const QString text = Skripte::LeseExcelWert({StringUtils::GetSpaltenName(k) + nummer});
                SetzeZelle(zeile, i - 1, text);
                daten = daten || !text.isEmpty();
            }
        }
        // The row that ended the reading.
        liste.RemoveRow(liste.ListCount() - 1);
    } catch (const fw::ScriptError& fehler) {
        // Rows read before the error are dropped, so the preview is empty. The message waits in
        // fehler_ until the frame's rebuild has finished.
        liste.DeleteAllRows();
        fehler_ = fehler.Message();
    }
}
