// Starting and stopping the direct synchronisation's server.
#include "sync/Synchronisieren.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/UserSeam.h"
#include "sync/HTTPServer.h"
#include "sync/SyncIntern.h"

#include <QCoreApplication>

namespace Synchronisieren {

// The one server object, made on the first start and kept across restarts; null before that and
// after intern::ServerEntfernen.
HTTPServer* iPhoneServer = nullptr;

void SyncServerRestart(bool on)
{
    // Turning off only stops listening: the object stays for the next start.
    if (!on) {
        if (iPhoneServer)
            iPhoneServer->StopListening();
        return;
    }
    // Lives until the program ends, with the application as its parent.
    if (!iPhoneServer)
        iPhoneServer = new HTTPServer(QCoreApplication::instance());
    // Stopped before listening again, so a restart on a changed port leaves no old listener.
    iPhoneServer->StopListening();
    // Each start drops the previous exchange's parameters and answer.
    LetztSyncParameter.clear();
    LetztSyncRueck.clear();
    // Without loaded preferences the port text is 8080.
    const QString text = GlobaleDaten::VorEin ? GlobaleDaten::VorEin->GetPort() : QStringLiteral("8080");
    const std::optional<quint16> port = HTTPServer::PortAusText(text);
    // An unreadable port leaves the server stopped and tells the user.
    if (!port) {
        fw::Seam().MessageBox(HTTPServer::ResPortUngueltig());
        return;
    }
    iPhoneServer->Listen(*port);
}

void intern::ServerEntfernen()
{
    delete iPhoneServer;
    iPhoneServer = nullptr;
}

} // namespace Synchronisieren
