#pragma once

#include "import_dialogs/ImportDialog.h"

#include <QString>

class QLabel;
class QPushButton;

namespace fw {
class PopupMenu;
}

// "Import from file": entries from a delimited text file, one record a line
// (lines end at CR, LF or CR LF), fields split at every separator without
// quoting. The tab-separated list export writes such a file. The user picks
// the file and the separator; the first line's fields are what the
// allocation popups offer.
class ImportDialogDatei : public ImportDialog {
    Q_OBJECT
public:
    ImportDialogDatei();

    static QString ResFensterTitel();
    static QString ResSpalte();
    static QString ResTrenn();
    static QString ResTrennZeichen();
    static QString ResAktualisieren();
    static QString ResZuordnung();
    static QString ResVorschau();
    static QString ResSpaltenNr();
    // A file that can be chosen but not read.
    static QString ResLeseFehler();
    // Where a preview row came from, for the message of a failed import.
    static QString ResZeile();

    QLabel* DateiText() const { return ui_.DateiText; }
    QPushButton* Datei() const { return ui_.Datei; }
    fw::PopupMenu* ImportTrenn() const { return ui_.ImportTrenn; }
    QLabel* ImportTrennText() const { return ui_.ImportTrennText; }
    QPushButton* Aktualisieren() const { return Quelle(); }

    // The chosen file; empty while none is chosen.
    const QString& ImportDatei() const { return importDatei_; }
    // What the file button does once the open dialog has answered (empty:
    // cancelled): the file is chosen, or forgotten, and the preview built.
    void WaehleDatei(const QString& pfad);

    // The field separator for a row of the separator popup ("Semicolon",
    // "Comma", "Tabulator", "Blank"): ";", ",", the tab, one blank; the
    // empty text for no row or another one.
    static QString GetTrennzeichen(int zeile);

    // ---- handlers
    void Datei_Action();
    void ImportTrenn_Change();
    void Aktualisieren_Action();

protected:
    void RichteEin(const fw::ListBox& liste) override;
    // The fields of the chosen file's first line at the separator; 0
    // without a file.
    qint64 GetSpaltenAnzahl() override;
    void LeseQuelle() override;
    void Event_Close() override;

private:
    struct Ui {
        QLabel* DateiText = nullptr;
        QPushButton* Datei = nullptr;
        fw::PopupMenu* ImportTrenn = nullptr;
        QLabel* ImportTrennText = nullptr;
    };
    Ui ui_;
    QString importDatei_;
};
