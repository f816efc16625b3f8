/*
 * Implements the documents panel of an entry: a list of URLs (type 1), files (type 2) and notes
 * (type 3), with buttons to add, delete and open them, and with drops that add rows. ErstelleListe
 * fills the list from the database for one mother ID. Edits, additions and deletions stay in the
 * list (a changed flag per row, deleted IDs in loeschListe_) until SchreibeListe writes them.
 * Opening a missing file leads to PfadNeuZuordnung, which can relink the row and, through
 * AenderungUebertragen, carry the folder change over as one unit of database work. Still logs and
 * swallows the std::exception errors of opening and relinking.
 */
#include "documents/DokuControl.h"

#include "db/DBInterface.h"
#include "db/Festschreibung.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "documents/DokuAblage.h"
#include "documents/DokuPfade.h"
#include "documents/NotizBearbeiten.h"
#include "documents/URLEingabe.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/BusyWheel.h"
#include "platform/database/Database.h"
#include "platform/text/Characters.h"
#include "platform/text/Texts.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"
#include "ui_common/Rueckmeldung.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>
#include <QPushButton>

#include <exception>
#include <optional>

namespace {

// Each line defines a localized text under the name that the code below calls, together with its
// English fallback.
ZOLVO_TEXT(DokuControl, ResDokuListe, "Type\tTitle\tText")
ZOLVO_TEXT(DokuControl, HlpDokuListe, "This list shows all documents.")
ZOLVO_TEXT(DokuControl, ResDokuURL, "Insert URL")
ZOLVO_TEXT(DokuControl, HlpDokuURL, "With this Button, you add an URL to the List.")
ZOLVO_TEXT(DokuControl, ResDokuDatei, "Insert File")
ZOLVO_TEXT(DokuControl, HlpDokuDatei, "With this Button, you add a link to a file to the List.")
ZOLVO_TEXT(DokuControl, ResDokuNotiz, "Insert Notice")
ZOLVO_TEXT(DokuControl, HlpDokuNotiz, "With this Button, you add a notice to the List.")
ZOLVO_TEXT(DokuControl, HlpDokuLoeschen, "With this Button, you delete the selected document.")
ZOLVO_TEXT(DokuControl, ResDokuOeffnen, "Open")
ZOLVO_TEXT(DokuControl, HlpDokuOeffnen, "With this Button, you open the selected document.")
ZOLVO_TEXT(DokuControl, ResDateiFehltText,
           "The attached file was not found. Please coose it with the following dialog.")
ZOLVO_TEXT(DokuControl, ResUebertragenText, "Do you like to transfer the changes to similar files?")
ZOLVO_TEXT(DokuControl, ResUebertragen, "Transfer changes...")
ZOLVO_TEXT(DokuControl, ResUebertragenFehler,
           "The changes could not be transferred to the other files. No file was changed.")

const QString FensterName = QStringLiteral("DokuListe");
// The kind of file of the file-link dialogs, any file at all.
const QString Dokumente = QStringLiteral("Dokument");
// This is the length of the title cut from a dropped note's text; the full text still goes into
// the text cell.
constexpr int NotizTitelLaenge = 20;

// Every error of an operation that ends silently: the database's, a file's,
// and the unwinding of a forced quit is not among them (it is no
// std::exception and passes on).
template <class F> void Still(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        // The error is only written to the debug log, and the user sees no message.
        Debug::SchreibeDebug(QString::fromUtf8(e.what()));
    }
}

} // namespace

QString DokuControl::DokumentenArten()
{
    // The names are semicolon-separated in type order, so the first name belongs to type 1.
    return fw::Localized("DokuControl.DokumentenArten", QStringLiteral("URL;File;Notice"));
}

QString DokuControl::ArtName(qint64 art)
{
    const QStringList namen = DokumentenArten().split(QLatin1Char(';'));
    // A type outside 1 to 3, or a localized list with too few names, gives an empty name instead
    // of an out-of-range access; with the fallback text, ArtName(2) gives "File".
    return art >= 1 && art <= 3 && art <= namen.size() ? namen.at(art - 1) : QString();
}

