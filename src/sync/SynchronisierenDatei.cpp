// Exchange files (.zvx): the complete and the changed export, and the import.
#include "sync/Synchronisieren.h"

#include "db/DBInterface.h"
#include "db/Festschreibung.h"
#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Transaction.h"
#include "platform/files/PlainFile.h"
#include "platform/files/SystemCause.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Texts.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/Fortschritt.h"
#include "ui_common/Rueckmeldung.h"

#include "sync/SyncIntern.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

namespace Synchronisieren {

ZOLVO_TEXT(Synchronisieren, ResGesamtText, "Overwrite actual database with values from import?")
ZOLVO_TEXT(Synchronisieren, ResImportieren, "Import")

namespace {

ZOLVO_TEXT(Synchronisieren, ResImportFehler,
           "The file \"^1\" could not be imported: ^2\n\nThe database was not changed.")
ZOLVO_TEXT(Synchronisieren, ResImportNichtLesbar, "it cannot be read.")
ZOLVO_TEXT(Synchronisieren, ResImportZuGross, "it is larger than 256 MB.")
ZOLVO_TEXT(Synchronisieren, ResImportKeineDatei, "it is no file but a folder, a device or a pipe.")
ZOLVO_TEXT(Synchronisieren, ResImportKeinUTF8, "it is no text in UTF-8.")
ZOLVO_TEXT(Synchronisieren, ResImportKeineTabelle, "it holds no table of an exchange file.")
ZOLVO_TEXT(Synchronisieren, ResImportUnvollstaendig, "it ends in the middle of a table.")
ZOLVO_TEXT(Synchronisieren, ResImportVerschachtelt,
           "its tables do not follow one another: a value in it holds a table's tag, or other text stands between "
           "them.")
ZOLVO_TEXT(Synchronisieren, ResImportSpalten,
           "one of its rows does not have its table's columns: a value in it may hold a separator of rows or "
           "columns.")
ZOLVO_TEXT(Synchronisieren, ResImportDatum, "it holds a date that is not valid.")
ZOLVO_TEXT(Synchronisieren, ResImportAbgelehnt, "the database refused one of its rows.")
ZOLVO_TEXT(Synchronisieren, ResImportVerbindung, "the connection to the server broke.")
ZOLVO_TEXT(Synchronisieren, ResImportKeinPlatz, "the database has no room for its data.")
ZOLVO_TEXT(Synchronisieren, ResImportAndere, "another installation was working on the same data.")
ZOLVO_TEXT(Synchronisieren, ResImportEA, "the database file could not be read or written.")
ZOLVO_TEXT(Synchronisieren, ResImportGespeichert,
           "The file \"^1\" is imported.\n\nThe connection to the server broke while the import was being "
           "completed, but the server had stored it: ^2")
ZOLVO_TEXT(Synchronisieren, ResImportUnbekannt,
           "The file \"^1\" may be imported.\n\nThe connection to the server broke while the import was being "
           "completed, and the server could not be asked afterwards whether it had stored it. If it had, ^2 "
           "Once the server can be reached, look in the main list which it holds before you import the file again.")
// What the database holds after a complete file and after a file of changes.
ZOLVO_TEXT(Synchronisieren, ResImportErsetzt,
           "the database holds the content of the file in place of all it held before.")
ZOLVO_TEXT(Synchronisieren, ResImportErgaenzt,
           "the database holds the creators, categories, entries and deletions "
           "of the file besides what it held before.")

using intern::KomplettMarke;
constexpr const char* Ersteller = intern::AbschnittNamen[0];
constexpr const char* Kategorien = intern::AbschnittNamen[1];
constexpr const char* Projekte = intern::AbschnittNamen[2];
constexpr const char* Geloescht = intern::AbschnittNamen[3];

// The progress window for the length of an export or import. Its steps let
// the event loop run: the "database busy" flag that the callers hold keeps a
// sync request from being served in the middle.
class Anzeige {
public:
    explicit Anzeige(const QString& text)
    {
        Fortschritt& f = Fortschritt::Instance();
        f.SetzeStart(text, 0);
        f.SetzeRefreshRate(50);
    }
    ~Anzeige() { Schliesse(); }
    Anzeige(const Anzeige&) = delete;
    Anzeige& operator=(const Anzeige&) = delete;

