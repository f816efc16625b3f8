// The creators window on both engines: the list and its buttons, insert,
// rename and delete held until OK, OK's one transaction, Cancel, and the
// entry editor's creator popup after the window has closed.

#include "EditorFixture.h"

#include "db/DBInterface.h"
#include "editor/ErstellerListe.h"
#include "platform/application/Application.h"
#include "platform/application/Quit.h"
#include "support/ModalScript.h"
#include "support/PgProxy.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"
#include "ui_common/Aktualisierung.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace editortest {
namespace {

// Fixture for the creators window tests. Each test opens the window with Oeffne, works its buttons
// and list directly, and checks the outcome with Namen for the list and with Tabelle and Geloescht
// for the stored rows. Setup adds a fourth creator, E-D, beside the three the base fixture
// provides, so deleting an unused creator can be tried against a used one.
class ErstellerFenster : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        EditorTest::Ersteller(QStringLiteral("E-D"), QStringLiteral("Dora")); // named by no entry
    }
    void TearDown() override
    {
        // A test may end with the window still open. Rejecting it here means the next test's
        // Instance() starts from the table rather than from a leftover list.
        if (ErstellerListe* w = ErstellerListe::IfOpen())
            w->reject();
        // Flushes pending deferred deletions so that a window closed by reject or OK is destroyed
        // before the base teardown runs. The tests rely on IfOpen() being nullptr at that point.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditorTest::TearDown();
    }

    // The window as a caller opens it, shown without its modal run.
    ErstellerListe& Oeffne()
    {
        // show() without the modal run keeps control in the test, so every click and SetCell runs
        // its handlers synchronously before the next line.
        ErstellerListe& w = ErstellerListe::Instance();
        w.show();
        return w;
    }

    // Joins column 0 of each row in display order, e.g. "Anna,Bert,Carl,Dora". Column 1, read
    // elsewhere with Cell, holds the ID even though ColumnCount() reports 1.
    static QString Namen(const ErstellerListe& w)
    {
        QStringList namen;
        for (int i = 0; i < w.Hauptliste()->ListCount(); ++i)
            namen << w.Hauptliste()->Cell(i, 0);
        return namen.join(QLatin1Char(','));
    }

    // The stored creators as "ID=Name@Geaendert", ordered by ID.
    QString Tabelle()
    {
        // Ordering by ID gives a stable E-A…E-D sequence regardless of name changes. Geaendert is
        // cut to minutes, so a rewritten row is recognisable by its new time against the seeded
        // 1715-01-01 00:00.
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Ersteller order by ID"));
        QStringList zeilen;
        for (; !rs.IsEOF(); rs.MoveNext())
            zeilen << rs.Text(QStringLiteral("ID")) + QLatin1Char('=') + rs.Text(QStringLiteral("Name")) +
                          QLatin1Char('@') +
                          rs.DateTime(QStringLiteral("Geaendert")).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        return zeilen.join(QLatin1Char(','));
    }

    QString Geloescht()
    {
        // Each deletion log row becomes "Table:ID", e.g. "Ersteller:E-D", ordered by time and then
        // ID. The result is the empty string when nothing was logged.
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Geloescht order by LoeschDatum, ID"));
        QStringList zeilen;
        for (; !rs.IsEOF(); rs.MoveNext())
            zeilen << rs.Text(QStringLiteral("LoeschTabelle")) + QLatin1Char(':') + rs.Text(QStringLiteral("LoeschID"));
        return zeilen.join(QLatin1Char(','));
    }

    // Returns the first row whose shown name matches, or -1 if none matches.
    static int Zeile(const ErstellerListe& w, const QString& name)
    {
        for (int i = 0; i < w.Hauptliste()->ListCount(); ++i) {
            if (w.Hauptliste()->Cell(i, 0) == name)
                return i;
        }
        return -1;
    }

    // Types into the open in-place editor without ending the edit.
    static void TippeImEditor(ErstellerListe& w, const QString& text)
    {
        // The last visible QLineEdit under the viewport is taken as the in-place editor that
        // Aendern opened.
        QLineEdit* editor = nullptr;
        for (QLineEdit* kind : w.Hauptliste()->viewport()->findChildren<QLineEdit*>()) {
            if (kind->isVisible())
                editor = kind;
        }
        // Inside a void helper this ASSERT returns only from the helper, not from the calling
        // test.
        ASSERT_NE(editor, nullptr);
        // Selecting all first makes the typed text replace the old name instead of being inserted
        // into it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }

    // The table exactly as seeded: four creators, all with the seed time. Tests compare against it
    // to prove that nothing was written, and section(',', 0, 2) yields the first three rows when
    // only Dora is gone.
    const QString vorher_ = QStringLiteral("E-A=Anna@1715-01-01 00:00,E-B=Bert@1715-01-01 00:00,"
                                           "E-C=Carl@1715-01-01 00:00,E-D=Dora@1715-01-01 00:00");
};

