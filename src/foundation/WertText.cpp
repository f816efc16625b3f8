#include "foundation/WertText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace WertText {

QString AusBool(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool Bool(const QString& text)
{
    return text == QLatin1String("1");
}

QString AusGanzzahl(qint64 value)
{
    return QString::number(value);
}

double Zahl(const QString& text)
{
    // Leading blanks, a sign, digits, a fraction and an exponent: the
    // longest prefix of that form is the number.
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped; a leading tab means no number, so the result is 0.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).unicode() < 128 && text.at(i).isDigit()) {
            ++i;
            ++digits;
        }
    }
    // A text such as "-" or "." has no digits and yields 0.
    if (digits == 0)
        return 0;
    qsizetype end = i;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            ++j;
        const qsizetype expStart = j;
        while (j < n && text.at(j).unicode() < 128 && text.at(j).isDigit())
            ++j;
        // The exponent counts only with digits: for "12.5e" the end stays after "5", giving 12.5.
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    // An overflowing text such as "1e400" turns infinite and yields 0.
    return ok && std::isfinite(value) ? value : 0;
}

int Ziffern(QStringView text, qsizetype von, qsizetype anzahl)
{
    if (von < 0 || von + anzahl > text.size())
        return -1;
    int wert = 0;
    for (qsizetype i = von; i < von + anzahl; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        wert = wert * 10 + (c - u'0');
    }
    return wert;
}

qint64 Ganzzahl(const QString& text)
{
    const double value = std::trunc(Zahl(text));
    // 9.2e18 lies just below the qint64 maximum, so the cast below stays in range; "1e19" gives
    // the maximum.
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

int GanzzahlBegrenzt(const QString& text)
{
    // For example, "3000000000" gives 2147483647.
    return int(std::clamp<qint64>(Ganzzahl(text), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString AusZahl(double value)
{
    const double ganz = std::round(value);
    // A whole number of the integer range (every record ID takes this way)
    // has the same digits as an integer, written without the floating-point
    // formatting.
    if (std::abs(ganz) < 0x1p62)
        return QString::number(qint64(ganz));
    return QString::number(ganz, 'f', 0);
}

QString AusFarbe(const QColor& colour)
{
    return QStringLiteral("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

QColor Farbe(const QString& text)
{
    const QStringList teile = text.split(QLatin1Char(','));
    // A missing field reads as an empty text, which gives 0; "300,-5" gives 255, 0, 0.
    auto teil = [&](int i) { return int(std::clamp<qint64>(Ganzzahl(teile.value(i)), 0, 255)); };
    return QColor(teil(0), teil(1), teil(2));
}

} // namespace WertText