ZOLVO_CLASS_TEXT(DokuControl, ResUebertragenNichtAktuell,
                 "The changes are transferred to the other files.\r\rThe list of documents could not be filled again "
                 "afterwards, so it does not show the documents of this entry: they are stored, and the list shows "
                 "them the next time the entry is opened.")

// ---------------------------------------------------------------- the list

DokuControl::Liste::Liste(QWidget* parent) : fw::ListBox(parent)
{
    setAcceptDrops(true);
    // Drops are enabled on the viewport too, because that is the widget that receives them;
    // DropOnly without an indicator takes drops, starts no drags and draws no insertion line.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
}

void DokuControl::Liste::dragEnterEvent(QDragEnterEvent* event)
{
    // ErstelleListe sets NimmtAblagen at its end; while it is false, every drag is refused.
    if (NimmtAblagen)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DokuControl::Liste::dragMoveEvent(QDragMoveEvent* event)
{
    if (NimmtAblagen)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DokuControl::Liste::dropEvent(QDropEvent* event)
{
    // A drop that carries no mime data cannot be read and is refused.
    if (!NimmtAblagen || !event->mimeData()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The callback is checked first, because accepting a drop does not require that one is set.
    if (DropObject)
        DropObject(*event->mimeData());
}

// ---------------------------------------------------------------- layout

const fw::LayoutTable<DokuControl::Ui> DokuControl::Layout{
    {616, 247},
    {
        {&Ui::HauptListe, "HauptListe", 0, 0, 616, 207, fw::LockAll},
        {&Ui::UrlEinfuegen, "UrlEinfuegen", 0, 219, 115, 20, fw::LockLeftBottom},
        {&Ui::DateiEinfuegen, "DateiEinfuegen", 130, 219, 115, 20, fw::LockLeftBottom},
        {&Ui::NotizEinfuegen, "NotizEinfuegen", 260, 219, 115, 20, fw::LockLeftBottom},
        {&Ui::InArbeit, "InArbeit", 595, 221, 16, 16, fw::LockLeftBottom},
        {&Ui::Loeschen, "Loeschen", 490, 219, 80, 20, fw::LockLeftBottom},
        {&Ui::Oeffnen, "Oeffnen", 395, 219, 80, 20, fw::LockLeftBottom},
    },
};

DokuControl::DokuControl(QWidget* parent) : fw::Container(parent)
{
    Build(Layout, ui_);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);

    Liste* liste = ui_.HauptListe;
    // The list has three visible columns; each row also carries hidden cells (ID, mother ID,
    // numeric type, both paths, URL, styled text, changed flag), which the Sp constants address.
    liste->SetColumnCount(3);
    liste->SetHasHeading(true);
    liste->SetHeadings(ResDokuListe().split(QLatin1Char('\t')));
    // Widths are given for the first two columns only.
    liste->SetColumnWidths(QStringLiteral("120,200"));
    liste->SetMultipleSelection(true);
    liste->setToolTip(HlpDokuListe());
    liste->setFocusPolicy(Qt::ClickFocus);
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    liste->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // This table sets up the five buttons; qOverload picks the parameterless EinfuegeURL,
    // EinfuegeDatei and EinfuegeNotiz, because each of them also has an overload with parameters.
    const struct {
        QPushButton* knopf;
        QString text, hilfe;
        void (DokuControl::*aktion)();
    } knoepfe[] = {
        {ui_.UrlEinfuegen, ResDokuURL(), HlpDokuURL(), qOverload<>(&DokuControl::EinfuegeURL)},
        {ui_.DateiEinfuegen, ResDokuDatei(), HlpDokuDatei(), qOverload<>(&DokuControl::EinfuegeDatei)},
        {ui_.NotizEinfuegen, ResDokuNotiz(), HlpDokuNotiz(), qOverload<>(&DokuControl::EinfuegeNotiz)},
        {ui_.Loeschen, Resourcen::ResLoeschen(), HlpDokuLoeschen(), &DokuControl::Loesche},
        {ui_.Oeffnen, ResDokuOeffnen(), HlpDokuOeffnen(), &DokuControl::Oeffne},
    };
    for (const auto& k : knoepfe) {
        k.knopf->setText(k.text);
        k.knopf->setToolTip(k.hilfe);
        // Without auto-default, focusing one of these buttons does not make it the default for
        // Return.
        k.knopf->setAutoDefault(false);
        k.knopf->setFocusPolicy(Qt::StrongFocus);
        connect(k.knopf, &QPushButton::clicked, this, k.aktion);
    }
    // The busy indicator is shown only while ErstelleListe runs.
    ui_.InArbeit->hide();

    // Tab visits the buttons left to right, but Delete before Open.
    setTabOrder(ui_.UrlEinfuegen, ui_.DateiEinfuegen);
    setTabOrder(ui_.DateiEinfuegen, ui_.NotizEinfuegen);
    setTabOrder(ui_.NotizEinfuegen, ui_.Loeschen);
    setTabOrder(ui_.Loeschen, ui_.Oeffnen);

    connect(liste, &fw::ListBox::DoubleClick, this, &DokuControl::Oeffne);
    connect(liste, &fw::ListBox::Change, this, &DokuControl::HauptListe_Change);
    // Only the user's edits: the program fills cells quietly.
    connect(liste, &fw::ListBox::CellAction, this, &DokuControl::HauptListe_CellTextChange);
    liste->KeyDown = [this](const QString& taste, Qt::KeyboardModifiers) { return HauptListe_KeyDown(taste); };
    // Each cell's background comes from the shared list painter, chosen by row.
    liste->CellBackgroundPaint = [](QPainter& g, const QSize& groesse, int zeile, int) {
        DialogHilfsroutinen::SchreibeListenHintergrund(g, groesse, zeile);
        return false;
    };
    liste->DropObject = [this](const QMimeData& daten) { HauptListe_DropObject(daten); };
}

void DokuControl::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this);
    // With the fallback layout, d is 260 minus 130, which is 130, so Notice moves to x 130, Open
    // from 395 to 265, Delete from 490 to 360 and the busy indicator from 595 to 465.
    KorrigiereStore();
    if (GlobaleDaten::VorEin)
        FensterRoutinen::SetzeSpaltenWerte(FensterName, 1, ui_.HauptListe);
}

