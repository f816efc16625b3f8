#include "platform/text/Characters.h"

#include <algorithm>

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
    for (int taken = 0; taken < count && i < text.size(); ++taken)
        i += PairAt(text, i) ? 2 : 1;
    return text.left(i);
}

QByteArray ValidUtf8(const QByteArray& bytes)
{
    if (bytes.isValidUtf8())
        return bytes;
    constexpr qsizetype Piece = qsizetype(1) << 20;
    QByteArray out;
    for (qsizetype pos = 0; pos < bytes.size();) {
        // A piece ends after an ASCII byte: there the decoder of the whole
        // text starts afresh too, so the pieces decode as the whole does.
        qsizetype end = std::min(pos + Piece, bytes.size());
        while (end < bytes.size() && uchar(bytes[end - 1]) >= 0x80)
            ++end;
        out += QString::fromUtf8(bytes.constData() + pos, end - pos).toUtf8();
        pos = end;
    }
    return out;
}

} // namespace fw
