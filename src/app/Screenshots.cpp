/*
 * Opens program windows one by one in prepared states so each can be saved as a picture. Windows()
 * is a table of named entries. Each entry has an open function that sets up what the window needs
 * (a sample SQLite database in a temporary folder, a dark palette, preset fields, a halted program
 * start) and returns the window, plus an optional end that undoes that setup. Take is driven by
 * "--screenshots FOLDER [WINDOW...]". For each name it opens the entry, waits until the window is
 * exposed, renders it to FOLDER/<name>.png, closes it, runs one event round and then the entry's
 * end. The entries share state through GlobaleDaten (connection, settings pointer, edition,
 * colours) and through file-scope owners that keep temporary folders and objects alive until the
 * end runs.
 */
#include "app/Screenshots.h"

#include "app/About.h"
#include "app/App.h"

#include "categories/KategorienBearbeiten.h"
#include "categories/KategorienContainer.h"
#include "charts/DokumentiertGraph.h"
#include "charts/ErstelltGraph.h"
#include "charts/FreigegebenGraph.h"
#include "charts/GetestetGraph.h"
#include "charts/ImplementiertGraph.h"
#include "date_picker/KalenderPopUp.h"
#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/HilfsroutinenWartung.h"
#include "db/Voreinstellungen.h"
#include "db_admin/ImportDB.h"
#include "db_admin/KopiereDBServer.h"
#include "db_admin/ServerEingabe.h"
#include "db_admin/TabellenKopie.h"
#include "db_admin/WaehleDB.h"
#include "documents/DokuControl.h"
#include "documents/NotizBearbeiten.h"
#include "documents/URLEingabe.h"
#include "editor/ErstellerListe.h"
#include "editor/ProjektBearbeiten.h"
#include "exchange/Export.h"
#include "exchange/Skripte.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "import_dialogs/ImportDialogClipboard.h"
#include "import_dialogs/ImportDialogDatei.h"
#include "import_dialogs/ImportDialogExcel.h"
#include "import_dialogs/ImportDialogNumbers.h"
#include "import_dialogs/ImportDialogXML.h"
#include "main_list/Finden.h"
#include "main_list/Projekte.h"
#include "platform/application/Clock.h"
#include "platform/application/Scripts.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/TextField.h"
#include "platform/database/Database.h"
#include "platform/database/DatabaseError.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "platform/files/WholeFile.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Window.h"
#include "prefs_window/VoreinMenue.h"
#include "printing/DruckCUPS.h"
#include "printing/DruckPDF.h"
#include "ui_common/Fortschritt.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <type_traits>

