/*
 * Exports the rows of a list box as a tab-separated text file, clipboard text, XML, HTML or a
 * spreadsheet filled through scripts, and copies the open local database to a chosen file. Each
 * list export first asks TesteMarkiert which rows to take, reads them once with Lese into an
 * Auszug of headings, cells and list row indexes, and hands that to a writer. The file exports
 * share ExportiereInDatei, which asks for a path, writes the whole file through SchreibeDatei and
 * steps a progress window once per row through Schritt. ExportiereDB stores the ID counter first,
 * locks the chosen file and copies through the open connection.
 */
#include "exchange/Export.h"

#include "db/DBAktualisieren.h"
#include "db/UniqueID.h"
#include "db_admin/ImportDB.h"
#include "exchange/Skripte.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Progress.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/database/Database.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/InstanceLock.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/Fortschritt.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <optional>

namespace Export {

ZOLVO_TEXT(Export, ResExportMeldung, "What do you want to export?")
ZOLVO_TEXT(Export, ResGesamteListe, "Gesamte Liste")
ZOLVO_TEXT(Export, ResMarkierteEintraege, "Selected entries")
ZOLVO_TEXT(Export, ResXMLVersion, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")
ZOLVO_TEXT(Export, ResListe, "Liste")
ZOLVO_TEXT(Export, ResZeile, "Zeile")
ZOLVO_TEXT(Export, ResUntertitel, "Diese Liste wurde am ^1 mit ^P erstellt.")
ZOLVO_TEXT(Export, ResGleichDatei,
           "Aktuelle Datenbank gewählt\n\nDiese gewählte Datenbank wird bereits von ^P genutzt. Diese können Sie "
           "nicht exportieren.\n\nBitte wählen Sie eine andere Datei.")
ZOLVO_TEXT(Export, ResZaehlerFehler,
           "The database was not exported.\n\nThe counter of the record numbers could not be stored in the open "
           "database first, and a copy without it would hand out numbers that are taken already. The chosen file was "
           "left as it is.")
ZOLVO_TEXT(Export, ResZielInGebrauch,
           "\"^1\" is open in another program, which keeps its changes beside the file.\n\nThe database was not "
           "exported, and the file was left as it is with all beside it. Please close the file in that program, or "
           "choose another one, then export again.")

namespace {

// The two fixed pieces of the page head's generator line.
constexpr char GeneratorAnfang[] = "<META NAME=\"generator\" CONTENT=\"Created by ";
constexpr char GeneratorEnde[] = "\">";

// The progress window for the lifetime of an export, stepped once per row.
class Fortschrittsanzeige {
public:
    // The progress window is opened by scope_ and closes when this object is destroyed; the
    // refresh rate is set only if a window is actually open.
    explicit Fortschrittsanzeige(qint64 refreshRate) : scope_(Resourcen::ResExportiere())
    {
        if (Fortschritt* f = Fortschritt::IfOpen())
            f->SetzeRefreshRate(refreshRate);
    }

private:
    fw::ProgressScope scope_;
};

// One row written: the progress window moves and the event loop runs.
void Schritt()
{
    if (Fortschritt* f = Fortschritt::IfOpen())
        f->Bewege();
}

// Runs one file export: choice of rows, save dialog, reading, writing, then an error message if
// the write failed. Cancelling either dialog ends it with nothing written.
void ExportiereInDatei(const fw::ListBox& liste, const QString& vorschlag, const QString& typ, qint64 refreshRate,
                       const QString& meldung, const std::function<void(QIODevice&, const Auszug&)>& schreibe)
{
    // 0 means the user cancelled; 2 takes every row, and any other value only the selected rows
    // (see Lese).
    const int wahl = TesteMarkiert(liste);
    if (wahl == 0)
        return;
    const QString pfad = FileTypes::SichernDialog(typ, vorschlag);
    if (pfad.isEmpty())
        return;
    const Auszug auszug = Lese(liste, wahl);
    // Emplaced inside the write callback, so the progress window opens only once writing has
    // begun, not when the file cannot be opened.
    std::optional<Fortschrittsanzeige> anzeige;
    const fw::FileWritten geschrieben = SchreibeDatei(pfad, [&](QIODevice& datei) {
        anzeige.emplace(refreshRate);
        schreibe(datei, auszug);
    });
    // Closed before the error message so that the progress window is not left over the message
    // box.
    anzeige.reset();
    if (!geschrieben)
        fw::Seam().MessageBox(Resourcen::SchreibFehler(meldung, geschrieben.error, true));
}

// The suggested file name: the name with characters unfit for a file name handled by
// BereinigeDateiname, plus the ending, e.g. ".txt".
QString Vorschlag(const QString& name, const char* endung)
{
    return StringUtils::BereinigeDateiname(name) + QLatin1String(endung);
}

} // namespace

// The callback always reports success, so the result depends only on whether the file could be
// opened, written and committed; its error field carries the system error otherwise.
fw::FileWritten SchreibeDatei(const QString& pfad, const std::function<void(QIODevice&)>& schreibe)
{
    return fw::WriteFileWhole(pfad, [&](QIODevice& datei) {
        schreibe(datei);
        return true;
    });
}

int TesteMarkiert(const fw::ListBox& liste)
{
    // With nothing selected there is no question: the whole list is exported.
    if (liste.SelCount() == 0)
        return 2;
    return DialogHilfsroutinen::HazardCaution(ResExportMeldung(), QString(), ResGesamteListe(), ResMarkierteEintraege(),
                                              Resourcen::ResAbbrechen());
}

// Reads the list once, so the writers never touch the control. Headings are taken from every
// column even when no row is chosen.
Auszug Lese(const fw::ListBox& liste, int wahl)
{
    Auszug auszug;
    const int spalten = liste.ColumnCount();
    for (int j = 0; j < spalten; ++j)
        auszug.ueberschriften << liste.Heading(j);
    const int zeilen = liste.ListCount();
    for (int i = 0; i < zeilen; ++i) {
        // With wahl 2 every row is taken; otherwise only the selected ones.
        if (wahl != 2 && !liste.Selected(i))
            continue;
        QStringList zellen;
        zellen.reserve(spalten);
        for (int j = 0; j < spalten; ++j)
            zellen << liste.Cell(i, j);
        // The row's place in the list is kept beside its cells, for the HTML shading.
        auszug.zeilenIndex.push_back(i);
        auszug.zeilen.push_back(std::move(zellen));
    }
    return auszug;
}

// ---------------------------------------------------------------- spreadsheets

void SchreibeExcel(const Auszug& auszug)
{
    // Only the cells are written here; the headings serve just to count the columns.
    Skripte::ErstelleExcelTabelle({});
    const int spalten = int(auszug.ueberschriften.size());
    int r = 0;
    // Cells are addressed by the column name of j+1 followed by the row number, with the first
    // exported row as row 1.
    for (const QStringList& zellen : auszug.zeilen) {
        ++r;
        const QString zeile = QString::number(r);
        for (int j = 0; j < spalten; ++j)
            Skripte::SetzeExcelWert({StringUtils::GetSpaltenName(j + 1) + zeile, zellen.at(j)});
    }
}

// Row 1 holds the headings and the exported rows follow from row 2.
void SchreibeNumbers(const Auszug& auszug, int zeilen, const QString& name)
{
    const int spalten = int(auszug.ueberschriften.size());
    Skripte::ErstelleTabelleNumbers({StringUtils::GetProgName(), name});
    Skripte::SetzeSpaltenNumbers({qint64(spalten)});
    // The table gets as many rows as the whole list has plus the heading row, whether every row or
    // only the selected ones are exported.
    Skripte::SetzeZeilenNumbers({qint64(zeilen) + 1});
    for (int i = 0; i < spalten; ++i)
        Skripte::SetzeWertNumbers({qint64(1), StringUtils::GetSpaltenName(i + 1), auszug.ueberschriften.at(i)});
    qint64 a = 2;
    for (const QStringList& zellen : auszug.zeilen) {
        for (int k = 0; k < spalten; ++k)
            Skripte::SetzeWertNumbers({a, StringUtils::GetSpaltenName(k + 1), zellen.at(k)});
        ++a;
    }
    Skripte::AktiviereNumbers({});
}

void ExportiereExcel(const fw::ListBox& liste)
{
    const int wahl = TesteMarkiert(liste);
    if (wahl == 0)
        return;
    const Auszug auszug = Lese(liste, wahl);
    // The spreadsheet is named after the list's window, or after the program when the window has
    // no title.
    QString name = liste.window()->windowTitle();
    if (name.isEmpty())
        name = StringUtils::GetProgName();
    // A failing script ends the export with its message; cells set before the failure stay in the
    // new spreadsheet.
    try {
        SchreibeExcel(auszug);
        Skripte::SichereUndOeffne(Skripte::Seite::Excel, name);
    } catch (const fw::ScriptError& fehler) {
        Skripte::MeldeFehler(fehler);
    }
}

void ExportiereNumbers(const fw::ListBox& liste, const QString& name)
{
    const int wahl = TesteMarkiert(liste);
    if (wahl == 0)
        return;
    const Auszug auszug = Lese(liste, wahl);
    try {
        SchreibeNumbers(auszug, liste.ListCount(), name);
        Skripte::SichereUndOeffne(Skripte::Seite::Numbers, name);
    } catch (const fw::ScriptError& fehler) {
        Skripte::MeldeFehler(fehler);
    }
}

// ---------------------------------------------------------------- text file and clipboard

void SchreibeText(QIODevice& datei, const Auszug& auszug, const std::function<void()>& schritt)
{
    // A row is converted whole: the tabs between the cells keep every
    // cell's characters apart, so the bytes are those of each cell alone.
    QString zeile;
    for (const QStringList& zellen : auszug.zeilen) {
        zeile.resize(0);
        for (qsizetype j = 0; j < zellen.size(); ++j) {
            if (j > 0)
                zeile += u'\t';
            zeile += zellen.at(j);
        }
        zeile += QLatin1Char(Zeilenende);
        datei.write(zeile.toUtf8());
        if (schritt)
            schritt();
    }
}

// The same lines as the text file, built in memory and without progress steps.
QString ClipboardText(const Auszug& auszug)
{
    QString text;
    for (const QStringList& zellen : auszug.zeilen) {
        text += zellen.join(u'\t');
        text += QLatin1Char(Zeilenende);
    }
    return text;
}

void ExportiereDatei(const fw::ListBox& liste, const QString& name)
{
    ExportiereInDatei(liste, Vorschlag(name, ".txt"), QStringLiteral("TextDatei"), 50,
                      Resourcen::ResSchreibschutztDatei(),
                      [](QIODevice& datei, const Auszug& auszug) { SchreibeText(datei, auszug, Schritt); });
}

// No file is involved here, so there is no save dialog and no progress window.
void ExportiereClipboard(const fw::ListBox& liste)
{
    const int wahl = TesteMarkiert(liste);
    if (wahl == 0)
        return;
    fw::Seam().SetClipboardText(ClipboardText(Lese(liste, wahl)));
}

// ---------------------------------------------------------------- XML

QString SetzeStartTag(const QString& text)
{
    // The text is made into a valid element name by XMLElementName before the brackets go around
    // it.
    return QLatin1Char('<') + StringUtils::XMLElementName(text) + QLatin1Char('>');
}

QString SetzeEndeTag(const QString& text)
{
    return QStringLiteral("</") + StringUtils::XMLElementName(text) + QLatin1Char('>');
}

// Every byte is written here: QXmlStreamWriter would write a declaration of
// its own, escape the "&" of the references once more and close an empty
// row as "<Zeile/>", none of which the format has. The names are valid
// element names and the values hold no markup character after escaping.
void SchreibeXML(QIODevice& datei, const Auszug& auszug, const std::function<void()>& schritt)
{
    const QString programm = StringUtils::GetProgName();
    datei.write((ResXMLVersion() + SetzeStartTag(programm) + SetzeStartTag(ResListe())).toUtf8());
    QStringList start;
    QStringList ende;
    // The tags of each column are built once, not per row; headings are encoded first and then
    // made into element names.
    for (const QString& ueberschrift : auszug.ueberschriften) {
        const QString name = StringUtils::TextEncode(ueberschrift);
        start << SetzeStartTag(name);
        ende << SetzeEndeTag(name);
    }
    const QString zeileAuf = SetzeStartTag(ResZeile());
    const QString zeileZu = SetzeEndeTag(ResZeile());
    QString zeile;
    for (const QStringList& zellen : auszug.zeilen) {
        zeile = zeileAuf;
        // Cells beyond the number of headings are left out.
        for (qsizetype j = 0; j < zellen.size() && j < start.size(); ++j) {
            const QString wert = StringUtils::TextEncode(zellen.at(j));
            // An empty value writes no element at all, so a row may hold fewer elements than there
            // are columns.
            if (wert.isEmpty())
                continue;
            zeile += start.at(j);
            zeile += StringUtils::ConvertToXML(wert, false);
            zeile += ende.at(j);
        }
        zeile += zeileZu;
        datei.write(zeile.toUtf8());
        if (schritt)
            schritt();
    }
    // Closes the two elements opened before the rows, in reverse order.
    datei.write((SetzeEndeTag(ResListe()) + SetzeEndeTag(programm)).toUtf8());
}

void ExportiereXML(const fw::ListBox& liste, const QString& name)
{
    ExportiereInDatei(liste, Vorschlag(name, ".xml"), QStringLiteral("XML-Datei"), 50,
                      Resourcen::ResSchreibschutztOrdner(),
                      [](QIODevice& datei, const Auszug& auszug) { SchreibeXML(datei, auszug, Schritt); });
}

// ---------------------------------------------------------------- HTML

namespace {

QString HTMLText(const QString& text)
{
    return StringUtils::ConvertToXML(text, true);
}

} // namespace

// Writes the opening HTML tag and the head with generator line and title, both carrying the
// program name.
void HTMLKopfZeile(QTextStream& s)
{
    const QString programm = HTMLText(StringUtils::GetProgName());
    s << "<HTML>" << Zeilenende;
    s << "<HEAD>" << Zeilenende;
    s << GeneratorAnfang << programm << GeneratorEnde << Zeilenende;
    s << "<TITLE>" << programm << "</TITLE>" << Zeilenende;
    s << "</HEAD>" << Zeilenende;
}

void HTMLTitelZeile(const Auszug& auszug, QTextStream& s)
{
    s << "<TR>";
    for (const QString& ueberschrift : auszug.ueberschriften)
        s << "<TD><B>" << HTMLText(ueberschrift) << "</B></TD>";
    s << "</TR>";
}

// Writes one table row; zeile is the index within the export, and its list row index decides the
// shading, so with only selected rows exported the shading may repeat or skip.
void HTMLInhaltZeile(QTextStream& s, const Auszug& auszug, int zeile)
{
    s << "<TR";
    // The shading follows the row's place in the list, not in the export.
    if (auszug.zeilenIndex.at(size_t(zeile)) % 2 == 0)
        s << " bgColor=#eeeeee ";
    s << ">" << Zeilenende;
    for (const QString& zelle : auszug.zeilen.at(size_t(zeile)))
        s << "<TD><DIV align=left>" << HTMLText(zelle) << "</DIV></TD>" << Zeilenende;
    s << "</TR>";
}

void HTMLFussZeile(QTextStream& s)
{
    const QString heute = StringUtils::Date2Text(Hilfsroutinen::GetDatumHeute());
    s << "<br>" << Zeilenende;
    s << "<b>" << HTMLText(StringUtils::ErsetzeText(ResUntertitel(), heute)) << "</b>" << Zeilenende;
    s << "</HTML>" << Zeilenende;
}

// The page: head, centred title, a table of the heading row and one row per exported row, each row
// a step of the progress window, then the foot with today's date.
void SchreibeHTML(QTextStream& s, const Auszug& auszug, const QString& titel, const std::function<void()>& schritt)
{
    HTMLKopfZeile(s);
    s << "<h1><DIV align=center>" << HTMLText(titel) << "</DIV></h1>" << Zeilenende;
    s << "<TABLE border=0>" << Zeilenende;
    HTMLTitelZeile(auszug, s);
    for (size_t i = 0; i < auszug.zeilen.size(); ++i) {
        HTMLInhaltZeile(s, auszug, int(i));
        if (schritt)
            schritt();
    }
    s << "</TABLE>" << Zeilenende;
    HTMLFussZeile(s);
}

void ExportiereHTML(const fw::ListBox& liste, const QString& titel)
{
    ExportiereInDatei(liste, Vorschlag(titel, ".html"), QStringLiteral("HTML-Datei"), 1,
                      Resourcen::ResSchreibschutztOrdner(), [&titel](QIODevice& datei, const Auszug& auszug) {
                          // The stream buffers its text, so it is flushed before the callback
                          // returns and the file is committed.
                          QTextStream s(&datei);
                          SchreibeHTML(s, auszug, titel, Schritt);
                          s.flush();
                      });
}

// ---------------------------------------------------------------- database file

void ExportiereDB()
{
    // Only a local database file can be copied; with a server database or no open database nothing
    // happens.
    if (GlobaleDaten::IstServerDB() || !GlobaleDaten::Datenbank)
        return;
    const QString pfad = QFileInfo(GlobaleDaten::DatenbankPfad).absoluteFilePath();
    const QString gewaehlt = FileTypes::SichernDialog(QStringLiteral("Datenbank"), Resourcen::ResDBName());
    if (gewaehlt.isEmpty())
        return;
    // Copying the open database onto itself is refused before anything is locked or written.
    if (fw::SameFile(pfad, gewaehlt)) {
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResGleichDatei()));
        return;
    }
    // A database another instance has open is not replaced under it; the
    // lock passes to the copy and is given up once it is written.
    const std::shared_ptr<fw::InstanceLock> sperre = DBAktualisieren::SperreDatei(gewaehlt);
    // When the lock cannot be taken the export ends here with nothing written.
    if (!sperre)
        return;

