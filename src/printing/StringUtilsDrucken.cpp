#include "printing/StringUtilsDrucken.h"

#include "pdf/rada.h"
#include "printing/SeitenGrafik.h"

#include <algorithm>
#include <vector>

namespace StringUtils {
namespace {

const QString Punkte = QStringLiteral("...");

enum class Anker { Links, Rechts, Mitte };

qint64 Breite(SeitenGrafik& g, const QString& text)
{
    return qint64(g.StringWidth(text));
}

// Where each character begins; the text's length at the end. A character
// outside the basic plane is one character, not two halves.
std::vector<qsizetype> Zeichengrenzen(const QString& text)
{
    std::vector<qsizetype> grenzen;
    grenzen.reserve(size_t(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            continue;
        grenzen.push_back(i);
    }
    grenzen.push_back(text.size());
    return grenzen;
}

// Characters that may add no width, or take some away, where they stand: with
// them a longer beginning can be narrower than a shorter one.
bool KannSchmalerMachen(const QString& text)
{
    for (const QChar c : text) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Control:
        case QChar::Other_Format:
            return true;
        default:
            break;
        }
    }
    return false;
}

void PrintString(Anker anker, SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width,
                 bool shorten, bool bold)
{
    g.SetBold(bold);
    if (pdf)
        SetzePDFSchriftart(*pdf, g);
    const QString t = shorten ? TextKuerzen(g, text, width) : text;
    double p = double(x);
    if (anker == Anker::Rechts)
        p = double(x - Breite(g, t));
    else if (anker == Anker::Mitte)
        p = double(x) - double(Breite(g, t)) / 2;
    if (pdf)
        pdf->Text(p, double(y), t);
    else
        g.DrawString(t, p, double(y));
    g.SetBold(false);
    if (pdf)
        SetzePDFSchriftart(*pdf, g);
}

} // namespace

QString TextKuerzen(SeitenGrafik& g, const QString& text, qint64 width)
{
    if (width <= 0)
        return QString();
    const qint64 ganz = Breite(g, text);
    if (ganz <= width)
        return text;
    // The candidates are the beginnings of n-1, n-2, ... 1 characters with
    // "..." behind them; the first that fits is the result, and with none
    // "..." alone. Measuring them one by one costs a measurement per dropped
    // character on a long text. As the beginnings grow wider with every
    // character, the same longest one that fits is found by searching from
    // where the room lies in proportion to the whole text's width.
    const std::vector<qsizetype> grenzen = Zeichengrenzen(text);
    const qsizetype n = qsizetype(grenzen.size()) - 1;
    if (n <= 1)
        return Punkte;
    const auto kandidat = [&](qsizetype k) { return text.left(grenzen[size_t(k)]) + Punkte; };
    const auto passt = [&](qsizetype k) { return Breite(g, kandidat(k)) <= width; };
    if (KannSchmalerMachen(text)) {
        for (qsizetype k = n - 1; k >= 1; --k)
            if (passt(k))
                return kandidat(k);
        return Punkte;
    }
    // Invariant: passt(unten) (0 stands for "..." alone), !passt(oben) (n is
    // the whole text, wider than the room).
    qsizetype unten = 0;
    qsizetype oben = n;
    const qsizetype schaetzung = std::clamp<qsizetype>(qsizetype(double(n) * double(width) / double(ganz)), 1, n - 1);
    qsizetype schritt = 1;
    if (passt(schaetzung)) {
        unten = schaetzung;
        while (unten + schritt < oben && passt(unten + schritt)) {
            unten += schritt;
            schritt *= 2;
        }
        oben = std::min(oben, unten + schritt);
    } else {
        oben = schaetzung;
        while (oben - schritt > unten && !passt(oben - schritt)) {
            oben -= schritt;
            schritt *= 2;
        }
        unten = std::max(unten, oben - schritt);
    }
    while (oben - unten > 1) {
        const qsizetype mitte = unten + (oben - unten) / 2;
        if (passt(mitte))
            unten = mitte;
        else
            oben = mitte;
    }
    return unten == 0 ? Punkte : kandidat(unten);
}

void SetzePDFSchriftart(rada& pdf, SeitenGrafik& g)
{
    pdf.SetFont(g.FontName(), g.Bold() ? QStringLiteral("B") : QString(), int(g.TextSize()));
}

void PrintStringLeft(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool shorten,
                     bool bold)
{
    PrintString(Anker::Links, g, pdf, text, x, y, width, shorten, bold);
}

void PrintStringLeft(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool bold)
{
    PrintStringLeft(g, pdf, text, x, y, width, true, bold);
}

void PrintStringLeft(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, bool bold)
{
    PrintStringLeft(g, pdf, text, x, y, 0, false, bold);
}

void PrintStringRight(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool shorten,
                      bool bold)
{
    PrintString(Anker::Rechts, g, pdf, text, x, y, width, shorten, bold);
}

void PrintStringRight(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool bold)
{
    PrintStringRight(g, pdf, text, x, y, width, true, bold);
}

void PrintStringRight(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, bool bold)
{
    PrintStringRight(g, pdf, text, x, y, 0, false, bold);
}

void PrintStringCenter(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool shorten,
                       bool bold)
{
    PrintString(Anker::Mitte, g, pdf, text, x, y, width, shorten, bold);
}

void PrintStringCenter(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool bold)
{
    PrintStringCenter(g, pdf, text, x, y, width, true, bold);
}

void PrintStringCenter(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, bool bold)
{
    PrintStringCenter(g, pdf, text, x, y, 0, false, bold);
}

} // namespace StringUtils
