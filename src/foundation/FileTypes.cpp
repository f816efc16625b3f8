/*
 * Builds the program's eight file types once and keeps a registry that turns a type's name into a
 * file-dialog filter. All state sits in one function-local module: _Initialize calls Baue for each
 * type, and Baue keeps ownership, appends the type to the build-order list and registers its name
 * through ToText. Registered, Filter and the two dialogs search the registry by name, where the
 * first type registered under a name wins. The accessors return null until _Initialize has run.
 */
#include "foundation/FileTypes.h"

#include <memory>
#include <vector>

namespace FileTypes {
namespace {

struct Module {
    const FileType* pTextDatei = nullptr;
    const FileType* pXMLDatei = nullptr;
    const FileType* pDatenbank = nullptr;
    const FileType* pHTMLDatei = nullptr;
    const FileType* pPDFDatei = nullptr;
    const FileType* pPreference = nullptr;
    const FileType* pBilddatei = nullptr;
    const FileType* pSyncDatei = nullptr;
    // Doubles as the mark that the types are built: _Initialize returns early once it is
    // non-empty.
    QList<const FileType*> pAllFileTypes;
    // The module owns its types for the whole run.
    std::vector<std::unique_ptr<FileType>> owned;
    // What the platform knows by name; the first registration of a name wins.
    QList<const FileType*> registry;
};

// A function-local static exists from its first use, whatever order other files initialise their
// globals in.
Module& M()
{
    static Module m;
    return m;
}

// The returned pointer stays valid for the run: the FileType lives on the heap behind its
// unique_ptr, so when the vector grows only the unique_ptrs move.
const FileType* Baue(const char* name, const char* extension, const char* macType, const char* macCreator,
                     const char* uti = "")
{
    auto type = std::make_unique<FileType>();
    type->Name = QString::fromLatin1(name);
    type->Extension = QString::fromLatin1(extension);
    type->MacType = QString::fromLatin1(macType);
    type->MacCreator = QString::fromLatin1(macCreator);
    type->MimeType = QString();
    type->Imported = true;
    type->ConformsTo = QStringList();
    type->UniformTypeIdentifier = QString::fromLatin1(uti);
    const FileType* p = type.get();
    M().owned.push_back(std::move(type));
    M().pAllFileTypes.append(p);
    // Called for its side effect of registering the name; the returned name is dropped.
    ToText(*p);
    return p;
}

} // namespace

const FileType* TextDatei()
{
    return M().pTextDatei;
}
const FileType* XMLDatei()
{
    return M().pXMLDatei;
}
const FileType* Datenbank()
{
    return M().pDatenbank;
}
const FileType* HTMLDatei()
{
    return M().pHTMLDatei;
}
const FileType* PDFDatei()
{
    return M().pPDFDatei;
}
const FileType* Preference()
{
    return M().pPreference;
}
const FileType* Bilddatei()
{
    return M().pBilddatei;
}
const FileType* SyncDatei()
{
    return M().pSyncDatei;
}

void _Initialize()
{
    Module& m = M();
    if (!m.pAllFileTypes.isEmpty())
        return;
    m.pTextDatei = Baue("TextDatei", ".txt", "TEXT", "ttxt");
    m.pXMLDatei = Baue("XML-Datei", ".xml", "TEXT", "????");
    m.pDatenbank = Baue("Datenbank", ".rsd", "RSdb", "ZoVo");
    m.pHTMLDatei = Baue("HTML-Datei", ".html", "HTML", "????");
    m.pPDFDatei = Baue("PDF-Datei", ".pdf", "PDF ", "????");
    // The empty extension makes Filter offer every file for this type.
    m.pPreference = Baue("Preferences", "", "Pref", "ZoVo");
    m.pBilddatei = Baue("Bild", ".png", "PNGf", "ogle", "public.png");
    m.pSyncDatei = Baue("Synchronize", ".zvx", "ZVX", "");
}

const QList<const FileType*>& AllFileTypes()
{
    return M().pAllFileTypes;
}

// The registry keeps the address, so a type passed here must outlive every later lookup.
QString ToText(const FileType& type)
{
    if (!Registered(type.Name))
        M().registry.append(&type);
    return type.Name;
}

const FileType* Registered(const QString& name)
{
    for (const FileType* t : M().registry) {
        if (t->Name == name)
            return t;
    }
    return nullptr;
}

QStringList RegisteredNames()
{
    QStringList names;
    for (const FileType* t : M().registry)
        names << t->Name;
    return names;
}

fw::FileFilter Filter(const QString& name)
{
    fw::FileFilter filter{name, {}};
    // The size check skips both an empty extension and a lone full stop; mid(1) turns ".rsd" into
    // "rsd". An unknown name leaves the extension list empty.
    if (const FileType* t = Registered(name); t && t->Extension.size() > 1)
        filter.extensions << t->Extension.mid(1);
    return filter;
}

QList<fw::FileFilter> Filters(const QStringList& names)
{
    QList<fw::FileFilter> filters;
    for (const QString& name : names)
        filters << Filter(name);
    return filters;
}

QString OeffnenDialog(const QString& name)
{
    return fw::Seam().OpenFile(name, {Filter(name)});
}

QString SichernDialog(const QString& name, const QString& vorschlag)
{
    return fw::Seam().SaveFile(name, vorschlag, {Filter(name)});
}

} // namespace FileTypes
