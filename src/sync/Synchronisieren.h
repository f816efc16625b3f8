#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <stdexcept>

// The exchange with the mobile app: its text dialect (root tag ZVX), the
// command dispatcher, the row texts of the four exchanged tables (Ersteller,
// Kategorien, Projekte, Geloescht) and the state that carries one
// synchronisation run from command to command.
//
// Transports build on this module and add nothing to the dialect:
// - the HTTP server passes the text between the first "<ZVX>" and the first
//   "</ZVX>" of a request to Synchronisiere (only when it is not empty) and
//   sends back what Synchronisiere returns, byte for byte;
// - the exchange files write Get...(false) between their own section tags,
//   read a section with GetTeilInhalt and pass it to Set... .
//
// Everything runs on the event thread; nothing here lets the event loop run.
class HTTPServer;

namespace Synchronisieren {

// ---- the dialect's fixed texts (kept byte for byte: the mobile app reads them)

inline constexpr char ZeilenTrenner[] = "<Zeile>";   // between two rows
inline constexpr char SpaltenTrenner[] = "<Spalte>"; // between two columns of a row
inline constexpr char UmschlagAnfang[] = "<ZVX>";
inline constexpr char UmschlagEnde[] = "</ZVX>";
inline constexpr char Fehler[] = "<Fehler>"; // the refusal, without the envelope
inline constexpr char KeinDatum[] = "1970-01-01 00:00:00 +0000";
inline constexpr char KeineKategorie[] = "-undefined-";

// ---- the state of a synchronisation run
// Lives for the program run and is never stored. The commands "TesteVerbindung",
// "GlobalReset" and "AbgleichZeit" and the exchange files set it; the Get and
// Set functions read it.

// Send every row, whatever its change date (and the whole deletion log).
extern bool GlobalReset;
// The baseline: rows changed after it are sent. Invalid until first set,
// which counts as the no-date value 1715-01-01 (every set change date lies
// after it).
extern QDateTime LetztAbgleich;
// The run stamp: written into Eingearbeitet of every row a Set applies; a
// row whose change date equals it is not sent (it came from the peer in this
// run). Invalid until first set: then it equals no change date, and a Set
// writes the current time (fw::Now) instead.
extern QDateTime EingearbeitetDatum;
// What the repeat cache keeps of a request: its length and the SHA-256 of
// its exact bytes, not the request itself, which may be 256 MB.
struct Anfragekennung {
    qsizetype laenge = 0;
    QByteArray sha256; // empty for none
    static Anfragekennung Von(QByteArrayView request);
    bool operator==(const Anfragekennung&) const = default;
    bool isEmpty() const { return sha256.isEmpty(); }
    void clear() { *this = Anfragekennung(); }
};
// The HTTP server's repeat cache: the last request answered afresh and its
// reply body as it was sent. Cleared by the server whenever it starts
// listening.
extern Anfragekennung LetztSyncParameter;
extern QByteArray LetztSyncRueck;

// The server of the direct synchronisation: none until its first start,
// then kept until the program ends (stopping it only stops its listening).
extern HTTPServer* iPhoneServer;

// Puts all of the above back to their values at program start (a server is
// deleted).
void Zuruecksetzen();

// A date text that makes no date-time. The message is the fixed text of the
// check that failed ("Month out of range", ...), never the text itself.
class SyncFehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- the dispatcher

// Runs one command and gives its reply. The command text is "<Name>", the
// parameter and "</Name>"; names are compared without regard to case:
//   TesteVerbindung  run stamp := now                  <ZVX><VerbindungOK></ZVX>
//   GlobalReset      mode := (parameter == "1")        <ZVX><GlobalResetOK></ZVX>
//   AbgleichZeit     baseline := SQLDate2Date(param)   <ZVX><AbgleichZeitOK></ZVX>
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
// operation's work with it.
QString Synchronisiere(const QString& befehl);

// Cuts "<Name>parameter</Name>" into name and parameter, by position only
// (counting characters): the name is everything between the first character
// (not examined) and the first ">", the parameter what follows that ">" less
// as many characters at its end as the closing tag "</Name>" would have
// (they are not examined either). Without a ">", or with one first, the name
// is empty; a rest shorter than the closing tag gives the empty parameter.
void TeileParamter(const QString& befehl, QString& name, QString& parameter);

// The text strictly between the first "<name>" and the first "</name>"
// (letter case ignored, both searched from the start); empty when either tag
// is missing or the closing one comes first.
QString GetTeilInhalt(const QString& text, const QString& name);

// ---- codecs

// A date-time as the 25-character exchange text "yyyy-MM-dd HH:mm:ss +0000":
// the local wall-clock time (the suffix is fixed and means nothing), the
// fraction of a second dropped. No date (invalid, or year 1715 or earlier)
// gives KeinDatum.
QString Date2SQLDate(const QDateTime& datum);
// The exchange text as a local date-time. Blanks around it are ignored; a
// text beginning "1970-01-01" is no date (1715-01-01); otherwise the six
// fields are read by position, each as its leading number. Throws SyncFehler
// when they make no date-time.
QDateTime SQLDate2Date(const QString& text);
// "-undefined-" (any letter case) is the empty category, and back.
QString SQLKategorie2Kategorie(const QString& wert);
QString Kategorie2SQLKategorie(const QString& wert);

// ---- the commands

// GlobalReset and AbgleichZeit are answered on the request's bytes
// (SyncIntern.h).

// The rows to send, in the order of the table's query, joined by "<Zeile>",
// columns by "<Spalte>", values as stored (not escaped). Wrapped in the
// envelope when asked. Without GlobalReset a row is sent when its change date
// lies after the baseline and differs from the run stamp; on a server
// database, whose date columns hold days, when its change day is on or after
// the baseline's day. The deletion log is sent from the baseline's day on.
//   Ersteller  ID, Name, Geaendert                     (ordered by Name)
//   Kategorien ID, Nummer, MotherNummer, Ebene, Wert, Geaendert
//   Projekte   ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert,
//              Getestet, Freigegeben, Kategorie1..5, Textfeld, Titel,
//              Geaendert                               (ordered by Erstellt)
//   Geloescht  LoeschDatum, LoeschID, LoeschTabelle    (by ID under GlobalReset)
QString GetErsteller(bool umschlag);
QString GetKategorien(bool umschlag);
QString GetProjekte(bool umschlag);
QString GetGeloescht(bool umschlag);

// Apply the peer's rows (the columns above) and give the acknowledgement.
// Each row is inserted, or replaces the stored row with its ID; rows with
// another column count or an empty ID are skipped. Text columns are
// un-escaped (StringUtils::ConvertFromXML), the peer's Geaendert is kept,
// Eingearbeitet gets the run stamp and an entry's TextStyled the empty text.
// SetGeloescht logs each deletion under a new record ID and deletes the named
// row of Ersteller, Kategorien or Projekte (any letter case; other names are
// only logged). All rows of one call form one transaction, joining an
// enclosing one; on an error (fw::DatabaseError, SyncFehler) it is rolled
// back and the error passes to the caller. An empty text touches nothing.
QString SetErsteller(const QString& zeilen);
QString SetKategorien(const QString& zeilen);
QString SetProjekte(const QString& zeilen);
QString SetGeloescht(const QString& zeilen);

// Deletes the deletion-log rows dated before the same calendar day one year
// back; that day's rows stay.
void BereinigeGeloescht();

// ---- the direct synchronisation's server (HTTPServer)

// With true: (re)starts the server on the port of the setting "Port" (its
// leading number; a text that gives no port from 1 to 65535 is refused with a
// message), listening on every interface, and empties the repeat cache; a
// port that cannot be used shows the server's error message. With false: the
// server, if there is one, stops listening.
void SyncServerRestart(bool on);

// ---- exchange files (.zvx)

// The largest exchange the program takes in: an HTTP request's body, an
// exchange file. A complete upload of every entry fits.
inline constexpr qint64 GroessteNachricht = qint64(256) * 1024 * 1024;

// Exports to a file the user chooses: complete (every row, marked
// "<GlobalReset>") or what changed since the last export with the deletions
// since its day. The file is written whole or not at all; the export's start
// becomes the stored export time and the deletion log is purged.
void SyncExport(bool komplett);
// Lets the user choose a file and imports it.
void SyncImport();
// Imports the file (nothing for an empty path): in one transaction, a
// complete file after the overwrite question and with the four tables
// emptied first. A file that cannot be read or applied changes nothing and
// gets one message.
void SyncImport(const QString& datei);
// "<program name> (yyyyMMddHHmmss).zvx" of now.
QString GetSyncDateiName();
QString ResGesamtText();
QString ResImportieren();

} // namespace Synchronisieren
