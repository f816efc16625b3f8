/*
 * Runs the creator dialog. Each time it opens it centres itself and reloads the list from
 * DBSelErsteller, one row per creator holding the name and the ID. Insert, Change and Delete alter
 * only the list and loeschListe_; the database is untouched until OK. OK first commits any
 * in-place edit still open, then writes the queued deletions and every row in one call through
 * Rueckmeldung::Fuehre. DimTasten sets Delete and Change after each selection change and after
 * each rebuild or removal. A creator used by a project is refused at Delete; OK shows the same
 * message when the write reports such a creator.
 */
#include "editor/ErstellerListe.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "foundation/Resourcen.h"
#include "platform/application/UserSeam.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/Rueckmeldung.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QScreen>

// Only the list stretches when the window is resized. The buttons are pinned to the right edge,
// the top three at the top and Cancel and OK at the bottom; the window can shrink no further than
// 290 x 230.
const fw::WindowLayout<ErstellerListe::Ui> ErstellerListe::Layout{
    .key = "ErstellerListe",
    .frame = fw::Frame::Modal,
    .size = {352, 263},
    .minimum = {290, 230},
    .maximum = {32000, 32000},
    .keep = fw::KeepState::Nothing,
    .buttons = {},
    .controls =
        {
            {&Ui::Hauptliste, "Hauptliste", 20, 20, 188, 223, fw::LockAll},
            {&Ui::Einfuegen, "Einfuegen", 242, 20, 90, 20, fw::LockRightTop},
            {&Ui::Aendern, "Aendern", 242, 60, 90, 20, fw::LockRightTop},
            {&Ui::Loeschen, "Loeschen", 242, 100, 90, 20, fw::LockRightTop},
            {&Ui::Abbrechen, "Abbrechen", 242, 183, 90, 20, fw::LockRightBottom},
            {&Ui::OK, "OK", 242, 223, 90, 20, fw::LockRightBottom},
        },
};

ErstellerListe::ErstellerListe()
{
    Build(Layout, ui_);
    setWindowTitle(ResFensterTitel());

    fw::ListBox* liste = ui_.Hauptliste;
    liste->SetColumnCount(1);
    liste->SetHasHeading(false);
    liste->SetMultipleSelection(false);
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    liste->setFocusPolicy(Qt::NoFocus);
    liste->CellBackgroundPaint = [](QPainter& g, const QSize& size, int zeile, int) {
        DialogHilfsroutinen::SchreibeListenHintergrund(g, size, zeile);
        return false;
    };

    ui_.Einfuegen->setText(Resourcen::ResEinfuegen());
    ui_.Aendern->setText(Resourcen::ResAendern());
    ui_.Loeschen->setText(Resourcen::ResLoeschen());
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.OK->setText(Resourcen::ResAendern());
    // With auto-default off, a focused button does not take over Return, so Return always goes to
    // OK, the default button.
    for (QPushButton* knopf : {ui_.Einfuegen, ui_.Aendern, ui_.Loeschen, ui_.Abbrechen})
        knopf->setAutoDefault(false);
    ui_.OK->setDefault(true);
    // The buttons run Cancel, OK, Delete, Insert, Change on Tab. The list takes no focus, so it
    // has no place in this order.
    setTabOrder(ui_.Abbrechen, ui_.OK);
    setTabOrder(ui_.OK, ui_.Loeschen);
    setTabOrder(ui_.Loeschen, ui_.Einfuegen);
    setTabOrder(ui_.Einfuegen, ui_.Aendern);

    connect(liste, &fw::ListBox::Change, this, [this] { DimTasten(); });
    connect(ui_.Einfuegen, &QPushButton::clicked, this, [this] { Einfuegen_Action(); });
    connect(ui_.Aendern, &QPushButton::clicked, this, [this] { Aendern_Action(); });
    connect(ui_.Loeschen, &QPushButton::clicked, this, [this] { Loeschen_Action(); });
    connect(ui_.OK, &QPushButton::clicked, this, [this] { OK_Action(); });
    // Cancel and Escape close the dialog; nothing is written.
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

void ErstellerListe::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
    // Centred on the screen of the window it is opened from.
    const QWidget* vorne = QApplication::activeWindow();
    // Without an active window the dialog centres on the primary screen; with no screen at all it
    // stays where it is.
    QScreen* schirm = vorne ? vorne->screen() : QGuiApplication::primaryScreen();
    if (schirm) {
        QRect rahmen = frameGeometry();
        rahmen.moveCenter(schirm->availableGeometry().center());
        move(rahmen.topLeft());
    }
    ErstelleListe();
}

void ErstellerListe::ErstelleListe()
{
    fw::ListBox* liste = ui_.Hauptliste;
    fw::RowSet rs = DBInterface::DBSelErsteller();
    liste->DeleteAllRows();
    liste->SetColumnType(0, fw::ListBox::CellType::Editable);
    for (; !rs.IsEOF(); rs.MoveNext())
        liste->AddRow({rs.Text(QStringLiteral("Name")), rs.Text(QStringLiteral("ID"))});
    rs.Close();
    // Deletions queued during an earlier opening are dropped here, because the list they referred
    // to has just been reloaded.
    loeschListe_.clear();
    DimTasten();
}

