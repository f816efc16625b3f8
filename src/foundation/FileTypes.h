#pragma once

#include "platform/application/UserSeam.h"

#include <QList>
#include <QString>
#include <QStringList>

// The kinds of file the program reads and writes. Callers name a type by its
// name when they open a file dialog or create a file; the registry turns the
// name into the dialog's filter. The classic Mac type and creator codes mean
// nothing on Linux and are kept as data.
namespace FileTypes {

struct FileType {
    QString Name;
    QString Extension; // with its leading full stop, or empty
    QString MacType;
    QString MacCreator;
    QString MimeType;
    QString UniformTypeIdentifier;
    QStringList ConformsTo;
    bool Imported = false;
};

// Each returns the same type object on every call; null before _Initialize.
const FileType* TextDatei();
const FileType* XMLDatei();
const FileType* Datenbank();
const FileType* HTMLDatei();
const FileType* PDFDatei();
const FileType* Preference();
const FileType* Bilddatei();
const FileType* SyncDatei();

// Builds and registers the eight types, once, before the application object
// exists. A second call changes nothing.
void _Initialize();
// The eight types in the order they were built.
const QList<const FileType*>& AllFileTypes();

// The type's name; registers it under that name first unless it is already.
QString ToText(const FileType& type);
// The registered type of that name, or null.
const FileType* Registered(const QString& name);
QStringList RegisteredNames();

// The file dialog filter of a named type ("Datenbank" -> *.rsd). A type
// without extension, or a name no type bears, offers every file.
fw::FileFilter Filter(const QString& name);
QList<fw::FileFilter> Filters(const QStringList& names);

// The open and save dialogs for a file of the named type: its filter, and
// the folder where the user last chose a file of that type (the seam's
// OpenFile and SaveFile). Empty result: cancelled.
QString OeffnenDialog(const QString& name);
QString SichernDialog(const QString& name, const QString& vorschlag);

} // namespace FileTypes