void DokuControl::Event_Close()
{
    if (GlobaleDaten::VorEin)
        FensterRoutinen::SetListenSpalten(FensterName, 1, ui_.HauptListe);
}

void DokuControl::KorrigiereStore()
{
    if (!GlobaleDaten::StoreVersion)
        return;
    ui_.DateiEinfuegen->hide();
    // The controls right of the file button move into its place, by the
    // distance between it and the note button as the table has them.
    auto ort = [this](QWidget* control) {
        for (const fw::PlacedControl& placed : Placed().Controls())
            if (placed.control == control)
                return placed.rect.topLeft();
        // A control that is not in the placed list is measured at its current position.
        return control->pos();
    };
    const int d = ort(ui_.NotizEinfuegen).x() - ort(ui_.DateiEinfuegen).x();
    for (QWidget* control : {static_cast<QWidget*>(ui_.NotizEinfuegen), static_cast<QWidget*>(ui_.Oeffnen),
                             static_cast<QWidget*>(ui_.Loeschen), static_cast<QWidget*>(ui_.InArbeit)}) {
        const QPoint vorher = ort(control);
        MoveControl(control, vorher.x() - d, vorher.y());
    }
}

// ---------------------------------------------------------------- list events

void DokuControl::HauptListe_Change()
{
    DimButtons();
}

bool DokuControl::HauptListe_KeyDown(const QString& taste)
{
    // An empty key is not handled here.
    if (taste.isEmpty())
        return false;
    // Right, up and down neither move the selection nor scroll.
    const char16_t code = taste.at(0).unicode();
    if (code == 29 || code == 30 || code == 31)
        return true;
    // All other keys go to the shared type-ahead jump of the list.
    return DialogHilfsroutinen::ListSprung(taste, ui_.HauptListe);
}

