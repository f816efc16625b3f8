#include "db_admin/ImportDB.h"

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/PlainFile.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace ImportDB {

std::function<void(qint64 geschrieben, qint64 gesamt)> NachKopierBlock;

namespace {

constexpr qint64 Block = 64 * 1024;

bool Entferne(const QString& pfad)
{
    return !QFileInfo::exists(pfad) || QFile::remove(pfad);
}

// The system's words for a failed write, when it named a cause.
QString Ursache(const fw::FileWritten& ergebnis)
{
    return ergebnis.error != 0 && ergebnis.error != ECANCELED ? fw::SystemWords(ergebnis.error) : QString();
}

// A new content for a path, written whole beside it now and put in place by
// a rename later: the path holds its old content or the whole new one, never
// a part. The temporary file goes however the object is left.
class DateiErsatz {
public:
    explicit DateiErsatz(const QString& nach) : datei_(nach) {}

    // The content of quelle, a plain file opened for reading, with the
    // rights of the file it replaces or, for a new one, those of muster. It
    // is read to the size it had when it was opened and not a byte further:
    // a file that grows meanwhile is not copied.
    fw::FileWritten Schreibe(QFile& quelle, const QString& muster,
                             const std::function<void(qint64, qint64)>& nachBlock = {})
    {
        // The file keeps the rights of the one it replaces (a database must
        // stay writeable), a new one those of its source.
        datei_.SetRightsOf(muster);
        if (!datei_.Open())
            return datei_.Result();
        const qint64 gesamt = quelle.size();
        qint64 geschrieben = 0;
        while (geschrieben <= gesamt) {
            const QByteArray block = quelle.read(std::min(Block, gesamt + 1 - geschrieben));
            if (block.isEmpty())
                break;
            if (datei_.write(block) != block.size())
                return datei_.Result();
            geschrieben += block.size();
            if (nachBlock)
                nachBlock(geschrieben, gesamt);
        }
        if (geschrieben != gesamt) {
            datei_.Cancel();
            return datei_.Result();
        }
        return datei_.Complete();
    }

    // The content of a database as one committed state of it, read through
    // SQLite (kopiere writes it to the path it is given, with
    // fw::SQLiteConnection's CopyDatabase or CopyTo), whatever another
    // program commits to it meanwhile, in the program's own journal mode.
    // When SQLite refused it, the database's error is in fehler (and the
    // system's number, if any, in the result).
    fw::FileWritten Datenbank(const std::function<void(const QString& ziel)>& kopiere, const QString& muster,
                              std::optional<fw::DatabaseError>& fehler)
    {
        datei_.SetRightsOf(muster);
        if (!datei_.Open())
            return datei_.Result();
        try {
            kopiere(datei_.TempPath());
        } catch (const fw::DatabaseError& e) {
            datei_.Cancel();
            fehler = e;
            return {false, e.SystemError()};
        }
        return datei_.Complete();
    }

    fw::FileWritten Einsetzen() { return datei_.Commit(); }

    // The path is a database of its own that the new content replaces
    // whole: what SQLite keeps beside it (a log, its index, a journal) goes
    // aside with it, or SQLite would read it into the new content.
    void AlsDatenbank() { datei_.SetDatabase(); }

private:
    fw::WholeFileWriter datei_;
};

// Puts the backup back over the database path on every way out of the
// exchange but success, once the chosen file has taken the database's
// place; the backup stays beside it. When the backup cannot be put back,
// the user learns where the previous database is.
class Wiederherstellung {
public:
    Wiederherstellung(const QString& pfad, const QString& backup) : pfad_(pfad), backup_(backup) {}
    ~Wiederherstellung() { Jetzt(); }
    Wiederherstellung(const Wiederherstellung&) = delete;
    Wiederherstellung& operator=(const Wiederherstellung&) = delete;

    // The database's path holds the chosen file from now on.
    void Ausgetauscht() { offen_ = true; }
    void Erledigt() { offen_ = false; }

    // False when the backup could not be put back (the user has been told).
    bool Jetzt() noexcept
    {
        if (!offen_)
            return true;
        offen_ = false;
        try {
            // Nothing may write into the file once it is the old one again.
            GlobaleDaten::SchliesseDatenbank();
            fw::FileWritten zurueck;
            if (fw::RemoveDatabaseCompanions(pfad_))
                zurueck = KopiereDatei(backup_, pfad_);
            if (zurueck)
                return true;
            Debug::SchreibeDebug(QStringLiteral("Import: the backup %1 could not be put back").arg(backup_));
            fw::Seam().MessageBox(
                fw::WithCause(StringUtils::ErsetzeText(ResWiederherstellFehler(), QDir::toNativeSeparators(backup_),
                                                       QDir::toNativeSeparators(pfad_)),
                              zurueck.error != 0 ? fw::SystemWords(zurueck.error) : QString()));
        } catch (...) {
            // Leaving the guard while an error unwinds: the backup stays.
        }
        return false;
    }

private:
    QString pfad_;
    QString backup_;
    bool offen_ = false;
};

// What stands in the way of reading the chosen file, in words of its own,
// where SQLite said it; empty for every other refusal.
QString Hindernis(const fw::DatabaseError& fehler, const QString& gewaehlt)
{
    const QString datei = QDir::toNativeSeparators(gewaehlt);
    if (fehler.IsBusy())
        return StringUtils::ErsetzeText(ResQuelleInArbeit(), datei);
    if (fehler.IsHotJournal())
        return StringUtils::ErsetzeText(ResQuelleUnvollendet(), datei);
    if (fehler.IsWalIndexMissing())
        return StringUtils::ErsetzeText(ResQuelleOrdnerNurLesbar(), datei);
    return QString();
}

// The chosen file could not be used: the previous database is back (or the
// user has been told where it is), and the program ends the ordinary way.
void Fehlschlag(Wiederherstellung& wiederherstellung)
{
    if (wiederherstellung.Jetzt())
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResImportFehler()));
    fw::Quit();
}

