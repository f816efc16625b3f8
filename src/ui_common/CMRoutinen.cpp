#include "ui_common/CMRoutinen.h"

#include "foundation/Resourcen.h"
#include "platform/application/UserSeam.h"
#include "platform/windows/ContextClick.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/Menue.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace CMRoutinen {

namespace {

// Fixed when the program is built. The macOS build leaves secondary clicks to
// the controls; this build shows the program's own menus.
constexpr bool KontextmenuesAus = false;

// The two kinds of text control differ only in how their selection is read
// and changed.
int SelStart(const QLineEdit* f)
{
    return f->hasSelectedText() ? f->selectionStart() : f->cursorPosition();
}
int SelLength(const QLineEdit* f)
{
    return f->hasSelectedText() ? f->selectionLength() : 0;
}
int SelStart(const QTextEdit* a)
{
    return a->textCursor().selectionStart();
}
int SelLength(const QTextEdit* a)
{
    return a->textCursor().selectionEnd() - a->textCursor().selectionStart();
}
QString PlainText(const QLineEdit* f)
{
    return f->text();
}
QString PlainText(const QTextEdit* a)
{
    return a->toPlainText();
}
// A field that hides its text (a password) gives none of it away.
bool MayCopy(const QLineEdit* f)
{
    return f->echoMode() == QLineEdit::Normal;
}
bool MayCopy(const QTextEdit*)
{
    return true;
}

void CopySelection(QLineEdit* f)
{
    if (MayCopy(f) && f->hasSelectedText())
        fw::Seam().SetClipboardText(f->selectedText());
}
void CopySelection(QTextEdit* a)
{
    if (a->textCursor().hasSelection())
        fw::Seam().SetClipboardText(a->textCursor().selection().toPlainText());
}
void PasteClipboard(QLineEdit* f)
{
    if (!f->isReadOnly())
        f->insert(fw::Seam().ClipboardText());
}
void PasteClipboard(QTextEdit* a)
{
    if (!a->isReadOnly())
        a->insertPlainText(fw::Seam().ClipboardText());
}

// The remaining text: the first S characters and those after the selection.
void RemoveSelection(QLineEdit* f, int start, int length)
{
    const QString text = f->text();
    f->setText(text.left(start) + text.mid(start + length));
}
// A text area keeps the styles of the remaining text; the insertion point
// goes to the start, as with a newly set text.
void RemoveSelection(QTextEdit* a, int start, int length)
{
    QTextCursor cursor(a->document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    a->moveCursor(QTextCursor::Start);
}

template <class Control> void Ausschneiden(Control* control)
{
    if (!control || control->isReadOnly() || !MayCopy(control))
        return;
    const int start = SelStart(control);
    const int length = SelLength(control);
    // Cutting nothing leaves the clipboard as it was.
    if (length <= 0)
        return;
    fw::Seam().SetClipboardText(PlainText(control).mid(start, length));
    RemoveSelection(control, start, length);
}

void AddEntry(fw::MenuItem& root, const QString& caption, const QString& shortcut, bool enabled, int tag)
{
    root.Append(fw::MenuItem::Create(QString(), caption));
    fw::MenuItem* entry = root.LastItem();
    entry->SetShortcut(shortcut);
    entry->SetEnabled(enabled);
    entry->SetTag(tag);
}

template <class Control> void Bearbeiten(Control* control, fw::MenuItem& root)
{
    const bool selection = SelLength(control) > 0 && MayCopy(control);
    const bool writable = !control->isReadOnly();
    AddEntry(root, Menue::MenAusschneiden(), QStringLiteral("Cmd+X"), selection && writable, TagAusschneiden);
    AddEntry(root, Menue::MenKopieren(), QStringLiteral("Cmd+C"), selection, TagKopieren);
    AddEntry(root, Menue::MenEinsetzen(), QStringLiteral("Cmd+V"), writable && ClipboardTextAvailable(), TagEinsetzen);
}

template <class Control> void EditDialog(Control* control, bool mitStandard)
{
    if (KontextmenuesAus)
        return;
    if (!fw::IsContextualClick())
        return;
    auto root = fw::MenuItem::Create(QString(), QString());
    if (control)
        EintraegeBearbeiten(control, *root);
    if (mitStandard)
        EintraegeStandard(*root);
    fw::MenuItem* chosen = fw::PopupContextMenu(*root);
    if (!chosen || !control)
        return;
    switch (chosen->TagNumber()) {
    case TagAusschneiden:
        ClipboardAusschneiden(control);
        break;
    case TagKopieren:
        CopySelection(control);
        break;
    case TagEinsetzen:
        PasteClipboard(control);
        break;
    default:
        // A menu bar item: carried out as a choice from the menu bar.
        break;
    }
}

void AppendSeparator(fw::MenuItem& root)
{
    root.Append(fw::MenuItem::Separator());
}

} // namespace

void CMEditDialog(QLineEdit* field, bool mitStandard)
{
    EditDialog(field, mitStandard);
}

void CMEditDialog(QTextEdit* area, bool mitStandard)
{
    EditDialog(area, mitStandard);
}

void CMEditDialog(QLineEdit* field)
{
    CMEditDialog(field, true);
}

void CMEditDialog(QTextEdit* area)
{
    CMEditDialog(area, true);
}

void CMEditModal(QLineEdit* field)
{
    CMEditDialog(field, false);
}

int CMListe(bool einfuegen, bool aendern, bool loeschen, bool kopieren)
{
    if (KontextmenuesAus)
        return 0;
    if (!fw::IsContextualClick())
        return 0;
    auto root = fw::MenuItem::Create(QString(), QString());
    const QString dots = QStringLiteral("...");
    if (einfuegen)
        AddEntry(*root, Resourcen::ResEinfuegen() + dots, QString(), true, TagEinfuegen);
    if (aendern)
        AddEntry(*root, Resourcen::ResAendern() + dots, QString(), true, TagAendern);
    if (loeschen)
        AddEntry(*root, Resourcen::ResLoeschen() + dots, QString(), true, TagLoeschen);
    if (kopieren)
        AddEntry(*root, Resourcen::ResKopieren() + dots, QString(), true, TagKopierenListe);
    EintraegeStandard(*root);
    fw::MenuItem* chosen = fw::PopupContextMenu(*root);
    return chosen ? chosen->TagNumber() : 0;
}

void EintraegeBearbeiten(QLineEdit* field, fw::MenuItem& root)
{
    Bearbeiten(field, root);
}

void EintraegeBearbeiten(QTextEdit* area, fw::MenuItem& root)
{
    Bearbeiten(area, root);
}

void EintraegeStandard(fw::MenuItem& root)
{
    // nullptr stands for a separator. An item missing from the menu bar is
    // left out, and so is a separator that would have nothing before or after
    // it; with the full menu bar every entry is there.
    using Accessor = fw::MenuItem* (*)();
    const Accessor entries[] = {
        nullptr,
        Menue::AblageDrucken,
        Menue::AblageImportieren,
        Menue::AblageExportieren,
        nullptr,
        Menue::BearbeitenFinden,
        Menue::BearbeitenErneutfinden,
        nullptr,
        Menue::BalkenErstellt,
        Menue::BalkenImplementiert,
        Menue::BalkenGetestet,
        Menue::BalkenDokumentiert,
        nullptr,
        Menue::KestraneWeb,
        Menue::KestraneMail,
        Menue::DraveloWeb,
        nullptr,
        Menue::AppleAbout,
        nullptr,
        Menue::AblageBeenden,
    };
    bool separatorDue = false;
    for (Accessor accessor : entries) {
        if (!accessor) {
            separatorDue = true;
            continue;
        }
        fw::MenuItem* item = accessor();
        if (!item)
            continue;
        if (separatorDue && root.Count() > 0)
            AppendSeparator(root);
        separatorDue = false;
        root.Append(item->shared_from_this());
    }
}

void ClipboardAusschneiden(QLineEdit* field)
{
    Ausschneiden(field);
}

void ClipboardAusschneiden(QTextEdit* area)
{
    Ausschneiden(area);
}

bool ClipboardTextAvailable()
{
    return !fw::Seam().ClipboardText().isEmpty();
}

} // namespace CMRoutinen