void ErstellerListe::DimTasten()
{
    const fw::ListBox* liste = ui_.Hauptliste;
    const bool gewaehlt = liste->ListIndex() >= 0;
    // Delete needs a selected row and more than two rows. For example, with three rows Delete is
    // enabled; after one is removed only two remain, so Delete turns off and the list cannot drop
    // below two creators through it.
    ui_.Loeschen->setEnabled(gewaehlt && liste->ListCount() > 2);
    ui_.Aendern->setEnabled(gewaehlt);
}

// The new row sorts into place by its name, and the first row called "New"
// from the top opens for typing the name.
void ErstellerListe::Einfuegen_Action()
{
    fw::ListBox* liste = ui_.Hauptliste;
    liste->SetSortedColumn(-1);
    // The new row gets the placeholder name ResNeuEintrag and a fresh unique ID. The ID goes into
    // the hidden column, so it is written as a new creator on OK.
    liste->AddRow({Resourcen::ResNeuEintrag(), Hilfsroutinen::GetUniqueID()});
    liste->SetSortedColumn(0);
    for (int zeile = 0; zeile < liste->ListCount(); ++zeile) {
        // The first row from the top whose name equals ResNeu, ignoring case, opens for editing.
        // If no row matches, the row is added but no editor opens.
        if (liste->Cell(zeile, 0).compare(Resourcen::ResNeu(), Qt::CaseInsensitive) == 0) {
            liste->EditCell(zeile, 0);
            return;
        }
    }
}

void ErstellerListe::Aendern_Action()
{
    const int zeile = ui_.Hauptliste->ListIndex();
    // With nothing selected this does nothing; the button is disabled in that state anyway.
    if (zeile >= 0)
        ui_.Hauptliste->EditCell(zeile, 0);
}

void ErstellerListe::Loeschen_Action()
{
    fw::ListBox* liste = ui_.Hauptliste;
    const int zeile = liste->ListIndex();
    if (zeile < 0)
        return;
    const QString id = liste->Cell(zeile, 1);
    // A creator already used by a project stays in the list, and its ID is never queued for
    // deletion.
    if (DBInterface::DBAvailProjekteErsteller(id)) {
        fw::Seam().MessageBox(ResErstellerVorhanden());
        return;
    }
    // The ID is read from the row before the row is removed, so the write can still delete the
    // creator by its ID.
    loeschListe_ << id;
    liste->RemoveRow(zeile);
    // Clearing the selection makes DimTasten disable both Delete and Change until a row is chosen
    // again.
    liste->SetListIndex(-1);
    DimTasten();
}

// The window closes once the list is stored; not stored, or perhaps, it
// stays open with the list as typed, to be saved again: the same list
// written again changes nothing more.
void ErstellerListe::OK_Action()
{
    // Commits a name still being typed into its cell, so the write reads what is shown.
    EditUebernehmen();
    bool geschrieben = false;
    // geschrieben starts false and becomes true only when Schreibe returns true inside Fuehre. Any
    // outcome other than Gespeichert returns here and keeps the window open with the list
    // unchanged.
    if (Rueckmeldung::Fuehre([&] { geschrieben = Schreibe(); }, ResErstellerNichtGespeichert(),
                             ResErstellerVielleichtGespeichert()) != Festschreibung::Stand::Gespeichert)
        return;
    // A false from Schreibe means a creator queued for deletion is in use by now; nothing was
    // written, and the dialog stays open.
    if (!geschrieben) {
        fw::Seam().MessageBox(ResErstellerVorhanden());
        return;
    }
    accept();
}

bool ErstellerListe::Schreibe()
{
    // The list's creators by ID.
    QHash<QString, QString> namen;
    const fw::ListBox* liste = ui_.Hauptliste;
    const int anzahl = liste->ListCount();
    for (int zeile = 0; zeile < anzahl; ++zeile)
        namen.insert(liste->Cell(zeile, 1), liste->Cell(zeile, 0));
    return DBInterface::DBSchreibeErstellerListe(loeschListe_, namen);
}

void ErstellerListe::EditUebernehmen()
{
    fw::ListBox* liste = ui_.Hauptliste;
    // An open in-place editor is a visible line edit on the list's viewport;
    // committing it writes the typed name into the cell, closing it ends the
    // edit.
    const auto kinder = liste->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    for (QLineEdit* editor : kinder) {
        if (!editor->isVisible())
            continue;
        // commitData and closeEditor are protected slots of the item view, so they are called
        // through the meta-object system. A direct connection runs them at once, before Schreibe
        // reads the cells.
        QMetaObject::invokeMethod(liste, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(liste, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        // Only one in-place editor is handled, the first visible one found.
        return;
    }
}

ZOLVO_CLASS_TEXT(ErstellerListe, ResErstellerNichtGespeichert, "The creators could not be saved.")
ZOLVO_CLASS_TEXT(ErstellerListe, ResErstellerVielleichtGespeichert,
                 "The creators may be stored.\r\rThe connection to the server broke while the creators were being "
                 "saved, and the server could not be asked afterwards whether it had stored them. Once the server can "
                 "be reached, save them again: they are stored as the list shows them.")
