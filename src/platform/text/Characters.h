#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace fw {

// Texts counted as the user sees their characters: a character outside the
// Basic Multilingual Plane (an emoji, a rare CJK sign) is one character
// though QString holds it in two units, and it is never cut in half.

// The number of characters of the text.
int CharacterCount(QStringView text);
// The first count characters of the text (all of it when it has fewer).
QString LeftCharacters(const QString& text, int count);

// The bytes as valid UTF-8, each broken sequence replaced by U+FFFD as
// QString::fromUtf8 replaces it; valid bytes come back as they are. Decoded
// and encoded a megabyte at a time: a long text is never held as UTF-16.
QByteArray ValidUtf8(const QByteArray& bytes);

// Whether a byte of UTF-8 continues a character (10xxxxxx).
constexpr bool IsUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}
// Where the character of UTF-8 text that holds the byte at pos begins, not
// before the byte at from: a cut there leaves no character in half.
constexpr qsizetype Utf8CharacterStart(QByteArrayView text, qsizetype pos, qsizetype from = 0)
{
    while (pos > from && IsUtf8Continuation(text[pos]))
        --pos;
    return pos;
}

} // namespace fw
