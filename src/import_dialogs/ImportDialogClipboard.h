#pragma once

#include "import_dialogs/ImportDialog.h"

#include <QList>
#include <QString>

// "Import from Clipboard": entries from tab-separated text on the clipboard,
// the form the main list's clipboard export writes (cells joined by tab, each
// row ended by a line end, no heading row).
class ImportDialogClipboard : public ImportDialog {
    Q_OBJECT
public:
    ImportDialogClipboard();

    QPushButton* GetClipboard() const { return Quelle(); }

    static QString ResFenstertitel();
    static QString ResZuordnung();
    static QString ResSpalte();
    static QString ResAktualisieren();
    static QString ResSpaltenNr();
    static QString ResVorschau();
    // Where a preview row came from, for the message of a failed import.
    static QString ResZeile();

    // Reads the text into the list through the text reader, one row per
    // line up to the first empty line (lines end at LF, fields at tabs;
    // nothing is quoted, trimmed or converted). zuordnung[c] names the field
    // of column c: k >= 1 field k, an empty editable cell when the line has
    // fewer fields; 0 or less no field, the cell empty and not editable.
    // Each row keeps its line number.
    static void LeseText(const QString& text, const QList<int>& zuordnung, fw::ListBox& liste);

protected:
    void LeseQuelle() override;
};