TEST_P(ErstellerFenster, TheWindowListsTheCreatorsByNameWithItsButtons)
{
    ErstellerListe& w = Oeffne();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Texts for creators"));
    EXPECT_EQ(Namen(w), QStringLiteral("Anna,Bert,Carl,Dora"));
    EXPECT_EQ(w.Hauptliste()->Cell(0, 1), QStringLiteral("E-A"));
    EXPECT_EQ(w.Hauptliste()->ColumnCount(), 1);
    // Nothing is selected on opening, which is why Change and Delete start disabled.
    EXPECT_EQ(w.Hauptliste()->ListIndex(), -1);
    const QStringList texte{w.Einfuegen()->text(), w.Aendern()->text(), w.Loeschen()->text(), w.Abbrechen()->text(),
                            w.OK()->text()};
    // The OK button is labelled "Change" too, so it is told apart only by its accessor.
    EXPECT_EQ(texte, QStringList({"Insert", "Change", "Delete", "Cancel", "Change"}));
    EXPECT_FALSE(w.Aendern()->isEnabled());
    EXPECT_FALSE(w.Loeschen()->isEnabled());
    EXPECT_TRUE(w.Einfuegen()->isEnabled() && w.OK()->isEnabled() && w.Abbrechen()->isEnabled());

    w.Hauptliste()->SetListIndex(3);
    EXPECT_TRUE(w.Aendern()->isEnabled());
    EXPECT_TRUE(w.Loeschen()->isEnabled());
    // Deleting the selected row leaves the selection cleared. Reselecting row 0 shows that with
    // three rows Delete is still offered.
    w.Loeschen()->click(); // Dora
    w.Hauptliste()->SetListIndex(0);
    EXPECT_TRUE(w.Loeschen()->isEnabled()) << "three rows";
    // Deleting Carl behind the window's back and then rejecting it: the second window rereads the
    // table. It shows Dora again because reject wrote nothing of the first window's deletion.
    Db().SQLExecute(QStringLiteral("delete from Ersteller where ID = 'E-C'"));
    w.reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ErstellerListe& zwei = Oeffne();
    EXPECT_EQ(Namen(zwei), QStringLiteral("Anna,Bert,Dora"));
    zwei.Hauptliste()->SetListIndex(2);
    zwei.Loeschen()->click();
    // With two rows left, Delete stays disabled whichever row is selected, while Change stays
    // enabled.
    for (int zeile : {0, 1}) {
        zwei.Hauptliste()->SetListIndex(zeile);
        EXPECT_FALSE(zwei.Loeschen()->isEnabled()) << "two rows";
        EXPECT_TRUE(zwei.Aendern()->isEnabled());
    }
}

TEST_P(ErstellerFenster, InsertThenOKOnAnEmptyTableWritesOneNewCreator)
{
    // Starts from an empty table, so the inserted row is the only one and sits at index 0.
    DBInterface::DBDelErstellerAll();
    ErstellerListe& w = Oeffne();
    EXPECT_EQ(w.Hauptliste()->ListCount(), 0);
    w.Einfuegen()->click();
    EXPECT_EQ(Namen(w), QStringLiteral("New"));
    EXPECT_FALSE(w.Aendern()->isEnabled()) << "insert leaves the buttons as they were";
    const QString id = w.Hauptliste()->Cell(0, 1);
    bool zahl = false;
    // The new ID must parse as a whole number, unlike the seeded "E-" IDs.
    id.toLongLong(&zahl);
    EXPECT_TRUE(zahl) << id.toStdString();
    w.OK()->click();
    EXPECT_EQ(ErstellerListe::IfOpen(), nullptr);
    // OK both closes the window and writes the single row, stamped with the test's current time.
    EXPECT_EQ(Tabelle(), Zeiten(id + QStringLiteral("=New@2024-06-15 10:30")));
    fw::RowSet rs = DBInterface::DBSelErstellerID(id);
    EXPECT_EQ(rs.DateTime(QStringLiteral("Eingearbeitet")), KeinDatum);
}

