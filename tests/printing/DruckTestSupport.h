#pragma once

#include "pdf/rada.h"
#include "printing/ListenAbzug.h"
#include "printing/SeitenGrafik.h"
#include "support/QtPrinting.h"
#include "support/Werkzeuge.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

namespace drucktest {

// One text as it reached a page.
struct Gezeichnet {
    qint64 seite = 1; // sheet number, counted by NextPage
    QString text;
    double x = 0;
    double y = 0;
    bool fett = false;
    float groesse = 0;
};

// A page graphics whose widths are simple to compute by hand: every
// character is 10 units wide at size 20 (a full stop 1 unit), scaled with
// the size (size 0 counts as 20), and a line is as high as the size. Texts
// can be given a width of their own; fonts listed as empty measure 0.
class FesteGrafik : public SeitenGrafik {
public:
    FesteGrafik(qint64 breite = 1000, qint64 hoehe = 400) : breite_(breite), hoehe_(hoehe) {}

    QString FontName() const override { return font_; }
    void SetFontName(const QString& name) override { font_ = name; }
    float TextSize() const override { return groesse_; }
    void SetTextSize(float size) override { groesse_ = size; }
    bool Bold() const override { return fett_; }
    void SetBold(bool bold) override { fett_ = bold; }
    double TextHeight() override { return Groesse(); }
    double StringWidth(const QString& text) override
    {
        if (leereFonts.contains(font_))
            return 0;
        if (eigeneBreiten.contains(text))
            return eigeneBreiten.value(text);
        double einheiten = 0;
        for (const QChar c : text)
            if (!c.isLowSurrogate())
                einheiten += c == u'.' ? 1 : 10;
        return einheiten * Groesse() / 20;
    }
    void DrawString(const QString& text, double x, double y) override
    {
        gezeichnet.push_back({seite, text, x, y, fett_, groesse_});
    }
    qint64 Width() const override { return breite_; }
    qint64 Height() const override { return hoehe_; }
    qint64 FirstPage() const override { return erste; }
    qint64 LastPage() const override { return letzte; }
    void NextPage() override { ++seite; }

    QHash<QString, double> eigeneBreiten;
    QSet<QString> leereFonts;
    qint64 erste = 1;
    qint64 letzte = std::numeric_limits<qint64>::max();
    qint64 seite = 1;
    std::vector<Gezeichnet> gezeichnet;

    // The texts drawn on one sheet, in order.
    QStringList Texte(qint64 blatt) const
    {
        QStringList texte;
        for (const auto& g : gezeichnet)
            if (g.seite == blatt)
                texte << g.text;
        return texte;
    }

private:
    double Groesse() const { return groesse_ > 0 ? groesse_ : 20; }

    qint64 breite_;
    qint64 hoehe_;
    QString font_ = QStringLiteral("System");
    float groesse_ = 20;
    bool fett_ = false;
};

// A PDF writer that only records the calls the text operations make:
// "font <family> <style> <size>", "text <x> <y> <text>", "page".
class AufzeichnenderPDF : public rada {
public:
    AufzeichnenderPDF() : rada(QStringLiteral("p"), QStringLiteral("pt"), QStringLiteral("a4")) {}

    void SetFont(const QString& family, const QString& style, int size) override
    {
        aufrufe << QStringLiteral("font %1 %2 %3").arg(family, style).arg(size);
    }
    void Text(double x, double y, const QString& text) override
    {
        aufrufe << QStringLiteral("text %1 %2 %3").arg(x).arg(y).arg(text);
    }
    void AddPage(const QString&) override { aufrufe << QStringLiteral("page"); }

    QStringList aufrufe;
};

// A list of the given column widths and headings "S0", "S1"..., with rows
// whose cells read "z<row>s<column>".
inline Drucken::ListenAbzug Liste(const std::vector<int>& breiten, int zeilen)
{
    Drucken::ListenAbzug liste;
    for (size_t s = 0; s < breiten.size(); ++s)
        liste.spalten.push_back({QStringLiteral("S%1").arg(s), breiten[s]});
    for (int z = 0; z < zeilen; ++z) {
        std::vector<Drucken::ListenAbzug::Zelle> zellen;
        for (size_t s = 0; s < breiten.size(); ++s)
            zellen.push_back({QStringLiteral("z%1s%2").arg(z).arg(s)});
        liste.zeilen.push_back(std::move(zellen));
    }
    return liste;
}

// What poppler's tools read in a PDF file: its page count, and the text of
// one page (0: of all pages).
inline int PdfSeiten(const QString& datei)
{
    static const QRegularExpression seiten(QStringLiteral("Pages:\\s+(\\d+)"));
    return seiten.match(testsupport::RunTool(QStringLiteral("pdfinfo"), {datei}).output).captured(1).toInt();
}

inline QString PdfText(const QString& datei, int seite = 0)
{
    QStringList argumente;
    if (seite > 0)
        argumente << "-f" << QString::number(seite) << "-l" << QString::number(seite);
    return testsupport::RunTool(QStringLiteral("pdftotext"), argumente << datei << "-").output;
}

} // namespace drucktest
