/*
 * Holds the process-wide UserSeam, built as the Qt implementation on first use unless a test
 * installed another. The base class remembers a start folder per kind of file and routes OpenFile,
 * SaveFile and ChooseFolder through the virtual dialogs. QtUserSeam runs its own dialogs through
 * ExecModal, and calls UnwindIfForcedQuit after each event loop Qt runs itself, so a forced quit
 * unwinds past them. The free helpers quote values for /bin/sh, fill command templates and build
 * Qt filter text. Shell commands and programs run in a process group of their own, which a timeout
 * kills as a whole.
 */
#include "platform/application/UserSeam.h"

#include "platform/application/Application.h"
#include "platform/windows/MenuModel.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>
#include <utility>

namespace fw {
namespace {
std::unique_ptr<UserSeam> g_seam;
}

UserSeam::~UserSeam() = default;

// A null result counts as a dismissed menu.
MenuItem* UserSeam::PopupMenu(const MenuItem&)
{
    return nullptr;
}

int UserSeam::RunModal(QDialog& dialog)
{
    return dialog.exec();
}

// Falls back step by step: the folder last chosen for the kind while it is still a directory, then
// the documents folder if it exists, then the home folder.
QString UserSeam::StartFolder(const QString& kind) const
{
    // A folder chosen before may have gone since.
    const QString last = folders_.value(kind);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// Dialogs opened this way get an empty title. Only a confirmed choice updates the kind's folder,
// to the folder the file lies in.
QString UserSeam::OpenFile(const QString& kind, const QList<FileFilter>& filters)
{
    const QString chosen = OpenFileDialog(QString(), StartFolder(kind), filters);
    if (!chosen.isEmpty())
        folders_.insert(kind, QFileInfo(chosen).absolutePath());
    return chosen;
}

QString UserSeam::SaveFile(const QString& kind, const QString& proposedName, const QList<FileFilter>& filters)
{
    // The proposed name is joined to the start folder, so "Report.txt" is offered as for example
    // "<documents>/Report.txt".
    const QString chosen = SaveFileDialog(QString(), QDir(StartFolder(kind)).filePath(proposedName), filters);
    if (!chosen.isEmpty())
        folders_.insert(kind, QFileInfo(chosen).absolutePath());
    return chosen;
}

QString UserSeam::ChooseFolder(const QString& kind)
{
    const QString chosen = FolderDialog(QString(), StartFolder(kind));
    // Unlike the file dialogs, this stores the chosen folder itself, not its parent.
    if (!chosen.isEmpty())
        folders_.insert(kind, QFileInfo(chosen).absoluteFilePath());
    return chosen;
}

UserSeam& Seam()
{
    if (!g_seam)
        g_seam = std::make_unique<QtUserSeam>();
    return *g_seam;
}

// Installing null leaves no seam, so the next Seam() builds a fresh QtUserSeam.
std::unique_ptr<UserSeam> SetSeam(std::unique_ptr<UserSeam> seam)
{
    return std::exchange(g_seam, std::move(seam));
}

MenuItem* PopupContextMenu(const MenuItem& root)
{
    // Updates enabling first, so the popup shows the same enabled state as the menus.
    UpdateMenuEnabling();
    MenuItem* chosen = Seam().PopupMenu(root);
    if (!chosen)
        return nullptr;
    // Keep the choice alive while its command runs; the command may change
    // the menus.
    std::shared_ptr<MenuItem> keep = chosen->shared_from_this();
    // Only a named item that the name still finds, as this very object, is dispatched. Any other
    // choice is only returned to the caller.
    if (!chosen->Name().isEmpty() && FindMenuItem(chosen->Name()) == chosen)
        DispatchMenuItem(*chosen);
    return chosen;
}

// Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
QString ShellQuote(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Only the letter right after '^' is matched, case-insensitively on both sides, and the first
// matching pair wins. With F = "/tmp/a b", "cat ^f" becomes "cat '/tmp/a b'". A '^' before an
// unknown letter or at the end is copied, and its next character is handled normally.
QString FillShellTemplate(const QString& command, const QList<std::pair<QChar, QString>>& values)
{
    QString filled;
    filled.reserve(command.size());
    for (qsizetype i = 0; i < command.size(); ++i) {
        if (command[i] == u'^' && i + 1 < command.size()) {
            const QChar key = command[i + 1].toUpper();
            const auto value =
                std::find_if(values.begin(), values.end(), [key](const auto& v) { return v.first.toUpper() == key; });
            if (value != values.end()) {
                filled += ShellQuote(value->second);
                ++i;
                continue;
            }
        }
        filled += command[i];
    }
    return filled;
}

// {"Text files", {"txt", "csv"}} gives "Text files (*.txt *.csv)"; a filter with no extensions
// gives "(*)". Filters are joined with ";;".
QString FilterText(const QList<FileFilter>& filters)
{
    QStringList parts;
    for (const FileFilter& f : filters) {
        QStringList globs;
        for (const QString& ext : f.extensions)
            globs << QStringLiteral("*.") + ext;
        if (globs.isEmpty())
            globs << QStringLiteral("*");
        parts << QStringLiteral("%1 (%2)").arg(f.name, globs.join(QLatin1Char(' ')));
    }
    return parts.join(QStringLiteral(";;"));
}

namespace {

std::unique_ptr<QMessageBox> NewMessageBox(const QString& text, const QString& explanation, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::NoIcon);
    box->setText(text);
    box->setInformativeText(explanation);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

} // namespace

// Released from the unique_ptr: without a parent, the box is owned by WA_DeleteOnClose and deletes
// itself once closed.
QWidget* ShowMessageBoxWindow(const QString& text, const QString& objectName)
{
    QMessageBox* box = NewMessageBox(text, QString(), nullptr).release();
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return box;
}

void QtUserSeam::MessageBox(const QString& text, const QString& explanation)
{
    const std::unique_ptr<QMessageBox> box = NewMessageBox(text, explanation, QApplication::activeWindow());
    ExecModal(*box);
}

// The action button is the default and Cancel the Escape button. A box closed without any button
// yields Cancel, like the Cancel button. The optional third button is reported as Alternate.
CautionAnswer QtUserSeam::Caution(const CautionRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setText(request.message);
    box.setInformativeText(request.explanation);
    QPushButton* action = box.addButton(request.actionCaption.isEmpty() ? QStringLiteral("OK") : request.actionCaption,
                                        QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(
        request.cancelCaption.isEmpty() ? QStringLiteral("Cancel") : request.cancelCaption, QMessageBox::RejectRole);
    QPushButton* alternate = nullptr;
    if (!request.alternateCaption.isEmpty())
        alternate = box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    box.setDefaultButton(action);
    box.setEscapeButton(cancel);
    ExecModal(box);
    if (box.clickedButton() == action)
        return CautionAnswer::Action;
    if (alternate && box.clickedButton() == alternate)
        return CautionAnswer::Alternate;
    return CautionAnswer::Cancel;
}

// Qt's static file dialogs run their own event loop rather than going through ExecModal, so a
// forced quit caught inside them is unwound here, after the dialog returns.
QString QtUserSeam::OpenFileDialog(const QString& title, const QString& startPath, const QList<FileFilter>& filters)
{
    const QString chosen =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), title, startPath, FilterText(filters));
    UnwindIfForcedQuit();
    return chosen;
}

QString QtUserSeam::SaveFileDialog(const QString& title, const QString& suggestedPath, const QList<FileFilter>& filters)
{
    const QString chosen =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedPath, FilterText(filters));
    UnwindIfForcedQuit();
    return chosen;
}

QString QtUserSeam::FolderDialog(const QString& title, const QString& startPath)
{
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, startPath);
    UnwindIfForcedQuit();
    return chosen;
}

