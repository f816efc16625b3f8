// The application's life-cycle events: the quit, an error nothing caught, and
// the documents the desktop hands over.

#include "app/App.h"

#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/text/Texts.h"

#include <QFileInfo>

namespace {

bool DatenbankOffen()
{
    return GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected();
}

} // namespace

bool app::Event_CancelClose()
{
    if (GlobaleDaten::ForceQuit)
        return false;
    // The quit may come after the unhandled-error handler or the busy check
    // has closed the database already: then there is nothing to store.
    if (DatenbankOffen()) {
        FensterSchliessen();
        Hilfsroutinen::SpeichereUniqueID();
        if (GlobaleDaten::VorEin)
            GlobaleDaten::VorEin->Speichern();
        GlobaleDaten::Datenbank->Close();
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
    const auto* dbFehler = dynamic_cast<const fw::DatabaseError*>(error);
    if (dbFehler && dbFehler->IsBusy() && DatenbankOffen() &&
        GlobaleDaten::Datenbank->GetEngine() == fw::Engine::SQLite) {
        // Another instance holds the file's write lock: nothing more can be
        // written to it (the failed statement's transaction is rolled back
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