namespace Screenshots {
namespace {

// Requested only recognises the option as the first argument, while Take finds it anywhere in the
// argument list.
const char* const Option = "--screenshots";

// What a window's save tells when the server went away during it, as the
// user sees it: the window's words, and below them the cause the program
// gives for a connection lost (at the COMMIT, where the work may be stored),
// for a server the program has open. The entry is named Meldung-<name>.
Entry Meldung(const char* name, QString (*text)(), bool waehrendCommit)
{
    // Runs at each open. It puts a PostgreSQL connection object into GlobaleDaten::Datenbank so
    // the cause is worded for a server the program has open; the entry's end resets it.
    const auto zeige = [text, waehrendCommit] {
        fw::ServerParams server;
        server.host = QStringLiteral("db.example.org");
        server.database = QStringLiteral("projects");
        server.user = QStringLiteral("anna");
        GlobaleDaten::Datenbank = std::make_unique<fw::PostgreSQLConnection>(server);
        // The server's own words with code 0. MarkConnectionLost records whether the loss came at
        // the COMMIT, and Debug::Ursache words the cause from that.
        fw::DatabaseError fehler(fw::Engine::PostgreSQL, 0,
                                 QStringLiteral("server closed the connection unexpectedly\n\tThis probably means "
                                                "the server terminated abnormally\n\tbefore or while processing the "
                                                "request."),
                                 QString());
        fehler.MarkConnectionLost(waehrendCommit);
        return fw::ShowMessageBoxWindow(fw::WithCause(text(), Debug::Ursache(fehler)), QStringLiteral("Meldung"));
    };
    // The name is "Meldung-" plus the given name. Meldung("KategorieNichtEingefuegt", …) becomes
    // the entry "Meldung-KategorieNichtEingefuegt" and the file
    // Meldung-KategorieNichtEingefuegt.png.
    return {QStringLiteral("Meldung-") + QLatin1String(name), zeige, [] { GlobaleDaten::Datenbank.reset(); }};
}

// What the copy window tells of a copy that stopped on the error the copy
// threw in words of its own, as the window composes it around them.
QWidget* KopierFehler(const QString& worte)
{
    // An error carrying only the given words; TabellenKopie::MitUrsache turns it into the cause
    // that ResKopierFehler places in its text.
    const fw::DatabaseError fehler(-1, worte);
    return fw::ShowMessageBoxWindow(
        StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(), TabellenKopie::MitUrsache(fehler)),
        QStringLiteral("Meldung"));
}

// Lets the window system show the window and the window draw itself.
void WaitUntilShown(QWidget& window)
{
    // Waits at most five seconds for the window to get a handle and be exposed; after the deadline
    // the window is rendered whatever its state.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !(window.windowHandle() && window.windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // A few more rounds without waiting let paints and layout updates posted after the exposure
    // run before the render.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The dark look for the pictures of dark mode: the program reads dark mode
// from the palette, and its own dark looks follow the override.
void DunklerModus(bool an)
{
    // Static, so it is captured on the first call, before that call changes anything; every later
    // switch back restores that first palette.
    static QPalette hell = QApplication::palette();
    if (!an) {
        QApplication::setPalette(hell);
        fw::DesktopForTests::darkMode = -1;
        return;
    }
    // Starts from a default QPalette and sets only these roles. The disabled text colours are set
    // separately so greyed controls stay distinct on the dark ground.
    QPalette dunkel;
    dunkel.setColor(QPalette::Window, QColor(45, 45, 45));
    dunkel.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dunkel.setColor(QPalette::Base, QColor(30, 30, 30));
    dunkel.setColor(QPalette::AlternateBase, QColor(52, 52, 52));
    dunkel.setColor(QPalette::Text, QColor(230, 230, 230));
    dunkel.setColor(QPalette::Button, QColor(60, 60, 60));
    dunkel.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dunkel.setColor(QPalette::Highlight, QColor(42, 90, 170));
    dunkel.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    dunkel.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    dunkel.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    dunkel.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    QApplication::setPalette(dunkel);
    // The override that the program's own dark looks follow; the light branch puts it back to -1.
    fw::DesktopForTests::darkMode = 1;
}

// The date picker as a date field's calendar button opens it, on Christmas
// Eve 2024 in the date format dd.mm.yyyy.
QWidget* Kalender(bool dunkel)
{
    DunklerModus(dunkel);
    // The date-format source is overridden while the picture is taken; KalenderEnde removes the
    // override by passing an empty function.
    ZeitUtils::SetDatumFormatQuelle([] { return std::optional<int>(0); });
    auto* picker = new KalenderPopUp;
    picker->DeleteWhenClosed();
    // The picker takes its date from this field's text, as from a date field whose calendar button
    // the user clicked.
    QLineEdit feld(QStringLiteral("24.12.2024"));
    picker->SetzeDatum(&feld, 400, 300);
    picker->show();
    return picker;
}

void KalenderEnde()
{
    // An empty function removes the date-format override set in Kalender.
    ZeitUtils::SetDatumFormatQuelle({});
    DunklerModus(false);
}

// The URL dialog as the user fills it in.
QWidget* URLDialog(bool dunkel)
{
    DunklerModus(dunkel);
    auto* dialog = new URLEingabe;
    dialog->DeleteWhenClosed();
    dialog->URL()->setText(QStringLiteral("https://www.example.com/manual/index.html"));
    dialog->Text()->setText(QStringLiteral("The manual of the release"));
    dialog->show();
    return dialog;
}

// The note editor with a note of two styled lines; the shared colours as the
// start-up sets them (the text area's dark look is light grey).
QWidget* Notiz(bool dunkel)
{
    DunklerModus(dunkel);
    GlobaleDaten::Weiss = QColor(255, 255, 255);
    GlobaleDaten::HellGrau = QColor(200, 200, 200);
    auto* editor = new NotizBearbeiten;
    editor->DeleteWhenClosed();
    // Title, empty plain text and an RTF body with a one-entry colour table, a bold run and a
    // coloured line, so both kinds of styling show in the picture.
    editor->SetWerte(QStringLiteral("Steps to reproduce"), QString(),
                     QStringLiteral(R"({\rtf1{\colortbl;\red200\green0\blue0;})"
                                    R"(Open the list, then \b sort by title\b0 .\par )"
                                    R"(\cf1 The entry editor shows the wrong entry.\cf0})"));
    editor->show();
    return editor;
}

// The documents pane alone in a window at its design size, with a row of
// each kind; in the store edition without the file button.
class DokuFenster : public fw::Window {
public:
    // Build lays the controls of Layout out into ui_, so Doku() has its pane as soon as the
    // constructor returns.
    DokuFenster() { Build(Layout, ui_); }
    DokuControl& Doku() { return *ui_.Dokumente; }

private:
    struct Ui {
        DokuControl* Dokumente = nullptr;
    };
    // The pane fills the whole 616 by 247 window and is locked on all sides with fw::LockAll.
    static inline const fw::WindowLayout<Ui> Layout{
        .key = "DokuControl",
        .frame = fw::Frame::PlainBox,
        .size = {616, 247},
        .controls = {{&Ui::Dokumente, "Dokumente", 0, 0, 616, 247, fw::LockAll}},
    };
    Ui ui_;
};

QWidget* Dokumente(bool store)
{
    // The edition is swapped only while the window is built, and the previous value is back before
    // return. The pane must therefore read it during construction, which is where it leaves out
    // the file button.
    const bool edition = GlobaleDaten::StoreVersion;
    GlobaleDaten::StoreVersion = store;
    auto* fenster = new DokuFenster;
    fenster->DeleteWhenClosed();
    fw::ListBox* liste = fenster->Doku().HauptListe();
    liste->AddRow(
        {QStringLiteral("URL"), QStringLiteral("www.example.com"), QStringLiteral("The manual of the release")});
    liste->AddRow({QStringLiteral("File"), QStringLiteral("Crash report.txt"),
                   QStringLiteral("/home/user/Documents/Crash report.txt")});
    liste->AddRow({QStringLiteral("Notice"), QStringLiteral("Steps to reproduce"),
                   QStringLiteral("Open the list, then sort by title.")});
    fenster->show();
    GlobaleDaten::StoreVersion = edition;
    return fenster;
}

// End for the entries that only switched the palette.
void HellerModus()
{
    DunklerModus(false);
}

// A database made by the program's own creation code, with its initial
// category tree and a settings object, in a folder of its own for as long as
// the window is shown.
std::unique_ptr<QTemporaryDir> g_beispielOrdner;
// Owned here, while GlobaleDaten::VorEin points into it, so BeispieldatenbankEnde clears that
// pointer before destroying the object.
std::unique_ptr<Voreinstellungen> g_beispielEinstellungen;

// On any failure it returns with GlobaleDaten::Datenbank and VorEin unchanged, which
// BeispielEintraege tests before it inserts anything.
void Beispieldatenbank()
{
    g_beispielOrdner = std::make_unique<QTemporaryDir>();
    const QString datei = g_beispielOrdner->filePath(QStringLiteral("Projects.rsd"));
    auto datenbank = std::make_unique<fw::SQLiteConnection>(datei);
    // CreateDatabaseFile makes the file and Connect then opens it; both must succeed before the
    // connection becomes the program's.
    if (!fw::SQLiteConnection::CreateDatabaseFile(datei) || !datenbank->Connect())
        return;
    GlobaleDaten::Datenbank = std::move(datenbank);
    // The type and the schema call both get 3, and the two must agree.
    GlobaleDaten::DatenbankTyp = 3;
    DBSchema::DBAnlegen(*GlobaleDaten::Datenbank, 3);
    // Built with the OhnePrefDatei tag, so the settings take no preference file of their own.
    g_beispielEinstellungen = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
    GlobaleDaten::VorEin = g_beispielEinstellungen.get();
}

// The order follows ownership: VorEin is cleared before its object goes, and the connection is
// closed before the folder holding its file is removed.
void BeispieldatenbankEnde()
{
    GlobaleDaten::VorEin = nullptr;
    g_beispielEinstellungen.reset();
    GlobaleDaten::Datenbank.reset();
    GlobaleDaten::DatenbankTyp = 0;
    g_beispielOrdner.reset();
}

// The sample database with entries over the last two years, their dates set
// one after the other in steps of a few days, for the charts.
void BeispielEintraege()
{
    Beispieldatenbank();
    // Without a database no entries are made, and the chart opens on whatever is there.
    if (!GlobaleDaten::Datenbank)
        return;
    const QDateTime keinDatum = Hilfsroutinen::GetDatumUngueltig();
    // Relative to the clock, so the pictures always cover the recent two years.
    const QDateTime anfang = fw::Now().addYears(-2).addMonths(-1);
    // One transaction for all 240 inserts, committed after the loop.
    fw::Transaction transaktion(*GlobaleDaten::Datenbank);
    for (int i = 0; i < 240; ++i) {
        // Busier months and quieter ones, so that the bars differ.
        const QDateTime erstellt = anfang.addDays(i * 3 + (i % 7) * (i % 5));
        DBInterface::NeuesProjekt p;
        p.id = QStringLiteral("S%1").arg(i);
        // Kinds alternate 1, 2, 1, 2 …
        p.art = 1 + i % 2;
        // Created, then four later dates, each left empty for some of the entries. The second is
        // empty when i % 3 is 0, the third when i % 5 is 0, the fourth when i % 4 is 0 and the
        // fifth when i % 6 is 0; i = 0 has none of them.
        p.daten = {fw::Connection::DateTimeText(erstellt),
                   fw::Connection::DateTimeText(i % 3 ? erstellt.addDays(10 + i % 20) : keinDatum),
                   fw::Connection::DateTimeText(i % 5 ? erstellt.addDays(30 + i % 15) : keinDatum),
                   fw::Connection::DateTimeText(i % 4 ? erstellt.addDays(20 + i % 25) : keinDatum),
                   fw::Connection::DateTimeText(i % 6 ? erstellt.addDays(40 + i % 30) : keinDatum)};
        p.titel = QStringLiteral("Sample entry %1").arg(i);
        DBInterface::DBInsProjekt(p);
    }
    transaktion.Commit();
}

// A chart window on the sample entries, computed as the Graphic menu shows it.
template <class Graph> QWidget* Diagramm()
{
    // The chart is a single instance; Aktualisiere makes it compute from the sample entries just
    // written.
    BeispielEintraege();
    Graph& fenster = Graph::Instance();
    fenster.show();
    fenster.Aktualisiere();
    return &fenster;
}

// The preferences window on the sample database, showing one of its pages.
QWidget* VoreinMenueSeite(int seite)
{
    Beispieldatenbank();
    VoreinMenue& fenster = VoreinMenue::Instance();
    // Index 0, 1 or 2, as the VoreinMenue, -Synchronisation and -Kategorien entries pass it.
    fenster.VoreinTab()->setCurrentIndex(seite);
    fenster.show();
    return &fenster;
}

// The entry editor on the sample database with two creators and one entry
// with a document of each kind, in insert or change mode; the change can show
// the documents page.
QWidget* Editor(bool aendern, bool dunkel, bool dokumentSeite = false)
{
    DunklerModus(dunkel);
    GlobaleDaten::Weiss = QColor(255, 255, 255);
    GlobaleDaten::HellRot = QColor(255, 220, 200);
    GlobaleDaten::DunkelRot = QColor(148, 17, 0);
    GlobaleDaten::HellGrau = QColor(200, 200, 200);
    GlobaleDaten::Schwarz = QColor(0, 0, 0);
    Beispieldatenbank();
    const QDateTime keinDatum = Hilfsroutinen::GetDatumUngueltig();
    // Two creators with IDs 1001 and 1002, neither with a date; the entry below names 1002 as its
    // creator.
    for (const auto& [id, name] : {std::pair{"1001", "Anna"}, std::pair{"1002", "Bert"}})
        DBInterface::DBInsErsteller({QString::fromLatin1(id), QString::fromLatin1(name), keinDatum, keinDatum});
    DBInterface::NeuesProjekt eintrag;
    eintrag.id = QStringLiteral("2001");
    eintrag.art = 2;
    eintrag.ersteller = QStringLiteral("1002");
    const QString kein = fw::Connection::DateTimeText(keinDatum);
    // Only the first two of the five dates are set; the other three hold the invalid-date text.
    eintrag.daten = {fw::Connection::DateTimeText(QDateTime(QDate(2024, 12, 2), QTime(0, 0))),
                     fw::Connection::DateTimeText(QDateTime(QDate(2024, 12, 9), QTime(0, 0))), kein, kein, kein};
    eintrag.geaendert = kein;
    eintrag.eingearbeitet = kein;
    eintrag.titel = QStringLiteral("Export of the monthly report");
    eintrag.textfeld = QStringLiteral("The report should also be written as a PDF file.");
    eintrag.textStyled =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}{\\colortbl;\\red0\\green0\\blue0;"
                       "\\red200\\green0\\blue0;}\\f0\\fs26 The report should also be written as a "
                       "\\b PDF\\b0  file, \\i with\\i0  \\cf2 the company's letterhead\\cf0 .}");
    DBInterface::DBInsProjekt(eintrag);
    // The first document has a URL. The second has a file path, given both absolute and
    // shell-escaped with a backslash before the space. The third has text only.
    const struct {
        const char *id, *titel, *text, *url, *pfad, *shell;
        int art;
    } dokumente[] = {
        {"3001", "www.example.com", "The layout of the monthly report", "https://www.example.com/report", "", "", 1},
        {"3002", "Report 2024-11.pdf", "/home/user/Documents/Report 2024-11.pdf", "",
         "/home/user/Documents/Report 2024-11.pdf", "/home/user/Documents/Report\\ 2024-11.pdf", 2},
        {"3003", "Letterhead", "Take the letterhead of the sales department.", "", "", "", 3},
    };
    for (const auto& d : dokumente) {
        DBInterface::NeuesDokument dokument;
        dokument.id = QString::fromLatin1(d.id);
        dokument.motherID = QStringLiteral("2001");
        dokument.art = d.art;
        dokument.titel = QString::fromLatin1(d.titel);
        dokument.textfeld = QString::fromLatin1(d.text);
        dokument.url = QString::fromLatin1(d.url);
        dokument.dateiPfadAbs = QString::fromLatin1(d.pfad);
        dokument.dateiPfadShell = QString::fromLatin1(d.shell);
        DBInterface::DBInsDoku(dokument);
    }
    // Change mode opens entry 2001; insert mode opens an empty editor with seven zero arguments.
    if (aendern)
        ProjektBearbeiten::Aendern(QStringLiteral("2001"), 0);
    else
        ProjektBearbeiten::Einfuegen({0, 0, 0, 0, 0, 0, 0});
    // Either call leaves the editor open, and IfOpen fetches it.
    ProjektBearbeiten* editor = ProjektBearbeiten::IfOpen();
    // Page 1 of the main panel is the documents page.
    if (dokumentSeite)
        editor->HauptPanel()->setCurrentIndex(1);
    return editor;
}

void EditorEnde()
{
    // Deferred deletions run first, so the editor that Take closed is destroyed before the
    // database under it goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    BeispieldatenbankEnde();
    DunklerModus(false);
}

// A few entries for the main window's pictures, of the initial categories
// and creators.
void HauptfensterEintraege()
{
    // The level-1 categories under "Top", which the schema creation wrote.
    fw::RowSet kategorien = DBInterface::DBSelKategorienLevelMother(1, QStringLiteral("Top"));
    fw::RowSet ersteller = DBInterface::DBSelErsteller();
    const char* titel[] = {"Print preview shows the wrong page", "Export to HTML keeps the filter",
                           "Crash when the printer is offline",  "Sort the list by the release date",
                           "Dark mode for the chart windows",    "Copy an entry with its documents",
                           "Find next starts at the top again",  "Import of a delimited text file"};
    const QDateTime kein = Hilfsroutinen::GetDatumUngueltig();
    for (int i = 0; i < 8; ++i) {
        DBInterface::NeuesProjekt p;
        // Entry i is created in month 1 + i on day 3 + 2i, at nine o'clock; i = 7 gives month 8,
        // day 17.
        const QDateTime erstellt(QDate(2024, 1 + i, 3 + 2 * i), QTime(9, 0));
        p.id = QString::number(100 + i);
        p.art = 1 + i % 2;
        kategorien.MoveFirst();
        // Steps to category number i mod count; with 3 categories, i = 4 takes the second. max(1,
        // …) keeps the modulo off zero when there are none, and IsEOF then leaves the category
        // empty.
        for (int k = 0; k < i % std::max(1, kategorien.RecordCount()); ++k)
            kategorien.MoveNext();
        p.kategorien[0] = kategorien.IsEOF() ? QString() : kategorien.Text(QStringLiteral("Nummer"));
        ersteller.MoveFirst();
        // Every entry takes the first creator, or none when the table is empty.
        p.ersteller = ersteller.IsEOF() ? QString() : ersteller.Text(QStringLiteral("ID"));
        // The second date is set when i % 3 ≠ 0, the third when i % 3 = 2 and the fourth when i %
        // 4 = 2; the fifth is never set. i = 2 has all three of these.
        p.daten = {
            fw::Connection::DateTimeText(erstellt), fw::Connection::DateTimeText(i % 3 ? erstellt.addDays(5) : kein),
            fw::Connection::DateTimeText(i % 3 == 2 ? erstellt.addDays(8) : kein),
            fw::Connection::DateTimeText(i % 4 == 2 ? erstellt.addDays(9) : kein), fw::Connection::DateTimeText(kein)};
        p.geaendert = fw::Connection::DateTimeText(erstellt);
        p.eingearbeitet = fw::Connection::DateTimeText(kein);
        p.titel = QString::fromUtf8(titel[i]);
        p.textfeld = QStringLiteral("Steps to reproduce, expected and actual result.");
        DBInterface::DBInsProjekt(p);
    }
}

// The main window on the sample database, with its content at the given
// size; closing the picture's window is no quit.
QWidget* Hauptfenster(const QSize& inhalt = QSize())
{
    // HauptfensterEnde sets this back to true.
    GlobaleDaten::AutoBeenden = false;
    Beispieldatenbank();
    HauptfensterEintraege();
    Projekte& fenster = Projekte::Instance();
    if (inhalt.isValid())
        fenster.resize(inhalt + fenster.size() - fenster.Content()->size());
    return &fenster;
}

void HauptfensterEnde()
{
    BeispieldatenbankEnde();
    GlobaleDaten::AutoBeenden = true;
}

// A few rows to import over the main list: valid ones and one whose type
// and date are marked.
std::vector<QStringList> ImportZeilen()
{
    fw::RowSet ersteller = DBInterface::DBSelErsteller();
    const QString name = ersteller.IsEOF() ? QString() : ersteller.Text(QStringLiteral("Name"));
    const auto zeile = [&](const char* art, const char* datum, const char* titel) {
        // Fourteen columns; only kind (5), creator name (6), date (7), title (12) and text (13)
        // are filled, and the rest stay empty strings.
        QStringList z(14);
        z[5] = QString::fromLatin1(art);
        z[6] = name;
        z[7] = QString::fromLatin1(datum);
        z[12] = QString::fromLatin1(titel);
        z[13] = QStringLiteral("Found in the release notes.");
        return z;
    };
    // The third row's date names a day that does not exist, so the dialog has a date to mark.
    return {zeile("Error", "", "Page numbers missing in the PDF"), zeile("Function", "", "Import from a spreadsheet"),
            zeile("Question", "31.02.2024", "Date of the last sync"), zeile("Error", "", "List keeps the old filter")};
}

// The clipboard import over the main list, with those rows copied.
QWidget* ImportClipboard()
{
    Hauptfenster();
    QString text;
    for (const QStringList& zeile : ImportZeilen())
        text += zeile.join(QLatin1Char('\t')) + QLatin1Char('\n');
    fw::Seam().SetClipboardText(text);
    auto* dialog = new ImportDialogClipboard;
    dialog->DeleteWhenClosed();
    dialog->SetzeProjekte(*Projekte::Instance().Hauptliste());
    dialog->show();
    return dialog;
}

void ImportClipboardEnde()
{
    // Closes the main window, then lets its close be handled before HauptfensterEnde removes the
    // database under it.
    if (Projekte* fenster = Projekte::IfOpen())
        fenster->close();
    QCoreApplication::processEvents();
    HauptfensterEnde();
}

// The text-file and XML imports over the main list, reading back the list
// export of its first rows.
std::unique_ptr<QTemporaryDir> g_importOrdner;

template <class Dialog>
QWidget* DateiImport(const char* name,
                     void (*schreibe)(QIODevice&, const Export::Auszug&, const std::function<void()>&))
{
    Hauptfenster();
    fw::ListBox& liste = *Projekte::Instance().Hauptliste();
    // The list's export extract is cut to its first 8 rows, in both the rows and the row index,
    // which must stay the same length.
    Export::Auszug auszug = Export::Lese(liste, 2);
    const std::size_t zeilen = std::min<std::size_t>(auszug.zeilen.size(), 8);
    auszug.zeilen.resize(zeilen);
    auszug.zeilenIndex.resize(zeilen);
    g_importOrdner = std::make_unique<QTemporaryDir>();
    const QString pfad = g_importOrdner->filePath(QString::fromLatin1(name));
    // Written through the program's own export writer, so the dialog reads back the program's own
    // format; the progress callback is empty.
    Export::SchreibeDatei(pfad, [&](QIODevice& datei) { schreibe(datei, auszug, {}); });
    auto* dialog = new Dialog;
    dialog->DeleteWhenClosed();
    dialog->SetzeProjekte(liste);
    // Only the text-file dialog has a separator choice; if constexpr keeps the call out of the XML
    // instantiation.
    if constexpr (std::is_same_v<Dialog, ImportDialogDatei>)
        dialog->ImportTrenn()->SetListIndex(2);
    // The path is handed over directly, so no file chooser opens.
    dialog->WaehleDatei(pfad);
    dialog->show();
    return dialog;
}

// A small spreadsheet for the spreadsheet import dialogs, answered without
// Calc: the rows of the sheet, column A first.
class BeispielTabelle : public fw::ScriptHost {
public:
    explicit BeispielTabelle(std::vector<QStringList> zeilen) : zeilen_(std::move(zeilen)) {}
    bool CanRun() override { return true; }
    QString Run(const QString& script, const fw::ScriptParameters& parameter) override
    {
        if (script == QLatin1String("LeseExcelWert")) {
            const QString name = std::get<QString>(parameter.at(0));
            // A cell name is a letter plus a row number, both turned to zero-based indexes; "B3"
            // gives column 1, row 2, and a cell outside the rows answers empty.
            const int spalte = name.at(0).unicode() - 'A';
            const int zeile = name.mid(1).toInt() - 1;
            if (zeile >= 0 && zeile < int(zeilen_.size()) && spalte < zeilen_[std::size_t(zeile)].size())
                return zeilen_[std::size_t(zeile)].at(spalte);
            return QString();
        }
        if (script == QLatin1String("LeseZeileNumbers")) {
            // Rows count from 1. Empty cells become "missing value" and cells are joined by ", ",
            // so {"Error", ""} becomes "Error, missing value".
            const qint64 r = std::get<qint64>(parameter.at(0));
            if (r < 1 || r > qint64(zeilen_.size()))
                return QString();
            QStringList zellen = zeilen_[std::size_t(r - 1)];
            for (QString& z : zellen)
                if (z.isEmpty())
                    z = QStringLiteral("missing value");
            return zellen.join(QStringLiteral(", "));
        }
        // Any other script answers empty.
        return QString();
    }

private:
    std::vector<QStringList> zeilen_;
};

// A spreadsheet import dialog over the main list, the rows in its sheet.
template <class Dialog> QWidget* ImportTabelle(Skripte::Seite seite)
{
    Hauptfenster();
    // The colour start-up sets, of the Numbers dialog's hint.
    GlobaleDaten::Rot = QColor(200, 0, 0);
    // The sample host replaces the script host, so no spreadsheet program runs; ImportTabelleEnde
    // sets the host back to null.
    fw::SetScripts(std::make_unique<BeispielTabelle>(ImportZeilen()));
    // Any file that exists: the sample host reads nothing from it.
    Skripte::SetzeDatei(seite, QCoreApplication::applicationFilePath());
    auto* dialog = new Dialog;
    dialog->DeleteWhenClosed();
    dialog->SetzeProjekte(*Projekte::Instance().Hauptliste());
    dialog->show();
    return dialog;
}

void DateiImportEnde()
{
    ImportClipboardEnde();
    g_importOrdner.reset();
}

// The script host and both file choices are undone before the main window and its database.
void ImportTabelleEnde()
{
    fw::SetScripts(nullptr);
    Skripte::SetzeDatei(Skripte::Seite::Excel, QString());
    Skripte::SetzeDatei(Skripte::Seite::Numbers, QString());
    ImportClipboardEnde();
}

// A dialog made anew for each use, shown without its modal run; it ends
// when the run closes it.
template <class Dialog> QWidget* Neu()
{
    // Deleted once closed, so the close after the render ends it.
    auto* dialog = new Dialog;
    dialog->DeleteWhenClosed();
    dialog->show();
    return dialog;
}

// The program's own start on a fresh HOME, as far as the choose-database
// window that a first start offers: the window is shown there without its
// modal run, and the start-up is left at that point.
struct StartAngehalten {};
std::unique_ptr<QTemporaryDir> g_startHome;
QByteArray g_altHome;
// Kept beyond ProgrammStart because the halted start's objects must live while the picture is
// taken; ProgrammStartEnde destroys it.
std::unique_ptr<app> g_start;

QWidget* ProgrammStart()
{
    // HOME points at an empty temporary folder, so the start finds nothing of an earlier run. The
    // old value is kept for ProgrammStartEnde.
    g_startHome = std::make_unique<QTemporaryDir>();
    g_altHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(g_startHome->path()));
    QWidget* fenster = nullptr;
    // The hook shows the window and then throws, which leaves Starte at exactly that point. The
    // lambda holds the local fenster by reference, which is used only while Starte runs below.
    app::WaehleDBFenster = [&fenster]() -> bool {
        fenster = Neu<WaehleDB>();
        throw StartAngehalten{};
    };
    g_start = std::make_unique<app>();
    // Only StartAngehalten is caught; any other exception from the start reaches the caller.
    try {
        g_start->Starte();
    } catch (const StartAngehalten&) {
    }
    return fenster;
}