bool QtUserSeam::OpenUrl(const QString& address)
{
    // Tolerant: a blank or another character a URL cannot hold as it stands
    // is encoded, not a reason to open nothing.
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

bool QtUserSeam::OpenDocument(const QString& path)
{
    // A local path becomes a file URL, so the desktop opens the file with its default application.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Starts the process as the leader of a process group of its own, so that a
// time-out ends everything it started, not only the shell.
static void StartInOwnGroup(QProcess& p, const QString& program, const QStringList& arguments)
{
    // Standard error is merged into standard output, so ShellResult::output holds both,
    // interleaved.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before exec: its PID becomes its process group ID, which Wait signals as a
    // whole on timeout.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start(program, arguments);
}

// The timeout applies separately to starting and to finishing, so a call may wait up to about
// twice the timeout plus one second. A process that did not start returns exit code -1 with Qt's
// error text as output. A timeout kills the group and keeps the partial output, and a crash also
// gives -1.
static ShellResult Wait(QProcess& p, int timeoutMs)
{
    ShellResult r;
    if (!p.waitForStarted(timeoutMs)) {
        r.output = p.errorString();
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        if (p.processId() > 0)
            ::kill(-pid_t(p.processId()), SIGKILL);
        p.kill();
        p.waitForFinished(1000);
        r.timedOut = true;
        r.output = QString::fromLocal8Bit(p.readAll());
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

ShellResult QtUserSeam::RunShell(const QString& command, int timeoutMs)
{
    QProcess p;
    StartInOwnGroup(p, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    return Wait(p, timeoutMs);
}

ShellResult QtUserSeam::RunProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess p;
    StartInOwnGroup(p, program, arguments);
    return Wait(p, timeoutMs);
}

QString QtUserSeam::ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void QtUserSeam::SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void QtUserSeam::Beep()
{
    QApplication::beep();
}

bool QtUserSeam::PrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    return ExecModal(dialog) == QDialog::Accepted;
}

bool QtUserSeam::PageSetupDialog(QPrinter& printer, QWidget* parent)
{
    QPageSetupDialog dialog(&printer, parent);
    return ExecModal(dialog) == QDialog::Accepted;
}

// A null action means the menu was dismissed; it goes to ItemOfAction like any other choice.
MenuItem* QtUserSeam::PopupMenu(const MenuItem& root)
{
    QMenu menu(QApplication::activeWindow());
    FillQtMenu(&menu, root);
    QAction* chosen = menu.exec(QCursor::pos());
    UnwindIfForcedQuit();
    return ItemOfAction(chosen);
}

// The chosen colour is written back only when the dialog was accepted with a valid colour;
// otherwise colour keeps its preset value.
bool QtUserSeam::ChooseColor(const QString& prompt, QColor& colour)
{
    QColorDialog dialog(colour, QApplication::activeWindow());
    dialog.setWindowTitle(prompt);
    if (ExecModal(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return false;
    colour = dialog.selectedColor();
    return true;
}

} // namespace fw