    // The counter goes into the file before it is copied, so the copy hands
    // out no ID the original has handed out already; where it cannot be
    // stored, nothing is copied. The file is copied through the open
    // connection, not as its bytes: while another program holds it in
    // write-ahead-log mode, the program's saves lie in the log beside it.
    fw::FileWritten kopiert;
    std::optional<fw::DatabaseError> fehler;
    try {
        // An error returned here means the counter could not be stored, and the copy is not
        // attempted.
        if (const std::optional<fw::DatabaseError> zaehler = Hilfsroutinen::SpeichereUniqueID()) {
            // A file held elsewhere has been named, with the program's end.
            if (!zaehler->IsBusy())
                fw::Seam().MessageBox(fw::WithCause(ResZaehlerFehler(), fw::Cause(*zaehler)));
            return;
        }
        // Fills fehler with SQLite's error when it refuses the copy; the returned result carries
        // any system error.
        kopiert = ImportDB::KopiereOffeneDatenbank(pfad, gewaehlt, fehler);
    } catch (const fw::DatabaseError&) {
        // A database error thrown by either step leaves a failed result with no system error, so
        // the message below is built from fehler alone.
        kopiert = {};
    }
    if (kopiert)
        return;
    // The chosen file is another program's database, which that program has
    // open in write-ahead-log mode or is writing to: what it keeps beside
    // the file is its own, and stays with the file.
    if (!fehler && kopiert.error == EBUSY) {
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResZielInGebrauch(), QDir::toNativeSeparators(gewaehlt)));
        return;
    }
    // The default message names the system error; the SQLite error below may replace it with a
    // lack of room or with SQLite's own cause.
    QString meldung = Resourcen::SchreibFehler(Resourcen::ResSchreibschutztDatei(), kopiert.error, true);
    // SQLite refused the copy: its words where the system named no cause.
    if (fehler) {
        Debug::SchreibeDebug(QStringLiteral("Export: the database could not be copied: ") + fehler->Message());
        // A full disk is named as such, whatever else was reported.
        if (const QString platz = fw::NoRoomCause(*fehler); !platz.isEmpty())
            meldung = fw::WithCause(Resourcen::ResKeinPlatz(), platz);
        else if (kopiert.error == 0)
            meldung = fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::Cause(*fehler));
    }
    fw::Seam().MessageBox(meldung);
}

} // namespace Export
