/*
 * Stands in for the user's side of the program in tests. ScriptedSeam records each dialog or
 * launch as a tagged line in shown, keeps its arguments, and takes its answer from a per-kind
 * queue; an empty queue fails the test and answers as a cancel would. SeamScope installs a fresh
 * ScriptedSeam through fw::SetSeam, keeping the seam it replaces, and on destruction fails the
 * test for answers left unused before putting that seam back. UnscriptedSeam fails every dialog
 * outright.
 */
#include "support/ScriptedSeam.h"

#include "platform/windows/MenuModel.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace testsupport {

void ScriptedSeam::MessageBox(const QString& text, const QString& explanation)
{
    shown << QStringLiteral("message: ") + text;
    // Text and explanation are joined by a newline: "Saved" with "3 rows" gives "Saved\n3 rows";
    // an empty explanation leaves the text alone.
    messages << (explanation.isEmpty() ? text : text + QStringLiteral("\n") + explanation);
    if (onMessage)
        onMessage(text);
    // The box is recorded and onMessage has run before the failure is reported.
    if (!allowMessages)
        ADD_FAILURE() << "Unexpected message box: " << text.toStdString();
}

fw::CautionAnswer ScriptedSeam::Caution(const fw::CautionRequest& request)
{
    shown << QStringLiteral("caution: ") + request.message;
    cautions << request;
    // onCaution runs before the queue is checked, so it also runs for a caution that fails the
    // test.
    if (onCaution)
        onCaution(request);
    if (cautionAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected caution dialog: " << request.message.toStdString();
        return fw::CautionAnswer::Cancel;
    }
    return cautionAnswers.dequeue();
}

// Shared by the open, save and folder dialogs, which draw on the one fileAnswers queue in call
// order; the tag in what tells them apart in shown.
QString ScriptedSeam::NextFile(const QString& what)
{
    shown << what;
    if (fileAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected file dialog: " << what.toStdString();
        return QString();
    }
    return fileAnswers.dequeue();
}

QString ScriptedSeam::OpenFileDialog(const QString& title, const QString& startPath,
                                     const QList<fw::FileFilter>& filters)
{
    // Only open and save dialogs add to fileFilters, so its entries line up with fileAnswers only
    // when no folder dialog comes between.
    fileFilters << filters;
    startPaths << startPath;
    return NextFile(QStringLiteral("open: ") + title);
}

QString ScriptedSeam::SaveFileDialog(const QString& title, const QString& suggestedPath,
                                     const QList<fw::FileFilter>& filters)
{
    fileFilters << filters;
    suggestedPaths << suggestedPath;
    return NextFile(QStringLiteral("save: ") + title);
}

QString ScriptedSeam::FolderDialog(const QString& title, const QString& startPath)
{
    startPaths << startPath;
    return NextFile(QStringLiteral("folder: ") + title);
}

// Nothing is launched; the launch always reports success.
bool ScriptedSeam::OpenUrl(const QString& address)
{
    shown << QStringLiteral("url: ") + address;
    return true;
}

bool ScriptedSeam::OpenDocument(const QString& path)
{
    shown << QStringLiteral("document: ") + path;
    return true;
}

fw::ShellResult ScriptedSeam::RunShell(const QString& command, int timeoutMs)
{
    shown << QStringLiteral("shell: ") + command;
    // A real run goes through a temporary QtUserSeam and leaves shellAnswers untouched.
    if (runShell)
        return fw::QtUserSeam().RunShell(command, timeoutMs);
    // An empty queue is no failure here: a default result from 0, an empty string and false.
    if (shellAnswers.isEmpty())
        return fw::ShellResult{0, QString(), false};
    return shellAnswers.dequeue();
}

// RunProgram ignores runShell and the time-out; arguments are joined by spaces, so "tar" with "-c"
// and "f" shows as "program: tar -c f".
fw::ShellResult ScriptedSeam::RunProgram(const QString& program, const QStringList& arguments, int)
{
    shown << QStringLiteral("program: ") + program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (shellAnswers.isEmpty())
        return fw::ShellResult{0, QString(), false};
    return shellAnswers.dequeue();
}

