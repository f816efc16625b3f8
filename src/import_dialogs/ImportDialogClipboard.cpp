/*
 * Builds the clipboard import dialog from the shared frame. ClipboardGestalt gives the frame the
 * clipboard dialog's key, texts and source button and keeps the default layout values. LeseQuelle
 * reads the clipboard text into the preview through the shared text reader, in the clipboard
 * export's line form.
 */
#include "import_dialogs/ImportDialogClipboard.h"

#include "exchange/ImportLeser.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/text/Texts.h"

namespace {

// Only the key, the text functions and the source button's name are set here. The sizes and
// rectangles stay the Gestalt defaults, which are the clipboard layout.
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
    // The pattern is set before reading, so a failed import can name a numbered row as "line n".
    SetzeHerkunftMuster(ResZeile());
    // Zuordnungen lists the allocations of columns 1 to FeldAnzahl in order, so entry c belongs to
    // preview column c. An entry of 0 or -1 leaves that column empty and not editable.
    LeseText(fw::Seam().ClipboardText(), Zuordnungen(), *Hauptliste());
}

void ImportDialogClipboard::LeseText(const QString& text, const QList<int>& zuordnung, fw::ListBox& liste)
{
    // The lines end as the main list's clipboard export ends them, so that an
    // exported list reads back line by line.
    ImportDialog::LeseText(text, ImportLeser::Textform::Zwischenablage(), zuordnung, liste);
}