TEST_P(ErstellerFenster, AUsedCreatorIsNotDeletedAnUnusedOneIsWithItsLogRow)
{
    ErstellerListe& w = Oeffne();
    w.Hauptliste()->SetListIndex(0); // Anna, named by P3
    w.Loeschen()->click();
    // The refusal message separates its paragraphs with "\r\r". The refused row stays listed and
    // selected, and nothing is queued for deletion.
    EXPECT_EQ(Seam().messages,
              QStringList({QStringLiteral("This default value is used by a project.\r\rYou can not delete it.")}));
    EXPECT_EQ(Namen(w), QStringLiteral("Anna,Bert,Carl,Dora"));
    EXPECT_EQ(w.Hauptliste()->ListIndex(), 0);
    EXPECT_TRUE(w.LoeschListe().isEmpty());

    w.Hauptliste()->SetListIndex(3);
    w.Loeschen()->click();
    EXPECT_EQ(Namen(w), QStringLiteral("Anna,Bert,Carl"));
    // Deletion only queues the ID in LoeschListe. The row is removed from the table and logged in
    // Geloescht only when OK runs.
    EXPECT_EQ(w.LoeschListe(), QStringList({QStringLiteral("E-D")}));
    EXPECT_FALSE(w.Loeschen()->isEnabled());
    EXPECT_EQ(Tabelle(), vorher_) << "nothing is written before OK";
    w.OK()->click();
    EXPECT_EQ(Tabelle(), vorher_.section(QLatin1Char(','), 0, 2));
    EXPECT_EQ(Geloescht(), QStringLiteral("Ersteller:E-D"));
}

TEST_P(ErstellerFenster, OnlyARealRenameIsWrittenAndCancelWritesNothing)
{
    ErstellerListe& w = Oeffne();
    w.OK()->click();
    // OK on an unchanged list rewrites no row, so every Geaendert keeps the seed time.
    EXPECT_EQ(Tabelle(), vorher_) << "OK without changes";

    ErstellerListe& zwei = Oeffne();
    // "ANNA" differs from "Anna" only in case. The expected table keeps Anna's seed time, so a
    // case-only change is not written, while "Berta" is.
    zwei.Hauptliste()->SetCell(0, 0, QStringLiteral("ANNA"));
    zwei.Hauptliste()->SetCell(1, 0, QStringLiteral("Berta"));
    zwei.OK()->click();
    EXPECT_EQ(Tabelle(), Zeiten(QStringLiteral("E-A=Anna@1715-01-01 00:00,E-B=Berta@2024-06-15 10:30,"
                                               "E-C=Carl@1715-01-01 00:00,E-D=Dora@1715-01-01 00:00")));

    ErstellerListe& drei = Oeffne();
    // A rename, an insert and a delete are all pending together. The table is sampled before
    // Cancel so the check below proves that Cancel added nothing to it.
    drei.Hauptliste()->SetCell(0, 0, QStringLiteral("Anne"));
    drei.Einfuegen()->click();
    drei.Hauptliste()->SetListIndex(Zeile(drei, QStringLiteral("Dora")));
    drei.Loeschen()->click();
    const QString danach = Tabelle();
    drei.Abbrechen()->click();
    EXPECT_EQ(ErstellerListe::IfOpen(), nullptr);
    EXPECT_EQ(Tabelle(), danach);
    EXPECT_EQ(Geloescht(), QString());
}

