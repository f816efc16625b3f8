// The documents pane on both engines: loading an entry's documents, the
// working copy and how it is written back, deleting, dropping, adding and
// opening each kind, relinking a moved file and carrying the folder change
// over to the files of every entry, and the pane's layout in both editions.

#include "documents/DokuControl.h"
#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "documents/NotizBearbeiten.h"
#include "documents/URLEingabe.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Quit.h"
#include "platform/controls/BusyWheel.h"
#include "platform/controls/StyledTextArea.h"
#include "platform/controls/TextField.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/windows/Window.h"
#include "support/PgProxy.h"
#include "support/ProgramScope.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

// A printer for QString at global scope, beside the type, so googletest failure messages show
// quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using fw::CautionAnswer;
using Sp = DokuControl::Spalte;

// The pane alone in a window at its design size, so that it opens and
// closes as in the entry editor.
class Fenster : public fw::Window {
public:
    // Build creates the pane from Layout and stores its pointer in ui_, so Doku() is valid only
    // after construction.
    Fenster() { Build(Layout, ui_); }
    DokuControl& Doku() { return *ui_.Dokumente; }

private:
    struct Ui {
        DokuControl* Dokumente = nullptr;
    };
    // The single control fills the whole 616 by 247 frame, so the pane's own layout decides every
    // inner position the layout test checks.
    static inline const fw::WindowLayout<Ui> Layout{
        .key = "DokuTest",
        .frame = fw::Frame::PlainBox,
        .size = {616, 247},
        .controls = {{&Ui::Dokumente, "Dokumente", 0, 0, 616, 247, fw::LockAll}},
    };
    Ui ui_;
};

// One row of table Dokumente.
struct DokuZeile {
    // The fields mirror the nine columns in the insert order of Speichere. The defaulted
    // operator== lets whole table snapshots be compared in one EXPECT_EQ.
    QString id, mutter;
    qint64 art = 0;
    QString titel, url, abs, shell, text, styled;
    bool operator==(const DokuZeile&) const = default;
};

// Joins the fields with "|" so that a differing row shows up readably in a failed map comparison.
void PrintTo(const DokuZeile& d, std::ostream* os)
{
    *os << QStringList{d.id, d.mutter, QString::number(d.art), d.titel, d.url, d.abs, d.shell, d.text, d.styled}
               .join(QLatin1Char('|'))
               .toStdString();
}