void DokuControl::HauptListe_CellTextChange(int zeile, int)
{
    // Marking the row changed matters because SchreibeListe passes this flag to DBSchreibeDoku.
    ui_.HauptListe->SetCellCheck(zeile, SpGeaendert, true);
}

void DokuControl::HauptListe_DropObject(const QMimeData& daten)
{
    const DokuAblage ablage = DokuAblage::Lies(daten);
    switch (ablage.art) {
    case DokuAblage::Art::Adresse: {
        QString titel;
        // The title is derived from the address, and the address serves as both the text and the
        // URL.
        StringUtils::URL2Titel(ablage.Text, titel);
        EinfuegeURL(titel, ablage.Text, ablage.Text);
        break;
    }
    case DokuAblage::Art::Notiz:
        // The first NotizTitelLaenge characters become the title; a dropped note has no styled
        // text.
        EinfuegeNotiz(fw::LeftCharacters(ablage.Text, NotizTitelLaenge), ablage.Text, QString());
        break;
    case DokuAblage::Art::Dateien:
        // Each dropped file becomes its own row, in drag order.
        for (const QString& pfad : ablage.Dateien)
            EinfuegeDatei(DateiVerweis::AusPfad(pfad));
        break;
    case DokuAblage::Art::Nichts:
        break;
    }
}

// ---------------------------------------------------------------- loading and saving

void DokuControl::ErstelleListe(const QString& motherID)
{
    motherID_ = motherID;
    // Deletions that belong to a previously shown entry and were not yet written are discarded
    // here.
    loeschListe_.clear();
    Debug::SchreibeDebug(QStringLiteral("DokuListe"));
    ui_.InArbeit->show();

    Liste* liste = ui_.HauptListe;
    liste->DeleteAllRows();
    fw::RowSet rs = DBInterface::DBSelDokuMotherID(motherID_);
    if (GlobaleDaten::VorEin)
        liste->setFont(DialogHilfsroutinen::ListenSchrift());
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const qint64 art = rs.Integer(QStringLiteral("Art"));
        // The three visible cells come first, then the hidden ones that SchreibeListe reads back
        // through the Sp constants.
        liste->AddRow({ArtName(art), rs.Text(QStringLiteral("Titel")), rs.Text(QStringLiteral("Textfeld")),
                       rs.Text(QStringLiteral("ID")), rs.Text(QStringLiteral("MotherID")), QString::number(art),
                       rs.Text(QStringLiteral("DateiPfadAbs")), rs.Text(QStringLiteral("DateiPfadShell")),
                       rs.Text(QStringLiteral("URL"))});
        const int zeile = liste->LastIndex();
        // Rows loaded from the database start out unchanged, so an unedited row is passed to
        // DBSchreibeDoku as unchanged.
        liste->SetCellCheck(zeile, SpGeaendert, false);
        // The styled text is not part of the AddRow values and is set into its own cell
        // afterwards.
        liste->SetCell(zeile, SpTextStyled, rs.Text(QStringLiteral("TextStyled")));
    }
    rs.Close();

    Debug::SchreibeDebug(QStringLiteral("DokuListe Ende"));
    ui_.InArbeit->hide();
    DimButtons();
    SetzeEditierbar();
    // Drops are accepted only from this point on, once the list belongs to motherID_.
    liste->NimmtAblagen = true;
}

void DokuControl::SetzeEditierbar()
{
    Liste* liste = ui_.HauptListe;
    liste->SetColumnType(SpTitel, fw::ListBox::CellType::Editable);
    liste->SetColumnType(SpText, fw::ListBox::CellType::Editable);
    // Title and text are editable in every row, except the text of notes (type 3), which is
    // changed through the note editor in Oeffne.
    for (int zeile = 0; zeile < liste->ListCount(); ++zeile)
        if (liste->Cell(zeile, SpArt) == QLatin1String("3"))
            liste->SetCellType(zeile, SpText, fw::ListBox::CellType::Normal);
}