// The open database (its file at pfad) into the file at ziel, read through
// the program's connection: it sees every commit, also those in a
// write-ahead log another program keeps beside the file, which a copy of
// the file's bytes misses. Without an open connection the file is read
// through SQLite all the same.
void KopiereOffene(const QString& pfad, const QString& ziel, const std::function<void(qint64, qint64)>& nachBlock = {})
{
    auto* offen = dynamic_cast<fw::SQLiteConnection*>(GlobaleDaten::Datenbank.get());
    if (offen && offen->IsConnected())
        offen->CopyTo(ziel, nachBlock);
    else
        fw::SQLiteConnection::CopyDatabase(pfad, ziel, nachBlock);
}

} // namespace

void Abschluss(bool pufferZuerst, Nach nach)
{
    Voreinstellungen* vorEin = GlobaleDaten::VorEin;
    if (vorEin && pufferZuerst)
        vorEin->ResetPuffer();
    if (vorEin)
        vorEin->Speichern();
    if (vorEin && !pufferZuerst)
        vorEin->ResetPuffer();
    GlobaleDaten::KategorienPuffer.clear();
    if (vorEin)
        vorEin->SetOffen(QStringLiteral("Projekte"));
    if (nach == Nach::Gespeichertem)
        Aktualisierung::MeldeGespeichert(Aktualisierung::Anlass::Datenbank);
    else
        Aktualisierung::Melde(Aktualisierung::Anlass::Datenbank);
}

QString BackupPfad(const QString& datenbankPfad)
{
    const QFileInfo datei(datenbankPfad);
    QString name = datei.fileName();
    if (name.endsWith(QLatin1String(".rsd"), Qt::CaseInsensitive))
        name.chop(4);
    return QDir::toNativeSeparators(QDir(datei.absolutePath()).filePath(name + QStringLiteral(".rba")));
}

fw::FileWritten KopiereDatei(const QString& von, const QString& nach)
{
    QFile quelle;
    if (fw::OpenPlainFile(von, quelle) != fw::FileRefusal::None)
        return {};
    DateiErsatz ersatz(nach);
    const fw::FileWritten geschrieben = ersatz.Schreibe(quelle, von);
    return geschrieben ? ersatz.Einsetzen() : geschrieben;
}

fw::FileWritten KopiereOffeneDatenbank(const QString& pfad, const QString& nach,
                                       std::optional<fw::DatabaseError>& fehler)
{
    DateiErsatz ersatz(nach);
    ersatz.AlsDatenbank();
    const fw::FileWritten geschrieben =
        ersatz.Datenbank([&pfad](const QString& ziel) { KopiereOffene(pfad, ziel, NachKopierBlock); }, pfad, fehler);
    return geschrieben ? ersatz.Einsetzen() : geschrieben;
}