class DokuControlTest : public testsupport::ProgrammTest {
public:
    // Each test gets the base fixture's program scope first, then a freshly shown pane window.
    void SetUp() override
    {
        ProgrammTest::SetUp();
        // False builds the edition with the file button. TheLayoutInBothEditions sets it true only
        // while it builds the other edition.
        GlobaleDaten::StoreVersion = false;
        fenster_.emplace();
        fenster_->show();
        fenster_->activateWindow();
        // Waits for exposure, so that focus, key clicks, drops and geometry act as on a visible
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&*fenster_));
    }
    void TearDown() override
    {
        // The window is destroyed before the base TearDown, so the pane closes while the program's
        // database is still there.
        fenster_.reset();
        ProgrammTest::TearDown();
    }

    fw::Connection& Db() { return Programm().Db(); }
    testsupport::ScriptedSeam& Seam() { return Programm().Seam(); }
    DokuControl& Doku() { return fenster_->Doku(); }
    DokuControl::Liste& Liste() { return *Doku().HauptListe(); }

    // Writes a row straight to the table with bound parameters, bypassing the pane, to set up what
    // ErstelleListe will load.
    void Speichere(const DokuZeile& d)
    {
        Db().SQLExecute(QStringLiteral("insert into Dokumente (ID, MotherID, Art, Titel, URL, DateiPfadAbs, "
                                       "DateiPfadShell, Textfeld, TextStyled) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {d.id, d.mutter, d.art, d.titel, d.url, d.abs, d.shell, d.text, d.styled});
    }
    // A file row as the pane adds one.
    void SpeichereDatei(const QString& id, const QString& mutter, const QString& pfad)
    {
        // Art 2 is a file. The title is the name part, DateiPfadAbs and Textfeld both hold the
        // native path, and the shell column holds DateiVerweis's escaped form.
        const DateiVerweis datei = DateiVerweis::AusPfad(pfad);
        Speichere({id, mutter, 2, datei.Name, {}, pfad, datei.ShellPfad, pfad, {}});
    }

    std::map<QString, DokuZeile> Tabelle()
    {
        std::map<QString, DokuZeile> zeilen;
        // Every row is keyed by ID, so the comparisons do not depend on the order in which the
        // database returns rows.
        for (fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Dokumente")); !rs.IsEOF(); rs.MoveNext()) {
            auto t = [&](const char* spalte) { return rs.Text(QString::fromLatin1(spalte)); };
            zeilen[t("ID")] = {t("ID"),
                               t("MotherID"),
                               rs.Integer(QStringLiteral("Art")),
                               t("Titel"),
                               t("URL"),
                               t("DateiPfadAbs"),
                               t("DateiPfadShell"),
                               t("Textfeld"),
                               t("TextStyled")};
        }
        return zeilen;
    }

    // A row of the list: its eleven cells, the flag as "+" or ".".
    QString Zeile(int zeile)
    {
        QStringList zellen;
        for (int spalte = 0; spalte <= Sp::SpTextStyled; ++spalte)
            zellen << (spalte == Sp::SpGeaendert ? QString::fromLatin1(Liste().CellCheck(zeile, spalte) ? "+" : ".")
                                                 : Liste().Cell(zeile, spalte));
        return zellen.join(QLatin1Char('|'));
    }
    QStringList Zeilen()
    {
        QStringList zeilen;
        for (int i = 0; i < Liste().ListCount(); ++i)
            zeilen << Zeile(i);
        return zeilen;
    }

    // The user edits a shown cell and confirms with Return.
    void Bearbeite(int zeile, int spalte, const QString& text)
    {
        // The cell editor is one of the list's QLineEdit children. The last visible one found is
        // taken as the open editor.
        Liste().EditCell(zeile, spalte);
        QLineEdit* feld = nullptr;
        for (QLineEdit* editor : Liste().findChildren<QLineEdit*>())
            if (editor->isVisible())
                feld = editor;
        // ASSERT in a void helper leaves only this helper. The calling test goes on and fails at
        // its own checks.
        ASSERT_NE(feld, nullptr);
        feld->setFocus();
        // Select all so that the typed text replaces the cell's content instead of adding to it.
        feld->selectAll();
        QTest::keyClicks(feld, text);
        QTest::keyClick(feld, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits on a queued call
        // Destroys editors marked for later deletion, so a following Bearbeite searches only live
        // editors.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void Waehle(int zeile) { Liste().SetListIndex(zeile); }

    // A drop on the list, as the window system delivers it.
    bool Ablegen(QMimeData& daten)
    {
        // The drop is sent only when the drag-enter is accepted, as the window system does. The
        // result is whether the drop itself was accepted.
        const QPoint ort(20, 20);
        QDragEnterEvent betreten(ort, Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Liste().viewport(), &betreten);
        if (!betreten.isAccepted())
            return false;
        QDropEvent ablage(QPointF(ort), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Liste().viewport(), &ablage);
        return ablage.isAccepted();
    }

    std::optional<Fenster> fenster_;
};

TEST_P(DokuControlTest, LoadsTheEntrysDocumentsOfEveryKind)
{
    // Rows of four kinds for E1 are stored out of ID order, plus one row of E2 that must not be
    // shown. The list shows E1's rows by ID, 101 to 104, and the unknown kind 0 gets an empty kind
    // name.
    Speichere({"103", "E1", 3, "Note", {}, {}, {}, "plain", "{\\rtf1 x}"});
    Speichere({"101", "E1", 1, "Site", "www.example.com", {}, {}, "about", {}});
    Speichere({"102", "E1", 2, "a b.pdf", {}, "/d/a b.pdf", "/d/a\\ b.pdf", "/d/a b.pdf", {}});
    Speichere({"104", "E1", 0, "Odd", {}, {}, {}, "odd", {}});
    Speichere({"105", "E2", 1, "Other entry", "x", {}, {}, {}, {}});

    QMimeData vorher;
    vorher.setText(QStringLiteral("before the first load"));
    // Before any entry is loaded the pane refuses drops, so nothing can be added without a
    // MotherID.
    EXPECT_FALSE(Ablegen(vorher));
    Doku().ErstelleListe(QStringLiteral("E1"));

    EXPECT_EQ(Doku().MotherID(), QStringLiteral("E1"));
    EXPECT_EQ(Zeilen(), (QStringList{
                            "URL|Site|about|101|E1|1|||www.example.com|.|",
                            "File|a b.pdf|/d/a b.pdf|102|E1|2|/d/a b.pdf|/d/a\\ b.pdf||.|",
                            "Notice|Note|plain|103|E1|3||||.|{\\rtf1 x}",
                            "|Odd|odd|104|E1|0||||.|",
                        }));
    // After a load no row is chosen, so Delete and Open are disabled and the busy indicator is
    // hidden.
    EXPECT_EQ(Liste().ListIndex(), -1);
    EXPECT_FALSE(Doku().Loeschen()->isEnabled());
    EXPECT_FALSE(Doku().Oeffnen()->isEnabled());
    EXPECT_TRUE(Doku().InArbeit()->isHidden());
    // Title and text are edited in place, but not a loaded note's text.
    for (int zeile = 0; zeile < 4; ++zeile) {
        auto flags = [&](int spalte) { return Liste().model()->flags(Liste().model()->index(zeile, spalte)); };
        EXPECT_TRUE(flags(Sp::SpTitel) & Qt::ItemIsEditable) << zeile;
        // Row 2 is the loaded note 103: its text is edited in the note editor and not in the cell.
        EXPECT_EQ(bool(flags(Sp::SpText) & Qt::ItemIsEditable), zeile != 2) << zeile;
    }
    QMimeData text;
    text.setText(QStringLiteral("after it"));
    EXPECT_TRUE(Ablegen(text));

    // With one row chosen both buttons work. With two rows only Delete stays enabled, since Open
    // acts on a single row.
    Waehle(0);
    EXPECT_TRUE(Doku().Loeschen()->isEnabled());
    EXPECT_TRUE(Doku().Oeffnen()->isEnabled());
    Liste().SetSelected(1, true);
    EXPECT_TRUE(Doku().Loeschen()->isEnabled());
    EXPECT_FALSE(Doku().Oeffnen()->isEnabled());
}

TEST_P(DokuControlTest, WritesNewRowsOnceAndStoredRowsOnlyWhenTheUserChangedThem)
{
    Speichere({"101", "E1", 1, "Site", "www.example.com", {}, {}, "about", {}});
    Speichere({"102", "E1", 2, "a.pdf", {}, "/d/a.pdf", "/d/a.pdf", "/d/a.pdf", {}});
    Speichere({"104", "E1", 0, "Odd", "u", "p", "s", "odd", "r"});
    Speichere({"105", "E2", 1, "Other entry", "x", {}, {}, {}, {}});
    // The stored state before any case. Each case resets the table to it and applies its own
    // change to a copy.
    const std::map<QString, DokuZeile> vorher = Tabelle();

    struct Case {
        const char* what;
        std::function<void(DokuControlTest&)> tun;
        std::function<void(std::map<QString, DokuZeile>&)> erwartet; // applied to the table before
    };
    // Row 2 is 104 because the list holds 101, 102 and 104. Editing its text must leave the kind 0
    // and the values "u", "p", "s" and "r" as stored. A dropped row lands at index 3, after the
    // three loaded ones.
    const Case cases[] = {
        {"nothing changed: nothing written", [](DokuControlTest&) {}, [](std::map<QString, DokuZeile>&) {}},
        {"a title edited in place rewrites that row",
         [](DokuControlTest& t) { t.Bearbeite(0, Sp::SpTitel, QStringLiteral("New title")); },
         [](std::map<QString, DokuZeile>& z) { z["101"].titel = QStringLiteral("New title"); }},
        {"a row of an unknown kind keeps its kind, address and entry",
         [](DokuControlTest& t) { t.Bearbeite(2, Sp::SpText, QStringLiteral("changed")); },
         [](std::map<QString, DokuZeile>& z) { z["104"].text = QStringLiteral("changed"); }},
        {"a new row edited before saving is inserted once with the edit",
         [](DokuControlTest& t) {
             QMimeData daten;
             daten.setText(QStringLiteral("https://www.example.org/x"));
             EXPECT_TRUE(t.Ablegen(daten));
             t.Bearbeite(3, Sp::SpText, QStringLiteral("edited"));
             EXPECT_EQ(t.Liste().Cell(3, Sp::SpText), QStringLiteral("edited"));
         },
         [](std::map<QString, DokuZeile>&) {}},
        {"a new row taken out again never reaches the table",
         [](DokuControlTest& t) {
             QMimeData daten;
             daten.setText(QStringLiteral("a note"));
             EXPECT_TRUE(t.Ablegen(daten));
             t.Waehle(3);
             // Action confirms the deletion question, so the unsaved row leaves the list before
             // any write.
             t.Seam().cautionAnswers << CautionAnswer::Action;
             t.Doku().Loeschen()->click();
         },
         [](std::map<QString, DokuZeile>&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is reset and the list reloaded for each case, so no case sees another's rows
        // or flags.
        Db().SQLExecute(QStringLiteral("delete from Dokumente"));
        for (const auto& [id, d] : vorher)
            Speichere(d);
        Doku().ErstelleListe(QStringLiteral("E1"));
        c.tun(*this);
        std::map<QString, DokuZeile> erwartet = vorher;
        c.erwartet(erwartet);
        // Any ID missing from the snapshot is a new row. Its expected table row is built from the
        // list's cells, with E1 as entry and empty paths and styled text.
        for (int zeile = 0; zeile < Liste().ListCount(); ++zeile) {
            const QString id = Liste().Cell(zeile, Sp::SpID);
            if (!vorher.count(id))
                erwartet[id] = {id,
                                QStringLiteral("E1"),
                                Liste().Cell(zeile, Sp::SpArt).toLongLong(),
                                Liste().Cell(zeile, Sp::SpTitel),
                                Liste().Cell(zeile, Sp::SpURL),
                                {},
                                {},
                                Liste().Cell(zeile, Sp::SpText),
                                {}};
        }
        const QStringList liste = Zeilen();
        // The first write inserts new rows and rewrites flagged ones. The second must not insert
        // them again. The list, flags included, must stay as it was before either write.
        Doku().SchreibeListe();
        EXPECT_EQ(Tabelle(), erwartet);
        // A second call writes the same and changes nothing of the list.
        Doku().SchreibeListe();
        EXPECT_EQ(Tabelle(), erwartet);
        EXPECT_EQ(Zeilen(), liste);
    }
    // No case, the removal of an unsaved row included, leaves a row in the deletion log.
    EXPECT_EQ(Db().SQLSelect(QStringLiteral("select count(*) as n from Geloescht")).Integer(QStringLiteral("n")), 0);
}

TEST_P(DokuControlTest, DeletesTheChosenRowsAfterTheQuestionAndOnlyWhenTheListIsWritten)
{
    // Five URL rows, each titled with its ID, so the remaining rows can be told apart by ID alone.
    for (const char* id : {"101", "102", "103", "104", "105"})
        Speichere({QString::fromLatin1(id), "E1", 1, QString::fromLatin1(id), "u", {}, {}, {}, {}});
    Doku().ErstelleListe(QStringLiteral("E1"));
    for (int zeile : {0, 2, 3})
        Liste().SetSelected(zeile, true);

    // Cancel leaves both the list and the removal list untouched, but the question must have been
    // shown.
    Seam().cautionAnswers << CautionAnswer::Cancel;
    Doku().Loeschen()->click();
    EXPECT_EQ(Liste().ListCount(), 5);
    EXPECT_TRUE(Doku().LoeschListe().isEmpty());
    EXPECT_EQ(Seam().shown.last(), QStringLiteral("caution: Do you want to delete the selected entries?"));

    Seam().cautionAnswers << CautionAnswer::Action;
    Doku().Loeschen()->click();
    // The chosen rows 0, 2 and 3 are removed from the last to the first, so LoeschListe reads 104,
    // 103, 101. The table keeps all five rows until SchreibeListe.
    EXPECT_EQ(Doku().LoeschListe(), (QStringList{"104", "103", "101"}));
    ASSERT_EQ(Liste().ListCount(), 2);
    EXPECT_EQ(Liste().Cell(0, Sp::SpID), QStringLiteral("102"));
    EXPECT_EQ(Liste().Cell(1, Sp::SpID), QStringLiteral("105"));
    EXPECT_EQ(Tabelle().size(), 5u);

    Doku().SchreibeListe();
    const std::map<QString, DokuZeile> danach = Tabelle();
    EXPECT_EQ(danach.size(), 2u);
    EXPECT_TRUE(danach.count(QStringLiteral("102")) && danach.count(QStringLiteral("105")));
    // Documents leave no trace in the deletion log.
    EXPECT_EQ(Db().SQLSelect(QStringLiteral("select count(*) as n from Geloescht")).Integer(QStringLiteral("n")), 0);
    // A reload forgets the removals.
    Doku().ErstelleListe(QStringLiteral("E1"));
    EXPECT_TRUE(Doku().LoeschListe().isEmpty());
}

TEST_P(DokuControlTest, DropsBecomeAddressesNotesOrFiles)
{
    struct Format {
        const char* mime;
        QByteArray data;
    };
    struct Case {
        const char* what;
        std::vector<Format> formats;
        QStringList zeilen; // kind|title|text|address|native path|shell path|styled
    };
    const Case cases[] = {
        {"file manager: three files, with their paths as text too",
         {{"text/uri-list", "file:///d/b%20c.pdf\r\nfile:///d/a.txt\r\nfile:///e/(1).png\r\n"},
          {"text/plain", "file:///d/b%20c.pdf\nfile:///d/a.txt\nfile:///e/(1).png"}},
         {"File|b c.pdf|/d/b c.pdf||/d/b c.pdf|/d/b\\ c.pdf|", "File|a.txt|/d/a.txt||/d/a.txt|/d/a.txt|",
          "File|(1).png|/e/(1).png||/e/(1).png|/e/\\(1\\).png|"}},
        {"file manager: a URL list alone",
         {{"text/uri-list", "file:///d/a.txt\r\n"}},
         {"File|a.txt|/d/a.txt||/d/a.txt|/d/a.txt|"}},
        {"browser: a link",
         {{"text/uri-list", "https://www.example.com/a/b\r\n"}, {"text/plain", "https://www.example.com/a/b"}},
         {"URL|www.example.com|https://www.example.com/a/b|https://www.example.com/a/b|||"}},
        {"an address in capitals",
         {{"text/plain", "WWW.example.com/a"}},
         {"URL|WWW.example.com|WWW.example.com/a|WWW.example.com/a|||"}},
        {"an address too short for a title",
         {{"text/plain", "http://abc.de"}},
         {"URL||http://abc.de|http://abc.de|||"}},
        {"another scheme is a note",
         {{"text/plain", "ftp://example.org/file.txt"}},
         {"Notice|ftp://example.org/fi|ftp://example.org/file.txt||||"}},
        {"a note's title never splits a character",
         {{"text/plain", QString::fromUtf16(u"1234567890123456789\U0001F600x").toUtf8()}},
         {QString::fromUtf16(u"Notice|1234567890123456789\U0001F600|1234567890123456789\U0001F600x||||")}},
        {"a picture alone", {{"image/png", QByteArray("\x89PNG", 4)}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is reloaded for each case; no rows are stored, so each case starts from an
        // empty list.
        Doku().ErstelleListe(QStringLiteral("E1"));
        QMimeData daten;
        for (const Format& f : c.formats)
            daten.setData(QString::fromLatin1(f.mime), f.data);
        EXPECT_TRUE(Ablegen(daten));
        QStringList zeilen;
        for (int i = 0; i < Liste().ListCount(); ++i) {
            QStringList z;
            // Kind name, title, text, address, native path, shell path and styled text: the cells
            // that vary by kind.
            for (int spalte : {0, 1, 2, 8, 6, 7, 10})
                z << Liste().Cell(i, spalte);
            zeilen << z.join(QLatin1Char('|'));
            // Every dropped row is flagged as changed, belongs to E1 and has an ID, so
            // SchreibeListe will insert it.
            EXPECT_TRUE(Liste().CellCheck(i, Sp::SpGeaendert));
            EXPECT_EQ(Liste().Cell(i, Sp::SpMotherID), QStringLiteral("E1"));
            EXPECT_FALSE(Liste().Cell(i, Sp::SpID).isEmpty());
        }
        EXPECT_EQ(zeilen, c.zeilen);
    }
}

TEST_P(DokuControlTest, TheButtonsAddRowsAtTheEndUnselected)
{
    Speichere({"101", "E1", 1, "Site", "u", {}, {}, {}, {}});
    Doku().ErstelleListe(QStringLiteral("E1"));
    // Sorting by title must not place the added rows. They go at the end, and the sort column
    // stays set.
    Liste().SetSortedColumn(1);

    // Each queued script handles the next modal dialog the pane opens, and fileAnswers gives the
    // file dialog's result, in queue order.
    Seam().modalScripts << [](QDialog& shown) {
        auto& dialog = static_cast<URLEingabe&>(shown);
        QTest::keyClicks(dialog.URL(), QStringLiteral("https://www.example.com/x"));
        QTest::keyClicks(dialog.Text(), QStringLiteral("see"));
        dialog.OK()->click();
    };
    Doku().UrlEinfuegen()->click();
    Seam().modalScripts << [](QDialog& shown) {
        auto& editor = static_cast<NotizBearbeiten&>(shown);
        QTest::keyClicks(editor.Titel(), QStringLiteral("Steps"));
        editor.Text()->setPlainText(QStringLiteral("one\ntwo"));
        editor.OK()->click();
    };
    Doku().NotizEinfuegen()->click();
    Seam().fileAnswers << QStringLiteral("/home/me/My Notes.txt");
    Doku().DateiEinfuegen()->click();
    // Cancel adds nothing.
    Seam().modalScripts << [](QDialog&) {};
    Doku().UrlEinfuegen()->click();
    Seam().modalScripts << [](QDialog&) {};
    Doku().NotizEinfuegen()->click();
    Seam().fileAnswers << QString();
    Doku().DateiEinfuegen()->click();

    ASSERT_EQ(Liste().ListCount(), 4);
    EXPECT_EQ(Liste().SortedColumn(), 1);
    EXPECT_EQ(Liste().SelCount(), 0);
    EXPECT_EQ(Liste().Cell(0, Sp::SpID), QStringLiteral("101"));
    QStringList ids;
    for (int zeile = 1; zeile < 4; ++zeile) {
        ids << Liste().Cell(zeile, Sp::SpID);
        EXPECT_TRUE(Liste().CellCheck(zeile, Sp::SpGeaendert));
        EXPECT_EQ(Liste().Cell(zeile, Sp::SpMotherID), QStringLiteral("E1"));
    }
    // Three distinct IDs: each added row gets its own ID.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
    auto zeile = [this](int i, std::initializer_list<int> spalten) {
        QStringList z;
        for (int s : spalten)
            z << Liste().Cell(i, s);
        return z.join(QLatin1Char('|'));
    };
    EXPECT_EQ(zeile(1, {0, 1, 2, 5, 8, 6, 7, 10}),
              QStringLiteral("URL|www.example.com|see|1|https://www.example.com/x|||"));
    // A new note is stored without line ends, its RTF too.
    EXPECT_EQ(zeile(2, {0, 1, 2, 5, 8, 6, 7}), QStringLiteral("Notice|Steps|onetwo|3|||"));
    // The styled text is RTF, and it too is stored without line ends.
    EXPECT_TRUE(Liste().Cell(2, Sp::SpTextStyled).startsWith(QLatin1String("{\\rtf")));
    EXPECT_FALSE(Liste().Cell(2, Sp::SpTextStyled).contains(QLatin1Char('\n')));
    EXPECT_EQ(zeile(3, {0, 1, 2, 5, 8, 6, 7, 10}),
              QStringLiteral("File|My Notes.txt|/home/me/My Notes.txt|2||/home/me/My Notes.txt|/home/me/My\\ "
                             "Notes.txt|"));
    // The file dialog has no filter of its own.
    for (const QList<fw::FileFilter>& filter : Seam().fileFilters)
        EXPECT_TRUE(filter.isEmpty());
}

TEST_P(DokuControlTest, OpensEachKindItsOwnWay)
{
    // The file's name holds a backslash and a blank. The row's native path points elsewhere, so
    // the opened path shows that opening goes by the shell path.
    QTemporaryDir ordner;
    const QString mitRueckstrich = ordner.filePath(QStringLiteral("a\\b c.txt"));
    QFile(mitRueckstrich).open(QIODevice::WriteOnly);

    struct Case {
        const char* what;
        DokuZeile doku;
        QStringList antworten; // cautions: "ok" / "cancel"
        QStringList gezeigt;
    };
    const Case cases[] = {
        {"an address without a scheme",
         {"1", "E1", 1, "t", "example.com", {}, {}, {}, {}},
         {},
         {"url: http://example.com"}},
        {"an empty address", {"1", "E1", 1, "t", "", {}, {}, {}, {}}, {}, {"url: http://"}},
        {"a script never reaches the opener as one",
         {"1", "E1", 1, "t", "javascript:alert(1)//http://x", {}, {}, {}, {}},
         {},
         {"url: http://javascript:alert(1)//http://x"}},
        {"a mail address", {"1", "E1", 1, "t", "mailto:a@b.c", {}, {}, {}, {}}, {}, {"url: mailto:a@b.c"}},
        {"a file whose name holds a backslash",
         {"1", "E1", 2, "t", {}, "/elsewhere", ShellForm(mitRueckstrich), {}, {}},
         {},
         {"document: " + mitRueckstrich}},
        {"a missing file starts the relinking",
         {"1", "E1", 2, "t", {}, "/d/gone.pdf", "/d/gone.pdf", {}, {}},
         {"cancel"},
         {"caution: The attached file was not found. Please coose it with the following dialog."}},
        {"a path that names no file at all",
         {"1", "E1", 2, "t", {}, {}, {}, {}, {}},
         {"cancel"},
         {"caution: The attached file was not found. Please coose it with the following dialog."}},
        {"a row of an unknown kind", {"1", "E1", 0, "t", "x", "/y", "/y", {}, {}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Db().SQLExecute(QStringLiteral("delete from Dokumente"));
        Speichere(c.doku);
        Doku().ErstelleListe(QStringLiteral("E1"));
        // Nothing chosen: nothing opens.
        Doku().Oeffnen()->click();
        EXPECT_TRUE(Seam().shown.isEmpty());
        for (const QString& a : c.antworten)
            Seam().cautionAnswers << (a == QLatin1String("ok") ? CautionAnswer::Action : CautionAnswer::Cancel);
        Waehle(0);
        const QString vorher = Zeile(0);
        Doku().Oeffnen()->click();
        EXPECT_EQ(Seam().shown, c.gezeigt);
        // Opening, and a cancelled relinking, leave every cell of the row as it was.
        EXPECT_EQ(Zeile(0), vorher);
        Seam().shown.clear();
    }
}

TEST_P(DokuControlTest, ANoteOpensInTheEditorAndOKMarksItChanged)
{
    Speichere({"101", "E1", 3, "Title", {}, {}, {}, "plain\ntext", {}});
    Doku().ErstelleListe(QStringLiteral("E1"));
    Waehle(0);
    const QString vorher = Zeile(0);

    QString gezeigt;
    Seam().modalScripts << [&gezeigt](QDialog& shown) {
        // The editor shows the stored text with its line end, and Cancel must leave the row
        // unflagged.
        gezeigt = static_cast<NotizBearbeiten&>(shown).Text()->toPlainText();
        static_cast<NotizBearbeiten&>(shown).Abbrechen()->click();
    };
    Doku().Oeffnen()->click();
    EXPECT_EQ(gezeigt, QStringLiteral("plain\ntext"));
    EXPECT_EQ(Zeile(0), vorher);

    // OK marks the row even without a change, and keeps the line ends.
    Seam().modalScripts << [](QDialog& shown) { static_cast<NotizBearbeiten&>(shown).OK()->click(); };
    // A double click opens the chosen row as the Open button does.
    emit Liste().DoubleClick();
    EXPECT_TRUE(Liste().CellCheck(0, Sp::SpGeaendert));
    EXPECT_EQ(Liste().Cell(0, Sp::SpTitel), QStringLiteral("Title"));
    // Unlike a note added with the button, a note edited with OK keeps its line end in the text.
    EXPECT_EQ(Liste().Cell(0, Sp::SpText), QStringLiteral("plain\ntext"));
    EXPECT_TRUE(Liste().Cell(0, Sp::SpTextStyled).startsWith(QLatin1String("{\\rtf")));
    EXPECT_EQ(Liste().Cell(0, Sp::SpArtName), QStringLiteral("Notice"));
}

// Relinking a moved file and carrying the folder change over. On the server
// its database reads a backslash in a string literal as an escape
// (standard_conforming_strings off, as an administrator may set it on a
// database): the carry-over's pattern and its LIKE's escape hold all the
// same, since the program's sessions read literals as the standard does.
class Umzug : public DokuControlTest {
protected:
    void SetUp() override
    {
        DokuControlTest::SetUp();
        // The database default changes only new sessions. So the program reconnects, and reset_val
        // proves the session started with "off".
        if (IstServer()) {
            auto& programm = dynamic_cast<fw::PostgreSQLConnection&>(Db());
            Programm().Verwaltung()->SQLExecute(
                QStringLiteral("alter database %1 set standard_conforming_strings = off")
                    .arg(programm.Server().database));
            // The database's setting reaches a session as it starts.
            ASSERT_TRUE(programm.Connect()) << programm.ErrorMessage().toStdString();
            ASSERT_EQ(Db().SQLSelect(QStringLiteral("select reset_val from pg_settings where name = "
                                                    "'standard_conforming_strings'"))
                          .Value(0)
                          .toString(),
                      QStringLiteral("off"))
                << "the database's setting is the session's own default";
        }
        // The entry whose documents the list holds is stored: the carry-over
        // writes its list with the other paths.
        Db().SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values ('E1', 'Eintrag')"));
        // A "new" folder in the temporary directory holding x.pdf, the file the relinking chooses.
        ASSERT_TRUE(QDir(neu_.path()).mkpath(QStringLiteral("new")));
        NeueDatei(QStringLiteral("x.pdf"));
    }
    // With an empty name this gives the new folder itself, ending in a slash, which the tests use
    // as the folder prefix.
    QString Neu(const QString& name) const { return neu_.filePath(QStringLiteral("new/") + name); }
    // Creates an empty file in the new folder and returns its path. The cases' tables call it
    // while they are built.
    QString NeueDatei(const QString& name) const
    {
        QFile datei(Neu(name));
        EXPECT_TRUE(datei.open(QIODevice::WriteOnly));
        return datei.fileName();
    }
    // Opens the entry's first row, answering the questions and the dialog.
    void Oeffne(std::initializer_list<CautionAnswer> antworten, const QString& gewaehlt)
    {
        Doku().ErstelleListe(QStringLiteral("E1"));
        Waehle(0);
        for (CautionAnswer a : antworten)
            Seam().cautionAnswers << a;
        Seam().fileAnswers << gewaehlt;
        Doku().Oeffnen()->click();
    }
    // Each ID's native and shell path, joined as Paar joins them, so that path changes can be
    // compared across all entries.
    std::map<QString, QString> Pfade()
    {
        std::map<QString, QString> pfade;
        for (const auto& [id, d] : Tabelle())
            pfade[id] = d.abs + QLatin1String(" | ") + d.shell;
        return pfade;
    }
    static QString Paar(const QString& abs, const QString& shell) { return abs + QLatin1String(" | ") + shell; }

    QTemporaryDir neu_;
};

TEST_P(Umzug, CarriesTheFolderOverToTheFilesOfEveryEntry)
{
    // 101 and 201 sit in the old folder, the second spelled with a capital O, and 202 sits in a
    // subfolder. 203's folder only starts with the same letters, and 204 is an address that names
    // the folder. Only the first three are carried over. Case is ignored, but the prefix must end
    // at a slash.
    SpeichereDatei("101", "E1", "/d/old/x.pdf");
    SpeichereDatei("201", "E2", "/d/Old/x.pdf");
    SpeichereDatei("202", "E2", "/d/old/sub/y z.pdf");
    SpeichereDatei("203", "E3", "/d/oldish/z.pdf");
    Speichere({"204", "E3", 1, "t", "/d/old/", {}, {}, "/d/old/", {}});
    Speichere({"102", "E1", 3, "pending note", {}, {}, {}, "t", {}});
    Doku().ErstelleListe(QStringLiteral("E1"));
    // A pending edit in the list, which the carry-over must write before it changes paths.
    Bearbeite(1, Sp::SpTitel, QStringLiteral("edited"));
    Waehle(0);
    // The first Action answers the not-found question and the second accepts the transfer. The
    // file answer relinks 101.
    Seam().cautionAnswers << CautionAnswer::Action << CautionAnswer::Action;
    Seam().fileAnswers << Neu("x.pdf");
    Doku().Oeffnen()->click();

    const QString ordner = Neu(QString());
    const QString shell = ShellForm(ordner);
    // The carried shell path is the new folder in shell form, followed by the old rest as stored.
    // So 202 keeps "sub/y z.pdf" with an unescaped blank.
    std::map<QString, QString> erwartet = {
        {"101", Paar(ordner + "x.pdf", shell + "x.pdf")},
        {"201", Paar(ordner + "x.pdf", shell + "x.pdf")},
        {"202", Paar(ordner + "sub/y z.pdf", shell + "sub/y z.pdf")},
        {"203", Paar("/d/oldish/z.pdf", "/d/oldish/z.pdf")},
        {"204", Paar("", "")},
        {"102", Paar("", "")},
    };
    EXPECT_EQ(Pfade(), erwartet);
    // The list was written first and loaded again.
    EXPECT_EQ(Tabelle()[QStringLiteral("102")].titel, QStringLiteral("edited"));
    // The list was reloaded after the write: 101 shows its new path, and no row is flagged as
    // changed.
    EXPECT_EQ(Liste().Cell(0, Sp::SpPfadAbs), ordner + "x.pdf");
    for (int zeile = 0; zeile < Liste().ListCount(); ++zeile)
        EXPECT_FALSE(Liste().CellCheck(zeile, Sp::SpGeaendert));
    EXPECT_EQ(Seam().shown,
              (QStringList{"caution: The attached file was not found. Please coose it with the following dialog.",
                           "open: ", "caution: Do you like to transfer the changes to similar files?",
                           "document: " + ordner + "x.pdf"}));
    // The mixed shell path a transfer writes leads to the same file.
    Seam().shown.clear();
    Waehle(0);
    Doku().Oeffnen()->click();
    EXPECT_EQ(Seam().shown, QStringList{"document: " + ordner + "x.pdf"});
}

TEST_P(Umzug, OffersTheTransferOnlyForTheSameNameIgnoringCase)
{
    struct Case {
        const char* what;
        QString gewaehlt;
        std::vector<CautionAnswer> antworten;
        QString vorher; // the stored path of the missing file
        bool gefragt;
    };
    // Only a chosen name equal to the old one ignoring case, here X.PDF for x.pdf, brings the
    // transfer question. That question is cancelled. Another name, or an empty stored path, brings
    // no question.
    const Case cases[] = {
        {"a name differing in case",
         NeueDatei("X.PDF"),
         {CautionAnswer::Action, CautionAnswer::Cancel},
         "/d/old/x.pdf",
         true},
        {"another name", NeueDatei("other.pdf"), {CautionAnswer::Action}, "/d/old/x.pdf", false},
        {"a path that names no file", Neu("x.pdf"), {CautionAnswer::Action}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Db().SQLExecute(QStringLiteral("delete from Dokumente"));
        SpeichereDatei("101", "E1", c.vorher);
        SpeichereDatei("201", "E2", "/d/old/y.pdf");
        const std::map<QString, QString> vorher = Pfade();
        Seam().shown.clear();
        Doku().ErstelleListe(QStringLiteral("E1"));
        Waehle(0);
        for (CautionAnswer a : c.antworten)
            Seam().cautionAnswers << a;
        Seam().fileAnswers << c.gewaehlt;
        Doku().Oeffnen()->click();
        EXPECT_EQ(Seam().shown.contains("caution: Do you like to transfer the changes to similar files?"), c.gefragt);
        // The file opens in every case; the row changes in the list only.
        EXPECT_EQ(Seam().shown.last(), "document: " + c.gewaehlt);
        // The table stays as it was and only the list row takes the chosen path. The row keeps its
        // old title and is flagged to be written later.
        EXPECT_EQ(Pfade(), vorher);
        EXPECT_EQ(Liste().Cell(0, Sp::SpPfadAbs), c.gewaehlt);
        EXPECT_EQ(Liste().Cell(0, Sp::SpPfadShell), ShellForm(c.gewaehlt));
        EXPECT_TRUE(Liste().CellCheck(0, Sp::SpGeaendert));
        EXPECT_EQ(Liste().Cell(0, Sp::SpTitel), DateiVerweis::AusPfad(c.vorher).Name);
    }
}

TEST_P(Umzug, CancelOrNoChoiceChangesNothing)
{
    SpeichereDatei("101", "E1", "/d/old/x.pdf");
    for (const bool frage : {true, false}) {
        SCOPED_TRACE(frage);
        Doku().ErstelleListe(QStringLiteral("E1"));
        const QString vorher = Zeile(0);
        Waehle(0);
        // With frage true the not-found question is cancelled. Otherwise it is accepted and the
        // file dialog returns no choice.
        Seam().cautionAnswers << (frage ? CautionAnswer::Cancel : CautionAnswer::Action);
        if (!frage)
            Seam().fileAnswers << QString();
        Doku().Oeffnen()->click();
        EXPECT_EQ(Zeile(0), vorher);
        EXPECT_FALSE(Seam().shown.join(QLatin1Char('\n')).contains(QLatin1String("document:")));
    }
}

TEST_P(Umzug, ANewFolderInsideTheOldOneIsNotEnteredTwice)
{
    // The old folder is the temporary root and the new folder lies inside it. So 202 and 203
    // already match the old prefix.
    const QString alt = QDir(neu_.path()).absolutePath() + QLatin1Char('/');
    const QString ordner = Neu(QString());
    SpeichereDatei("101", "E1", alt + "x.pdf");
    SpeichereDatei("201", "E2", alt + "y.pdf");
    SpeichereDatei("202", "E2", ordner + "z.pdf");
    SpeichereDatei("203", "E2", ordner + "deeper/w.pdf");
    Oeffne({CautionAnswer::Action, CautionAnswer::Action}, Neu("x.pdf"));
    const QString shell = ShellForm(ordner);
    // Rows already in the new folder keep their paths, full shell form included, and are not moved
    // to new/new/. Only the rows moved get the mixed shell form.
    EXPECT_EQ(Pfade(), (std::map<QString, QString>{
                           {"101", Paar(ordner + "x.pdf", shell + "x.pdf")},
                           {"201", Paar(ordner + "y.pdf", shell + "y.pdf")},
                           {"202", Paar(ordner + "z.pdf", ShellForm(ordner + "z.pdf"))},
                           {"203", Paar(ordner + "deeper/w.pdf", ShellForm(ordner + "deeper/w.pdf"))},
                       }));
}

// The paths come down a page at a time: a folder of more documents than a
// page, with rows that the pattern lets through but that stay (the new
// folder inside the old one) at the pages' ends, is carried over whole, and
// on a server no answer inside the transaction holds more than a page.
TEST_P(Umzug, AFolderOfMorePagesThanOneIsCarriedOverWhole)
{
    const QString alt = QDir(neu_.path()).absolutePath() + QLatin1Char('/');
    const QString ordner = Neu(QString());
    // Two pages and 500 more rows. Every seventh row is already in the new folder and stays, so
    // such rows end up at page boundaries.
    const int anzahl = 2 * DBInterface::DokuPfadeJeSeite + 500;
    {
        // All the rows are inserted in one transaction and committed together.
        fw::Transaction t(Db());
        SpeichereDatei("0", "E1", alt + "x.pdf");
        // In the order of the IDs' bytes, not of their numbers: "1", "10", "100", "101", ...
        for (int i = 1; i <= anzahl; ++i)
            SpeichereDatei(QString::number(i), "E2",
                           i % 7 == 0 ? ordner + QStringLiteral("d%1.pdf").arg(i)
                                      : alt + QStringLiteral("d%1.pdf").arg(i));
        t.Commit();
    }
    {
        std::optional<testsupport::ProgrammUeberRelais> relais;
        // Only on a server does the program talk through the relay, whose largest answer must be
        // exactly one page of rows.
        if (IstServer())
            relais.emplace();
        Oeffne({CautionAnswer::Action, CautionAnswer::Action}, Neu("x.pdf"));
        if (relais) {
            EXPECT_EQ(relais->Relais().GroessteAntwort().zeilen, DBInterface::DokuPfadeJeSeite) << "a page at a time";
        }
    }
    int uebrig = 0;
    for (const auto& [id, d] : Tabelle())
        uebrig += !d.abs.startsWith(ordner);
    EXPECT_EQ(uebrig, 0);
    const int seite = DBInterface::DokuPfadeJeSeite;
    // The rows with IDs equal to the page size and to the last number sit at page ends, so they
    // check that no page is skipped.
    EXPECT_EQ(Tabelle()[QString::number(seite)].abs, ordner + QStringLiteral("d%1.pdf").arg(seite));
    EXPECT_EQ(Tabelle()[QString::number(anzahl)].abs, ordner + QStringLiteral("d%1.pdf").arg(anzahl));
}

TEST_P(Umzug, AFailedTransferChangesNoRowAndSaysSo)
{
    SpeichereDatei("101", "E1", "/d/old/x.pdf");
    SpeichereDatei("201", "E2", "/d/old/a.pdf");
    SpeichereDatei("202", "E2", "/d/Old/x.pdf");
    // Two files would end up on one path: the second update fails.
    Db().SQLExecute(QStringLiteral("create unique index DokuEinmal on Dokumente (DateiPfadAbs)"));
    const std::map<QString, QString> vorher = Pfade();
    Oeffne({CautionAnswer::Action, CautionAnswer::Action}, Neu("x.pdf"));
    // Every stored row stays as it was, the file does not open, and no transaction is left open.
    EXPECT_EQ(Pfade(), vorher);
    EXPECT_TRUE(
        Seam().messages.contains("The changes could not be transferred to the other files. No file was changed."));
    EXPECT_FALSE(Seam().shown.join(QLatin1Char('\n')).contains(QLatin1String("document:")));
    // The relinked row stays a pending change of the list.
    EXPECT_EQ(Liste().Cell(0, Sp::SpPfadAbs), Neu("x.pdf"));
    EXPECT_TRUE(Liste().CellCheck(0, Sp::SpGeaendert));
    EXPECT_FALSE(Db().InTransaction());
}

// The folder change carried over and stored, and the server gone before the
// list is filled again: the user hears once that the change is carried
// over, with the cause, never that it failed or that the program must end,
// and the file chosen opens.
TEST_P(Umzug, TheServerGoneRightAfterTheTransferIsStoredIsToldOnceAsStored)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    SpeichereDatei("101", "E1", "/d/old/x.pdf");
    SpeichereDatei("201", "E2", "/d/old/a.pdf");
    testsupport::UnbehandelteFehler fehler;
    {
        testsupport::ProgrammUeberRelais relais;
        Doku().ErstelleListe(QStringLiteral("E1"));
        Waehle(0);
        Seam().cautionAnswers << CautionAnswer::Action << CautionAnswer::Action;
        Seam().fileAnswers << Neu("x.pdf");
        // The first statement after the transfer's COMMIT is cut, and no
        // connection reaches the server any more.
        relais.Relais().HalbOffenNach("COMMIT", 1);
        relais.Relais().Sperre(true);
        // The click runs as it would inside the program, so unhandled errors and quit requests are
        // caught as the program would meet them.
        testsupport::ImProgramm([this] { Doku().Oeffnen()->click(); });
        EXPECT_EQ(relais.Relais().HalbOffen(), 1) << "the cut met the refill";
    }
    EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(fw::QuitRequested());
    ASSERT_EQ(Seam().messages.size(), 1) << Seam().messages.join(QLatin1Char('\n')).toStdString();
    // The single message starts with the carried-over text and a blank line, followed by the
    // cause.
    EXPECT_TRUE(Seam().messages[0].startsWith(DokuControl::ResUebertragenNichtAktuell() + QStringLiteral("\n\n")))
        << Seam().messages[0].toStdString();
    const QString ordner = Neu(QString());
    const QString shell = ShellForm(ordner);
    EXPECT_EQ(Pfade(), (std::map<QString, QString>{{"101", Paar(ordner + "x.pdf", shell + "x.pdf")},
                                                   {"201", Paar(ordner + "a.pdf", shell + "a.pdf")}}));
    EXPECT_EQ(Seam().shown.last(), "document: " + ordner + "x.pdf");
}

TEST_P(DokuControlTest, ArrowKeysAndTypeAheadNeverMoveTheSelection)
{
    for (const char* id : {"101", "102", "103"})
        Speichere({QString::fromLatin1(id), "E1", id[2] == '3' ? 3 : 1, "t", "u", {}, {}, {}, {}});
    Doku().ErstelleListe(QStringLiteral("E1"));
    Waehle(1);
    Liste().setFocus();
    // Arrow keys must not change the chosen row, not even Right.
    for (Qt::Key taste : {Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(&Liste(), taste);
        EXPECT_EQ(Liste().ListIndex(), 1);
    }
    // Type-ahead on the kind name scrolls but never selects.
    QTest::keyClick(&Liste(), Qt::Key_N);
    EXPECT_EQ(Liste().ListIndex(), 1);
    EXPECT_EQ(Liste().SelCount(), 1);
}

TEST_P(DokuControlTest, ColumnWidthsAreRestoredAndStored)
{
    // Closing stores the widths. Then the stored value can be overwritten before a new window
    // reads it.
    auto wiederoeffnen = [this](const char* gespeichert) {
        fenster_->close();
        if (gespeichert)
            Programm().VorEin().SetFensterWert(QStringLiteral("DokuListe"), 1, QString::fromLatin1(gespeichert));
        fenster_.reset();
        fenster_.emplace();
        fenster_->show();
    };
    auto gespeichert = [this] {
        QString wert;
        Programm().VorEin().GetFensterWert(QStringLiteral("DokuListe"), 1, wert);
        return wert;
    };
    // Nothing stored: the width less 15 spread over three columns.
    EXPECT_EQ(Liste().ColumnWidths(), QStringLiteral("200,200,201"));
    Liste().SetColumnWidths(QStringLiteral("100,250,251"));
    wiederoeffnen(nullptr);
    EXPECT_EQ(Liste().ColumnWidths(), QStringLiteral("100,250,251"));
    // A wrong count, a non-number or a percent is ignored. The default widths are shown, and
    // closing stores them in place of the bad value.
    for (const char* falsch : {"100,250", "1,2,3,4", "100,*,251", "30%,250,251"}) {
        SCOPED_TRACE(falsch);
        wiederoeffnen(falsch);
        EXPECT_EQ(Liste().ColumnWidths(), QStringLiteral("200,200,201"));
        fenster_->close();
        EXPECT_EQ(gespeichert(), QStringLiteral("200,200,201"));
    }
}

TEST_P(DokuControlTest, TheLayoutInBothEditions)
{
    EXPECT_EQ(testsupport::PlacedDifferences(Doku().Placed()), QStringList());
    EXPECT_FALSE(Doku().DateiEinfuegen()->isHidden());
    EXPECT_EQ(Liste().ColumnCount(), 3);
    EXPECT_EQ(Liste().Heading(0) + "," + Liste().Heading(1) + "," + Liste().Heading(2), "Type,Title,Text");
    // Tab: the buttons left to right, but Delete before Open; the list is
    // not visited.
    QWidget* naechster = Doku().UrlEinfuegen();
    QStringList folge;
    for (int i = 0; i < 5; ++i) {
        folge << naechster->objectName();
        // Skips widgets without tab focus, which is also how the list stays out of the collected
        // order.
        do
            naechster = naechster->nextInFocusChain();
        while (!(naechster->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(folge, (QStringList{"UrlEinfuegen", "DateiEinfuegen", "NotizEinfuegen", "Loeschen", "Oeffnen"}));

    fenster_.reset();
    // The flag is set only while the window is built and cleared right after. The layout still
    // shows the store edition, so the pane reads the flag when it is created.
    GlobaleDaten::StoreVersion = true;
    fenster_.emplace();
    fenster_->show();
    GlobaleDaten::StoreVersion = false;
    EXPECT_TRUE(Doku().DateiEinfuegen()->isHidden());
    // The store edition hides the file button and moves the other buttons left.
    EXPECT_EQ(Doku().UrlEinfuegen()->x(), 0);
    EXPECT_EQ(Doku().NotizEinfuegen()->x(), 130);
    EXPECT_EQ(Doku().Oeffnen()->x(), 265);
    EXPECT_EQ(Doku().Loeschen()->x(), 360);
    EXPECT_EQ(Doku().InArbeit()->x(), 465);
    EXPECT_EQ(Doku().Loeschen()->y(), 219);
    EXPECT_EQ(Liste().geometry(), QRect(0, 0, 616, 207));
    EXPECT_EQ(testsupport::PlacedDifferences(Doku().Placed()), QStringList());
}

// Each TEST_P of both fixtures is instantiated for both database engines, and IstServer tells them
// apart inside a test.
ZOLVO_BEIDE_DATENBANKEN(DokuControlTest);
ZOLVO_BEIDE_DATENBANKEN(Umzug);

} // namespace
