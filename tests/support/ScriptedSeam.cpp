#include "support/ScriptedSeam.h"

#include <gtest/gtest.h>

namespace testsupport {

void ScriptedSeam::MessageBox(const QString& text, const QString& explanation)
{
    shown << QStringLiteral("message: ") + text;
    messages << (explanation.isEmpty() ? text : text + QStringLiteral("\n") + explanation);
    if (!allowMessages)
        ADD_FAILURE() << "Unexpected message box: " << text.toStdString();
}

fw::CautionAnswer ScriptedSeam::Caution(const fw::CautionRequest& request)
{
    shown << QStringLiteral("caution: ") + request.message;
    cautions << request;
    if (cautionAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected caution dialog: " << request.message.toStdString();
        return fw::CautionAnswer::Cancel;
    }
    return cautionAnswers.dequeue();
}

QString ScriptedSeam::NextFile(const QString& what)
{
    shown << what;
    if (fileAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected file dialog: " << what.toStdString();
        return QString();
    }
    return fileAnswers.dequeue();
}

QString ScriptedSeam::OpenFileDialog(const QString& title, const QString&, const QList<fw::FileFilter>& filters)
{
    fileFilters << filters;
    return NextFile(QStringLiteral("open: ") + title);
}

QString ScriptedSeam::SaveFileDialog(const QString& title, const QString&, const QList<fw::FileFilter>& filters)
{
    fileFilters << filters;
    return NextFile(QStringLiteral("save: ") + title);
}

QString ScriptedSeam::FolderDialog(const QString& title, const QString&)
{
    return NextFile(QStringLiteral("folder: ") + title);
}

bool ScriptedSeam::OpenUrl(const QUrl& url)
{
    shown << QStringLiteral("url: ") + url.toString();
    return true;
}

bool ScriptedSeam::OpenDocument(const QString& path)
{
    shown << QStringLiteral("document: ") + path;
    return true;
}

fw::ShellResult ScriptedSeam::RunShell(const QString& command, int)
{
    shown << QStringLiteral("shell: ") + command;
    if (shellAnswers.isEmpty())
        return fw::ShellResult{0, QString(), false};
    return shellAnswers.dequeue();
}

fw::ShellResult ScriptedSeam::RunProgram(const QString& program, const QStringList& arguments, int)
{
    shown << QStringLiteral("program: ") + program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (shellAnswers.isEmpty())
        return fw::ShellResult{0, QString(), false};
    return shellAnswers.dequeue();
}

bool ScriptedSeam::PrintDialog(QPrinter&, QWidget*)
{
    shown << QStringLiteral("print");
    if (printAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected print dialog";
        return false;
    }
    return printAnswers.dequeue();
}

bool ScriptedSeam::PageSetupDialog(QPrinter&, QWidget*)
{
    shown << QStringLiteral("pagesetup");
    if (printAnswers.isEmpty()) {
        ADD_FAILURE() << "Unexpected page setup dialog";
        return false;
    }
    return printAnswers.dequeue();
}

SeamScope::SeamScope()
{
    auto seam = std::make_unique<ScriptedSeam>();
    seam_ = seam.get();
    fw::SetSeam(std::move(seam));
}

SeamScope::~SeamScope()
{
    fw::SetSeam(nullptr);
}

} // namespace testsupport