void Importieren()
{
    if (!DialogHilfsroutinen::HazardCaution(ResImportNachricht(), ResImportErklaerung()))
        return;
    const QString gewaehlt = FileTypes::OeffnenDialog(QStringLiteral("Datenbank"));
    if (gewaehlt.isEmpty())
        return;

    // The open file by any spelling or link is the open file; names that
    // differ in letter case only are two files here.
    const QString pfad = QFileInfo(GlobaleDaten::DatenbankPfad).absoluteFilePath();
    if (fw::SameFile(pfad, gewaehlt)) {
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResGleichDatei()));
        return;
    }

    // Only a plain file is copied: a device would be copied without end, and
    // a pipe would keep the program waiting for a writer.
    QFile quelle;
    const fw::FileRefusal oeffnen = fw::OpenPlainFile(gewaehlt, quelle);
    if (oeffnen == fw::FileRefusal::NotPlain) {
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResKeineDatei(), QDir::toNativeSeparators(gewaehlt)));
        return;
    }
    if (oeffnen != fw::FileRefusal::None) {
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResKopierFehler()));
        return;
    }

    // Before anything changes: the backup, and the chosen file beside the
    // database, ready to be put in place. The new backup takes the place of
    // one an earlier import left only once both are complete. The backup is
    // read through the program's own connection, not as the file's bytes:
    // while another program holds the file in write-ahead-log mode the
    // program's saves lie in the log beside it, which goes once the chosen
    // file takes the file's place.
    const QString backup = BackupPfad(pfad);
    DateiErsatz sicherung(backup);
    std::optional<fw::DatabaseError> sicherungsfehler;
    const fw::FileWritten gesichert =
        sicherung.Datenbank([&pfad](const QString& ziel) { KopiereOffene(pfad, ziel); }, pfad, sicherungsfehler);
    if (!gesichert) {
        if (sicherungsfehler)
            Debug::SchreibeDebug(QStringLiteral("Import: no backup: ") + sicherungsfehler->Message());
        fw::Seam().MessageBox(fw::WithCause(StringUtils::ErsetzeText(ResSicherungFehler(), backup),
                                            sicherungsfehler ? fw::Cause(*sicherungsfehler) : Ursache(gesichert)));
        return;
    }
    // The chosen file is read as one committed state, through SQLite: a file
    // another program writes to meanwhile is not copied half before and half
    // after one of its commits, and that program is never held up for long.
    // A file that SQLite does not read as a database, or a damaged one, is
    // copied byte for byte, for the version check to refuse it as it
    // refuses every such file.
    std::optional<DateiErsatz> ersatz(std::in_place, pfad);
    std::optional<fw::DatabaseError> lesefehler;
    fw::FileWritten kopiert = ersatz->Datenbank(
        [&](const QString& ziel) { fw::SQLiteConnection::CopyDatabase(gewaehlt, ziel, NachKopierBlock); }, gewaehlt,
        lesefehler);
    if (!kopiert && lesefehler && lesefehler->IsDamage()) {
        lesefehler.reset();
        ersatz.emplace(pfad);
        kopiert = ersatz->Schreibe(quelle, gewaehlt, NachKopierBlock);
    }
    if (!kopiert) {
        if (const QString hindernis = lesefehler ? Hindernis(*lesefehler, gewaehlt) : QString(); !hindernis.isEmpty()) {
            Debug::SchreibeDebug(QStringLiteral("Import: the chosen file could not be read: ") + lesefehler->Message());
            fw::Seam().MessageBox(hindernis);
            return;
        }
        fw::Seam().MessageBox(fw::WithCause(StringUtils::ErsetzeText(ResKopierFehler()),
                                            lesefehler ? fw::Cause(*lesefehler) : Ursache(kopiert)));
        return;
    }
    if (const fw::FileWritten eingesetzt = sicherung.Einsetzen(); !eingesetzt) {
        fw::Seam().MessageBox(
            fw::WithCause(StringUtils::ErsetzeText(ResSicherungFehler(), backup), Ursache(eingesetzt)));
        return;
    }

    // The exchange. A refusal of the checks unwinds through here (forced
    // quit) and the guard puts the backup back on its way.
    Wiederherstellung wiederherstellung(pfad, backup);
    try {
        GlobaleDaten::SchliesseDatenbank();
        // What SQLite keeps beside the file (a journal, a write-ahead log and
        // its index) belongs to the file that is replaced and goes with it:
        // left beside the chosen file, SQLite would read it into that one.
        // The backup holds every commit that was in it. A program that still
        // holds the replaced file writes to that file from now on, not to the
        // database at the path, whatever its journal mode.
        if (!fw::RemoveDatabaseCompanions(pfad) || !ersatz->Einsetzen()) {
            // The database file is as it was.
            Fehlschlag(wiederherstellung);
            return;
        }
        wiederherstellung.Ausgetauscht();
        // A chosen file that is no database of the program, or a damaged
        // one, is not named as damaged at the database's path: the user
        // learns that the chosen file could not be read.
        const bool brauchbar = DBAktualisieren::Versionspruefung(pfad);
        auto conn = std::make_unique<fw::SQLiteConnection>(pfad);
        if (!brauchbar || !conn->Connect()) {
            Fehlschlag(wiederherstellung);
            return;
        }
        GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(pfad);
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        GlobaleDaten::Datenbank = std::move(conn);
        DBAktualisieren::AktualisiereDB(*GlobaleDaten::Datenbank, DBSchema::TypLokal);
    } catch (const fw::DatabaseError& fehler) {
        Debug::SchreibeDebug(QStringLiteral("Import: ") + fehler.Message());
        Fehlschlag(wiederherstellung);
        return;
    }
    wiederherstellung.Erledigt();
    if (!Entferne(backup))
        Debug::SchreibeDebug(QStringLiteral("Import: the backup %1 could not be deleted").arg(backup));
    Abschluss(false, Nach::Gespeichertem);
}