void ProgrammStartEnde()
{
    // The start's own window closer, called only if the start set one.
    if (app::StartFenster.schliessen)
        app::StartFenster.schliessen();
    // The app goes before its hooks and the shared data are reset, and HOME is put back before its
    // temporary folder is removed.
    g_start.reset();
    app::HooksZuruecksetzen();
    GlobaleDaten::Zuruecksetzen();
    qputenv("HOME", g_altHome);
    g_startHome.reset();
}

} // namespace

const std::vector<Entry>& Windows()
{
    // Built on the first call and kept. With no names given, Take runs every entry in this order.
    static const std::vector<Entry> windows{
        {QStringLiteral("Fortschritt"),
         [] {
             Fortschritt& fortschritt = Fortschritt::Instance();
             // The single progress window, started with the reorganisation text at 0.
             fortschritt.SetzeStart(Hilfsroutinen::ResReorgFortschritt(), 0);
             return static_cast<QWidget*>(&fortschritt);
         }},
        {QStringLiteral("KalenderPopUp"), [] { return Kalender(false); }, KalenderEnde},
        {QStringLiteral("KalenderPopUp-Dunkel"), [] { return Kalender(true); }, KalenderEnde},
        {QStringLiteral("KategorienBearbeiten"),
         [] {
             Beispieldatenbank();
             KategorienBearbeiten& fenster = KategorienBearbeiten::Instance();
             fenster.show();
             return static_cast<QWidget*>(&fenster);
         },
         BeispieldatenbankEnde},
        {QStringLiteral("VoreinMenue"), [] { return VoreinMenueSeite(0); }, BeispieldatenbankEnde},
        {QStringLiteral("VoreinMenue-Synchronisation"), [] { return VoreinMenueSeite(1); }, BeispieldatenbankEnde},
        {QStringLiteral("VoreinMenue-Kategorien"), [] { return VoreinMenueSeite(2); }, BeispieldatenbankEnde},
        {QStringLiteral("VoreinMenue-Store"),
         [] {
             // The edition is store only for this page; the end sets it to false.
             GlobaleDaten::StoreVersion = true;
             return VoreinMenueSeite(0);
         },
         [] {
             GlobaleDaten::StoreVersion = false;
             BeispieldatenbankEnde();
         }},
        {QStringLiteral("WaehleDB"), [] { return Neu<WaehleDB>(); }},
        {QStringLiteral("WaehleDB-Programmstart"), ProgrammStart, ProgrammStartEnde},
        {QStringLiteral("ServerEingabe"), [] { return Neu<ServerEingabe>(); }},
        {QStringLiteral("ErstelltGraph"), [] { return Diagramm<ErstelltGraph>(); }, BeispieldatenbankEnde},
        {QStringLiteral("ImplementiertGraph"), [] { return Diagramm<ImplementiertGraph>(); }, BeispieldatenbankEnde},
        {QStringLiteral("GetestetGraph"), [] { return Diagramm<GetestetGraph>(); }, BeispieldatenbankEnde},
        {QStringLiteral("DokumentiertGraph"), [] { return Diagramm<DokumentiertGraph>(); }, BeispieldatenbankEnde},
        {QStringLiteral("FreigegebenGraph"), [] { return Diagramm<FreigegebenGraph>(); }, BeispieldatenbankEnde},
        {QStringLiteral("DruckCUPS"),
         [] {
             Beispieldatenbank();
             return Neu<DruckCUPS>();
         },
         BeispieldatenbankEnde},
        {QStringLiteral("DruckPDF"),
         [] {
             Beispieldatenbank();
             return Neu<DruckPDF>();
         },
         BeispieldatenbankEnde},
        {QStringLiteral("KopiereDBServer"),
         [] {
             // Needs no database and no end.
             KopiereDBServer& fenster = KopiereDBServer::Instance();
             fenster.show();
             return static_cast<QWidget*>(&fenster);
         }},
        {QStringLiteral("URLEingabe"), [] { return URLDialog(false); }, HellerModus},
        {QStringLiteral("URLEingabe-Dunkel"), [] { return URLDialog(true); }, HellerModus},
        {QStringLiteral("NotizBearbeiten"), [] { return Notiz(false); }, HellerModus},
        {QStringLiteral("NotizBearbeiten-Dunkel"), [] { return Notiz(true); }, HellerModus},
        {QStringLiteral("DokuControl"), [] { return Dokumente(false); }},
        {QStringLiteral("DokuControl-Store"), [] { return Dokumente(true); }},
        {QStringLiteral("ErstellerListe"),
         [] {
             Beispieldatenbank();
             ErstellerListe& fenster = ErstellerListe::Instance();
             fenster.show();
             return static_cast<QWidget*>(&fenster);
         },
         BeispieldatenbankEnde},
        {QStringLiteral("ProjektBearbeiten-Einfuegen"), [] { return Editor(false, false); }, EditorEnde},
        {QStringLiteral("ProjektBearbeiten-Einfuegen-Dunkel"), [] { return Editor(false, true); }, EditorEnde},
        {QStringLiteral("ProjektBearbeiten-Aendern"), [] { return Editor(true, false); }, EditorEnde},
        {QStringLiteral("ProjektBearbeiten-Aendern-Dunkel"), [] { return Editor(true, true); }, EditorEnde},
        {QStringLiteral("ProjektBearbeiten-Dokumente"), [] { return Editor(true, false, true); }, EditorEnde},
        {QStringLiteral("ProjektBearbeiten-Dokumente-Dunkel"), [] { return Editor(true, true, true); }, EditorEnde},
        {QStringLiteral("About"),
         [] {
             // Two looks of one box: the start look, set after the box is shown, and the look when
             // called, set before.
             About& box = About::Instance();
             box.show();
             box.SetzeStart();
             return static_cast<QWidget*>(&box);
         }},
        {QStringLiteral("About-Aufruf"),
         [] {
             About& box = About::Instance();
             box.SetzeAufruf();
             box.show();
             return static_cast<QWidget*>(&box);
         }},
        {QStringLiteral("Projekte"), [] { return Hauptfenster(); }, HauptfensterEnde},
        {QStringLiteral("Projekte-Gross"), [] { return Hauptfenster(QSize(1200, 700)); }, HauptfensterEnde, false},
        {QStringLiteral("Projekte-Dunkel"),
         [] {
             DunklerModus(true);
             return Hauptfenster();
         },
         [] {
             DunklerModus(false);
             HauptfensterEnde();
         }},
        {QStringLiteral("Projekte-NichtAktuell"),
         [] {
             // A refill that broke off (here the database gone from under
             // it): the list keeps the rows it showed, and the window offers
             // Update with its hint.
             QWidget* fenster = Hauptfenster();
             // With the connection closed, the refill throws a DatabaseError part way through. The
             // error is caught here, and the connection is reopened before the window is rendered
             // and before HauptfensterEnde runs.
             GlobaleDaten::Datenbank->Close();
             try {
                 Projekte::Instance().Aktualisiere();
             } catch (const fw::DatabaseError&) {
             }
             GlobaleDaten::Datenbank->Connect();
             return fenster;
         },
         HauptfensterEnde},
        {QStringLiteral("Projekte-Filter"),
         [] {
             QWidget* fenster = Hauptfenster();
             Projekte& p = Projekte::Instance();
             // Index 1 on the kind and implemented choices, plus a filter text, so all three
             // filters show as set.
             p.Art()->SetListIndex(1);
             p.Implementiert()->SetListIndex(1);
             p.Filter()->setText(QStringLiteral("printer"));
             return fenster;
         },
         HauptfensterEnde},
        {QStringLiteral("ClipboardImport"), ImportClipboard, ImportClipboardEnde},
        {QStringLiteral("DateiImport"),
         [] { return DateiImport<ImportDialogDatei>("Projects.txt", Export::SchreibeText); }, DateiImportEnde},
        {QStringLiteral("XMLImport"), [] { return DateiImport<ImportDialogXML>("Projects.xml", Export::SchreibeXML); },
         DateiImportEnde},
        {QStringLiteral("ExcelImport"), [] { return ImportTabelle<ImportDialogExcel>(Skripte::Seite::Excel); },
         ImportTabelleEnde},
        {QStringLiteral("NumbersImport"), [] { return ImportTabelle<ImportDialogNumbers>(Skripte::Seite::Numbers); },
         ImportTabelleEnde},
        Meldung("KategorieNichtEingefuegt", &KategorienContainer::ResKategorieNichtEingefuegt, false),
        Meldung("KategorieVielleichtEingefuegt", &KategorienContainer::ResKategorieVielleichtEingefuegt, true),
        Meldung("KategorieVielleichtGeloescht", &KategorienContainer::ResKategorieVielleichtGeloescht, true),
        Meldung("KategorienNichtAktuell", &KategorienContainer::ResKategorienNichtAktuell, false),
        Meldung("ErstellerNichtGespeichert", &ErstellerListe::ResErstellerNichtGespeichert, false),
        Meldung("ErstellerVielleichtGespeichert", &ErstellerListe::ResErstellerVielleichtGespeichert, true),
        Meldung("EinstellungenNichtGespeichert", &VoreinMenue::ResEinstellungenNichtGespeichert, false),
        Meldung("EinstellungenVielleichtGespeichert", &VoreinMenue::ResEinstellungenVielleichtGespeichert, true),
        Meldung("UebertragenNichtAktuell", &DokuControl::ResUebertragenNichtAktuell, false),
        {QStringLiteral("Meldung-DBBelegt"),
         [] {
             // The path goes into the text through ErsetzeText.
             return fw::ShowMessageBoxWindow(
                 StringUtils::ErsetzeText(Debug::ResDBBelegt(), QStringLiteral("/home/anna/Documents/Projects.rsd")),
                 QStringLiteral("Meldung"));
         }},
        {QStringLiteral("Meldung-ZielInGebrauch"),
         [] {
             return fw::ShowMessageBoxWindow(
                 StringUtils::ErsetzeText(Export::ResZielInGebrauch(),
                                          QStringLiteral("/home/anna/Documents/Projects copy.rsd")),
                 QStringLiteral("Meldung"));
         }},
        {QStringLiteral("Meldung-ZaehlerFehler"),
         [] {
             // What SQLite says of a file whose disk is full.
             const fw::DatabaseError fehler(fw::Engine::SQLite, 13, QStringLiteral("database or disk is full"),
                                            QString());
             return fw::ShowMessageBoxWindow(fw::WithCause(Export::ResZaehlerFehler(), fw::Cause(fehler)),
                                             QStringLiteral("Meldung"));
         }},
        {QStringLiteral("Meldung-KopieOhneSpeicher"), [] { return KopierFehler(TabellenKopie::ResKeinSpeicher()); }},
        {QStringLiteral("Meldung-KopieOhneRaum"),
         [] {
             // What SQLite says of a temporary folder whose disk is full.
             const fw::DatabaseError voll(fw::Engine::SQLite, 13, QStringLiteral("database or disk is full"),
                                          QString());
             return KopierFehler(StringUtils::ErsetzeText(TabellenKopie::ResKeinPlatzFuerAbzug(),
                                                          QStringLiteral("/tmp"), TabellenKopie::MitUrsache(voll)));
         }},
        {QStringLiteral("Meldung-KopieAbzugUnlesbar"),
         [] {
             // The disk failed as the copy aside was read back (EIO).
             return KopierFehler(StringUtils::ErsetzeText(TabellenKopie::ResAbzugUnlesbar(), QStringLiteral("/tmp"),
                                                          fw::SystemWords(EIO)));
         }},
        {QStringLiteral("Meldung-KopieDateiInArbeit"),
         [] {
             // Another program saved to the file during every pass of the
             // copy aside; the copy window says what became of the work.
             return KopierFehler(StringUtils::ErsetzeText(
                 ImportDB::ResDateiInArbeit(), QStringLiteral("/home/anna/Documents/Projects.rsd"), QString()));
         }},
        {QStringLiteral("Meldung-KopieOhneTempOrdner"),
         [] {
             // TMPDIR names a folder that is not there, and none of the
             // folders taken in its place may be written.
             return KopierFehler(StringUtils::ErsetzeText(TabellenKopie::ResKeinAbzugsOrdner(),
                                                          QStringLiteral("/home/anna/tmp"), fw::SystemWords(ENOENT)));
         }},
        {QStringLiteral("Finden"),
         [] {
             // The list the dialog offers the columns of; it lives as long
             // as the program.
             static fw::ListBox* liste = [] {
                 // Created once and never deleted, with the main list's column count and its
                 // headings split at tabs.
                 auto* l = new fw::ListBox;
                 l->SetColumnCount(Projekte::Spalten);
                 l->SetHeadings(Projekte::ResHauptliste().split(QLatin1Char('\t')));
                 return l;
             }();
             auto* dialog = new Finden;
             // Set with Qt's attribute directly, so the close after the render deletes the dialog.
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->SetzeWert(liste, true);
             dialog->Text()->setText(QStringLiteral("printer"));
             dialog->show();
             return static_cast<QWidget*>(dialog);
         }},
    };
    return windows;
}

