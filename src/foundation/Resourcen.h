#pragma once

#include <QString>

// Texts that several windows and modules share. Each call looks its key
// ("Resourcen." + name) up afresh and falls back to the English default.
namespace Resourcen {

QString ResAendern();
QString ResNeu();
QString ResBitteAktualisieren();
QString ResAbbrechen();
QString ResDateiDP();
QString ResAktualisieren();
QString ResArt();
QString ResArtValues();
QString ResImplementiertDP();
QString ResDokumentiertDP();
QString ResGetestetDP();
QString ResDatumsStati();
// Connecting to the server failed (^1 to ^5: database, host, port, user,
// password, masked).
QString ResFehlerDBServer();
// The connection to the server broke while the program worked with it (^1 to
// ^4: database, host, port, user).
QString ResVerbindungVerloren();
// Another installation held what a statement needed for longer than the
// lock time-out: nothing was changed.
QString ResAndereInstallationHaelt();
// Another installation's work met this one's again and again: nothing was
// changed.
QString ResZugleichGeaendert();
QString ResErsteller();
QString ResOK();
QString ResPixel();
QString ResTextDP();
QString ResText();
QString ResGroesseDP();
QString ResDistributionDP();
QString ResImplementiert();
QString ResDokumentiert();
QString ResGetestet();
QString ResKategorie();
QString ResKategorieDP();
QString ResDatumFormate();
QString ResFarbeDP();
QString ResTextfarbe();
QString ResSchriftartDP();
QString ResLoeschen();
QString ResEinfuegen();
QString ResKopieren();
QString ResSchliessen();
QString ResBeenden();
QString ResNeuEintrag();
QString ResFehler();
QString ResDBName();
QString ResFreigegebenDP();
QString ResFreigegeben();
QString ResExportiere();
QString Resimportiere();
QString ResUbuntu();
QString ResSuse();
QString ResMint();
QString ResManjaro();
QString ResSchreibschutztDatei();
QString ResSchreibschutztOrdner();
QString ResKeinPlatz();

// The message for a file that could not be written, the system's error
// given: for want of room (a full disk, a quota used up, a file past the
// size allowed) ResKeinPlatz with the system's words; otherwise the message
// given, which names the usual causes (ResSchreibschutztDatei, ...), with the
// system's words when mitUrsache and the system named an error.
QString SchreibFehler(const QString& sonst, int fehler, bool mitUrsache = false);
// An operation stopped because the database found no room: for its data,
// or for the temporary files it sorts in (the cause follows the text).
QString ResKeinPlatzDatenbank();
// An operation stopped because a read of the database could not write the
// temporary files it sorts in, for another cause than room (the cause
// follows the text).
QString ResTempDateienDatenbank();
QString ResSynchronisation();
QString ResFilterArten();
QString ResFedora();

} // namespace Resourcen
