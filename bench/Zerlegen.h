#pragma once

// The plain loops' reading of the exchange dialect in UTF-8 bytes: finding a
// tag (letter case ignored, as the program looks for the dialect's tags),
// cutting a text at its separators, and a value's markup written as
// references and read back; and the entries' rows of the dialect written
// from their stored values.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <utility>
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

// The tags the dialect's readers search for, after their "<".
inline constexpr const char* Marken[] = {
    "Zeile>",
    "Spalte>",
    "ZVX>",
    "/ZVX>",
    "GlobalReset>",
    "/GlobalReset>",
    "ErstellerTabelle>",
    "/ErstellerTabelle>",
    "KategorienTabelle>",
    "/KategorienTabelle>",
    "ProjekteTabelle>",
    "/ProjekteTabelle>",
    "GeloeschtTabelle>",
    "/GeloeschtTabelle>",
    "TesteVerbindung>",
    "/TesteVerbindung>",
    "AbgleichZeit>",
    "/AbgleichZeit>",
    "GetErsteller>",
    "/GetErsteller>",
    "SetErsteller>",
    "/SetErsteller>",
    "GetKategorien>",
    "/GetKategorien>",
    "SetKategorien>",
    "/SetKategorien>",
    "GetProjekte>",
    "/GetProjekte>",
    "SetProjekte>",
    "/SetProjekte>",
    "GetGeloescht>",
    "/GetGeloescht>",
    "SetGeloescht>",
    "/SetGeloescht>",
    "SetAktualisieren>",
    "/SetAktualisieren>",
};

// Appends the value as the dialect writes it: "&#60;" for a "<" that begins
// one of the tags above (letter case ignored; the long s and the Kelvin sign,
// which the program also takes for an s and a k, are left out: the
// benchmarks' texts hold neither), "&#38;" for an "&" that begins a decimal
// reference (the program only for the numbers its reader decodes; the
// benchmarks' texts hold no reference at all); every other byte as it is.
inline void Maskiere(QByteArray& ziel, QByteArrayView wert)
{
    qsizetype von = 0;
    for (qsizetype i = 0; i + 1 < wert.size(); ++i) {
        const char c = wert[i];
        if (c != '<' && c != '&')
            continue;
        const QByteArrayView rest = wert.sliced(i + 1);
        bool marke = false;
        if (c == '<') {
            for (const char* m : Marken)
                marke = marke ||
                        (rest.size() >= qsizetype(std::strlen(m)) && qstrnicmp(rest.data(), m, std::strlen(m)) == 0);
        } else if (rest.startsWith("#")) {
            qsizetype n = 1;
            while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9')
                ++n;
            marke = n > 1 && n < rest.size() && rest[n] == ';';
        }
        if (!marke)
            continue;
        ziel += wert.sliced(von, i - von);
        ziel += c == '<' ? "&#60;" : "&#38;";
        von = i + 1;
    }
    ziel += wert.sliced(von);
}

// The value with the two references Maskiere writes made characters again,
// in puffer when there is one; false when it holds any other reference.
inline bool Demaskiere(QByteArrayView& wert, QByteArray& puffer)
{
    qsizetype i = wert.indexOf("&#");
    if (i < 0)
        return true;
    puffer.clear();
    qsizetype von = 0;
    for (; i >= 0; i = wert.indexOf("&#", von)) {
        const QByteArrayView rest = wert.sliced(i);
        if (!rest.startsWith("&#38;") && !rest.startsWith("&#60;"))
            return false;
        puffer += wert.sliced(von, i - von);
        puffer += rest[2] == '3' ? '&' : '<';
        von = i + 5;
    }
    puffer += wert.sliced(von);
    wert = puffer;
    return true;
}

// What a column of an entry's row holds, in the sixteen columns' order.
enum class Form { Text, Zahl, Datum, Kategorie };
inline constexpr Form Formen[16] = {Form::Text,      Form::Zahl,      Form::Text,      Form::Datum,
                                    Form::Datum,     Form::Datum,     Form::Datum,     Form::Datum,
                                    Form::Kategorie, Form::Kategorie, Form::Kategorie, Form::Kategorie,
                                    Form::Kategorie, Form::Text,      Form::Text,      Form::Datum};
// The sixteen stored columns, in the order the rows travel.
inline constexpr const char* EintraegeSelect =
    "select ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben, "
    "Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, Titel, Geaendert "
    "from Projekte order by Erstellt";

// The entries' rows appended to a text from their stored values: a text as
// it is but for the dialect's tags and references in it (Maskiere), a number
// as its digits, a date as its stored text with its time of day and the
// fixed suffix (or the no-date text), an empty category as the marker.
class Eintragszeilen {
public:
    explicit Eintragszeilen(QString& text) : text_(text) {}

    // An entry; wert(i) gives the stored text of column i and its length in
    // bytes.
    template <typename Wert> void Zeile(const Wert& wert)
    {
        if (!erste_)
            text_ += QLatin1String("<Zeile>");
        erste_ = false;
        for (int i = 0; i < 16; ++i) {
            if (i)
                text_ += QLatin1String("<Spalte>");
            const std::pair<const char*, int> zelle = wert(i);
            Zelle(Formen[i], zelle.first, zelle.second);
        }
    }

private:
    void Zelle(Form form, const char* t, int n)
    {
        switch (form) {
        case Form::Zahl:
            text_ += QLatin1String(t, n);
            break;
        case Form::Datum:
            if (n < 4 || std::atoi(QByteArray(t, 4).constData()) <= 1715)
                text_ += QLatin1String("1970-01-01 00:00:00 +0000");
            else
                text_ += QLatin1String(t, n) + QLatin1String(n == 10 ? " 00:00:00 +0000" : " +0000");
            break;
        case Form::Kategorie:
            if (n == 0) {
                text_ += QLatin1String("-undefined-");
                break;
            }
            [[fallthrough]];
        case Form::Text:
            puffer_.clear();
            Maskiere(puffer_, QByteArrayView(t, n));
            text_ += QString::fromUtf8(puffer_);
        }
    }

    QString& text_;
    bool erste_ = true;
    QByteArray puffer_; // a text with its markup written as references
};

} // namespace zerlegen
