#include "import_dialogs/ImportDialogDatei.h"

#include "db/Voreinstellungen.h"
#include "exchange/ImportLeser.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/WertText.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/files/PlainFile.h"
#include "platform/text/Texts.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

ZOLVO_CLASS_TEXT(ImportDialogDatei, ResFensterTitel, "Import from file")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResSpalte, "Column xx:")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResTrenn, "usage for  separation of columns")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResTrennZeichen, "Semicolon\rComma\rTabulator\rBlank")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResAktualisieren, "Update")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResZuordnung, "Column allocation")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResVorschau, "Create preview...")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResSpaltenNr, "Column ")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResLeseFehler,
                 "It is not possible to read the file.\r\rPlease check that it exists and that you may read it.")
ZOLVO_CLASS_TEXT(ImportDialogDatei, ResZeile, "line ^1")

namespace {

// The window key; the stored values live under it followed by the table.
constexpr char Schluessel[] = "DateiImport";
constexpr qint64 WertTrenn = 2;

ImportDialog::Gestalt DateiGestalt()
{
    ImportDialog::Gestalt g;
    g.key = Schluessel;
    g.titel = &ImportDialogDatei::ResFensterTitel;
    g.size = {818, 427};
    g.minimum = {818, 427};
    g.boxTop = 80;
    g.gridTop = 105;
    g.labelHoehe = 18;
    g.zuordnung = &ImportDialogDatei::ResZuordnung;
    g.spalte = &ImportDialogDatei::ResSpalte;
    g.spaltenNr = &ImportDialogDatei::ResSpaltenNr;
    g.liste = {20, 275, 778, 92};
    g.hinweis = {20, 294, 779, 73};
    g.quelleName = "Aktualisieren";
    g.quelleText = &ImportDialogDatei::ResAktualisieren;
    g.quelle = {20, 387, 105, 20};
    g.loeschen = {145, 387, 80, 20};
    g.abbrechen = {628, 387, 90, 20};
    g.ok = {738, 387, 60, 20};
    g.vorschau = &ImportDialogDatei::ResVorschau;
    return g;
}

// The first line of a file, read only as far as its line end: the field
// count needs no more of a large file. Nothing when the file cannot be read,
// is no plain file or is past the size a preview takes; the preview that
// follows says why.
QString ErsteZeile(const QString& pfad)
{
    QFile datei;
    if (fw::OpenPlainFile(pfad, datei) != fw::FileRefusal::None || datei.size() > ImportLeser::GroessteDatei)
        return QString();
    QByteArray anfang;
    while (anfang.size() <= ImportLeser::GroessteDatei) {
        const QByteArray stueck =
            datei.read(std::min<qint64>(64 * 1024, ImportLeser::GroessteDatei + 1 - anfang.size()));
        if (stueck.isEmpty())
            break;
        anfang += stueck;
        if (stueck.contains('\n') || stueck.contains('\r'))
            break;
    }
    return ImportLeser::Dekodiere(anfang);
}

} // namespace

ImportDialogDatei::ImportDialogDatei() : ImportDialog(DateiGestalt())
{
    const std::vector<fw::ControlRow<Ui>> zeilen = {
        {&Ui::DateiText, "DateiText", 20, 20, 52, 18},
        {&Ui::Datei, "Datei", 63, 19, 735, 20},
        {&Ui::ImportTrenn, "ImportTrenn", 20, 50, 117, 20},
        {&Ui::ImportTrennText, "ImportTrennText", 142, 50, 442, 18},
    };
    BaueZusatz(zeilen, ui_, {"Datei", "ImportTrenn"});

    ui_.DateiText->setText(Resourcen::ResDateiDP());
    ui_.Datei->setText(QStringLiteral("..."));
    ui_.Datei->setAutoDefault(false);
    for (const QString& zeile : ResTrennZeichen().split(QLatin1Char('\r')))
        ui_.ImportTrenn->AddRow(zeile);
    ui_.ImportTrenn->SetListIndex(0);
    ui_.ImportTrennText->setText(ResTrenn());

    // Nothing to update before a file is chosen.
    Aktualisieren()->setEnabled(false);

    connect(ui_.Datei, &QPushButton::clicked, this, &ImportDialogDatei::Datei_Action);
    connect(ui_.ImportTrenn, &fw::PopupMenu::Change, this, &ImportDialogDatei::ImportTrenn_Change);
    // Update is the base's rebuild of the preview, with its own progress text.
    disconnect(Aktualisieren(), &QPushButton::clicked, this, &ImportDialog::Quelle_Action);
    connect(Aktualisieren(), &QPushButton::clicked, this, &ImportDialogDatei::Aktualisieren_Action);
}