void DokuControl::SchreibeListe()
{
    const Liste* liste = ui_.HauptListe;
    const int n = liste->ListCount();
    // The rows by ID, the deleted ones among them (-1): written in the order
    // of the row locks.
    QHash<QString, int> zeilen;
    // The deleted IDs go in first; a present row with the same ID would then overwrite -1 with its
    // index, and that row would be written rather than deleted.
    for (const QString& id : loeschListe_)
        zeilen.insert(id, -1);
    for (int i = 0; i < n; ++i)
        zeilen.insert(liste->Cell(i, SpID), i);
    // Sperrfolge gives the order of the writes; each ID then gets either a delete or a write.
    for (const QString& id : DBInterface::Sperrfolge(zeilen.keys())) {
        const int i = zeilen.value(id);
        if (i < 0) {
            DBInterface::DBDelDokuID(id);
            continue;
        }
        auto zelle = [&](int spalte) { return liste->Cell(i, spalte); };
        DBInterface::NeuesDokument d;
        d.id = zelle(SpID);
        d.motherID = zelle(SpMotherID);
        d.art = zelle(SpArt).toLongLong();
        d.titel = zelle(SpTitel);
        d.url = zelle(SpURL);
        d.dateiPfadAbs = zelle(SpPfadAbs);
        d.dateiPfadShell = zelle(SpPfadShell);
        d.textfeld = zelle(SpText);
        d.textStyled = zelle(SpTextStyled);
        // The row's changed flag goes along with the record.
        DBInterface::DBSchreibeDoku(d, liste->CellCheck(i, SpGeaendert));
    }
}

void DokuControl::Loesche()
{
    // Nothing is removed unless the user confirms.
    if (!DialogHilfsroutinen::HazardLoeschen())
        return;
    Liste* liste = ui_.HauptListe;
    // The loop runs backwards so that removing a row does not shift the indexes still to be
    // checked.
    for (int zeile = liste->ListCount() - 1; zeile >= 0; --zeile) {
        if (!liste->Selected(zeile))
            continue;
        // The ID is remembered for SchreibeListe; the stored record stays until that write.
        loeschListe_ << liste->Cell(zeile, SpID);
        liste->RemoveRow(zeile);
    }
}

// ---------------------------------------------------------------- adding and opening

void DokuControl::DimButtons()
{
    const int gewaehlt = ui_.HauptListe->SelCount();
    // Delete works on any selection, while Open needs exactly one row, because Oeffne acts on
    // ListIndex alone.
    ui_.Loeschen->setEnabled(gewaehlt >= 1);
    ui_.Oeffnen->setEnabled(gewaehlt == 1);
}

void DokuControl::NeueZeile(const QStringList& zellen, const QString& styledText)
{
    // Appended at the end, unselected; the list is not sorted anew.
    Liste* liste = ui_.HauptListe;
    liste->AddRow(zellen);
    const int zeile = liste->LastIndex();
    // A new row is marked changed so that SchreibeListe writes it.
    liste->SetCellCheck(zeile, SpGeaendert, true);
    liste->SetCell(zeile, SpTextStyled, styledText);
}

void DokuControl::EinfuegeURL()
{
    URLEingabe dialog;
    fw::ExecModal(dialog);
    QString titel, text, adresse;
    if (dialog.GetWerte(titel, text, adresse))
        EinfuegeURL(titel, text, adresse);
}

void DokuControl::EinfuegeURL(const QString& titel, const QString& text, const QString& adresse)
{
    // A type 1 row has the address in the URL cell and empty path cells; each new row gets a fresh
    // unique ID and the current mother ID.
    NeueZeile({ArtName(1), titel, text, Hilfsroutinen::GetUniqueID(), motherID_, QStringLiteral("1"), QString(),
               QString(), adresse},
              QString());
}

