#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <limits>
#include <vector>

// The readers of the text-file and XML imports: plain code from bytes to
// preview rows, without a window, so that the tests and the fuzz targets
// reach them directly.
namespace ImportLeser {

// One row of a preview: a text per target column, whether the source gave
// that cell a value (such a cell becomes editable in the preview, even when
// the value is empty), and the row's place in the source counted from 1
// (line or record number) for the message of a failed import.
struct Zeile {
    QStringList zellen;
    QList<bool> belegt;
    qint64 nummer = 0;
};

// The most a file may hold for a preview: its size, and its lines or
// records. A preview of such a file stays within a few hundred megabytes;
// past it the dialogs say so instead of filling the memory.
inline constexpr qint64 GroessteDatei = qint64(64) * 1024 * 1024;
inline constexpr qint64 MeisteZeilen = 1000000;

// ---- delimited text

// How a text is cut into the rows of a preview. A text file: lines end at
// CR, LF or CR LF, and every line is a row (an empty text is one empty
// line; a line end at the end of the text starts no further line). The
// clipboard's text as the list's clipboard export writes it: lines end at LF
// alone (a CR stays in its line), fields at tabs, and the first empty line
// ends the data. Fields are split at every separator, without quoting or
// trimming; an empty separator leaves the line one field.
struct Textform {
    QString trenn;
    bool nurLF = false;
    bool bisLeereZeile = false;

    static Textform Datei(const QString& trenn) { return {trenn, false, false}; }
    static Textform Zwischenablage() { return {QStringLiteral("\t"), true, true}; }
};

// A file's bytes as text: UTF-8, a leading byte-order mark dropped.
QString Dekodiere(const QByteArray& daten);

// The lines of a text file: a line ends at CR, LF or CR LF and the line end
// is not part of it. There is always at least one line (an empty text is
// one empty line) and a line end at the end of the text starts no further
// line.
QStringList TeileZeilen(QStringView text);

// The fields of a line at every separator, without quoting or trimming. An
// empty line and an empty separator give one field.
QStringList TeileFelder(const QString& zeile, const QString& trenn);

// The number of source fields: the fields of the first line alone.
qint64 ZaehleFelder(QStringView text, const QString& trenn);

// The number of rows the form cuts from the text, without making them.
qint64 ZaehleZeilen(QStringView text, const Textform& form = {});

// One row per line, as the form cuts the text, handed over one by one as
// it is made, so that a long preview never holds the rows twice.
// zuordnung[i] is the source field (from 1) that target column i takes; 0 or
// less leaves the column empty and not editable. A field beyond a line's
// last field reads as empty.
void TextVorschau(QStringView text, const Textform& form, const QList<int>& zuordnung,
                  const std::function<void(Zeile& zeile)>& neu);

// ---- XML file

// The preview of an XML document: the list elements directly below the root
// whose name equals listenName (letter case ignored); every child node of a
// list (element, comment or text) is one record and one row; every child of
// a record with exactly one child node of its own is a field, whose name
// spalte maps to a column (-1 for none; the later of two fields for one
// column wins). Whitespace-only text is dropped, character references are
// resolved and nothing else is decoded. Records are numbered from 1 across
// all lists.
//
// The whole document is read before a row is given back: a document that is
// not well-formed gives false and no rows. A document type declaration is
// refused the same way, so that no entity is ever declared, let alone
// expanded or fetched. Reading stops at record hoechstens + 1, with false,
// no rows and zuViele set.
bool LeseXML(const QByteArray& daten, const QString& listenName, int spalten,
             const std::function<int(const QString& name)>& spalte, std::vector<Zeile>& zeilen,
             qint64 hoechstens = std::numeric_limits<qint64>::max(), bool* zuViele = nullptr);

} // namespace ImportLeser
