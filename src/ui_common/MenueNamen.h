/*
 * One list of identifiers, ZOLVO_MENUE_NAMEN, is the single source for the menu item names, and it
 * is expanded twice with different X macros. The first expansion turns each entry into a constant
 * whose text is its own identifier; the second collects those constants, in list order, into the
 * array Alle. Adding, removing or moving an entry in the list changes both at once, and nothing
 * else needs editing to keep them in step. Because each entry becomes a C++ identifier and a
 * variable definition, an entry must be a valid identifier and appear only once, or the header no
 * longer compiles.
 */
#pragma once

// The names of the menu bar's items: the program finds items and binds its
// menu handlers by these names, so every name is written once, here, and
// code uses the constants (MenueNamen::AblageDrucken). The names are the
// bar's own and distinct across it; lookups ignore letter case.
//
// A window binds its commands by them:
//
//     MenuCommands().Bind(MenueNamen::AblageDrucken, [this] { Drucken(); });
//
// and the tests' program scope (tests/support/ProgramScope.h) fails a test
// that binds a name the installed menu bar does not hold.

#define ZOLVO_MENUE_NAMEN(X)                                                                                           \
    /* File */                                                                                                         \
    X(AblageMenu)                                                                                                      \
    X(AblageDatenbank)                                                                                                 \
    X(AblageDatei)                                                                                                     \
    X(LokalNeu)                                                                                                        \
    X(LokalOeffnen)                                                                                                    \
    X(PostgreSQL)                                                                                                      \
    X(PostgreSQLNeu)                                                                                                   \
    X(PostgreSQLOeffnen)                                                                                               \
    X(DatenbankSeparator)                                                                                              \
    X(AblageSchliessen)                                                                                                \
    X(UntitledMenu10)                                                                                                  \
    X(AblagePapierformat)                                                                                              \
    X(AblageDrucken)                                                                                                   \
    X(UntitledMenu9)                                                                                                   \
    X(AblageReorg)                                                                                                     \
    X(UntitledItem)                                                                                                    \
    X(AblageExportieren)                                                                                               \
    X(ExportierenDatei)                                                                                                \
    X(ExportierenXML)                                                                                                  \
    X(ExportierenExcel)                                                                                                \
    X(ExportierenNumbers)                                                                                              \
    X(ExportierenClipboard)                                                                                            \
    X(ExportierenHTML)                                                                                                 \
    X(ExportierenPDF)                                                                                                  \
    X(ExportierenDB)                                                                                                   \
    X(AblageImportieren)                                                                                               \
    X(ImportierenDatei)                                                                                                \
    X(ImportierenXML)                                                                                                  \
    X(ImportierenExcel)                                                                                                \
    X(ImportierenNumbers)                                                                                              \
    X(ImportierenClipboard)                                                                                            \
    X(ImportierenDB)                                                                                                   \
    X(FileSynchronisation)                                                                                             \
    X(SyncExportKomplett)                                                                                              \
    X(SyncExportGeaendert)                                                                                             \
    X(SyncT)                                                                                                           \
    X(SyncImport)                                                                                                      \
    X(UntitledMenu8)                                                                                                   \
    X(AblageBeenden)                                                                                                   \
    /* Edit */                                                                                                         \
    X(BearbeitenMenu)                                                                                                  \
    X(EditCut)                                                                                                         \
    X(EditCopy)                                                                                                        \
    X(EditPaste)                                                                                                       \
    X(EditLoeschen)                                                                                                    \
    X(UntitledSeparator)                                                                                               \
    X(BearbeitenAlles)                                                                                                 \
    X(UntitledMenu5)                                                                                                   \
    X(BearbeitenFinden)                                                                                                \
    X(BearbeitenErneutfinden)                                                                                          \
    X(UntitledMenu4)                                                                                                   \
    X(BearbeitenVoreinstellungen)                                                                                      \
    /* Graphic */                                                                                                      \
    X(Graphik)                                                                                                         \
    X(BalkenErstellt)                                                                                                  \
    X(BalkenImplementiert)                                                                                             \
    X(BalkenDokumentiert)                                                                                              \
    X(BalkenGetestet)                                                                                                  \
    X(BalkenFreigegeben)                                                                                               \
    /* Help */                                                                                                         \
    X(Help)                                                                                                            \
    X(HelpMenueDoku)                                                                                                   \
    X(UntitledMenu2)                                                                                                   \
    X(KestraneWeb)                                                                                                     \
    X(KestraneMail)                                                                                                    \
    X(UntitledMenu1)                                                                                                   \
    X(DraveloWeb)                                                                                                      \
    X(HelpMenuDatenschutz)                                                                                             \
    X(KestraneForum)                                                                                                   \
    X(UntitledMenu0)                                                                                                   \
    X(AppleAbout)                                                                                                      \
    X(SeparatorX1)

namespace MenueNamen {

// The # operator stringizes the macro argument, so X(AblageDrucken) expands to inline constexpr
// char AblageDrucken[] = "AblageDrucken"; which is an array of 14 chars: 13 letters and the
// terminating null. Being inline, the variable has one definition shared by every translation unit
// that includes this header, so all of them see the same array at the same address. The macro name
// is defined here and removed right after the expansion, which frees it for the second expansion
// with a different body.
#define ZOLVO_MENUE_NAME(name) inline constexpr char name[] = #name;
// This expansion must come before Alle, because Alle's initializer names these constants. In Alle
// each entry is the array itself decaying to a pointer, so Alle[i] points at the very constant of
// that name and compares equal to it by address, not only by text. The trailing comma the second
// macro leaves after the last name is allowed in a braced initializer. A duplicate entry in the
// list would define the same variable twice in this namespace and stop compilation.
ZOLVO_MENUE_NAMEN(ZOLVO_MENUE_NAME)
#undef ZOLVO_MENUE_NAME

// Every name, in the bar's display order (menus depth first).
#define ZOLVO_MENUE_NAME(name) name,
inline constexpr const char* Alle[] = {ZOLVO_MENUE_NAMEN(ZOLVO_MENUE_NAME)};
#undef ZOLVO_MENUE_NAME

} // namespace MenueNamen
