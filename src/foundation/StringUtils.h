#pragma once

#include "platform/database/Database.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <string_view>

class QTextDocument;

namespace StringUtils {

// The hash of a text for the standard library's hash tables: the hash of
// its UTF-16 units.
struct TextHash {
    size_t operator()(const QString& text) const noexcept
    {
        return std::hash<std::u16string_view>()(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    }
};

// ---- placeholders, program name and version

// The text converted to the Mac Roman character set; characters Mac Roman
// cannot hold become "?".
QString TextEncode(const QString& text);
// The same conversion as the bytes that go into a file.
QByteArray MacRomanBytes(const QString& text);

// "^P" becomes the program name; the character set is kept.
QString ErsetzeText(const QString& text);
// The forms with arguments convert the text to Mac Roman first, then replace
// "^1".."^n" in turn and "^P" last (all without regard to letter case).
QString ErsetzeText(const QString& text, const QString& a1);
QString ErsetzeText(const QString& text, const QString& a1, const QString& a2);
QString ErsetzeText(const QString& text, const QString& a1, const QString& a2, const QString& a3);
QString ErsetzeText(const QString& text, const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                    const QString& a5);

QString GetProgName();
QString GetProgVersion();
int GetProgBuild();    // the build number of the application's version data
QString GetProgJahr(); // empty in the store edition
QString ProgNameDownload();
QString ProgNameStore();

// ---- dates (an invalid QDateTime is "no date at all")

// The date in the preferred format; empty for none and for unset dates
// (year 1715 or earlier).
QString Date2Text(const QDateTime& datum);
// The same for a day in the format of that code (the settings' "DatumFormat"),
// for callers that format many dates at once.
QString Date2Text(const QDate& datum, int formatCode);
// The empty text gives the no-date value; a text with a wrong character
// gives none; a text that makes no valid date gives now.
QDateTime Text2Date(const QString& text);
// The text in the preferred format when it parses, else unchanged.
QString DatumTrennKorrekt(const QString& text);

// ---- text, path and resource helpers

QString GetSpaltenName(int n);     // 1 -> A, 27 -> AA, 702 -> ZZ
bool IstZahl(const QString& text); // only digits and "-" (also empty)
void URL2Titel(const QString& adresse, QString& titel);
QString EntferneZeilenumbruch(const QString& text);
// Fills the text (a text area's document) from the row's styled column (RTF)
// or, when that is empty, from its plain column; without a row set the text
// is emptied. The undo history stays empty.
void SetzeStyledText(const fw::RowSet* rs, const QString& textSpalte, const QString& styledSpalte, QTextDocument* text);
QString ShellPathKorrektur(const QString& pfad);
QString ShellPathDecode(const QString& pfad);
QString EntferneZeichen(const QString& text, const QString& zeichen);
QString GetResourceOrdner();
// Hooks at the places where RTF passes to and from the database and where a
// proposed file name is offered; nothing needs correcting on Linux.
QString KorrLinuxFromRTF(const QString& rtf);
QString KorrLinuxToRTF(const QString& rtf);
QString BereinigeDateiname(const QString& name);
// A password as messages show it: "********", or empty when none was given,
// so that the message still tells whether one was.
QString Maskiert(const QString& password);

// ---- exchange-text escaping

// Undoes the escaping of exchange texts: the decimal references of the
// program's table ("&#38;", "&#60;", "&#62;", the typographic characters,
// "&#161;" to "&#255;", "&#8730;", and "&#91;"/"&#93;") become their
// characters, then a few characters are approximated ("≠" -> "<>", "…" ->
// "...", the typographic single quotes -> "'", the ligatures fi and fl).
// Plain replacements, one after the other: "&#38;#60;" gives "<". Anything
// else (other, hexadecimal or named references, line ends) stays as it is.
QString ConvertFromXML(const QString& text);
// The same on valid UTF-8 bytes, giving the same text as UTF-8. A text without
// anything to replace comes back as it was given, not copied (also when it is
// QByteArray::fromRawData over a request's bytes).
QByteArray ConvertFromXMLUtf8(const QByteArray& utf8);
// Where a reference ("&#38;", or any text that begins with "&") first stands
// in the text from `ab` on, -1 when nowhere; several times faster than
// QByteArray::indexOf, as texts hold "&" rarely.
qsizetype FindeReferenz(QByteArrayView text, QByteArrayView referenz, qsizetype ab = 0);
// Whether the text begins with a reference that ConvertFromXML turns into a
// character: exactly one of the table's texts, so "&#060;", "&#x3C;" or
// "&#1234;" do not.
bool BeginntMitReferenz(QStringView text);

// Escapes a text for the content of an XML or HTML element of the exchange
// formats: "&", "<", ">" and the characters of the table above become their
// references, "≠" becomes "&#60;&#62;", "…" "...", the ligatures fi and fl
// their letters; with lineBreaks a line feed or carriage return becomes
// "<br>" (a CR LF two of them). Whatever is then left outside 32..128 is
// dropped, so the result is plain ASCII plus DEL and U+0080.
QString ConvertToXML(const QString& text, bool lineBreaks);

// The characters kept out of element names removed: < > : / ; , . blank ( )
// and U+00A1..U+00FF, each in either letter case. "Categorie 1" gives
// "Categorie1". The result need not be a valid XML name (see below).
QString EntferneXMLSonder(const QString& text);

// The element name of a heading: EntferneXMLSonder, then any character that
// XML does not allow in a name dropped, "_" put before a first character that
// may not start one (a digit, "-", "."), and "_" for nothing left. The
// list export and the XML import both name columns with it, so the same
// heading always meets the same name; the default headings stay as they are.
QString XMLElementName(const QString& heading);

} // namespace StringUtils
