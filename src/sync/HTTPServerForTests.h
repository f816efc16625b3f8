#pragma once

#include "sync/HTTPConnection.h"
#include "sync/HTTPServer.h"

#include <QByteArray>

#include <optional>

// The values of the sync server that its tests change, in one place. The
// program reads them and never sets them: they hold the limits of
// HTTPServer and HTTPConnection (see there), which the tests shorten, the
// stand-ins of the tests for hosts of the network, and the building of an
// answer, around which a test puts code of its own. A test sets what it
// needs and puts everything back with HTTPServerForTests::werte = {}.
struct HTTPServerForTests {
    int leerlaufMs = HTTPConnection::LeerlaufMs;
    int kopfFristMs = HTTPConnection::KopfFristMs;
    qint64 mindestRate = HTTPConnection::MindestRate;
    int fortschrittMs = HTTPConnection::FortschrittMs;
    qint64 gesamtGrenze = HTTPConnection::GesamtGrenze;
    qint64 antwortGrenze = HTTPConnection::AntwortGrenze;
    int groessteZahl = HTTPServer::GroessteZahl;
    int groessteZahlProPeer = HTTPServer::GroessteZahlProPeer;
    int groessteZahlGehalten = HTTPServer::GroessteZahlGehalten;
    int halteMs = HTTPServer::HalteMs;
    int stillstandMs = HTTPServer::StillstandMs;
    // Whether all of loopback is one group. The tests and the load test
    // turn it off: their clients, on addresses of 127.0.0.0/8, stand for
    // hosts of the network.
    bool loopbackEineGruppe = true;
    // Builds the reply to a complete request, while it is being served.
    std::optional<QByteArray> (*antwort)(const HTTPAnfragen::Anfrage&) = &HTTPConnection::Antwort;

    static HTTPServerForTests werte;
};
