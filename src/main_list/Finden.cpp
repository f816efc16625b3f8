/*
 * The find dialog. The constructor builds the controls from Layout, fills the comparison popup and
 * connects every input change to DimOK. SetzeWert must give the list before a search: it fills the
 * column popup and keeps the list and the mark flag. OK runs Suche, which searches once from row 0
 * through ErneutFinden. On a hit it selects the row and stores the parameter string; on a miss it
 * beeps and leaves the result empty. The dialog then closes.
 */
#include "main_list/Finden.h"

#include "foundation/Resourcen.h"
#include "main_list/ErneutFinden.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/text/Texts.h"
#include "platform/windows/MouseDown.h"
#include "ui_common/CMRoutinen.h"
#include "ui_common/DialogHilfsroutinen.h"

const fw::WindowLayout<Finden::Ui> Finden::Layout{
    .key = "Finden",
    .frame = fw::Frame::Modal,
    .size = {442, 98},
    .controls =
        {
            {&Ui::Spalte, "Spalte", 17, 19, 150, 20},
            {&Ui::Vergleich, "Vergleich", 175, 19, 127, 20},
            {&Ui::Text, "Text", 310, 17, 112, 22},
            {&Ui::Abbrechen, "Abbrechen", 222, 58, 90, 20},
            {&Ui::OK, "OK", 332, 58, 90, 20},
        },
};

QString Finden::ResFensterTitel()
{
    return fw::Localized("Finden.ResFensterTitel", QStringLiteral("Find"));
}

QString Finden::ResFinden()
{
    return fw::Localized("Finden.ResFinden", QStringLiteral("Find"));
}

QString Finden::ResVergleich1()
{
    return fw::Localized("Finden.ResVergleich1", QStringLiteral("is like"));
}

QString Finden::ResVergleich2()
{
    return fw::Localized("Finden.ResVergleich2", QStringLiteral("contains"));
}

QString Finden::ResVergleich3()
{
    return fw::Localized("Finden.ResVergleich3", QStringLiteral("starts with"));
}

QString Finden::ResVergleich4()
{
    return fw::Localized("Finden.ResVergleich4", QStringLiteral("ends with"));
}

QString Finden::ResAlleSpalten()
{
    return fw::Localized("Finden.ResAlleSpalten", QStringLiteral("All Columns"));
}

Finden::Finden()
{
    Build(Layout, ui_);
    setWindowTitle(ResFensterTitel());
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.Abbrechen->setAutoDefault(false);
    ui_.OK->setText(ResFinden());
    ui_.OK->setDefault(true);
    Vergleich_Open();

    connect(ui_.Spalte, &fw::PopupMenu::Change, this, [this] { DimOK(); });
    connect(ui_.Vergleich, &fw::PopupMenu::Change, this, [this] { DimOK(); });
    connect(ui_.Text, &QLineEdit::textChanged, this, [this] { DimOK(); });
    fw::OnMouseDown(ui_.Text, [this](int, int) {
        CMRoutinen::CMEditDialog(ui_.Text);
        return false;
    });
    connect(ui_.Abbrechen, &QPushButton::clicked, this, [this] { close(); });
    connect(ui_.OK, &QPushButton::clicked, this, [this] { Suche(); });
}

void Finden::Vergleich_Open()
{
    fw::PopupMenu* vergleich = ui_.Vergleich;
    vergleich->DeleteAllRows();
    for (const QString& zeile : {ResVergleich1(), ResVergleich2(), ResVergleich3(), ResVergleich4()})
        vergleich->AddRow(zeile);
    // Index 1, "contains", is the preselected comparison.
    vergleich->SetListIndex(1);
}

void Finden::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this);
    // The result is cleared on every opening, so cancelling returns an empty string.
    SpeicherWert.clear();
}

void Finden::SetzeWert(fw::ListBox* liste, bool markieren)
{
    AktListe = liste;
    Markieren = markieren;
    fw::PopupMenu* spalte = ui_.Spalte;
    spalte->DeleteAllRows();
    // Row 0 is all columns, the separator is row 1, and the headings start at row 2. This matches
    // ErneutFinden's rule that column choice n + 2 means column n.
    spalte->AddRow(ResAlleSpalten());
    spalte->AddSeparator();
    for (int c = 0; c < liste->ColumnCount(); ++c)
        spalte->AddRow(liste->Heading(c));
    spalte->SetListIndex(0);
    // The column popup was just refilled, so the OK state is checked again.
    DimOK();
}

void Finden::DimOK()
{
    // OK needs a column, a comparison and a text that is not empty.
    ui_.OK->setEnabled(ui_.Spalte->ListIndex() >= 0 && ui_.Vergleich->ListIndex() >= 0 && !ui_.Text->text().isEmpty());
}

void Finden::Suche()
{
    // Without a list, or with OK disabled, nothing happens and the dialog stays open.
    if (!ui_.OK->isEnabled() || !AktListe)
        return;
    // The popup indexes go straight to SucheZeile: the comparison index 0 to 3 is like, contains,
    // starts with and ends with.
    const int treffer =
        ErneutFinden::SucheZeile(*AktListe, 0, ui_.Spalte->ListIndex(), ui_.Vergleich->ListIndex(), ui_.Text->text());
    if (treffer >= 0) {
        ErneutFinden::Markiere(*AktListe, treffer, Markieren);
        // Stored after Markiere, so the row written is the list's current row, the hit, below
        // which the next find continues.
        SpeichereWert();
    } else {
        fw::Seam().Beep();
        SpeicherWert.clear();
    }
    close();
}

// The text goes in as typed, in Unicode (see ErneutFinden).
void Finden::SpeichereWert()
{
    // For example, column choice 2, "contains", a hit in row 4 and marking on give "2,1,4,1,"
    // followed by the typed text.
    SpeicherWert = QStringLiteral("%1,%2,%3,%4,")
                       .arg(ui_.Spalte->ListIndex())
                       .arg(ui_.Vergleich->ListIndex())
                       .arg(AktListe->ListIndex())
                       .arg(Markieren ? 1 : 0) +
                   ui_.Text->text();
}
