#pragma once

// The plain loops' reading of the exchange dialect in UTF-8 bytes: finding a
// tag (letter case ignored, as the program looks for the dialect's tags) and
// cutting a text at its separators.

#include <QByteArrayView>

#include <cstring>
#include <vector>

namespace zerlegen {

// Where the tag stands in the text from von on, -1 when nowhere.
inline qsizetype Finde(QByteArrayView text, QByteArrayView marke, qsizetype von,
                       Qt::CaseSensitivity fall = Qt::CaseInsensitive)
{
    if (fall == Qt::CaseSensitive)
        return text.indexOf(marke, von);
    while (von + marke.size() <= text.size()) {
        const void* p = std::memchr(text.data() + von, marke.front(), size_t(text.size() - von));
        if (!p)
            return -1;
        von = static_cast<const char*>(p) - text.data();
        if (von + marke.size() <= text.size() && qstrnicmp(text.data() + von, marke.data(), marke.size()) == 0)
            return von;
        ++von;
    }
    return -1;
}

// Calls teil for each piece of the text between the separators.
template <typename Teil>
void Zerlege(QByteArrayView text, QByteArrayView trenner, Teil&& teil, Qt::CaseSensitivity fall = Qt::CaseInsensitive)
{
    qsizetype von = 0;
    for (qsizetype bei; (bei = Finde(text, trenner, von, fall)) >= 0; von = bei + trenner.size())
        teil(text.sliced(von, bei - von));
    teil(text.sliced(von));
}

inline std::vector<QByteArrayView> Teile(QByteArrayView text, QByteArrayView trenner,
                                         Qt::CaseSensitivity fall = Qt::CaseInsensitive)
{
    std::vector<QByteArrayView> teile;
    Zerlege(
        text, trenner, [&](QByteArrayView teil) { teile.push_back(teil); }, fall);
    return teile;
}

} // namespace zerlegen