TEST_P(ErstellerFenster, InsertedThenDeletedVanishedAndStillEditedRows)
{
    ErstellerListe& w = Oeffne();
    w.Einfuegen()->click();
    // The inserted row is found by name because its position after insertion is not fixed.
    const int neu = Zeile(w, QStringLiteral("New"));
    const QString neueID = w.Hauptliste()->Cell(neu, 1);
    w.Hauptliste()->SetListIndex(neu);
    // Deleting a row that was only inserted, never stored, must leave no trace at OK.
    w.Loeschen()->click();
    // Another installation deletes Carl meanwhile.
    Db().SQLExecute(QStringLiteral("delete from Ersteller where ID = 'E-C'"));
    // Bert's name is still being typed when OK is pressed.
    w.Hauptliste()->SetListIndex(Zeile(w, QStringLiteral("Bert")));
    w.Aendern()->click();
    TippeImEditor(w, QStringLiteral("Bertram"));
    // OK takes "Bertram" from the still-open editor. Carl, gone from the table but still in the
    // list, is written back with the current time.
    w.OK()->click();
    EXPECT_EQ(Tabelle(), Zeiten(QStringLiteral("E-A=Anna@1715-01-01 00:00,E-B=Bertram@2024-06-15 10:30,"
                                               "E-C=Carl@2024-06-15 10:30,E-D=Dora@1715-01-01 00:00")));
    // The re-stored Carl carries no Eingearbeitet date, like a newly inserted creator.
    EXPECT_EQ(DBInterface::DBSelErstellerID(QStringLiteral("E-C")).DateTime(QStringLiteral("Eingearbeitet")),
              KeinDatum);
    EXPECT_EQ(Geloescht(), QString()) << "the new creator was never stored, so no deletion of it is logged";
    EXPECT_FALSE(neueID.isEmpty());
}

TEST_P(ErstellerFenster, ACreatorTakenIntoUseBeforeOKIsNotDeletedAndTheWindowStaysOpen)
{
    ErstellerListe& w = Oeffne();
    w.Hauptliste()->SetCell(0, 0, QStringLiteral("Anne"));
    w.Hauptliste()->SetListIndex(3);
    // Renaming Anna and deleting Dora raise no message yet, because Dora is still unused at this
    // point.
    w.Loeschen()->click();
    ASSERT_TRUE(Seam().messages.isEmpty());
    // An entry P9 naming E-D is stored after the delete was queued, so OK finds the creator in
    // use.
    Speichere({QStringLiteral("P9"),
               1,
               QStringLiteral("E-D"),
               {},
               Jetzt,
               KeinDatum,
               KeinDatum,
               KeinDatum,
               KeinDatum,
               QStringLiteral("neu"),
               QString(),
               QString()});
    w.OK()->click();
    // The in-use check at OK aborts the whole save: Anna's rename is not written either, the
    // window stays open, and no transaction is left open.
    EXPECT_EQ(Seam().messages, QStringList({ErstellerListe::ResErstellerVorhanden()}));
    EXPECT_EQ(ErstellerListe::IfOpen(), &w);
    EXPECT_EQ(Tabelle(), vorher_);
    EXPECT_EQ(Geloescht(), QString());
    EXPECT_FALSE(Db().InTransaction());
}

