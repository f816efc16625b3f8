/*
 * Counts and cuts text by Unicode characters instead of UTF-16 units. A high surrogate followed by
 * a low one counts as one character; a lone surrogate counts as one on its own.
 */
#include "platform/Characters.h"

namespace fw {
namespace {

bool PairAt(QStringView text, qsizetype i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
}

} // namespace

int CharacterCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (PairAt(text, i))
            ++i;
    }
    return count;
}

QString LeftCharacters(const QString& text, int count)
{
    qsizetype i = 0;
    // For example, with "a" followed by an emoji stored as a pair, a count of 1 returns "a" and a
    // count of 2 returns all three units.
    for (int taken = 0; taken < count && i < text.size(); ++taken)
        i += PairAt(text, i) ? 2 : 1;
    return text.left(i);
}

} // namespace fw
