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
// - the HTTP server passes the bytes between the first "<ZVX>" and the first
//   "</ZVX>" of a request to the dispatcher (only when they are not empty) and
//   sends back what it returns, byte for byte;
// - the exchange files write Get...(false) between their own section tags,
//   and the import hands each section's bytes to the Set command.
// The dispatcher and the Set commands work on UTF-8 bytes (SyncIntern.h).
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
// The baseline: rows changed from its second on are sent. Invalid until first set,
// which counts as the no-date value 1715-01-01 (every set change date lies
// after it).
extern QDateTime LetztAbgleich;
// The run stamp: written into Eingearbeitet of every row a Set applies; a
// row whose change date equals it is not sent (it came from the peer in this
// run). Invalid until first set: then it equals no change date, and a Set
// writes the current time (fw::Now) instead.
extern QDateTime EingearbeitetDatum;
// What the repeat cache keeps of a request: the SHA-256 of its exact bytes,
// not the request itself, which may be 256 MB.
struct Anfragekennung {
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

// ---- codecs

// A date-time as the 25-character exchange text "yyyy-MM-dd HH:mm:ss +0000":
// the local wall-clock time (the suffix is fixed and means nothing), the
// fraction of a second dropped. No date (invalid, or year 1715 or earlier)
// gives KeinDatum.
QString Date2SQLDate(const QDateTime& datum);
// "-undefined-" (any letter case) is the empty category, and back.
QString SQLKategorie2Kategorie(const QString& wert);
QString Kategorie2SQLKategorie(const QString& wert);

// ---- the commands

// The rows to send, in the order of the table's query, joined by "<Zeile>",
// columns by "<Spalte>", values as stored but for a "<" that begins one of
// the dialect's tags ("&#60;") and an "&" that begins a reference the
// column's reader decodes ("&#38;"), so that no value reads as the dialect
// (SyncIntern.h). Wrapped in the
// envelope when asked. Without GlobalReset a row is sent when its change date
// lies in the baseline's second or after it and differs from the run stamp
// (change dates hold whole seconds: a change in the baseline's second may
// have been saved after it); on a server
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
// The largest value one row of a Set command may carry on the server, as it
// comes (escaped): far beyond any name or text of an entry, and small
// enough that storing it holds the event loop a fraction of a second. The
// database copies one value whole several times over: a single value the
// size of a whole request costs the event loop some times what the same
// bytes in values of this size cost, and four times their memory.
inline constexpr qint64 GroessterWert = qint64(16) * 1024 * 1024;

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
