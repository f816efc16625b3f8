#pragma once

#include "import_dialogs/ImportDialog.h"

#include <QString>

class QLabel;
class QPushButton;

// "Import from XML-File": entries from an XML file as the list export writes
// it. The records are the children of the list elements directly below the
// root; a field's element name picks its column, so there is nothing to
// allocate. The whole file is read before the preview shows a row: a file
// that is not well-formed, or that declares a document type, shows a
// message and an empty preview.
class ImportDialogXML : public ImportDialog {
    Q_OBJECT
public:
    ImportDialogXML();

    static QString ResFensterTitel();
    static QString ResVorschau();
    static QString ResListe();
    static QString ResXMLFehler();
    // Where a preview row came from, for the message of a failed import.
    static QString ResDatensatz();

    QLabel* OrdnerText() const { return ui_.OrdnerText; }
    QPushButton* Datei() const { return ui_.Datei; }
    QPushButton* Aktualisieren() const { return Quelle(); }

    // The chosen file; empty while none is chosen.
    const QString& ImportDatei() const { return importDatei_; }
    // What the file button does once the open dialog has answered (empty:
    // cancelled): the file is chosen, or forgotten, and the preview built.
    void WaehleDatei(const QString& pfad);

    // Whether a field of that element name belongs to preview column k: the
    // column's heading, or the default name of category level k + 1 as the
    // export writes it, letter case ignored either way.
    bool IsListTitel(const QString& name, int k) const;

    // ---- handlers
    void Datei_Action();
    void Aktualisieren_Action();

protected:
    void RichteEin(const fw::ListBox& liste) override;
    void LeseQuelle() override;

private:
    struct Ui {
        QLabel* OrdnerText = nullptr;
        QPushButton* Datei = nullptr;
    };
    Ui ui_;
    QString importDatei_;
};
