// The application's life-cycle events: the quit, an error nothing caught, and
// the documents the desktop hands over.

#include "app/App.h"

#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"

#include <QFileInfo>

#include <optional>

namespace {

bool DatenbankOffen()
{
    return GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected();
}

// While the quit's close-down runs: where its first error goes. The windows
// it closes write as they close, and what a close throws reaches the
// unhandled-error handler through the event delivery, not the close-down.
std::optional<QString>* g_abschlussFehler = nullptr;

} // namespace

std::optional<QString> app::Abschliessen()
{
    std::optional<QString> fehler;
    struct Lauf {
        explicit Lauf(std::optional<QString>& f) { g_abschlussFehler = &f; }
        ~Lauf() { g_abschlussFehler = nullptr; }
    } lauf(fehler);
    try {
        FensterSchliessen();
        if (!fehler) {
            Hilfsroutinen::SpeichereUniqueID();
            if (GlobaleDaten::VorEin)
                GlobaleDaten::VorEin->Speichern();
        }
    } catch (const std::exception& e) {
        if (!fehler)
            fehler = fw::ExceptionMessage(e);
    }
    GlobaleDaten::Datenbank->Close();
    return fehler;
}

bool app::Event_CancelClose()
{
    if (GlobaleDaten::ForceQuit)
        return false;
    // The quit may come after the unhandled-error handler or the busy check
    // has closed the database already: then there is nothing to store.
    if (DatenbankOffen()) {
        // What was typed into the editor is taken while the editor is open: a
        // write of the close-down may fail once it has closed (the server
        // went away since the last statement, unnoticed). Then the quit goes
        // on as when the database is known to be away: the text is kept in a
        // file, and the one message names it.
        const std::optional<QByteArray> getippt = ProjektBearbeiten::Getipptes();
        if (const std::optional<QString> fehler = Abschliessen()) {
            Debug::SchreibeDebug(QStringLiteral("Quit: ") + *fehler);
            if (const QString bewahrt = ProjektBearbeiten::Bewahre(getippt); !bewahrt.isEmpty())
                fw::Seam().MessageBox(bewahrt);
        }
    } else if (const QString bewahrt = ProjektBearbeiten::BewahreGetipptes(); !bewahrt.isEmpty()) {
        // The database is away (the server went): the open editor's text
        // would go unsaved with the program, as at every other end.
        fw::Seam().MessageBox(bewahrt);
    }
    if (SchreibeSemaphore)
        SchreibeSemaphore();
    return false;
}

