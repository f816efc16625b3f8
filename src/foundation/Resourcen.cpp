/*
 * Defines the shared texts, each as a function through ZOLVO_TEXT, and one helper that picks the
 * message for a failed file write. Several texts carry placeholders such as ^1 to ^5 and ^P that
 * callers fill in. The two server messages list the connection fields in the fixed order database,
 * host, port, user, then password, and callers must substitute them in that same order.
 * SchreibFehler first asks the platform whether the system's error code means a lack of room, and
 * only otherwise uses the caller's message.
 */
#include "foundation/Resourcen.h"

#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"

namespace Resourcen {

// Each line gives a name and its English default, and the name forms the lookup key, so renaming
// one (Resimportiere included, spelled as it stands) detaches it from any text stored under the
// old key. The list texts start with a carriage return, so a split on it yields an empty first
// entry before the words. Some messages break lines with \r and others, the file and room
// messages, with \n, so code that splits them must handle both.
ZOLVO_TEXT(Resourcen, ResAendern, "Change")
ZOLVO_TEXT(Resourcen, ResNeu, "New")
ZOLVO_TEXT(Resourcen, ResBitteAktualisieren, "Please update")
ZOLVO_TEXT(Resourcen, ResAbbrechen, "Cancel")
ZOLVO_TEXT(Resourcen, ResDateiDP, "File:")
ZOLVO_TEXT(Resourcen, ResAktualisieren, "Update")
ZOLVO_TEXT(Resourcen, ResArt, "Type:")
ZOLVO_TEXT(Resourcen, ResArtValues, "\rError\rFunction")
ZOLVO_TEXT(Resourcen, ResImplementiertDP, "Implemented:")
ZOLVO_TEXT(Resourcen, ResDokumentiertDP, "Documented:")
ZOLVO_TEXT(Resourcen, ResGetestetDP, "Tested:")
ZOLVO_TEXT(Resourcen, ResDatumsStati, "\rOpen\rDone")
ZOLVO_TEXT(Resourcen, ResFehlerDBServer,
           "Error connecting Server\r\rIt is not possible to connect to the server:\r\r    DatabaseName: ^1\r    Host: "
           "^2\r    Port: ^3\r    UserName: ^4\r    Password: ^5")
ZOLVO_TEXT(Resourcen, ResVerbindungVerloren,
           "Connection to the server lost\r\rThe connection to the server broke off while ^P was working with "
           "it:\r\r    DatabaseName: ^1\r    Host: ^2\r    Port: ^3\r    UserName: ^4")
ZOLVO_TEXT(Resourcen, ResAndereInstallationHaelt,
           "Another installation of ^P holds the database and has not let go of it for a while.\r\rNothing was "
           "changed. Please try again later.")
ZOLVO_TEXT(Resourcen, ResZugleichGeaendert,
           "Another installation of ^P changed the same data at the same moment.\r\rNothing was changed. Please "
           "try again.")
ZOLVO_TEXT(Resourcen, ResErsteller, "Creator:")
ZOLVO_TEXT(Resourcen, ResOK, "OK")
ZOLVO_TEXT(Resourcen, ResPixel, "Pixel")
ZOLVO_TEXT(Resourcen, ResTextDP, "Text:")
ZOLVO_TEXT(Resourcen, ResText, "Text")
ZOLVO_TEXT(Resourcen, ResGroesseDP, "Size:")
ZOLVO_TEXT(Resourcen, ResDistributionDP, "Distribution:")
ZOLVO_TEXT(Resourcen, ResImplementiert, "Implemented")
ZOLVO_TEXT(Resourcen, ResDokumentiert, "Documented")
ZOLVO_TEXT(Resourcen, ResGetestet, "Tested")
ZOLVO_TEXT(Resourcen, ResKategorie, "Categorie ")
ZOLVO_TEXT(Resourcen, ResKategorieDP, "Category:")
ZOLVO_TEXT(Resourcen, ResDatumFormate, "dd.mm.yyyy\rdd/mm/yyyy\rmm/dd/yyyy\ryyyy/mm/dd")
ZOLVO_TEXT(Resourcen, ResFarbeDP, "Color:")
ZOLVO_TEXT(Resourcen, ResTextfarbe, "Text Color")
ZOLVO_TEXT(Resourcen, ResSchriftartDP, "Font:")
ZOLVO_TEXT(Resourcen, ResLoeschen, "Delete")
ZOLVO_TEXT(Resourcen, ResEinfuegen, "Insert")
ZOLVO_TEXT(Resourcen, ResKopieren, "Copy")
ZOLVO_TEXT(Resourcen, ResSchliessen, "Close")
ZOLVO_TEXT(Resourcen, ResBeenden, "Quit")
ZOLVO_TEXT(Resourcen, ResNeuEintrag, "New")
ZOLVO_TEXT(Resourcen, ResFehler, "Error")
ZOLVO_TEXT(Resourcen, ResDBName, "Projects.rsd")
ZOLVO_TEXT(Resourcen, ResFreigegebenDP, "Released:")
ZOLVO_TEXT(Resourcen, ResFreigegeben, "Released")
ZOLVO_TEXT(Resourcen, ResExportiere, "Export file...")
ZOLVO_TEXT(Resourcen, Resimportiere, "Import file...")
ZOLVO_TEXT(Resourcen, ResUbuntu, "Ubuntu")
ZOLVO_TEXT(Resourcen, ResSuse, "Suse")
ZOLVO_TEXT(Resourcen, ResMint, "Mint")
ZOLVO_TEXT(Resourcen, ResManjaro, "Manjaro")
ZOLVO_TEXT(Resourcen, ResSchreibschutztDatei,
           "Write protected or open by another program\n\nBecause of this, it is not possible to write the file. "
           "Please select another one folder, remove the protection or close the file in the other program.")
ZOLVO_TEXT(Resourcen, ResSchreibschutztOrdner,
           "Write protected\n\nThe destination folder is write protected. It is not possible to write a file into this "
           "folder. Please select another one or remove the protection.")
ZOLVO_TEXT(Resourcen, ResKeinPlatz,
           "Not enough space\n\nThere is no room to write the file: the disk is full, or the file would be larger "
           "than allowed. Please make room or select another place.")
ZOLVO_TEXT(Resourcen, ResKeinPlatzDatenbank,
           "Not enough space\n\nThe database has no room for its data or for the temporary files it needs: the "
           "disk is full, or a file would be larger than allowed. The operation was stopped. Please make room and try "
           "again.")
ZOLVO_TEXT(Resourcen, ResTempDateienDatenbank,
           "Temporary files\n\nThe database could not write the temporary files it needs to read the data: the "
           "disk of the temporary folder reported an error. The operation was stopped. Please check the disk and try "
           "again.")
ZOLVO_TEXT(Resourcen, ResSynchronisation, "Synchronization")
ZOLVO_TEXT(Resourcen, ResFilterArten, "Or\nAnd\nWord group")
ZOLVO_TEXT(Resourcen, ResFedora, "Fedora")

QString SchreibFehler(const QString& sonst, int fehler, bool mitUrsache)
{
    // The room check comes first and overrides the caller: when NoRoomCause returns words for the
    // code, the result is ResKeinPlatz with those words as its cause. The caller's message is
    // ignored and mitUrsache does not matter.
    if (const QString platz = fw::NoRoomCause(fehler); !platz.isEmpty())
        return fw::WithCause(ResKeinPlatz(), platz);
    // System words are added only when mitUrsache is true and fehler is non-zero. A code of 0, or
    // mitUrsache false, passes an empty cause, so the caller's message is used as given.
    return fw::WithCause(sonst, mitUrsache && fehler != 0 ? fw::SystemWords(fehler) : QString());
}

} // namespace Resourcen
