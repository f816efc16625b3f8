/*
 * Implements the XML import on the ImportDialog frame. The file button picks a file and Update
 * rebuilds the preview from it. importDatei_ is the shared state: while it is empty nothing is
 * read and Update is disabled. RichteEin renames the preview headings to the element names the
 * list export writes. IsListTitel then matches a field's element name against those headings, or
 * against the default category name. LeseQuelle reads the whole file and has ImportLeser::LeseXML
 * map element names to columns through that match. It then adds each record as a row whose fields
 * present in the file are editable.
 */
#include "import_dialogs/ImportDialogXML.h"

#include "exchange/ImportLeser.h"
#include "foundation/FileTypes.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

ZOLVO_CLASS_TEXT(ImportDialogXML, ResFensterTitel, "Import from XML-File")
ZOLVO_CLASS_TEXT(ImportDialogXML, ResVorschau, "Create preview...")
ZOLVO_CLASS_TEXT(ImportDialogXML, ResListe, "Liste")
ZOLVO_CLASS_TEXT(ImportDialogXML, ResXMLFehler, "It is not possible to read the XML-File.")
ZOLVO_CLASS_TEXT(ImportDialogXML, ResDatensatz, "record ^1")

namespace {

ImportDialog::Gestalt XMLGestalt()
{
    ImportDialog::Gestalt g;
    g.key = "XMLImport";
    g.titel = &ImportDialogXML::ResFensterTitel;
    // The window starts 220 high and can shrink to 170, since there is no allocation box above the
    // list.
    g.size = {804, 220};
    g.minimum = {804, 170};
    // The element names decide the columns: no allocation box.
    g.boxTop = -1;
    g.liste = {20, 50, 764, 110};
    g.hinweis = {20, 68, 766, 92};
    g.quelleName = "Aktualisieren";
    g.quelleText = &Resourcen::ResAktualisieren;
    g.quelle = {20, 181, 105, 20};
    g.loeschen = {145, 181, 80, 20};
    g.abbrechen = {614, 181, 90, 20};
    g.ok = {724, 180, 60, 20};
    g.vorschau = &ImportDialogXML::ResVorschau;
    return g;
}

} // namespace

ImportDialogXML::ImportDialogXML() : ImportDialog(XMLGestalt())
{
    const std::vector<fw::ControlRow<Ui>> zeilen = {
        {&Ui::OrdnerText, "OrdnerText", 20, 20, 52, 18},
        {&Ui::Datei, "Datei", 62, 20, 722, 20},
    };
    BaueZusatz(zeilen, ui_, {"Datei"});

    ui_.OrdnerText->setText(Resourcen::ResDateiDP());
    ui_.Datei->setText(QStringLiteral("..."));
    // With autoDefault off, giving the file button focus does not make it the dialog's default
    // button.
    ui_.Datei->setAutoDefault(false);
    // Fixed texts of the layout, not translated.
    Aktualisieren()->setToolTip(QStringLiteral(
        "Sie können die Importdatei bei geöffnetem Dialog mit einem anderen Programm korrigieren und wieder "
        "speichern. Um solche Änderungen in der Vorschau zu aktualisieren muss dieser Button gedrückt werden. "
        "Diese Funktionalität ist sehr hilfreich um einzelne Fehler in der Importdatei nacheinander zu "
        "eliminieren."));
    Loeschen()->setToolTip(QStringLiteral("Mit diesem Button löschen Sie eine Zeile aus dem Import. "));

    // Nothing to update before a file is chosen.
    Aktualisieren()->setEnabled(false);

    connect(ui_.Datei, &QPushButton::clicked, this, &ImportDialogXML::Datei_Action);
    // Update is the base's rebuild of the preview, with its own progress text.
    disconnect(Aktualisieren(), &QPushButton::clicked, this, &ImportDialog::Quelle_Action);
    connect(Aktualisieren(), &QPushButton::clicked, this, &ImportDialogXML::Aktualisieren_Action);
}