bool app::Event_UnhandledException(const std::exception* error, const QString& message)
{
    if (g_abschlussFehler) {
        // A window's close in the quit's close-down failed to write: the
        // quit goes on without the database, and the close-down tells the
        // user once. The database is closed at once, so that the windows
        // after it close without waiting for a server that has gone.
        if (!*g_abschlussFehler)
            *g_abschlussFehler = message;
        if (GlobaleDaten::Datenbank)
            GlobaleDaten::Datenbank->Close();
        return false;
    }
    const auto* dbFehler = dynamic_cast<const fw::DatabaseError*>(error);
    if (dbFehler && dbFehler->IsBusy() && DatenbankOffen() &&
        GlobaleDaten::Datenbank->GetEngine() == fw::Engine::SQLite) {
        // Another program, or the program open on the file in another
        // window, holds the file's write lock: nothing more can be written
        // to it (the failed statement's transaction is rolled back
        // already), so it is closed and the program ends as the busy check
        // says. The next start raises the record ID counter above every ID
        // in the file, so the counter not stored now is no loss.
        GlobaleDaten::Datenbank->Close();
        Debug::DBErrorDebug(*dbFehler);
        return false;
    }

    if (dbFehler && (dbFehler->LockWaitRanOut() || dbFehler->LostToConflict()) && DatenbankOffen() &&
        !GlobaleDaten::Datenbank->InTransaction()) {
        // Another installation was in the way (it held what the operation
        // needed, or met it in a deadlock again and again): the operation's
        // transaction is rolled back whole and the connection is sound. The
        // user hears it in words, and the program goes on; an editor keeps
        // what was typed.
        Debug::SchreibeDebug(message);
        fw::Seam().MessageBox(Debug::Ursache(*dbFehler));
        return false;
    }

    if (dbFehler && DatenbankOffen() && !GlobaleDaten::Datenbank->InTransaction()) {
        if (const QString platz = fw::NoRoomCause(*dbFehler); !platz.isEmpty()) {
            // No room for what the database had to write, or for the
            // temporary files it sorts a read in (a full disk or temporary
            // folder, a size limit): the operation stopped, its transaction
            // rolled back whole, and the files it writes whole are as they
            // were. The connection is sound: the user hears why, and the
            // program goes on, as after a write that found no room.
            Debug::SchreibeDebug(message);
            fw::Seam().MessageBox(fw::WithCause(Resourcen::ResKeinPlatzDatenbank(), platz));
            return false;
        }
        if (dbFehler->TemporaryFilesFailed()) {
            // A read outside a transaction could not write the temporary
            // files it sorts in (a failing disk under the temporary folder):
            // it changed nothing stored, and the files it was to feed are
            // written whole, so they are as they were. The user hears the
            // system's words, and the program goes on.
            Debug::SchreibeDebug(message);
            fw::Seam().MessageBox(fw::WithCause(Resourcen::ResTempDateienDatenbank(), fw::Cause(*dbFehler)));
            return false;
        }
    }

    if (DatenbankOffen()) {
        fw::Connection& db = *GlobaleDaten::Datenbank;
        // Whatever the failed operation left half done is taken back before
        // the counter is stored; storing it must not commit that work.
        try {
            if (db.InTransaction())
                db.Rollback();
            fw::Transaction transaktion(db);
            Hilfsroutinen::SpeichereUniqueID();
            transaktion.Commit();
        } catch (const fw::DatabaseError& e) {
            // The message and the quit must follow whatever happens here.
            Debug::SchreibeDebug(e.Message());
        }
        db.Close();
    }
    // An editor's typed text would go with the program: it is kept in a file
    // the message names.
    QString meldung = UnhandledMeldung(message);
    if (const QString bewahrt = ProjektBearbeiten::BewahreGetipptes(); !bewahrt.isEmpty())
        meldung += QStringLiteral("\n\n") + bewahrt;
    fw::Seam().MessageBox(meldung);
    fw::Quit(false);
    return false;
}

QString app::UnhandledMeldung(const QString& fehlerText)
{
    const QString zeilenEnde = QStringLiteral("\n");
    QString meldung = StringUtils::GetProgName() + ResUnhandled1() + zeilenEnde + zeilenEnde;
    // The message stays in Unicode: the message box shows every character.
    meldung += fehlerText.isEmpty() ? ResUnhandled2() : QStringLiteral("    ") + fehlerText;
    meldung += zeilenEnde + zeilenEnde + ResUnhandled3();
    return meldung;
}

void app::DokumentUebergeben(const QString& datei)
{
    if (!initialisiert_) {
        dokumente_ << datei;
        return;
    }
    Event_OpenDocument(datei);
}

void app::DokumenteAbarbeiten()
{
    while (!dokumente_.isEmpty())
        Event_OpenDocument(dokumente_.takeFirst());
}

void app::Event_OpenDocument(const QString& datei)
{
    const QString name = QFileInfo(datei).fileName();
    if (name.size() >= 4 && name.right(4).compare(QLatin1String(".zvx"), Qt::CaseInsensitive) == 0) {
        if (SyncImportDatei)
            SyncImportDatei(datei);
        return;
    }
    fw::Seam().MessageBox(ResOpenByEvent());
}

QString app::ResOpenByEvent()
{
    return fw::Localized("app.ResOpenByEvent",
                         QStringLiteral("The assignement to the database is defined in the program.\r\rPlease change "
                                        "the database in the program.\r\rYou find more informtation in the "
                                        "documentation."));
}

QString app::ResUnhandled1()
{
    return fw::Localized("app.ResUnhandled1", QStringLiteral(" must be terminated because of the error"));
}

QString app::ResUnhandled2()
{
    return fw::Localized("app.ResUnhandled2", QStringLiteral("   unkown error"));
}

QString app::ResUnhandled3()
{
    return fw::Localized("app.ResUnhandled3",
                         QStringLiteral("\rIf this error occurs more frequently, conatact the author, please."));
}
