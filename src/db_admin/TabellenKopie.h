#pragma once

#include "db/Festschreibung.h"
#include "platform/database/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The copy driver of the copy windows: carries the whole content of every
// table of a source database into the target, which holds the same tables
// (both are built from the program's schema). It knows no table or column
// of the schema; it learns each table's columns from the source's column
// listing and carries every value by the column's type code.
//
//     TabellenKopie kopie(quelle, *GlobaleDaten::Datenbank, filter);
//     const Festschreibung::Ausgang ausgang = kopie.KopiereAlle();
//     if (!ausgang.fehler && !kopie.Zusammenfassung().isEmpty())
//         fw::Seam().MessageBox(kopie.Zusammenfassung());
//
// A whole copy (KopiereAlle) is one unit of work on the target: each table's
// rows are deleted, then the source's rows inserted, inside savepoints, and
// only the end of the last table commits. A copy that stops on the way (an
// error, the program killed) leaves the target as it was, never with its
// first tables copied and the rest empty. A row the target refuses is taken
// back alone, written to the debug log with its ID and the database's
// reason, kept for the summary, and the copy goes on with the next row. Any
// other error (the column listing, the delete, the select) rolls the whole
// copy back and propagates, or has written nothing yet; so does a row write that fails for the target's
// storage (a full disk, a failed write of the file), for want of memory or
// a failure of the client library (a value that could not be sent), or
// whose failure ended the whole transaction: no later row could fare better.
//
// The rows are read as they are written, a group at a time (at most 256
// rows and about 4 MB of values), so that the copy holds one group, never a
// table. A file copied to a server is first copied whole into a private
// temporary folder through SQLite's online backup, before the server's
// transaction begins, and the rows are read from that copy: a file on a slow
// disk or a share never holds the server's transaction open while it is
// read (the server counts that time as a transaction left idle), and inside
// the transaction the copy waits for no more than a group from the local
// copy. A temporary folder without room for it ends the copy in words before
// anything is written; so does every failure of the copy aside, in words
// that name the temporary folder and never tell of damage to the file (its
// disk failing a write or a read back), and another program that saves to
// the file more often than a pass of the copy ends, in the import's words
// (ImportDB::ResDateiInArbeit). The folder goes with the copy, and one that
// a killed copy left goes with the next copy (fw::WorkFolder). A shortage
// of memory anywhere in the copy ends it as an error does, with the target
// as it was, and the program goes on.
//
// Names come from the source's own lists, so a chosen file decides them: a
// table or column whose name is no plain identifier is not copied, no
// statement is built from it, and the summary names it.
class TabellenKopie {
public:
    // Whether the current row of the source table goes to the target.
    using Filter = std::function<bool(const QString& tabelle, const fw::RowSet& zeile)>;

    struct AbgelehnteZeile {
        QString tabelle;
        QString id;    // the key values of the source row, or its number in the table
        QString grund; // the target's message
    };

    TabellenKopie(fw::Connection& quelle, fw::Connection& ziel, Filter filter = {});

    // Copies every table the source lists, in the order of its list, in one
    // transaction on the target, as one unit of work: how it ended, and
    // when the answer to its COMMIT never came, what the server holds.
    Festschreibung::Ausgang KopiereAlle();
    // Copies one table of the source into the target table of that name; in
    // a transaction of its own unless the caller has one open. The source is
    // read inside that transaction: for a source that reads fast.
    void KopiereTabelle(const QString& tabelle);

    // Called after each table of KopiereAlle with its name and the target,
    // inside the open transaction (tests: the program killed between two
    // tables, the target's disk full). Empty removes it.
    using NachTabelle = std::function<void(const QString& tabelle, fw::Connection& ziel)>;
    static void SetzeNachTabelle(NachTabelle haken);

    const QList<AbgelehnteZeile>& Abgelehnt() const { return abgelehnt_; }
    // Tables ("Name") and columns ("Table.Column") left out for their names.
    const QStringList& Uebergangen() const { return uebergangen_; }
    // The message for the user after the run: the refused rows counted per
    // table, each with its ID and reason, and the names left out. Empty when
    // everything was copied.
    QString Zusammenfassung() const;

    // How a value of a column with the type code goes to the target: as an
    // integer, a text, a double, a date-time (a stored date text in the form
    // "yyyy-MM-dd HH:mm:ss" a date-time is bound as) or a boolean, or
    // unchanged. NULL
    // stays NULL, and a value that does not read as its kind (a text in an
    // integer column of a file) goes unchanged, for the target to take or
    // refuse, rather than as a made-up 0 or no date.
    static QVariant Wert(const QVariant& quelle, int typ);

    // The database's words for an error that ended a copy and, where the
    // error tells the system's cause (a full disk), that cause in the
    // system's words: "database or disk is full (No space left on device)".
    // Another installation that held the target too long, or met the copy
    // in a deadlock again and again, is told in words (Debug::Ursache), and
    // so is SQLite's lack of memory (ResKeinSpeicher).
    static QString MitUrsache(const fw::DatabaseError& fehler);
    // Whether a failed row write is the target's refusal of that row (a
    // constraint, a value the column does not take, as the server or SQLite
    // answered it), which passes the row over; any other failure ends the
    // copy with nothing copied.
    static bool ZeileAbgelehnt(const fw::DatabaseError& fehler);

    static QString ResZeilenAbgelehnt();
    static QString ResTabelleAbgelehnt();
    static QString ResZeileAbgelehnt();
    static QString ResNamenUebergangen();
    static QString ResKeinSpeicher();
    static QString ResKeinPlatzFuerAbzug();
    static QString ResKeinAbzugsOrdner();
    static QString ResAbzugUnlesbar();

private:
    struct Spalte {
        QString name;
        int typ = 0;
        int index = -1; // in the source's select
    };
    // A row on its way to the target, and its number in the source table.
    struct Wartend {
        fw::DatabaseRecord zeile;
        int nummer = 0;
    };
    // What the copy needs of one source table before its rows: its columns
    // and its key.
    struct Tabelle {
        QString name;
        bool kopieren = false; // false: left out for its name
        QList<Spalte> spalten;
        QStringList schluessel;
    };
    // The private copy of a source file that a copy to a server reads.
    class Abzug;
    // A long text of the current source row as its UTF-8 bytes, to be
    // bound as they are; nothing where the value goes by Wert.
    static QVariant LangerText(const fw::RowSet& zeile, const Spalte& spalte);
    QList<Spalte> Spalten(fw::Connection& quelle, const QString& tabelle);
    Tabelle Beschreibe(fw::Connection& quelle, const QString& tabelle);
    void Schreibe(fw::Connection& quelle, const Tabelle& tabelle);
    void SchreibeGruppe(const Tabelle& tabelle, std::vector<Wartend>& gruppe);
    QString ZeilenID(const Tabelle& tabelle, const Wartend& zeile);
    void Ablehnen(const Tabelle& tabelle, const Wartend& zeile, const fw::DatabaseError& fehler);
    // Whether a failed row write ends the copy rather than refusing the row.
    bool Endgueltig(const fw::DatabaseError& fehler) const;

    fw::Connection& quelle_;
    fw::Connection& ziel_;
    Filter filter_;
    QList<AbgelehnteZeile> abgelehnt_;
    QStringList uebergangen_;
};