void ImportDialogDatei::RichteEin(const fw::ListBox& liste)
{
    // The separator first: the set-up counts the fields with it. A stored
    // index the popup lacks leaves it without a selection, and so without a
    // separator: each line is one field.
    QString wert;
    if (GlobaleDaten::VorEin && GlobaleDaten::VorEin->GetFensterWert(Schluessel + Tabelle, WertTrenn, wert))
        ui_.ImportTrenn->SetListIndex(WertText::GanzzahlBegrenzt(wert));
    ImportDialog::RichteEin(liste);
    // Until the first file choice the dialog alone changes the popups: a
    // separator chosen meanwhile makes nothing out of date.
    ButtonAenderung = true;
}

QString ImportDialogDatei::GetTrennzeichen(int zeile)
{
    switch (zeile) {
    case 0:
        return QStringLiteral(";");
    case 1:
        return QStringLiteral(",");
    case 2:
        return QStringLiteral("\t");
    case 3:
        return QStringLiteral(" ");
    default:
        return QString();
    }
}

qint64 ImportDialogDatei::GetSpaltenAnzahl()
{
    if (importDatei_.isEmpty())
        return 0;
    return ImportLeser::ZaehleFelder(ErsteZeile(importDatei_), GetTrennzeichen(ui_.ImportTrenn->ListIndex()));
}

void ImportDialogDatei::LeseQuelle()
{
    if (importDatei_.isEmpty())
        return;
    QByteArray daten;
    if (!LeseDatei(importDatei_, daten, [](const QString& grund) { fw::Seam().MessageBox(ResLeseFehler(), grund); }))
        return;
    const QString text = ImportLeser::Dekodiere(daten);
    daten = QByteArray();
    const qint64 anzahl = ImportLeser::ZaehleZeilen(text);
    if (anzahl > ImportLeser::MeisteZeilen) {
        MeldeZuGross(importDatei_);
        return;
    }

    fw::ListBox& liste = *Hauptliste();
    if (GlobaleDaten::VorEin)
        liste.setFont(DialogHilfsroutinen::ListenSchrift());
    SetzeHerkunftMuster(ResZeile());
    LeseText(text, ImportLeser::Textform::Datei(GetTrennzeichen(ui_.ImportTrenn->ListIndex())), Zuordnungen(), liste,
             anzahl);
}

void ImportDialogDatei::Datei_Action()
{
    WaehleDatei(FileTypes::OeffnenDialog(QStringLiteral("TextDatei")));
}

void ImportDialogDatei::WaehleDatei(const QString& pfad)
{
    ButtonAenderung = true;
    importDatei_ = pfad;
    if (!importDatei_.isEmpty()) {
        ui_.Datei->setText(QFileInfo(importDatei_).fileName());
        Aktualisieren()->setEnabled(true);
    } else {
        // A cancelled choice forgets the file chosen before.
        ui_.Datei->setText(QStringLiteral("..."));
        Aktualisieren()->setEnabled(false);
    }
    // The frame's rebuild: popups, preview and Delete; then OK.
    ErstelleVorschau();
    DimOK();
    ButtonAenderung = false;
}

void ImportDialogDatei::ImportTrenn_Change()
{
    if (ButtonAenderung)
        return;
    Hinweis()->show();
    OK()->setEnabled(false);
}

void ImportDialogDatei::Aktualisieren_Action()
{
    AktualisiereVorschau();
}

void ImportDialogDatei::Event_Close()
{
    ImportDialog::Event_Close();
    if (GlobaleDaten::VorEin)
        FensterRoutinen::SetFensterWert(Schluessel + Tabelle, WertTrenn, ui_.ImportTrenn);
}
