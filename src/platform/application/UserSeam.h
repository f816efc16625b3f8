#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QDialog;
class QPrinter;
class QWidget;

namespace fw {

class MenuItem;

// The program's message box with its text, shown without waiting for it and
// deleted once closed, named objectName: UserSeam::MessageBox runs the same
// box modally; the screenshots take one as it is.
QWidget* ShowMessageBoxWindow(const QString& text, const QString& objectName);

// A file dialog's type filter: "Text files" with {"txt"}; an empty list of
// extensions accepts every file.
struct FileFilter {
    QString name;
    QStringList extensions;
};

struct CautionRequest {
    QString message;
    QString explanation;
    QString actionCaption;    // default button
    QString cancelCaption;    // empty: "Cancel"
    QString alternateCaption; // empty: no third button
};

enum class CautionAnswer { Action, Cancel, Alternate };

struct ShellResult {
    int exitCode = -1; // -1 when the command could not run or timed out
    QString output;    // standard output and standard error
    bool timedOut = false;
};

// Everything that waits on the user or reaches outside the program passes
// through here: message boxes, caution dialogs, file dialogs, launching a
// browser or a file, shell commands, the clipboard, printer dialogs. The real
// implementation uses Qt; tests install a scripted one.
class UserSeam {
public:
    virtual ~UserSeam();

    virtual void MessageBox(const QString& text, const QString& explanation = QString()) = 0;
    virtual CautionAnswer Caution(const CautionRequest& request) = 0;

    // The program's file dialogs, by the kind of file they are for (a file
    // type's name, or a name the dialogs of one kind share). Each starts in
    // the folder the user last chose a file (or folder) of that kind in,
    // else the user's documents folder, else the home folder: never in the
    // program's own folder, which an installed program cannot write. A save
    // dialog proposes its name in that folder. Empty result: cancelled.
    QString OpenFile(const QString& kind, const QList<FileFilter>& filters);
    QString SaveFile(const QString& kind, const QString& proposedName, const QList<FileFilter>& filters);
    QString ChooseFolder(const QString& kind);
    // Where the dialogs of that kind start now.
    QString StartFolder(const QString& kind) const;

    // The dialogs themselves, which the ones above open. Empty result: the
    // user cancelled.
    virtual QString OpenFileDialog(const QString& title, const QString& startPath,
                                   const QList<FileFilter>& filters) = 0;
    virtual QString SaveFileDialog(const QString& title, const QString& suggestedPath,
                                   const QList<FileFilter>& filters) = 0;
    virtual QString FolderDialog(const QString& title, const QString& startPath) = 0;

    // Browser, mail program. The address arrives as the user wrote it; only
    // the real seam turns it into a URL, at the last moment.
    virtual bool OpenUrl(const QString& address) = 0;
    virtual bool OpenDocument(const QString& path) = 0; // default application of a file

    // A command line run by /bin/sh; every value put into it must have gone
    // through ShellQuote. RunProgram runs a program without a shell.
    virtual ShellResult RunShell(const QString& command, int timeoutMs) = 0;
    virtual ShellResult RunProgram(const QString& program, const QStringList& arguments, int timeoutMs) = 0;

    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& text) = 0;

    virtual void Beep() = 0;

    // True when the user confirmed the dialog.
    virtual bool PrintDialog(QPrinter& printer, QWidget* parent) = 0;
    virtual bool PageSetupDialog(QPrinter& printer, QWidget* parent) = 0;

    // Pops up a context menu of the root's entries at the mouse and waits for
    // the choice; none when it was dismissed. (Not pure: a seam without menus
    // dismisses every one.)
    virtual MenuItem* PopupMenu(const MenuItem& root);

    // The colour chooser, opened with the prompt and the colour as preset.
    // True when the user confirmed a colour, which is then in colour; on
    // cancel colour stays as it was.
    virtual bool ChooseColor(const QString& prompt, QColor& colour) = 0;

    // Runs one of the program's modal windows for fw::ExecModal and returns
    // its result (QDialog::Accepted or Rejected). The real seam runs the
    // dialog's own event loop; a scripted seam acts in the window instead.
    virtual int RunModal(QDialog& dialog);

private:
    // Per kind, the folder last chosen in, for the program's run.
    QHash<QString, QString> folders_;
};

// The seam in use; the real one unless a test installed another.
UserSeam& Seam();
// Installs a seam (tests); nullptr returns to the real one. Returns the seam
// it replaces, so that a scope can put it back.
std::unique_ptr<UserSeam> SetSeam(std::unique_ptr<UserSeam> seam);

// Pops up a context menu through the seam after a menu update and returns
// the chosen entry, none when the menu was dismissed. A chosen menu bar item
// is carried out as a choice from the menu bar.
MenuItem* PopupContextMenu(const MenuItem& root);

// Puts a value into single quotes for /bin/sh.
QString ShellQuote(const QString& value);
// Fills a user's command template in one pass: "^c" becomes the value given
// for c (letters in either case), shell-quoted. Everything else, unknown
// placeholders and whatever a value holds (a "^2" in a path) stay as they are.
QString FillShellTemplate(const QString& command, const QList<std::pair<QChar, QString>>& values);

class QtUserSeam : public UserSeam {
public:
    void MessageBox(const QString& text, const QString& explanation) override;
    CautionAnswer Caution(const CautionRequest& request) override;
    QString OpenFileDialog(const QString& title, const QString& startPath, const QList<FileFilter>& filters) override;
    QString SaveFileDialog(const QString& title, const QString& suggestedPath,
                           const QList<FileFilter>& filters) override;
    QString FolderDialog(const QString& title, const QString& startPath) override;
    bool OpenUrl(const QString& address) override;
    bool OpenDocument(const QString& path) override;
    ShellResult RunShell(const QString& command, int timeoutMs) override;
    ShellResult RunProgram(const QString& program, const QStringList& arguments, int timeoutMs) override;
    QString ClipboardText() override;
    void SetClipboardText(const QString& text) override;
    void Beep() override;
    bool PrintDialog(QPrinter& printer, QWidget* parent) override;
    bool PageSetupDialog(QPrinter& printer, QWidget* parent) override;
    MenuItem* PopupMenu(const MenuItem& root) override;
    bool ChooseColor(const QString& prompt, QColor& colour) override;
};

// Name filter text of a Qt file dialog for the filters.
QString FilterText(const QList<FileFilter>& filters);

} // namespace fw
