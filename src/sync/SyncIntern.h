#pragma once

// What the files of the synchronisation module share among themselves.

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <memory>

#include <cstddef>

namespace fw {
class Connection;
}

namespace Synchronisieren::intern {

// Where a tag such as "<Zeile>" (it begins with "<") first stands in valid
// UTF-8 text from `ab` on, and how many bytes it takes there; -1 when
// nowhere. Letter case is ignored as the comparison of QStrings ignores it,
// so besides the other case of each letter the long s (U+017F) stands for an
// s and the Kelvin sign (U+212A) for a k (no other character matches an
// ASCII letter there). The search steps from one "<" to the next.
struct Fund {
    qsizetype pos = -1;
    qsizetype laenge = 0;
};
Fund FindeMarke(QByteArrayView text, QByteArrayView marke, qsizetype ab = 0);
// How long the tag is where it stands at pos of UTF-8 bytes or of UTF-16
// text, compared as FindeMarke compares; -1 when it does not stand there.
qsizetype MarkeBei(QByteArrayView text, qsizetype pos, QByteArrayView marke);
qsizetype MarkeBei(QStringView text, qsizetype pos, QByteArrayView marke);

// The complete-file marker and the sections of an exchange file's four
// tables, in the order they are written and imported.
inline constexpr char KomplettMarke[] = "<GlobalReset>";
inline constexpr const char* AbschnittNamen[] = {"ErstellerTabelle", "KategorienTabelle", "ProjekteTabelle",
                                                 "GeloeschtTabelle"};

// The section of a table in an exchange file: the text strictly between the
// first "<name>" and the first "</name>" (letter case ignored, both searched
// from the start of the text).
struct Abschnitt {
    bool beginnt = false;      // "<name>" stands in the text
    bool vollstaendig = false; // and the first "</name>" after it
    QByteArrayView inhalt;     // empty unless complete
    qsizetype anfang = -1;     // where "<name>" stands, -1 when nowhere
    qsizetype ende = -1;       // where what follows "</name>" begins, when complete
};
Abschnitt GetTeilInhalt(QByteArrayView text, QByteArrayView name);

// ---- values as the dialect carries them
// A value goes out byte for byte as it is stored, but for what a reader of
// the dialect would take for the dialect itself:
// - a "<" that begins one of the tags the readers search for goes out as
//   "&#60;": the row and column separators, the envelope "<ZVX>" and
//   "</ZVX>", the complete-file marker, the opening and closing tags of the
//   four tables' sections, and the opening and closing tags of the twelve
//   commands; in any letter case and with the long s and the Kelvin sign
//   that the search takes for an s and a k (FindeMarke);
// - an "&" that begins a reference the column's reader decodes goes out as
//   "&#38;": in a text column every reference of StringUtils::ConvertFromXML,
//   in a key or category column "&#38;" and "&#60;".
// So no value can end a section, split a row, cut a reply or turn a file
// into a complete one, and a peer that keeps what it receives as it came
// sees every other value exactly as stored: a "<" before anything else
// ("List<String>", "<b>", "a<b") and an "&" before anything else ("&amp;",
// "AT&T") stay as they are.
// Read back, every value travels exactly through a key or category column
// (but that "-undefined-", in any letter case, is the empty category level).
// A text column comes back as sent but for the approximations that
// ConvertFromXML makes of what arrives: the typographic single quotes become
// "'", "…" becomes "...", "≠" becomes "<>", the ligatures fi and fl their two
// letters ("Don’t…" comes back "Don't...").

// How a column's reader undoes the escaping.
enum class Wertform {
    Text,       // DemaskiereText
    Schluessel, // Demaskiere: keys and category levels
};
// Appends the value to the text, escaped as above for a column of that form.
void Maskiere(QString& text, QStringView wert, Wertform form);
// A text column as it arrives: StringUtils::ConvertFromXML, except that an
// "&" written as "&#38;" stays an "&" (it never starts a reference with what
// follows it). Valid UTF-8 in and out; nothing copied when nothing changes.
QByteArray DemaskiereText(const QByteArray& utf8);
// A key or category column as it arrives: only "&#38;" and "&#60;" become
// their characters; everything else stays exactly as it came.
QByteArray Demaskiere(const QByteArray& utf8);

// ---- the commands on UTF-8 text
// The server hands a request's command over as the bytes that came (made
// valid UTF-8), an exchange file its sections as the bytes read from it: one
// way through the commands for both. A long text column stays in the bytes
// it came in down to the database; only the values that are read as
// something else (a key, a number, a date) become QStrings, one at a time.

// Runs one command and gives its reply. The command text is "<Name>", the
// parameter and "</Name>"; names are compared without regard to case:
//   TesteVerbindung  run stamp := now                  <ZVX><VerbindungOK></ZVX>
//   GlobalReset      mode := (parameter == "1")        <ZVX><GlobalResetOK></ZVX>
//   AbgleichZeit     baseline := SQLDate2Date(param),  <ZVX><AbgleichZeitOK></ZVX>
//                    one the clocks skip the last second before their gap
//   GetErsteller, GetKategorien, GetProjekte, GetGeloescht
//                                                      <ZVX>rows</ZVX>
//   SetErsteller, SetKategorien, SetProjekte, SetGeloescht (parameter = rows)
//                                                      <ZVX><Set...OK></ZVX>
//   SetAktualisieren purge the deletion log, clear the category cache,
//                    rebuild the main list             <ZVX><SetAktualisierenOK></ZVX>
//   anything else, also the empty name                 <Fehler>
// Never throws. A command that fails (a refused statement, a busy or missing
// database, a malformed date) is undone as a whole: its database work is
// rolled back, the run state is put back as it was, the failure goes to the
// debug log without any value of the request, and the reply is "<Fehler>".
// While a transaction is open on the database (a long operation lets the
// event loop run in the middle of its work) every command is answered
// "<Fehler>" and nothing is touched: a failing command would take the other
// operation's work with it. So is a Set command whose rows hold a value
// larger than GroessterWert as it came.
QString Synchronisiere(QByteArrayView befehl);

// Cuts "<Name>parameter</Name>" into name and parameter, by position only
// (counting characters, not bytes): the name is everything between the
// first character (not examined) and the first ">", the parameter what
// follows that ">" less as many characters at its end as the closing tag
// "</Name>" would have (they are not examined either). Without a ">", or
// with one first, the name is empty; a rest shorter than the closing tag
// gives the empty parameter.
void TeileParamter(QByteArrayView befehl, QByteArrayView& name, QByteArrayView& parameter);
QString SetGlobalReset(QByteArrayView parameter);
QString SetAbgleichZeit(QByteArrayView parameter);

// Apply the peer's rows (the columns of the Get functions of
// Synchronisieren.h) and give the acknowledgement. Each row is inserted, or
// replaces the stored row with its ID; rows with another column count or an
// empty ID are skipped. Text columns are un-escaped (DemaskiereText), keys
// and categories only as far as Maskiere escaped them (Demaskiere); a date is
// stored with the wall-clock digits it came with, also one that the local
// clocks skip. The peer's Geaendert is kept, Eingearbeitet gets the run stamp
// and an entry's TextStyled the empty text. SetGeloescht deletes the named
// row of Ersteller, Kategorien or Projekte (any letter case) and logs the
// deletion under a new record ID when there was a row to delete (other names
// are only logged). All rows of one call form one transaction, joining an
// enclosing one; on an error (fw::DatabaseError, SyncFehler) it is rolled
// back and the error passes to the caller. An empty text touches nothing.
QString SetErsteller(QByteArrayView zeilen);
QString SetKategorien(QByteArrayView zeilen);
QString SetProjekte(QByteArrayView zeilen);
QString SetGeloescht(QByteArrayView zeilen);
// Whether every row of a table's section of an exchange file (the section's
// index in AbschnittNamen) has the table's columns, as the Set that applies
// it splits them; an empty section has no row. A file is read whole or not
// at all: a row that a Set would skip (a writer that escapes nothing cuts a
// row where a value holds "<Zeile>" or "<Spalte>") refuses the file before
// anything is written. (A request of the direct synchronisation keeps its
// rows skipped: the peer is told nothing else.)
bool SpaltenStimmen(std::size_t abschnitt, QByteArrayView zeilen);
// How many deletions SetGeloescht would log at most: its rows of three
// columns.
qsizetype GeloeschtAnzahl(QByteArrayView zeilen);
// Each Set locks the stored rows it writes before it writes any, in the
// order of the row locks (DBInterface::Sperrfolge; SetGeloescht table by
// table), and then writes them in the order they came. It cuts its rows and
// orders their IDs before its transaction begins: that is the program's own
// work, which the server counts as the transaction left idle.
//
// The dispatcher and an exchange file cut their rows before their unit of
// work begins (Schneide: the four sections, or one section by its index in
// AbschnittNamen; the result points into the text, which must outlive it).
// Inside the transaction Wende applies one section as its Set would and
// gives the Set's answer. An exchange file writes four sections in one
// transaction, the deletions last: before any of it, SperreZeilen locks
// every stored row the sections name, table by table.
struct Geschnitten;
std::shared_ptr<const Geschnitten> Schneide(QByteArrayView ersteller, QByteArrayView kategorien,
                                            QByteArrayView projekte, QByteArrayView geloescht);
std::shared_ptr<const Geschnitten> Schneide(std::size_t abschnitt, QByteArrayView zeilen);
void SperreZeilen(const Geschnitten& geschnitten);
QString Wende(const Geschnitten& geschnitten, std::size_t abschnitt);

// The exchange text as a local date-time, a point in time (the baseline):
// a wall-clock time that the clocks skip is the moment after the gap. Blanks
// around it are ignored (as QString::trimmed ignores them); a text beginning
// "1970-01-01" is no date (1715-01-01); otherwise the six fields are read by
// position, each as its leading number. Throws SyncFehler when they make no
// date-time. Reads only the first characters of the trimmed text, the date's
// own: a long text is not decoded whole.
QDateTime SQLDate2Date(QByteArrayView text);

// Date2SQLDate of a wall-clock date and time.
QString DatumText(const QDate& tag, const QTime& zeit);

// The wall-clock date and time of an exchange date text, read and checked
// as SQLDate2Date reads it (it throws SyncFehler the same way); false for the
// no-date text.
bool Wanduhr(QByteArrayView text, QDate& datum, QTime& uhrzeit);

// The local date-time of a wall-clock date and time; one that the clocks
// skip is the first moment after the gap.
QDateTime LokaleZeit(const QDate& tag, const QTime& zeit);
// A change date (its wall-clock digits) as the moment it is compared by: of
// a time the clocks repeat (they fall back over it) the later one, of one
// they skip the first moment after the gap.
QDateTime Aenderungszeitpunkt(const QDate& tag, const QTime& zeit);
// A wall-clock date and time as the seconds since 1970 of a UTC clock that
// shows it (the fraction of a second dropped).
qint64 Wanduhrsekunden(const QDate& tag, const QTime& zeit);
// The baseline as the rows changed after it are chosen by: one whose local
// wall-clock time the clocks repeat moves back to the first moment of the
// repeated span, so that every change dated in that span goes out (again):
// its later reading lies after. Sending a row twice is harmless; losing a
// change is not. Any other baseline is kept.
QDateTime Basiszeitpunkt(const QDateTime& basis);
// The start of the second that holds the moment, kept in the same zone or offset as the moment.
QDateTime Sekunde(const QDateTime& zeitpunkt);

// Deletes the server of the direct synchronisation, if there is one.
void ServerEntfernen();

// The open database; throws the database error when none is open.
fw::Connection& Datenbank();

} // namespace Synchronisieren::intern