// A trigger stops OK's work half-way: nothing of it stays, the user hears
// it with the cause, the program goes on, and the window stays open with the
// list as typed.
TEST_P(ErstellerFenster, AFailureRollsEverythingBackAndIsToldWithItsCause)
{
    // The trigger aborts every insert into Ersteller. The server needs a plpgsql function for it;
    // SQLite raises the abort inline in the trigger body.
    if (IstServer()) {
        Db().SQLExecute(QStringLiteral("CREATE OR REPLACE FUNCTION stopp() RETURNS trigger AS $$ BEGIN RAISE "
                                       "EXCEPTION 'stopped'; END $$ LANGUAGE plpgsql"));
        Db().SQLExecute(
            QStringLiteral("CREATE TRIGGER Stopp BEFORE INSERT ON Ersteller FOR EACH ROW EXECUTE FUNCTION stopp()"));
    } else {
        Db().SQLExecute(QStringLiteral(
            "CREATE TRIGGER Stopp BEFORE INSERT ON Ersteller BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
    }
    // Collects errors that escape to the program's top level. It must stay empty, showing that OK
    // handled the failure itself.
    testsupport::UnbehandelteFehler fehler;
    ErstellerListe& w = Oeffne();
    w.Hauptliste()->SetCell(0, 0, QStringLiteral("Anne"));
    w.Hauptliste()->SetListIndex(3);
    w.Loeschen()->click();
    // The insert is what reaches the trigger, after the rename and the deletion in OK's work.
    w.Einfuegen()->click();
    const QString getippt = Namen(w);
    QTest::mouseClick(w.OK(), Qt::LeftButton);
    EXPECT_EQ(fehler.meldungen, QStringList());
    ASSERT_EQ(Seam().messages.size(), 1);
    const QString& meldung = Seam().messages.first();
    // The message is the fixed "not stored" text, a blank line, then the cause, which must include
    // the trigger's "stopped".
    EXPECT_TRUE(meldung.startsWith(ErstellerListe::ResErstellerNichtGespeichert() + QStringLiteral("\n\n")))
        << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(QStringLiteral("stopped"))) << meldung.toStdString();
    EXPECT_EQ(ErstellerListe::IfOpen(), &w);
    // The list, including the inserted row and the queued deletion, survives unchanged so the user
    // can press OK again.
    EXPECT_EQ(Namen(w), getippt);
    EXPECT_EQ(w.LoeschListe(), QStringList{QStringLiteral("E-D")});
    EXPECT_EQ(Tabelle(), vorher_);
    EXPECT_EQ(Geloescht(), QString());
    EXPECT_FALSE(Db().InTransaction());
    // Removes the trigger so it does not affect later tests on the same database.
    Db().SQLExecute(IstServer() ? QStringLiteral("DROP TRIGGER Stopp ON Ersteller")
                                : QStringLiteral("DROP TRIGGER Stopp"));
}

// OK with its connection broken midway, the answer to its COMMIT lost, or its
// COMMIT lost on a path broken half-open, the server away afterwards or not:
// the user hears what the server says of the list (stored: nothing, and the
// window closes; not stored: why; may be stored: so), the program goes on,
// and unless the list is stored the window stays open with it as typed. OK
// again once the server is back stores it: the new name once, the deleted
// creator deleted and logged once.
TEST_P(ErstellerFenster, AnOKWhoseCommitWentUnheardIsToldAsTheServerSaysAndTheListStays)
{
    // SQLite has no connection that can break, so only the server engine runs this test.
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    using testsupport::Bruch;
    // Four failure points. Only with Antwort and AntwortGesperrt does the COMMIT reach the server,
    // so only they leave the list stored after the first OK.
    const Bruch brueche[] = {Bruch::Mitte, Bruch::Antwort, Bruch::AntwortGesperrt, Bruch::HalbOffenGesperrt};
    for (const Bruch bruch : brueche) {
        SCOPED_TRACE(testsupport::BruchName(bruch));
        // Each round restores the seed state that the previous round changed: Dora back, Anna's
        // old name, an empty log and no messages.
        Db().SQLExecute(QStringLiteral("delete from Ersteller where ID = 'E-D'"));
        EditorTest::Ersteller(QStringLiteral("E-D"), QStringLiteral("Dora"));
        Db().SQLExecute(QStringLiteral("update Ersteller set Name = 'Anna' where ID = 'E-A'"));
        Db().SQLExecute(QStringLiteral("delete from Geloescht"));
        Seam().messages.clear();
        // The break's name goes into the new name, so each round writes different bytes, and those
        // bytes are the pattern the relay watches for.
        const QString name = QStringLiteral("Anne: %1").arg(QString::fromUtf8(testsupport::BruchName(bruch)));
        const QString gespeichert = QStringLiteral("E-A=") + name +
                                    QStringLiteral("@2024-06-15 10:30,E-B=Bert@1715-01-01 "
                                                   "00:00,E-C=Carl@1715-01-01 00:00");
        testsupport::UnbehandelteFehler fehler;
        ErstellerListe& w = Oeffne();
        w.Hauptliste()->SetCell(0, 0, name);
        w.Hauptliste()->SetListIndex(3);
        w.Loeschen()->click(); // Dora
        const QString getippt = Namen(w);
        {
            testsupport::ProgrammUeberRelais relais;
            // The rename's write carries the name; the deletion log's ID is
            // taken ahead, so the work's COMMIT is the second.
            testsupport::Stelle(relais.Relais(), bruch, name.toUtf8(), 2);
            testsupport::ImProgramm([&w] { w.OK()->click(); });
        }
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join('\n').toStdString();
        // Compares two booleans: the table matches the stored state exactly when the break left
        // the COMMIT on the server.
        EXPECT_EQ(Tabelle() == Zeiten(gespeichert), bruch == Bruch::Antwort || bruch == Bruch::AntwortGesperrt)
            << Tabelle().toStdString();
        EXPECT_FALSE(Db().InTransaction());
        // With only the answer lost and the server still reachable, the outcome can be confirmed
        // as stored. The user is told nothing and the window closes.
        if (bruch == Bruch::Antwort) {
            EXPECT_EQ(Seam().messages, QStringList());
            EXPECT_EQ(ErstellerListe::IfOpen(), nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        ASSERT_EQ(Seam().messages.size(), 1);
        const QString& meldung = Seam().messages.first();
        // Mitte never reached COMMIT, so the message says "not stored". For the other breaks the
        // server cannot be asked, so it says "may be stored".
        EXPECT_TRUE(meldung.startsWith((bruch == Bruch::Mitte ? ErstellerListe::ResErstellerNichtGespeichert()
                                                              : ErstellerListe::ResErstellerVielleichtGespeichert()) +
                                       QStringLiteral("\n\n")))
            << meldung.toStdString();
        EXPECT_TRUE(meldung.contains(QStringLiteral("The connection to the server broke off")))
            << meldung.toStdString();
        ASSERT_EQ(ErstellerListe::IfOpen(), &w);
        EXPECT_EQ(Namen(w), getippt);
        EXPECT_EQ(w.LoeschListe(), QStringList{QStringLiteral("E-D")});

        // The server back, the user presses OK again.
        Seam().messages.clear();
        // The second OK must be idempotent. Even after AntwortGesperrt had already stored the
        // list, the final table holds the name once and Geloescht holds E-D exactly once.
        testsupport::ImProgramm([&w] { w.OK()->click(); });
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join('\n').toStdString();
        EXPECT_EQ(Seam().messages, QStringList());
        EXPECT_EQ(ErstellerListe::IfOpen(), nullptr);
        EXPECT_EQ(Tabelle(), Zeiten(gespeichert));
        EXPECT_EQ(Geloescht(), QStringLiteral("Ersteller:E-D"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The creators stored from the editor's popup, and the server gone before
// the popup is filled anew: the user hears once that they are stored, never
// that the program must end, and the editor stays open with what was typed.
TEST_P(ErstellerFenster, TheServerGoneRightAfterTheCreatorsAreStoredIsToldOnceAsStored)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    testsupport::UnbehandelteFehler fehler;
    // The title typed here must survive the failure, showing that the editor is neither closed nor
    // refilled over the user's input.
    ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
    e.Titel()->setText(QStringLiteral("getippt"));
    {
        testsupport::ProgrammUeberRelais relais;
        testsupport::ModalScript script;
        // ModalScript answers the creators window when it opens modally from the editor's popup;
        // choosing the popup's last row, "Change menu", opens it.
        script.On<ErstellerListe>(QStringLiteral("ErstellerListe"), [&relais](ErstellerListe& w) {
            w.Hauptliste()->SetCell(1, 0, QStringLiteral("Zeno"));
            // The first statement after OK's COMMIT is cut, and no
            // connection reaches the server any more.
            relais.Relais().HalbOffenNach("COMMIT", 1);
            relais.Relais().Sperre(true);
            w.OK()->click();
        });
        testsupport::ImProgramm([&e] { e.Ersteller()->SetListIndex(e.Ersteller()->ListCount() - 1); });
        // A count of one confirms that the cut hit the popup's refill after COMMIT, not the save
        // itself.
        EXPECT_EQ(relais.Relais().HalbOffen(), 1) << "the cut met the refill";
    }
    EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join('\n').toStdString();
    // The lost connection must not end the program. The user gets the "stored, but not current"
    // message exactly once.
    EXPECT_FALSE(fw::QuitRequested());
    ASSERT_EQ(Seam().messages.size(), 1);
    EXPECT_TRUE(
        Seam().messages.first().startsWith(Aktualisierung::ResGespeichertNichtAktuell() + QStringLiteral("\n\n")))
        << Seam().messages.first().toStdString();
    EXPECT_TRUE(Tabelle().contains(QStringLiteral("E-B=Zeno@"))) << Tabelle().toStdString();
    EXPECT_EQ(ProjektBearbeiten::IfOpen(), &e);
    EXPECT_EQ(e.Titel()->text(), QStringLiteral("getippt"));
}

TEST_P(ErstellerFenster, TheEditorsPopupKeepsTheEntrysCreatorAfterTheWindowCloses)
{
    // Each case runs one step in the modal window and gives the popup rows expected afterwards,
    // with "-" for the separator.
    struct Case {
        const char* name;
        std::function<void(ErstellerListe&)> schritt;
        const char* danach;
    };
    // In the expected strings the * follows E-B. It stays on Bert after OK or Cancel, moves with
    // the renamed Zeno to its sorted place, and falls to Anna when E-B was deleted meanwhile.
    const Case cases[] = {
        {"OK", [](ErstellerListe& w) { w.OK()->click(); }, "Anna,Bert*,Carl,Dora,-,Change menu"},
        {"Cancel", [](ErstellerListe& w) { w.Abbrechen()->click(); }, "Anna,Bert*,Carl,Dora,-,Change menu"},
        {"renamed",
         [](ErstellerListe& w) {
             w.Hauptliste()->SetCell(1, 0, QStringLiteral("Zeno"));
             w.OK()->click();
         },
         "Anna,Carl,Dora,Zeno*,-,Change menu"},
        {"deleted meanwhile",
         [this](ErstellerListe& w) {
             Db().SQLExecute(QStringLiteral("delete from Ersteller where ID = 'E-B'"));
             w.Abbrechen()->click();
         },
         "Anna*,Carl,Dora,-,Change menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
        ASSERT_EQ(e.Ersteller()->Text(), QStringLiteral("Bert"));
        {
            testsupport::ModalScript script;
            script.On<ErstellerListe>(QStringLiteral("ErstellerListe"), c.schritt);
            e.Ersteller()->SetListIndex(e.Ersteller()->ListCount() - 1);
        }
        EXPECT_EQ(Zeilen(e.Ersteller()), QString::fromLatin1(c.danach));
        Schliesse();
        // Restores Bert's name for the next case. After "deleted meanwhile", the last case, it
        // matches no row.
        Db().SQLExecute(QStringLiteral("update Ersteller set Name = 'Bert' where ID = 'E-B'"));
    }

    // One creator: its row, the separator and "Change menu", which opens the
    // window; none: no way to the window at all.
    Db().SQLExecute(QStringLiteral("delete from Ersteller where ID <> 'E-A'"));
    ProjektBearbeiten& eins = Einfuegen();
    EXPECT_EQ(Zeilen(eins.Ersteller()), QStringLiteral("Anna*,-,Change menu"));
    {
        testsupport::ModalScript script;
        script.On<ErstellerListe>(QStringLiteral("ErstellerListe"), [](ErstellerListe& w) { w.Abbrechen()->click(); });
        // Index 2 is "Change menu". Cancelling the window leaves the popup as it was.
        eins.Ersteller()->SetListIndex(2);
    }
    EXPECT_EQ(Zeilen(eins.Ersteller()), QStringLiteral("Anna*,-,Change menu"));
    Schliesse();
    DBInterface::DBDelErstellerAll();
    ProjektBearbeiten& keiner = Einfuegen();
    // With no creators the popup is empty, so "Change menu" is not offered.
    EXPECT_EQ(keiner.Ersteller()->ListCount(), 0);
}

TEST_P(ErstellerFenster, TheWindowIsAsItsTableSaysAtItsSizeAndItsMinimum)
{
    ErstellerListe& w = Oeffne();
    // Geometry checks need the window really exposed, not only shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(testsupport::LayoutDifferences(w).join(QStringLiteral("; ")), QString());
    // 352×263 is the opening size. Resizing to 100×100 is clamped to the 290×230 minimum, and the
    // positions below are checked at that minimum.
    EXPECT_EQ(w.size(), QSize(352, 263));
    w.resize(100, 100);
    EXPECT_EQ(w.size(), QSize(290, 230));
    EXPECT_EQ(testsupport::PlacedDifferences(w.Placed()).join(QStringLiteral("; ")), QString());
    EXPECT_EQ(w.Hauptliste()->geometry(), QRect(20, 20, 126, 190));
    EXPECT_EQ(w.OK()->geometry(), QRect(180, 190, 90, 20));
    EXPECT_EQ(w.Einfuegen()->geometry(), QRect(180, 20, 90, 20));
    // The title bar offers no close button; the window closes through OK or Cancel.
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

// Instantiates every test above once per database engine, which IstServer() then tells apart.
ZOLVO_BEIDE_DATENBANKEN(ErstellerFenster);

} // namespace
} // namespace editortest