bool ScriptedSeam::PrintDialog(QPrinter& printer, QWidget*)
{
    shown << QStringLiteral("print");
    if (printAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected print dialog";
        return false;
    }
    const bool confirmed = printAnswers.dequeue();
    // Print and page setup share printAnswers; printerChoices runs only on confirmation, with
    // pageSetup false here and true in PageSetupDialog.
    if (confirmed && printerChoices)
        printerChoices(printer, false);
    return confirmed;
}

bool ScriptedSeam::PageSetupDialog(QPrinter& printer, QWidget*)
{
    shown << QStringLiteral("pagesetup");
    if (printAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected page setup dialog";
        return false;
    }
    const bool confirmed = printAnswers.dequeue();
    if (confirmed && printerChoices)
        printerChoices(printer, true);
    return confirmed;
}

namespace {

// Copies the tree by value, depth first, so a later change to the menu leaves the recorded
// popupMenus as shown.
std::vector<ShownMenuEntry> Snapshot(const fw::MenuItem& root)
{
    std::vector<ShownMenuEntry> entries;
    for (int i = 0; i < root.Count(); ++i) {
        const fw::MenuItem* item = root.Item(i);
        entries.push_back(ShownMenuEntry{item->Text(), item->Shortcut(), item->Enabled(), item->TagNumber(),
                                         item->Name(), Snapshot(*item)});
    }
    return entries;
}

// Pre-order: an entry's submenu is searched before its next sibling, so a match deep under an
// earlier entry wins over a later top-level one; separators never match.
fw::MenuItem* FindByText(const fw::MenuItem& root, const QString& text)
{
    for (int i = 0; i < root.Count(); ++i) {
        fw::MenuItem* item = root.Item(i);
        if (!item->IsSeparator() && item->Text() == text)
            return item;
        if (fw::MenuItem* found = FindByText(*item, text))
            return found;
    }
    return nullptr;
}

} // namespace

fw::MenuItem* ScriptedSeam::PopupMenu(const fw::MenuItem& root)
{
    popupMenus << Snapshot(root);
    QStringList captions;
    for (const ShownMenuEntry& entry : popupMenus.last())
        captions << entry.text;
    // Only top-level captions are listed, as in "menu: Copy|Paste|More".
    shown << QStringLiteral("menu: ") + captions.join(QLatin1Char('|'));
    // An empty queue or an empty caption dismisses the menu without a failure.
    const QString choice = menuChoices.isEmpty() ? QString() : menuChoices.dequeue();
    if (choice.isEmpty())
        return nullptr;
    fw::MenuItem* item = FindByText(root, choice);
    if (!item)
        ADD_FAILURE() << "No menu entry " << choice.toStdString();
    else if (!item->Enabled() || item->HasChildren())
        ADD_FAILURE() << "Menu entry cannot be chosen: " << choice.toStdString();
    // A caption that is missing, disabled or opens a submenu fails the test and is treated as a
    // dismissal.
    return item && item->Enabled() && !item->HasChildren() ? item : nullptr;
}

bool ScriptedSeam::ChooseColor(const QString& prompt, QColor& colour)
{
    shown << QStringLiteral("color: ") + prompt;
    // The incoming colour is recorded before the answer; on cancel or failure colour stays as it
    // was.
    colorPresets << colour;
    if (colorAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected colour chooser: " << prompt.toStdString();
        return false;
    }
    const QColor answer = colorAnswers.dequeue();
    if (!answer.isValid())
        return false;
    colour = answer;
    return true;
}

