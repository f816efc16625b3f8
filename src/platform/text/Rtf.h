#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace fw {

// The styled texts are stored as RTF. These functions move them between RTF
// and a QTextDocument: font, size, bold, italic, underline, text colour,
// paragraph alignment, paragraphs, line breaks and tabs.
//
// Reading is tolerant: RTF written by other programs (word processors, the
// macOS text system) is read for the attributes above; everything else is
// skipped. Text that is not RTF is taken as plain text. Hostile input reads
// in linear time and bounded memory and never fails.
//
// Writing gives standard RTF in one line: no CR or LF is ever written, so the
// text means the same when line ends are stripped from it. Characters outside
// ASCII are written as \uN?; NUL characters and embedded objects (pictures)
// are left out. Writing what was read from our own RTF gives the same RTF byte
// for byte, so an unedited text compares equal with the stored one.

// True when the text starts (after white space) with an RTF header "{\rtf".
bool IsRtf(const QString& text);
bool IsRtf(const QByteArray& data);

// Replaces the document's content by the RTF read from the text; text that is
// not RTF becomes the document's plain text. Returns whether RTF was read.
// A QString holds the RTF as stored in the database: characters outside ASCII
// stand for themselves. A QByteArray holds RTF as a file does: bytes above 127
// are characters of the document's code page, as \'hh would be.
bool RtfToDocument(const QString& rtf, QTextDocument* document);
bool RtfToDocument(const QByteArray& rtf, QTextDocument* document);

// The document as RTF.
QString DocumentToRtf(const QTextDocument* document);

// The plain text of RTF (or of plain text), paragraphs separated by "\n".
QString RtfToPlainText(const QString& rtf);

} // namespace fw
