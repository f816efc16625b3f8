#pragma once

#include "import_dialogs/ImportDialog.h"

#include <QString>

#include <optional>

// "Import from Numbers": entries from a spreadsheet read row by row through
// the spreadsheet script LeseZeileNumbers, which gives a row as its cells
// joined by ", " with "missing value" for an empty one. The table is the
// first sheet of the Numbers side's file (the last one read or exported in
// this run; the first reading asks for one), read anew from disk on each
// preview, every row up to the end of its used area. A red hint under the
// allocation asks for dates and numbers formatted as text.
class ImportDialogNumbers : public ImportDialog {
    Q_OBJECT
public:
    ImportDialogNumbers();

    QPushButton* GetNumbers() const { return Quelle(); }
    QLabel* NumbersHinweis() const { return ui_.NumbersHinweis; }

    static QString ResFenstertitel();
    static QString ResAktualisieren();
    static QString ResZuordnung();
    static QString ResSpalte();
    static QString ResSpaltenNr();
    static QString ResNumbersHinweis();
    // Where a preview row came from ("sheet row 7").
    static QString ResZeile();

    void NumbersHinweis_Open();

protected:
    void ErstelleVorschau() override;
    void LeseQuelle() override;

private:
    struct Ui {
        QLabel* NumbersHinweis = nullptr;
    };
    Ui ui_;
    std::optional<QString> fehler_;
};