int ScriptedSeam::RunModal(QDialog& dialog)
{
    // Without a script the window runs its own loop, for tests that drive it
    // from a timer.
    if (modalScripts.isEmpty())
        return UserSeam::RunModal(dialog);
    shown << QStringLiteral("modal: ") + dialog.objectName();
    const std::function<void(QDialog&)> script = modalScripts.dequeue();
    // Preset so a script that hides the window without accepting it yields Rejected.
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    script(dialog);
    // A window left open is rejected, which closes it; otherwise the result is what the script's
    // accept or reject set.
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

SeamScope::SeamScope()
{
    auto seam = std::make_unique<ScriptedSeam>();
    // The pointer is taken before the move; the seam stays owned by the installed slot, so seam_
    // is only good while this scope's seam is installed.
    seam_ = seam.get();
    previous_ = fw::SetSeam(std::move(seam));
}

SeamScope::~SeamScope()
{
    // An answer nobody asked for means the dialog the test expected never
    // came: the test would pass without proving what it says.
    QStringList unbenutzt;
    const auto melde = [&](const char* was, qsizetype anzahl) {
        if (anzahl > 0)
            unbenutzt << QStringLiteral("%1 %2").arg(anzahl).arg(QLatin1String(was));
    };
    // Only answer queues are checked; records such as messages or cautions may go unread. Two left
    // file answers read "2 file dialog answer(s)".
    melde("caution answer(s)", seam_->cautionAnswers.size());
    melde("file dialog answer(s)", seam_->fileAnswers.size());
    melde("shell answer(s)", seam_->shellAnswers.size());
    melde("print dialog answer(s)", seam_->printAnswers.size());
    melde("menu choice(s)", seam_->menuChoices.size());
    melde("colour chooser answer(s)", seam_->colorAnswers.size());
    melde("modal window script(s)", seam_->modalScripts.size());
    if (!unbenutzt.isEmpty())
        ADD_FAILURE() << "the scripted seam was given answers that were never used: "
                      << unbenutzt.join(QStringLiteral(", ")).toStdString();
    // Scopes nest: the seam that was there before comes back.
    fw::SetSeam(previous_ ? std::move(previous_) : std::make_unique<UnscriptedSeam>());
}

namespace {
// Each UnscriptedSeam override reports through here and then returns a cancel: an empty string,
// false, nullptr or CautionAnswer::Cancel.
void Unscripted(const QString& what)
{
    ADD_FAILURE() << "Dialog without a scripted seam (testsupport::SeamScope): " << what.toStdString();
}
} // namespace

// Unlike ScriptedSeam, where allowMessages lets boxes pass, a message box fails here too.
void UnscriptedSeam::MessageBox(const QString& text, const QString&)
{
    Unscripted(QStringLiteral("message: ") + text);
}

fw::CautionAnswer UnscriptedSeam::Caution(const fw::CautionRequest& request)
{
    Unscripted(QStringLiteral("caution: ") + request.message);
    return fw::CautionAnswer::Cancel;
}

QString UnscriptedSeam::OpenFileDialog(const QString& title, const QString&, const QList<fw::FileFilter>&)
{
    Unscripted(QStringLiteral("open: ") + title);
    return QString();
}

QString UnscriptedSeam::SaveFileDialog(const QString& title, const QString&, const QList<fw::FileFilter>&)
{
    Unscripted(QStringLiteral("save: ") + title);
    return QString();
}

QString UnscriptedSeam::FolderDialog(const QString& title, const QString&)
{
    Unscripted(QStringLiteral("folder: ") + title);
    return QString();
}

bool UnscriptedSeam::OpenUrl(const QString& address)
{
    Unscripted(QStringLiteral("url: ") + address);
    return false;
}

bool UnscriptedSeam::OpenDocument(const QString& path)
{
    Unscripted(QStringLiteral("document: ") + path);
    return false;
}

bool UnscriptedSeam::PrintDialog(QPrinter&, QWidget*)
{
    Unscripted(QStringLiteral("print"));
    return false;
}

bool UnscriptedSeam::PageSetupDialog(QPrinter&, QWidget*)
{
    Unscripted(QStringLiteral("pagesetup"));
    return false;
}

fw::MenuItem* UnscriptedSeam::PopupMenu(const fw::MenuItem&)
{
    Unscripted(QStringLiteral("menu"));
    return nullptr;
}

bool UnscriptedSeam::ChooseColor(const QString& prompt, QColor&)
{
    Unscripted(QStringLiteral("color: ") + prompt);
    return false;
}

} // namespace testsupport
