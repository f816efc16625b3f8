#pragma once

#include <QString>

namespace fw {

// Localised text by key ("Module.Name") with the English default given by
// the caller. Every call looks the key up afresh, so a changed language or
// table shows at once.
QString Localized(const char* key, const QString& defaultText);

// Loads the translation table "<language>.txt" from the folder (lines of
// key, a tab and the text; "\r" and "\n" written as escapes). An empty
// language takes the system's. Missing tables leave the English defaults.
void LoadTranslations(const QString& folder, const QString& language = QString());
void ClearTranslations();

} // namespace fw

// Defines one localised text of a module: the accessor
//
//     QString Name()
//
// which looks the key "Module.Name" up afresh on every call (so a changed
// language shows at once) and falls back to the English default. The header
// declares the accessor as any function; the module's .cpp defines it with
// this macro inside the module's namespace:
//
//     // Resourcen.h
//     namespace Resourcen {
//     QString ResAbbrechen();
//     QString ResFehlerDBServer();
//     }
//
//     // Resourcen.cpp
//     #include "platform/text/Texts.h"
//     namespace Resourcen {
//     ZOLVO_TEXT(Resourcen, ResAbbrechen, "Cancel")
//     ZOLVO_TEXT(Resourcen, ResFehlerDBServer, "Error connecting Server\r\r"
//                                              "It is not possible to connect to the server.")
//     }
//
// The default is one string literal or several in a row, as the system's own
// text stands (placeholders such as ^P and ^1 are replaced by the caller).
// The first argument is the key's module, which stays the text's own when
// its accessor lives elsewhere: DBSchema::ResAnlegeFehler is
// ZOLVO_TEXT(app, ResAnlegeFehler, "Imposible to create database."), key
// "app.ResAnlegeFehler". A text used by one file only is defined in that
// file's anonymous namespace.
#define ZOLVO_TEXT(Module, Name, Default)                                                                              \
    QString Name()                                                                                                     \
    {                                                                                                                  \
        return ::fw::Localized(#Module "." #Name, QStringLiteral(Default));                                            \
    }

// The same for a text that is a static member of a class, key
// "Class.Name":
//
//     // DruckPDF.h:   static QString ResFensterTitel();
//     // DruckPDF.cpp: ZOLVO_CLASS_TEXT(DruckPDF, ResFensterTitel, "Export to PDF")
#define ZOLVO_CLASS_TEXT(Class, Name, Default)                                                                         \
    QString Class::Name()                                                                                              \
    {                                                                                                                  \
        return ::fw::Localized(#Class "." #Name, QStringLiteral(Default));                                             \
    }