void DokuControl::EinfuegeNotiz()
{
    NotizBearbeiten editor;
    fw::ExecModal(editor);
    QString titel, text, styledText;
    if (editor.GetWerte(titel, text, styledText))
        EinfuegeNotiz(titel, text, styledText);
}

void DokuControl::EinfuegeNotiz(const QString& titel, const QString& text, const QString& styledText)
{
    // Line breaks are removed from the title, the text and the styled text before they are stored
    // in cells.
    NeueZeile({ArtName(3), StringUtils::EntferneZeilenumbruch(titel), StringUtils::EntferneZeilenumbruch(text),
               Hilfsroutinen::GetUniqueID(), motherID_, QStringLiteral("3"), QString(), QString(), QString()},
              StringUtils::EntferneZeilenumbruch(styledText));
}

void DokuControl::EinfuegeDatei()
{
    const QString pfad = fw::Seam().OpenFile(Dokumente, {});
    // An empty path means no file was chosen, and nothing is added.
    if (!pfad.isEmpty())
        EinfuegeDatei(DateiVerweis::AusPfad(pfad));
}

void DokuControl::EinfuegeDatei(const DateiVerweis& datei)
{
    // For a type 2 row, the file name is the title and the native path is the visible text; both
    // path forms are stored.
    NeueZeile({ArtName(2), datei.Name, datei.NativerPfad, Hilfsroutinen::GetUniqueID(), motherID_, QStringLiteral("2"),
               datei.NativerPfad, datei.ShellPfad, QString()},
              QString());
}

void DokuControl::Oeffne()
{
    Liste* liste = ui_.HauptListe;
    const int zeile = liste->ListIndex();
    // A negative index means no row is current, and nothing opens.
    if (zeile < 0)
        return;
    Still([&] {
        const QString art = liste->Cell(zeile, SpArt);
        if (art == QLatin1String("1")) {
            Hilfsroutinen::StarteBrowser(liste->Cell(zeile, SpURL));
        } else if (art == QLatin1String("2")) {
            // The stored shell path decides; the native path is not used.
            const std::optional<DateiVerweis> datei = DateiVerweis::AusShellPfad(liste->Cell(zeile, SpPfadShell));
            // An empty or relative shell path gives no DateiVerweis; PfadNeuZuordnung still offers
            // relinking then, but with no old name it does not offer a carry-over.
            if (datei && datei->Existiert())
                fw::Seam().OpenDocument(datei->NativerPfad);
            else
                PfadNeuZuordnung(datei);
        } else if (art == QLatin1String("3")) {
            NotizBearbeiten editor;
            editor.SetWerte(liste->Cell(zeile, SpTitel), liste->Cell(zeile, SpText), liste->Cell(zeile, SpTextStyled));
            fw::ExecModal(editor);
            QString titel, text, styledText;
            // Only a confirmed editor result changes the row and marks it changed.
            if (editor.GetWerte(titel, text, styledText)) {
                liste->SetCell(zeile, SpTitel, titel);
                liste->SetCell(zeile, SpText, text);
                liste->SetCell(zeile, SpTextStyled, styledText);
                liste->SetCellCheck(zeile, SpGeaendert, true);
            }
        }
    });
}

// ---------------------------------------------------------------- relinking

void DokuControl::PfadNeuZuordnung(const std::optional<DateiVerweis>& fehlt)
{
    Still([&] {
        // The user must agree before the file dialog opens.
        if (!DialogHilfsroutinen::HazardCaution(ResDateiFehltText()))
            return;
        const QString pfad = fw::Seam().OpenFile(Dokumente, {});
        if (pfad.isEmpty())
            return;
        const DateiVerweis neu = DateiVerweis::AusPfad(pfad);
        // A chosen path that does not exist changes nothing.
        if (!neu.Existiert())
            return;
        Liste* liste = ui_.HauptListe;
        const int zeile = liste->ListIndex();
        // The row that is current at this moment gets the new paths and is marked changed.
        if (zeile >= 0) {
            liste->SetCell(zeile, SpPfadAbs, neu.NativerPfad);
            liste->SetCell(zeile, SpPfadShell, neu.ShellPfad);
            liste->SetCellCheck(zeile, SpGeaendert, true);
        }
        // A carry-over is offered only when the old and the new name match regardless of case. If
        // the user agrees and the carry-over fails, the file is not opened; a declined offer or a
        // success both go on to open it.
        if (fehlt && fehlt->Name.compare(neu.Name, Qt::CaseInsensitive) == 0 &&
            DialogHilfsroutinen::HazardCaution(ResUebertragenText()) && !AenderungUebertragen(*fehlt, neu))
            return;
        fw::Seam().OpenDocument(neu.NativerPfad);
    });
}