void ImportDialogXML::RichteEin(const fw::ListBox& liste)
{
    // The base setup runs first; the headings it sets are then overwritten column by column.
    ImportDialog::RichteEin(liste);
    // The headings are the element names the list export gives the same
    // columns, so that a heading and its element always meet.
    for (int k = 0; k < FeldAnzahl; ++k)
        Hauptliste()->SetHeading(k, StringUtils::XMLElementName(StringUtils::TextEncode(liste.Heading(k))));
}

bool ImportDialogXML::IsListTitel(const QString& name, int k) const
{
    // The first match is against the heading RichteEin gave the column, ignoring case.
    if (name.compare(Hauptliste()->Heading(k), Qt::CaseInsensitive) == 0)
        return true;
    // The fallback is the category text with its spaces removed plus k + 1; for k = 0 that text is
    // followed by "1".
    QString stufe = Resourcen::ResKategorie();
    stufe.remove(QLatin1Char(' '));
    return name.compare(stufe + QString::number(k + 1), Qt::CaseInsensitive) == 0;
}

void ImportDialogXML::LeseQuelle()
{
    // With no file chosen, the preview stays empty and no message is shown.
    if (importDatei_.isEmpty())
        return;
    QByteArray daten;
    // A file that cannot be read shows the XML error message through the callback, and no rows are
    // added.
    if (!LeseDatei(importDatei_, daten, [](const QString&) { fw::Seam().MessageBox(ResXMLFehler()); }))
        return;
    const int spalten = int(FeldAnzahl);
    std::vector<ImportLeser::Zeile> zeilen;
    // Returns the first column whose name matches, or -1 when the element name fits none of the
    // columns.
    const auto spalte = [this, spalten](const QString& name) {
        for (int k = 0; k < spalten; ++k)
            if (IsListTitel(name, k))
                return k;
        return -1;
    };
    bool zuViele = false;
    // zuViele separates a file with more records than MeisteZeilen from one that cannot be parsed,
    // so each gets its own message.
    if (!ImportLeser::LeseXML(daten, ResListe(), spalten, spalte, zeilen, ImportLeser::MeisteZeilen, &zuViele)) {
        if (zuViele)
            MeldeZuGross(importDatei_);
        else
            fw::Seam().MessageBox(ResXMLFehler());
        return;
    }
    // The raw bytes are released before the list is filled, so they are not held alongside the
    // parsed rows and the list.
    daten = QByteArray();

    fw::ListBox& liste = *Hauptliste();
    SetzeHerkunftMuster(ResDatensatz());
    // Room for every record is reserved once, before the rows are added one by one.
    liste.ReserveRows(int(zeilen.size()));
    for (ImportLeser::Zeile& zeile : zeilen) {
        liste.AddRow(zeile.zellen);
        const int r = liste.LastIndex();
        // Only fields that the record actually contains become editable; absent fields stay plain.
        // belegt.at checks the index.
        for (int k = 0; k < spalten; ++k)
            if (zeile.belegt.at(k))
                liste.SetCellType(r, k, fw::ListBox::CellType::Editable);
        SetzeHerkunft(liste, r, zeile.nummer);
        // The list has the row's cells now.
        zeile = ImportLeser::Zeile();
    }
}

void ImportDialogXML::Datei_Action()
{
    // A cancelled open dialog gives an empty path, which WaehleDatei treats as forgetting the
    // file.
    WaehleDatei(FileTypes::OeffnenDialog(QStringLiteral("XML-Datei")));
}

void ImportDialogXML::WaehleDatei(const QString& pfad)
{
    ButtonAenderung = true;
    importDatei_ = pfad;
    // A cancelled choice forgets the file chosen before.
    ui_.Datei->setText(importDatei_.isEmpty() ? QStringLiteral("...") : QDir::toNativeSeparators(importDatei_));
    // Update is enabled only while a file is chosen, so an empty path disables it again.
    Aktualisieren()->setEnabled(!importDatei_.isEmpty());
    // The frame's rebuild: popups, preview and Delete; then OK.
    ErstelleVorschau();
    // DimOK runs after the preview is rebuilt, so the OK state is judged on the new rows.
    DimOK();
    ButtonAenderung = false;
}

void ImportDialogXML::Aktualisieren_Action()
{
    AktualisiereVorschau();
}