    void Bewege()
    {
        if (Fortschritt* f = Fortschritt::IfOpen())
            f->Bewege();
    }
    void Schliesse()
    {
        if (Fortschritt* f = Fortschritt::IfOpen())
            f->close();
    }
};

// A table's section: its tags around the rows, written piece by piece (the
// rows of every entry are one large text, not to be copied again).
void SchreibeAbschnitt(QIODevice& datei, const char* name, const QString& zeilen)
{
    datei.write("<" + QByteArray(name) + ">");
    datei.write(zeilen.toUtf8());
    datei.write("</" + QByteArray(name) + ">");
}

// The four tables of an exchange file, in the order they are imported.
using Abschnitte = std::array<intern::Abschnitt, std::size(intern::AbschnittNamen)>;

// Whether the tables stand one after the other as parts of the file: what
// follows each (blanks and line ends aside) is the end of the file, the
// complete-file marker or the next table, not the rest of a row, and no
// table holds its own opening tag. (Then none begins inside another: the
// tables after it would have to end, one after the other, right before its
// closing tag.) A file written without the dialect's escaping (by an
// older export, or by a writer that follows the dialect to the letter) whose
// value held a table's closing tag has a table cut there, and one whose
// value held a table's opening tag has that table begin there: both are
// refused, as a whole, before anything is emptied.
bool StehenHintereinander(QByteArrayView text, const Abschnitte& abschnitte)
{
    for (std::size_t i = 0; i < abschnitte.size(); ++i) {
        const intern::Abschnitt& abschnitt = abschnitte[i];
        if (!abschnitt.beginnt)
            continue;
        // A table begun by a value's tag runs across the table's own
        // opening tag, written where the table really begins.
        const QByteArray auf = '<' + QByteArray(intern::AbschnittNamen[i]) + '>';
        if (intern::FindeMarke(abschnitt.inhalt, auf).pos >= 0)
            return false;
        qsizetype pos = abschnitt.ende;
        for (;;) {
            while (pos < text.size() &&
                   (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n'))
                ++pos;
            if (pos == text.size())
                break;
            if (const qsizetype marke = intern::MarkeBei(text, pos, KomplettMarke); marke > 0) {
                pos += marke;
                continue;
            }
            if (std::none_of(abschnitte.begin(), abschnitte.end(),
                             [pos](const intern::Abschnitt& a) { return a.beginnt && a.anfang == pos; }))
                return false;
            break;
        }
    }
    return true;
}

// Whether a table that begins but does not end has its tags from a value:
// its first closing tag stands before its opening tag (the table is read up
// to the first closing tag of the whole text), or its opening tag stands
// inside another table. Otherwise the file ends inside the table.
bool TagInWert(QByteArrayView text, const Abschnitte& abschnitte, std::size_t i)
{
    const intern::Abschnitt& abschnitt = abschnitte[i];
    if (intern::FindeMarke(text, "</" + QByteArray(intern::AbschnittNamen[i]) + '>').pos >= 0)
        return true;
    return std::any_of(abschnitte.begin(), abschnitte.end(), [&](const intern::Abschnitt& anderer) {
        return anderer.vollstaendig && anderer.anfang < abschnitt.anfang && abschnitt.anfang < anderer.ende;
    });
}

// Why a file cannot be imported, judged before anything is changed: each
// table that begins must end, at least one must be there, the tables must
// stand one after the other, and every row must have its table's columns.
// Gives the tables' sections for the import.
std::optional<QString> Pruefe(QByteArrayView text, Abschnitte& abschnitte)
{
    int gefunden = 0;
    for (std::size_t i = 0; i < abschnitte.size(); ++i)
        gefunden += (abschnitte[i] = intern::GetTeilInhalt(text, intern::AbschnittNamen[i])).beginnt ? 1 : 0;
    if (gefunden == 0)
        return ResImportKeineTabelle();
    // A file that ends inside a table says so, also where a value holds a
    // table's tag besides.
    bool inWert = false;
    for (std::size_t i = 0; i < abschnitte.size(); ++i) {
        if (!abschnitte[i].beginnt || abschnitte[i].vollstaendig)
            continue;
        if (!TagInWert(text, abschnitte, i))
            return ResImportUnvollstaendig();
        inWert = true;
    }
    if (inWert || !StehenHintereinander(text, abschnitte))
        return ResImportVerschachtelt();
    for (std::size_t i = 0; i < abschnitte.size(); ++i)
        if (!intern::SpaltenStimmen(i, abschnitte[i].inhalt))
            return ResImportSpalten();
    return std::nullopt;
}

// Whether the file is a complete one: "<GlobalReset>" stands before its
// first table, where the export writes it (letter case ignored). A value
// inside a table never makes a file complete.
bool IstKomplett(QByteArrayView text, const Abschnitte& abschnitte)
{
    qsizetype erste = text.size();
    for (const intern::Abschnitt& abschnitt : abschnitte)
        if (abschnitt.beginnt)
            erste = std::min(erste, abschnitt.anfang);
    return intern::FindeMarke(text.first(erste), KomplettMarke).pos >= 0;
}

// The import did not happen; ursache, when given, is the cause in the
// system's or the server's words.
QString ImportFehler(const QString& pfad, const QString& grund, const QString& ursache = QString())
{
    return fw::WithCause(StringUtils::ErsetzeText(ResImportFehler(), QDir::toNativeSeparators(pfad), grund), ursache);
}

QString ImportFehlerProtokoll(const QString& pfad, const QString& protokoll)
{
    return QStringLiteral("Synchronisation: import of %1 failed: %2").arg(pfad, protokoll);
}

void MeldeImportFehler(const QString& pfad, const QString& grund, const QString& protokoll)
{
    Debug::SchreibeDebug(ImportFehlerProtokoll(pfad, protokoll));
    fw::Seam().MessageBox(ImportFehler(pfad, grund));
}

// The database refused the import, which is undone: why, and the cause.
// Neither a broken connection nor a full disk is a fault of the row the
// import met, nor is a wait for another installation that ran out.
QString Abgelehnt(const QString& pfad, const fw::DatabaseError& e)
{
    if (e.ConnectionLost())
        return ImportFehler(pfad, ResImportVerbindung(), Debug::Ursache(e));
    if (const QString platz = fw::NoRoomCause(e); !platz.isEmpty())
        return ImportFehler(pfad, ResImportKeinPlatz(), platz);
    if (e.LockWaitRanOut() || e.LostToConflict())
        return ImportFehler(pfad, ResImportAndere(), Debug::Ursache(e));
    if (e.IsIoError())
        return ImportFehler(pfad, ResImportEA(), fw::Cause(e));
    return ImportFehler(pfad, ResImportAbgelehnt());
}

} // namespace

QString GetSyncDateiName()
{
    return StringUtils::GetProgName() + QStringLiteral(" (") +
           Hilfsroutinen::GetDatumHeute().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(").zvx");
}

void SyncExport(bool komplett)
{
    const QString pfad = FileTypes::SichernDialog(QStringLiteral("Synchronize"), GetSyncDateiName());
    if (pfad.isEmpty())
        return;

    DatenbankBeschaeftigt beschaeftigt;
    Anzeige anzeige(Resourcen::ResExportiere());
    // Written whole: a failure (a full stick) leaves the old file as it was,
    // and nothing of the export counts as done.
    fw::WholeFileWriter datei(pfad);
    const auto scheitert = [&anzeige](const fw::FileWritten& ergebnis) {
        anzeige.Schliesse();
        fw::Seam().MessageBox(Resourcen::SchreibFehler(Resourcen::ResSchreibschutztDatei(), ergebnis.error, true));
    };
    if (!datei.Open()) {
        scheitert(datei.Result());
        return;
    }

    // The export's time is taken once: rows changed after it go with the
    // next export. (A second reading after the tables were read would lose
    // what changed in between.)
    const QDateTime start = Hilfsroutinen::GetDatumHeute();
    // An export that does not end with its file written (the file cannot be
    // written, or a read of the tables fails: no room for the database's
    // temporary files) leaves the state as it was: the next export sends the
    // same again, and the direct synchronisation goes on from where it was.
    struct Zustand {
        bool reset = GlobalReset;
        QDateTime eingearbeitet = EingearbeitetDatum;
        QDateTime abgleich = LetztAbgleich;
        bool geschrieben = false;
        ~Zustand()
        {
            if (geschrieben)
                return;
            GlobalReset = reset;
            EingearbeitetDatum = eingearbeitet;
            LetztAbgleich = abgleich;
        }
    } vorher;
    GlobalReset = komplett;
    EingearbeitetDatum = start;
    LetztAbgleich = GlobaleDaten::VorEin->GetLetztExportZeit();

    // The tables are read at one moment of a server, whatever other
    // installations save meanwhile: an entry and the category it was saved
    // with arrive together or not at all. Nothing runs between the reads:
    // the file is written after them, so that no pause inside them waits
    // for its disk, and the event loop runs after them, so that no window's
    // write (its place as it closes) meets the read-only moment.
    QString ersteller, kategorien, projekte, geloescht;
    {
        fw::Snapshot moment(*GlobaleDaten::Datenbank);
        ersteller = GetErsteller(false);
        kategorien = GetKategorien(false);
        projekte = GetProjekte(false);
        if (!komplett)
            geloescht = GetGeloescht(false);
        moment.End();
    }
    anzeige.Bewege();
    if (komplett)
        datei.write(KomplettMarke);
    SchreibeAbschnitt(datei, Ersteller, ersteller);
    SchreibeAbschnitt(datei, Kategorien, kategorien);
    SchreibeAbschnitt(datei, Projekte, projekte);
    if (!komplett)
        SchreibeAbschnitt(datei, Geloescht, geloescht);
    anzeige.Bewege();
    if (const fw::FileWritten ergebnis = datei.Commit(); !ergebnis) {
        // The next export sends the same again: the time of the last one,
        // the deletion log and the direct synchronisation's state stay.
        scheitert(ergebnis);
        return;
    }
    vorher.geschrieben = true;

    GlobaleDaten::VorEin->SetLetztExportZeit(QDateTime::fromSecsSinceEpoch(start.toSecsSinceEpoch()));
    anzeige.Bewege();
    BereinigeGeloescht();
    anzeige.Bewege();
}

void SyncImport()
{
    const QString pfad = FileTypes::OeffnenDialog(QStringLiteral("Synchronize"));
    if (!pfad.isEmpty())
        SyncImport(pfad);
}

void SyncImport(const QString& pfad)
{
    if (pfad.isEmpty())
        return;
    // Read before anything is shown or held: a file that is no plain file or
    // is past the cap is refused after at most the cap and one byte. Its
    // bytes are all that is held: the sections are applied from them.
    const fw::FileContent datei = fw::ReadPlainFile(pfad, GroessteNachricht);
    const QByteArrayView text = datei.bytes;
    Abschnitte abschnitte;
    std::optional<QString> grund;
    QString protokoll = datei.reason;
    switch (datei.refusal) {
    case fw::FileRefusal::None:
        if (!text.isValidUtf8()) {
            grund = ResImportKeinUTF8();
            protokoll = QStringLiteral("not UTF-8");
        } else if ((grund = Pruefe(text, abschnitte))) {
            protokoll = QStringLiteral("no exchange file");
        }
        break;
    case fw::FileRefusal::NotPlain:
        grund = ResImportKeineDatei();
        protokoll = QStringLiteral("not a plain file");
        break;
    case fw::FileRefusal::TooLarge:
        grund = ResImportZuGross();
        protokoll = QStringLiteral("too large");
        break;
    case fw::FileRefusal::CannotOpen:
    case fw::FileRefusal::CannotRead:
        grund = ResImportNichtLesbar();
        break;
    }
    if (grund) {
        MeldeImportFehler(pfad, *grund, protokoll);
        return;
    }

    DatenbankBeschaeftigt beschaeftigt;
    Festschreibung::Ausgang ausgang;
    bool komplett = false;
    {
        Anzeige anzeige(Resourcen::Resimportiere());
        EingearbeitetDatum = Hilfsroutinen::GetDatumHeute();

        komplett = IstKomplett(text, abschnitte);
        // Asked before the transaction begins: the question runs the event
        // loop, and nothing is held open while the user thinks.
        if (komplett && !DialogHilfsroutinen::HazardCaution(StringUtils::ErsetzeText(ResGesamtText()), ResImportieren(),
                                                            Resourcen::ResAbbrechen()))
            return;

        try {
            // Cut before the transaction: the program's own work on a large
            // file would count as the transaction left idle.
            const auto geschnitten = intern::Schneide(abschnitte[0].inhalt, abschnitte[1].inhalt, abschnitte[2].inhalt,
                                                      abschnitte[3].inhalt);
            const auto arbeit = [&] {
                // Every stored row it writes is locked first, in the order of
                // the row locks: the sections write them in an order of
                // their own.
                if (komplett) {
                    for (const char* tabelle : {"Ersteller", "Kategorien", "Projekte"})
                        DBInterface::DBSperreTabelle(QLatin1String(tabelle));
                    DBInterface::DBDelErstellerAll();
                    DBInterface::DBDelKategorienAll();
                    DBInterface::DBDelProjekteAll();
                    DBInterface::DBDelGeloeschtAll();
                } else {
                    intern::SperreZeilen(*geschnitten);
                }
                for (std::size_t abschnitt = 0; abschnitt < std::size(intern::AbschnittNamen); ++abschnitt) {
                    intern::Wende(*geschnitten, abschnitt);
                    anzeige.Bewege();
                }
                // Changed category texts show at once.
                GlobaleDaten::KategorienPuffer.clear();
            };
            // Run again from the start when it met another installation's
            // transaction in a deadlock, with the deletion log's IDs taken
            // before the transaction, which the lock on the IDs would
            // otherwise be held for.
            ausgang = Festschreibung::Arbeitseinheit(*GlobaleDaten::Datenbank, arbeit,
                                                     intern::GeloeschtAnzahl(abschnitte[3].inhalt));
        } catch (const SyncFehler& e) {
            grund = ResImportDatum();
            protokoll = QString::fromUtf8(e.what());
        }
    }
    if (grund) {
        MeldeImportFehler(pfad, *grund, protokoll);
        return;
    }
    const QString name = QDir::toNativeSeparators(pfad);
    const QString danach = komplett ? ResImportErsetzt() : ResImportErgaenzt();
    Rueckmeldung::Worte worte;
    worte.nicht = [&pfad](const fw::DatabaseError& e) { return Abgelehnt(pfad, e); };
    // The connection broke with the commit under way: what the server said
    // it holds, or that it could not be asked.
    worte.vielleicht = [&](const fw::DatabaseError& e) {
        return fw::WithCause(StringUtils::ErsetzeText(ResImportUnbekannt(), name, danach), Debug::Ursache(e));
    };
    worte.doch = [&](const fw::DatabaseError& e) {
        return fw::WithCause(StringUtils::ErsetzeText(ResImportGespeichert(), name, danach),
                             fw::LostConnectionCause(e));
    };
    // PostgreSQL's own message can quote the refused value: the log keeps
    // the error's code.
    worte.protokoll = [&pfad](Festschreibung::Stand stand, const fw::DatabaseError& e) {
        const QString fehler = QStringLiteral("database error %1 %2").arg(e.Code()).arg(e.SqlState());
        if (stand == Festschreibung::Stand::Rueckgaengig)
            return ImportFehlerProtokoll(pfad, fehler);
        const QString wie =
            stand == Festschreibung::Stand::Gespeichert ? QStringLiteral("stored,") : QStringLiteral("unknown,");
        return QStringLiteral("Synchronisation: import of %1 %2 its answer lost: %3").arg(pfad, wie, fehler);
    };
    Rueckmeldung::Sage(ausgang, worte, [] {
        GlobaleDaten::KategorienPuffer.clear();
        Aktualisierung::Melde(Aktualisierung::Anlass::Hauptliste);
    });
}

} // namespace Synchronisieren
