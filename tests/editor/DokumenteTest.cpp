// The documents pane on the editor's second page on both engines: where it
// stands, how Tab passes through it, that editing a document in place
// neither saves nor closes the editor, and its column widths.

#include "EditorFixture.h"

#include "db/Voreinstellungen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace editortest {
namespace {

class Dokumente : public EditorTest {};

TEST_P(Dokumente, ThePaneStandsOnTheSecondPageAndTabPassesThroughItsButtons)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    e.HauptPanel()->setCurrentIndex(1);
    DokuControl* doku = e.Dokumente();
    EXPECT_EQ(QRect(doku->mapTo(e.Content(), QPoint(0, 0)), doku->size()), QRect(35, 150, 824, 242));
    // Its own controls keep their distance to its bottom edge.
    EXPECT_EQ(doku->HauptListe()->geometry(), QRect(0, 0, 824, 202));
    EXPECT_EQ(doku->UrlEinfuegen()->geometry(), QRect(0, 214, 115, 20));

    e.Kategorie(1)->setFocus();
    QStringList folge;
    for (int i = 0; i < 30; ++i) {
        QWidget* fokus = QApplication::focusWidget();
        ASSERT_NE(fokus, nullptr);
        if (i > 0 && fokus == e.Kategorie(1))
            break;
        folge << fokus->objectName();
        QTest::keyClick(fokus, Qt::Key_Tab);
    }
    // Levels 4 and 5 of P2 have no categories, and Delete and Open nothing
    // chosen: disabled, they are passed over.
    EXPECT_EQ(folge.join(QLatin1Char(',')),
              QStringLiteral("Kategorie(1),Kategorie(2),Kategorie(3),Art,Ersteller,Titel,qt_tabwidget_tabbar,"
                             "UrlEinfuegen,DateiEinfuegen,NotizEinfuegen,Implementiert,Dokumentiert,Getestet,"
                             "Freigegeben,Abbrechen,OK"));
}

TEST_P(Dokumente, ReturnInADocumentsCellEndsTheEditAndOKStoresIt)
{
    Db().SQLExecute(QStringLiteral("insert into Dokumente (ID, MotherID, Art, Titel) values ('D1', 'P2', 3, 'Notiz')"));
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    e.HauptPanel()->setCurrentIndex(1);
    DokuControl::Liste* liste = e.Dokumente()->HauptListe();
    liste->EditCell(0, DokuControl::SpTitel);
    QLineEdit* feld = nullptr;
    for (QLineEdit* editor : liste->findChildren<QLineEdit*>())
        if (editor->isVisible())
            feld = editor;
    ASSERT_NE(feld, nullptr);
    feld->setFocus();
    feld->selectAll();
    QTest::keyClicks(feld, QStringLiteral("Ablauf"));
    QTest::keyClick(feld, Qt::Key_Return);
    QCoreApplication::processEvents();

    ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e) << "Return ended the cell's edit only";
    EXPECT_EQ(liste->Cell(0, DokuControl::SpTitel), QStringLiteral("Ablauf"));
    EXPECT_EQ(GespeicherteDokumente(), QStringList{QStringLiteral("P2:Notiz")});
    e.OK()->click();
    EXPECT_EQ(GespeicherteDokumente(), QStringList{QStringLiteral("P2:Ablauf")});
}

TEST_P(Dokumente, TheListsColumnWidthsOpenAndCloseWithTheEditor)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    // Nothing stored: the pane's width less 15 spread over three columns.
    EXPECT_EQ(e.Dokumente()->HauptListe()->ColumnWidths(), QStringLiteral("269,269,271"));
    e.Dokumente()->HauptListe()->SetColumnWidths(QStringLiteral("100,300,409"));
    Schliesse();
    QString gespeichert;
    Programm().VorEin().GetFensterWert(QStringLiteral("DokuListe"), 1, gespeichert);
    EXPECT_EQ(gespeichert, QStringLiteral("100,300,409"));
    EXPECT_EQ(Einfuegen().Dokumente()->HauptListe()->ColumnWidths(), QStringLiteral("100,300,409"));
}

// Files of an entry that is not stored have moved, and the user carries the
// folder change over: the other entries' files take the new folder at once,
// the entry's own files take it in the list, to be saved with the entry.
// Cancel then leaves no document row below an entry that does not exist:
// for a new entry, and for one another installation deleted meanwhile.
TEST_P(Dokumente, CarryingAFolderChangeOverStoresNoDocumentOfAnEntryThatIsNotStored)
{
    QTemporaryDir ordner;
    ASSERT_TRUE(QDir(ordner.path()).mkpath(QStringLiteral("neu")));
    const QString neu = QDir(ordner.path()).filePath(QStringLiteral("neu")) + QLatin1Char('/');
    QFile(neu + QStringLiteral("x.pdf")).open(QIODevice::WriteOnly);
    const QString alt = QStringLiteral("/verschwunden/alt/");
    Db().SQLExecute(QStringLiteral("insert into Dokumente (ID, MotherID, Art, Titel, DateiPfadAbs, DateiPfadShell) "
                                   "values ('D1', 'P1', 2, 'y.pdf', ?, ?)"),
                    {alt + QStringLiteral("y.pdf"), alt + QStringLiteral("y.pdf")});
    for (const bool neuerEintrag : {true, false}) {
        SCOPED_TRACE(neuerEintrag ? "a new entry" : "an entry deleted meanwhile");
        Db().SQLExecute(QStringLiteral("update Dokumente set DateiPfadAbs = ? where ID = 'D1'"),
                        {alt + QStringLiteral("y.pdf")});
        ProjektBearbeiten& e = neuerEintrag ? Einfuegen() : Aendern(QStringLiteral("P3"));
        const QString id = e.ProjektID();
        if (!neuerEintrag)
            Programm().ZweiteVerbindung()->SQLExecute(QStringLiteral("delete from Projekte where ID = 'P3'"));
        HaengeDateiAn(e, alt + QStringLiteral("x.pdf"));
        HaengeDateiAn(e, alt + QStringLiteral("unter/z.pdf"));
        DokuControl::Liste* liste = e.Dokumente()->HauptListe();
        ASSERT_EQ(liste->ListCount(), 2);
        liste->SetListIndex(0);
        Seam().cautionAnswers << fw::CautionAnswer::Action << fw::CautionAnswer::Action;
        Seam().fileAnswers << neu + QStringLiteral("x.pdf");
        e.Dokumente()->Oeffnen()->click();

        EXPECT_EQ(Db().SQLSelect(QStringLiteral("select DateiPfadAbs from Dokumente where ID = 'D1'")).Value(0),
                  neu + QStringLiteral("y.pdf"));
        EXPECT_EQ(GespeicherteDokumente(), QStringList{QStringLiteral("P1:y.pdf")});
        EXPECT_EQ(liste->Cell(1, DokuControl::SpPfadAbs), neu + QStringLiteral("unter/z.pdf"));
        EXPECT_TRUE(liste->CellCheck(1, DokuControl::SpGeaendert));
        EXPECT_TRUE(Seam().shown.contains(QStringLiteral("document: ") + neu + QStringLiteral("x.pdf")));
        EXPECT_FALSE(Db().InTransaction());

        e.Abbrechen()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(GespeicherteDokumente(), QStringList{QStringLiteral("P1:y.pdf")}) << id.toStdString();
    }
}

ZOLVO_BEIDE_DATENBANKEN(Dokumente);

} // namespace
} // namespace editortest