bool DokuControl::AenderungUebertragen(const DateiVerweis& alt, const DateiVerweis& neu)
{
    Fortschritt& fortschritt = Fortschritt::Instance();
    fortschritt.show();
    fortschritt.SetzeStart(ResUebertragen(), 0);
    Debug::SchreibeDebug(QStringLiteral("AenderungenUebertragen"));
    // The list and the new paths are written together or not at all: a half
    // carried-over folder change could not be told from a finished one. The
    // list is written only below a stored entry, held against another
    // installation's deletion until the commit (entries are locked before
    // their documents): the documents of an entry not stored (new and not
    // yet saved, or deleted meanwhile) are the editor's to save with it, and
    // are never stored without it.
    bool gespeichert = false;
    Festschreibung::Ausgang ausgang;
    try {
        ausgang = Festschreibung::Arbeitseinheit(DBInterface::Datenbank(), [&] {
            // The list's pending changes are written inside the same unit, and only when
            // DBHaeltProjekt reports that the entry is stored.
            gespeichert = DBInterface::DBHaeltProjekt(motherID_);
            if (gespeichert)
                SchreibeListe();
            // The old and new folder are passed in native form, and the new folder also in shell
            // form.
            DokuPfade::UebertrageOrdner(alt.OrdnerNativ(), neu.OrdnerNativ(), neu.OrdnerShell());
        });
    } catch (const std::exception& e) {
        // On an exception, the user gets the failure message, the result is false, and the list
        // rows keep their state.
        fortschritt.close();
        Debug::SchreibeDebug(QString::fromUtf8(e.what()));
        fw::Seam().MessageBox(ResUebertragenFehler());
        return false;
    }
    fortschritt.close();
    // Carried over also when the answer to the COMMIT was lost and the
    // server, asked afterwards, had the work. The list is filled again from
    // what is stored, as after every stored work: a fill that fails says
    // that the change is carried over.
    Rueckmeldung::Worte worte;
    // The outcomes "not stored" and "maybe stored" both show the failure text.
    worte.nicht = worte.vielleicht = [](const fw::DatabaseError&) { return ResUebertragenFehler(); };
    worte.nichtAktuell = ResUebertragenNichtAktuell();
    // Sage reports the outcome and calls the refill only when the list was written; any result
    // other than Gespeichert makes this return false.
    if (Rueckmeldung::Sage(ausgang, worte, [&] {
            if (gespeichert)
                ErstelleListe(motherID_);
        }) != Festschreibung::Stand::Gespeichert)
        return false;
    // A written list has already been filled again from the database, so no row needs adjusting
    // here.
    if (gespeichert)
        return true;
    // The list's own files in the old folder move with the others, as
    // pending changes of the list.
    Liste* liste = ui_.HauptListe;
    for (int zeile = 0; zeile < liste->ListCount(); ++zeile) {
        if (liste->Cell(zeile, SpArt) != QLatin1String("2"))
            continue;
        const std::optional<QString> rest =
            DokuPfade::Rest(liste->Cell(zeile, SpPfadAbs), alt.OrdnerNativ(), neu.OrdnerNativ());
        if (!rest)
            continue;
        liste->SetCell(zeile, SpPfadAbs, neu.OrdnerNativ() + *rest);
        liste->SetCell(zeile, SpPfadShell, neu.OrdnerShell() + *rest);
        liste->SetCellCheck(zeile, SpGeaendert, true);
    }
    return true;
}
