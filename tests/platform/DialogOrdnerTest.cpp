// The program's file dialogs start where the user last chose a file of the
// same kind, else in the documents folder, else in the home folder: never in
// the current directory, which for an installed program is its own folder.
#include "platform/application/UserSeam.h"
#include "support/ScriptedSeam.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString Dokumente()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Where the last dialog started: a save dialog's proposed path, an open or
// folder dialog's start folder.
QString Start(testsupport::ScriptedSeam& seam, bool sichern)
{
    return sichern ? seam.suggestedPaths.last() : seam.startPaths.last();
}

TEST(DialogOrdner, EachKindStartsWhereAFileOfItWasLastChosen)
{
    testsupport::SeamScope seam;
    ASSERT_TRUE(QFileInfo(Dokumente()).isDir());
    QTemporaryDir texte;
    QTemporaryDir ordner;
    fw::UserSeam& s = fw::Seam();

    struct Schritt {
        const char* was;
        std::function<void()> dialog;
        bool sichern;
        QString antwort; // empty: cancelled
        QString start;
    };
    const QString liste = texte.filePath(QStringLiteral("Liste.txt"));
    const Schritt schritte[] = {
        {"the first dialog of a kind starts in the documents folder",
         [&] { s.SaveFile(QStringLiteral("TextDatei"), QStringLiteral("Liste.txt"), {}); }, true, liste,
         QDir(Dokumente()).filePath(QStringLiteral("Liste.txt"))},
        {"an open dialog of that kind starts where the file was saved",
         [&] { s.OpenFile(QStringLiteral("TextDatei"), {}); }, false, QString(), texte.path()},
        {"and a save dialog proposes its name there",
         [&] { s.SaveFile(QStringLiteral("TextDatei"), QStringLiteral("Neu.txt"), {}); }, true, QString(),
         texte.filePath(QStringLiteral("Neu.txt"))},
        {"another kind keeps its own folder",
         [&] { s.SaveFile(QStringLiteral("PDF-Datei"), QStringLiteral("Liste.pdf"), {}); }, true, QString(),
         QDir(Dokumente()).filePath(QStringLiteral("Liste.pdf"))},
        {"a cancelled dialog remembered nothing", [&] { s.OpenFile(QStringLiteral("PDF-Datei"), {}); }, false,
         QString(), Dokumente()},
        {"a folder chooser starts in the documents folder", [&] { s.ChooseFolder(QStringLiteral("Ordner")); }, false,
         ordner.path(), Dokumente()},
        {"and next in the folder chosen, not its parent", [&] { s.ChooseFolder(QStringLiteral("Ordner")); }, false,
         QString(), ordner.path()},
    };
    for (const Schritt& schritt : schritte) {
        SCOPED_TRACE(schritt.was);
        seam->fileAnswers << schritt.antwort;
        schritt.dialog();
        EXPECT_EQ(Start(*seam, schritt.sichern), schritt.start);
        EXPECT_EQ(s.StartFolder(QStringLiteral("Dokument")), Dokumente());
    }

    // A folder that has gone since is passed over.
    texte.remove();
    seam->fileAnswers << QString();
    s.OpenFile(QStringLiteral("TextDatei"), {});
    EXPECT_EQ(seam->startPaths.last(), Dokumente());
}

TEST(DialogOrdner, WithoutADocumentsFolderTheDialogsStartAtHome)
{
    testsupport::SeamScope seam;
    const QString dokumente = Dokumente();
    const QString beiseite = dokumente + QStringLiteral(".beiseite");
    ASSERT_TRUE(QDir().rename(dokumente, beiseite));
    seam->fileAnswers << QString() << QString();
    fw::Seam().OpenFile(QStringLiteral("XML-Datei"), {});
    fw::Seam().SaveFile(QStringLiteral("XML-Datei"), QStringLiteral("Liste.xml"), {});
    ASSERT_TRUE(QDir().rename(beiseite, dokumente));
    EXPECT_EQ(seam->startPaths, QStringList{QDir::homePath()});
    EXPECT_EQ(seam->suggestedPaths, QStringList{QDir(QDir::homePath()).filePath(QStringLiteral("Liste.xml"))});
}

} // namespace
