#pragma once

#include "import_dialogs/ImportDialog.h"

#include <QString>

#include <optional>

// "Import from Excel": entries from a spreadsheet read cell by cell through
// the spreadsheet script LeseExcelWert. The sheet is the first of the Excel
// side's file (the last one read or exported in this run; the first reading
// asks for one), read anew from disk on each preview. Sheet row r gives
// preview row r; the reading ends at the first row whose allocated cells are
// all empty.
class ImportDialogExcel : public ImportDialog {
    Q_OBJECT
public:
    ImportDialogExcel();

    QPushButton* GetExcel() const { return Quelle(); }

    static QString ResFenstertitel();
    static QString ResAktualisieren();
    static QString ResZuordnung();
    static QString ResSpalte();
    static QString ResSpaltenNr();
    // Where a preview row came from ("sheet row 7"), for the message of a
    // failed import.
    static QString ResZeile();
    // The progress text of a preview, the same in every language.
    static QString Vorschautext();

protected:
    void ErstelleVorschau() override;
    void LeseQuelle() override;

private:
    // A failed script of the last reading, shown once the preview is done.
    std::optional<QString> fehler_;
};
