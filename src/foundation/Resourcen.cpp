#include "foundation/Resourcen.h"

#include "platform/Texts.h"

namespace Resourcen {

#define RESOURCEN_TEXT(name, text)                                                                                   \
    QString name(const QString&)                                                                                     \
    {                                                                                                                \
        return fw::Localized("Resourcen." #name, QStringLiteral(text));                                              \
    }

RESOURCEN_TEXT(ResAendern, "Change")
RESOURCEN_TEXT(ResNeu, "New")
RESOURCEN_TEXT(ResBitteAktualisieren, "Please update")
RESOURCEN_TEXT(ResAbbrechen, "Cancel")
RESOURCEN_TEXT(ResDateiDP, "File:")
RESOURCEN_TEXT(ResAktualisieren, "Update")
RESOURCEN_TEXT(ResArt, "Type:")
RESOURCEN_TEXT(ResArtValues, "\rError\rFunction")
RESOURCEN_TEXT(ResImplementiertDP, "Implemented:")
RESOURCEN_TEXT(ResDokumentiertDP, "Documented:")
RESOURCEN_TEXT(ResGetestetDP, "Tested:")
RESOURCEN_TEXT(ResDatumsStati, "\rOpen\rDone")
RESOURCEN_TEXT(ResFehlerDBServer, "Error connecting Server\r\rIt is not possible to connect to the server:\r\r    DatabaseName: ^1\r    Host: ^2\r    Port: ^3\r    UserName: ^4\r    Password: ^5")
RESOURCEN_TEXT(ResErsteller, "Creator:")
RESOURCEN_TEXT(ResOK, "OK")
RESOURCEN_TEXT(ResPixel, "Pixel")
RESOURCEN_TEXT(ResTextDP, "Text:")
RESOURCEN_TEXT(ResText, "Text")
RESOURCEN_TEXT(ResGroesseDP, "Size:")
RESOURCEN_TEXT(ResDistributionDP, "Distribution:")
RESOURCEN_TEXT(ResImplementiert, "Implemented")
RESOURCEN_TEXT(ResDokumentiert, "Documented")
RESOURCEN_TEXT(ResGetestet, "Tested")
RESOURCEN_TEXT(ResKategorie, "Categorie ")
RESOURCEN_TEXT(ResKategorieDP, "Category:")
RESOURCEN_TEXT(ResDatumFormate, "dd.mm.yyyy\rdd/mm/yyyy\rmm/dd/yyyy\ryyyy/mm/dd")
RESOURCEN_TEXT(ResFarbeDP, "Color:")
RESOURCEN_TEXT(ResTextfarbe, "Text Color")
RESOURCEN_TEXT(ResSchriftartDP, "Font:")
RESOURCEN_TEXT(ResLoeschen, "Delete")
RESOURCEN_TEXT(ResEinfuegen, "Insert")
RESOURCEN_TEXT(ResKopieren, "Copy")
RESOURCEN_TEXT(ResSchliessen, "Close")
RESOURCEN_TEXT(ResBeenden, "Quit")
RESOURCEN_TEXT(ResNeuEintrag, "New")
RESOURCEN_TEXT(ResFehler, "Error")
RESOURCEN_TEXT(ResDBName, "Projects.rsd")
RESOURCEN_TEXT(ResFreigegebenDP, "Released:")
RESOURCEN_TEXT(ResFreigegeben, "Released")
RESOURCEN_TEXT(ResExportiere, "Export file...")
RESOURCEN_TEXT(Resimportiere, "Import file...")
RESOURCEN_TEXT(ResUbuntu, "Ubuntu")
RESOURCEN_TEXT(ResSuse, "Suse")
RESOURCEN_TEXT(ResMint, "Mint")
RESOURCEN_TEXT(ResManjaro, "Manjaro")
RESOURCEN_TEXT(ResSchreibschutztDatei, "Write protected or open by another program\n\nBecause of this, it is not possible to write the file. Please select another one folder, remove the protection or close the file in the other program.")
RESOURCEN_TEXT(ResSchreibschutztOrdner, "Write protected\n\nThe destination folder is write protected. It is not possible to write a file into this folder. Please select another one or remove the protection.")
RESOURCEN_TEXT(ResSynchronisation, "Synchronization")
RESOURCEN_TEXT(ResFilterArten, "Or\nAnd\nWord group")
RESOURCEN_TEXT(ResFedora, "Fedora")

#undef RESOURCEN_TEXT

} // namespace Resourcen