bool Requested(int argc, char** argv)
{
    // Compares only the first argument, and only for exact equality.
    return argc > 1 && std::strcmp(argv[1], Option) == 0;
}

bool Take(const QStringList& arguments)
{
    QTextStream err(stderr);
    // The option must be followed by a folder. "zolvo --screenshots out About" gives the folder
    // "out" and the single name "About".
    const int at = int(arguments.indexOf(QLatin1String(Option)));
    if (at < 0 || at + 1 >= arguments.size()) {
        err << "usage: zolvo " << Option << " FOLDER [WINDOW...]\n";
        return false;
    }
    const QDir folder(arguments.at(at + 1));
    // mkpath(".") creates the folder with any missing parents and also succeeds when it already
    // exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << "\n";
        return false;
    }
    QStringList names = arguments.mid(at + 2);
    // With no names given, every entry is taken, in table order.
    if (names.isEmpty()) {
        for (const Entry& entry : Windows())
            names << entry.name;
    }
    bool ok = true;
    for (const QString& name : names) {
        // Names match exactly. An unknown name is reported and skipped, the rest still run, and
        // the result becomes false.
        auto it = std::find_if(Windows().begin(), Windows().end(), [&](const Entry& e) { return e.name == name; });
        if (it == Windows().end()) {
            err << "no window " << name << " to show\n";
            ok = false;
            continue;
        }
        // The palette the program fills at start-up; an entry's end may
        // have put it back to black.
        app::SetzeFarben();
        // The entry sets up its state and returns the window.
        QWidget* window = it->open();
        WaitUntilShown(*window);
        const QString path = folder.filePath(name + QStringLiteral(".png"));
        // The window is drawn into an image, and WriteFileWhole hands the file to the save
        // callback; a failed save counts as a failed write.
        const QImage bild = fw::RenderWindow(*window);
        if (fw::WriteFileWhole(path, [&bild](QIODevice& datei) { return bild.save(&datei, "PNG"); })) {
            // Each written path goes to standard output, one per line, and problems go to standard
            // error.
            QTextStream(stdout) << path << "\n";
        } else {
            err << "cannot write " << path << "\n";
            ok = false;
        }
        // Closed before the entry's end, with one event round between, so the end removes
        // databases, folders and palette only after the window is gone.
        window->close();
        QCoreApplication::processEvents();
        if (it->after)
            it->after();
    }
    // False if any name was unknown or any picture could not be written; the other pictures are
    // still taken.
    return ok;
}

} // namespace Screenshots