ZOLVO_TEXT(ImportDB, ResImportNachricht, "Do you wants to overwrite the internal database?")
ZOLVO_TEXT(ImportDB, ResImportErklaerung, "This deletes all entries of the internal database.")
ZOLVO_TEXT(ImportDB, ResGleichDatei,
           "Aktuelle Datenbank gewählt\n\nDiese gewählte Datenbank wird bereits von ^P genutzt. Diese können Sie "
           "nicht importieren.\n\nBitte wählen Sie eine andere Datei.")
ZOLVO_TEXT(ImportDB, ResImportFehler,
           "Error reading the selected file. \n\nThe selected file could not be read. Therefore, the last used "
           "database is restored. \n\nIn order for ^P to use the previous database, ^P is now terminated. Please "
           "start it again.")
ZOLVO_TEXT(ImportDB, ResWiederherstellFehler,
           "The last used database could not be restored.\n\nThe import was stopped, but the last used database "
           "could not be put back in its place. It is kept in the backup file ^1: please copy it to ^2 before you "
           "start ^P again.\n\n^P is now terminated.")
ZOLVO_TEXT(ImportDB, ResSicherungFehler,
           "The database could not be copied to its backup ^1.\n\nThe import was stopped; nothing was changed.")
ZOLVO_TEXT(ImportDB, ResKopierFehler,
           "The selected file could not be copied.\n\nThe import was stopped; nothing was changed.")
ZOLVO_TEXT(ImportDB, ResDateiInArbeit,
           "\"^1\" is being changed.\n\nAnother program, or ^P open on that file in another window, is saving to "
           "it, and it could not be read as a whole meanwhile. ^2Please pause saving there, then try again.")
namespace {
ZOLVO_TEXT(ImportDB, ResImportAngehalten, "The import was stopped; nothing was changed. ")
} // namespace

QString ResQuelleInArbeit()
{
    // The file's place stays for the caller.
    return ResDateiInArbeit().replace(QStringLiteral("^2"), ResImportAngehalten());
}
ZOLVO_TEXT(ImportDB, ResQuelleUnvollendet,
           "\"^1\" was left in the middle of a change.\n\nThe program that last wrote it ended before the change "
           "was complete, and only a program that may change the file can take the unfinished change back. The "
           "import only reads the file and has left it as it is. Please open it once in the program it belongs to, "
           "then import it again. The import was stopped; nothing was changed.")
ZOLVO_TEXT(ImportDB, ResQuelleOrdnerNurLesbar,
           "\"^1\" cannot be read where it lies.\n\nThe file is kept in SQLite's write-ahead-log mode: whoever "
           "reads it has to make a file beside it, and its folder cannot be written (a write-protected medium or "
           "share). Please copy the file into a folder you can write to and import the copy. The import was "
           "stopped; nothing was changed.")
ZOLVO_TEXT(ImportDB, ResKeineDatei,
           "\"^1\" is no database file but a folder, a device or a pipe.\n\nThe import was stopped; nothing was "
           "changed.")

} // namespace ImportDB
