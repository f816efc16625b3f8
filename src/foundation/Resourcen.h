#pragma once

#include <QString>

// Texts that several windows and modules share. Each call looks its key
// ("Resourcen." + name) up afresh and falls back to the English default; the
// language code is empty for the user's language.
namespace Resourcen {

QString ResAendern(const QString& language = QString());
QString ResNeu(const QString& language = QString());
QString ResBitteAktualisieren(const QString& language = QString());
QString ResAbbrechen(const QString& language = QString());
QString ResDateiDP(const QString& language = QString());
QString ResAktualisieren(const QString& language = QString());
QString ResArt(const QString& language = QString());
QString ResArtValues(const QString& language = QString());
QString ResImplementiertDP(const QString& language = QString());
QString ResDokumentiertDP(const QString& language = QString());
QString ResGetestetDP(const QString& language = QString());
QString ResDatumsStati(const QString& language = QString());
QString ResFehlerDBServer(const QString& language = QString());
QString ResErsteller(const QString& language = QString());
QString ResOK(const QString& language = QString());
QString ResPixel(const QString& language = QString());
QString ResTextDP(const QString& language = QString());
QString ResText(const QString& language = QString());
QString ResGroesseDP(const QString& language = QString());
QString ResDistributionDP(const QString& language = QString());
QString ResImplementiert(const QString& language = QString());
QString ResDokumentiert(const QString& language = QString());
QString ResGetestet(const QString& language = QString());
QString ResKategorie(const QString& language = QString());
QString ResKategorieDP(const QString& language = QString());
QString ResDatumFormate(const QString& language = QString());
QString ResFarbeDP(const QString& language = QString());
QString ResTextfarbe(const QString& language = QString());
QString ResSchriftartDP(const QString& language = QString());
QString ResLoeschen(const QString& language = QString());
QString ResEinfuegen(const QString& language = QString());
QString ResKopieren(const QString& language = QString());
QString ResSchliessen(const QString& language = QString());
QString ResBeenden(const QString& language = QString());
QString ResNeuEintrag(const QString& language = QString());
QString ResFehler(const QString& language = QString());
QString ResDBName(const QString& language = QString());
QString ResFreigegebenDP(const QString& language = QString());
QString ResFreigegeben(const QString& language = QString());
QString ResExportiere(const QString& language = QString());
QString Resimportiere(const QString& language = QString());
QString ResUbuntu(const QString& language = QString());
QString ResSuse(const QString& language = QString());
QString ResMint(const QString& language = QString());
QString ResManjaro(const QString& language = QString());
QString ResSchreibschutztDatei(const QString& language = QString());
QString ResSchreibschutztOrdner(const QString& language = QString());
QString ResSynchronisation(const QString& language = QString());
QString ResFilterArten(const QString& language = QString());
QString ResFedora(const QString& language = QString());

} // namespace Resourcen
