#pragma once

#include "platform/application/UserSeam.h"

#include <QColor>
#include <QQueue>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// One entry of a context menu as it was shown.
struct ShownMenuEntry {
    QString text;
    QString shortcut;
    bool enabled = true;
    int tag = 0;
    QString name;
    std::vector<ShownMenuEntry> children; // a submenu's entries
};

// A user seam for tests: records what the program showed and answers from
// queues. A dialog with no queued answer fails the test (and is answered
// with "cancel") instead of waiting on a real window.
class ScriptedSeam : public fw::UserSeam {
public:
    // What was shown, in order: "message: <text>", "caution: <text>",
    // "open: <title>", "save: <title>", "folder: <title>", "url: <url>",
    // "document: <path>", "shell: <command>", "program: <program> <args>",
    // "beep", "print", "pagesetup", "color: <prompt>", "modal: <key>".
    QStringList shown;
    QStringList messages; // texts of the message boxes
    // Runs while a message box is shown: what the program holds at that
    // moment.
    std::function<void(const QString& text)> onMessage;
    QList<fw::CautionRequest> cautions;
    QList<QList<fw::FileFilter>> fileFilters;
    QStringList suggestedPaths; // of the save dialogs
    QStringList startPaths;     // of the open and folder dialogs

    QQueue<fw::CautionAnswer> cautionAnswers;
    // Runs while a caution dialog is shown, before it is answered: what the
    // program holds at that moment.
    std::function<void(const fw::CautionRequest&)> onCaution;
    QQueue<QString> fileAnswers; // open, save and folder dialogs
    QQueue<fw::ShellResult> shellAnswers;
    // Shell commands really run (through /bin/sh, with the test's PATH) and
    // are still recorded; shellAnswers are not used then.
    bool runShell = false;
    QQueue<bool> printAnswers;
    // Called with the printer of a print or page-setup dialog that is
    // confirmed, as the user's choices in it (an output file, a page range).
    std::function<void(QPrinter& printer, bool pageSetup)> printerChoices;
    QString clipboard;
    bool allowMessages = true; // message boxes need no answer
    // Context menus shown, and the caption to choose in each (searched
    // through submenus too); an empty caption or an empty queue dismisses.
    QList<std::vector<ShownMenuEntry>> popupMenus;
    QQueue<QString> menuChoices;
    // The colour chooser ("color: <prompt>"): the presets it was opened
    // with, and per opening the colour confirmed or, an invalid QColor,
    // cancel.
    QList<QColor> colorPresets;
    QQueue<QColor> colorAnswers;
    // The program's modal windows run by fw::ExecModal ("modal: <key>" when scripted):
    // per run, what the user does in the shown window (fill fields, press
    // OK). A window the script leaves open is cancelled (rejected). With no
    // script queued the window runs its own event loop (a test that drives
    // it from a timer).
    QQueue<std::function<void(QDialog&)>> modalScripts;

    void MessageBox(const QString& text, const QString& explanation) override;
    fw::CautionAnswer Caution(const fw::CautionRequest& request) override;
    QString OpenFileDialog(const QString& title, const QString& startPath,
                           const QList<fw::FileFilter>& filters) override;
    QString SaveFileDialog(const QString& title, const QString& suggestedPath,
                           const QList<fw::FileFilter>& filters) override;
    QString FolderDialog(const QString& title, const QString& startPath) override;
    bool OpenUrl(const QString& address) override;
    bool OpenDocument(const QString& path) override;
    fw::ShellResult RunShell(const QString& command, int timeoutMs) override;
    fw::ShellResult RunProgram(const QString& program, const QStringList& arguments, int timeoutMs) override;
    QString ClipboardText() override { return clipboard; }
    void SetClipboardText(const QString& text) override { clipboard = text; }
    void Beep() override { shown << QStringLiteral("beep"); }
    bool PrintDialog(QPrinter& printer, QWidget* parent) override;
    bool PageSetupDialog(QPrinter& printer, QWidget* parent) override;
    fw::MenuItem* PopupMenu(const fw::MenuItem& root) override;
    bool ChooseColor(const QString& prompt, QColor& colour) override;
    int RunModal(QDialog& dialog) override;

private:
    QString NextFile(const QString& what);
};

// The seam of a test program outside any SeamScope: shell commands, programs,
// the clipboard and the beep are real, but every dialog, context menu and
// launch of a browser or document fails the test at once (and is answered
// with "cancel"): offscreen, a real modal dialog would wait until the test
// run's time-out.
class UnscriptedSeam : public fw::QtUserSeam {
public:
    void MessageBox(const QString& text, const QString& explanation) override;
    fw::CautionAnswer Caution(const fw::CautionRequest& request) override;
    QString OpenFileDialog(const QString& title, const QString& startPath,
                           const QList<fw::FileFilter>& filters) override;
    QString SaveFileDialog(const QString& title, const QString& suggestedPath,
                           const QList<fw::FileFilter>& filters) override;
    QString FolderDialog(const QString& title, const QString& startPath) override;
    bool OpenUrl(const QString& address) override;
    bool OpenDocument(const QString& path) override;
    bool PrintDialog(QPrinter& printer, QWidget* parent) override;
    bool PageSetupDialog(QPrinter& printer, QWidget* parent) override;
    fw::MenuItem* PopupMenu(const fw::MenuItem& root) override;
    bool ChooseColor(const QString& prompt, QColor& colour) override;
};

// Installs a fresh scripted seam for the lifetime of the object and returns
// to the one before afterwards (scopes nest). At its end it fails the test when answers
// queued for dialogs, shell commands or menus were never asked for.
class SeamScope {
public:
    SeamScope();
    ~SeamScope();
    ScriptedSeam& operator*() { return *seam_; }
    ScriptedSeam* operator->() { return seam_; }

private:
    ScriptedSeam* seam_;
    std::unique_ptr<fw::UserSeam> previous_;
};

} // namespace testsupport
