#include "exchange/ImportLeser.h"

#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <string_view>
#include <unordered_map>

namespace ImportLeser {

// ---------------------------------------------------------------- text file

QString Dekodiere(const QByteArray& daten)
{
    QByteArrayView rest(daten);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    // The decoder would drop a byte-order mark by itself; one more after the
    // first is text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(rest);
}

namespace {

// Calls zeile(start, length) for every line of the text, as the form cuts
// it (see Textform), until it returns false. The line ends are searched for
// over the characters in bulk, as the lines of a long file are long; the
// next LF is kept, so that a text whose lines end at CR alone is not
// searched to its end for each line.
template <typename F> void JedeZeile(QStringView text, const Textform& form, F&& zeile)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype lf = -1; // the next LF from start on, n for none; -1 before the search
    const auto weiter = [&](qsizetype laenge) { return (laenge > 0 || !form.bisLeereZeile) && zeile(start, laenge); };
    while (start < n) {
        if (lf < start) {
            lf = text.indexOf(u'\n', start);
            if (lf < 0)
                lf = n;
        }
        qsizetype i = lf;
        if (!form.nurLF) {
            const qsizetype cr = text.sliced(start, lf - start).indexOf(u'\r');
            if (cr >= 0)
                i = start + cr;
        }
        if (i == n)
            break;
        if (!weiter(i - start))
            return;
        start = i + ((text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1);
    }
    // The last line, unless the text ended with a line end; an empty text is
    // one empty line.
    if (start < n || n == 0)
        weiter(n - start);
}

// Values that recur down a column (categories, types, creators, dates) are
// made once and shared by the rows that hold them: a preview of many lines
// then makes a text only for what is new in a line. A column that has shown
// many different values (titles, texts) is no longer looked through.
class Wiederkehrend {
public:
    explicit Wiederkehrend(qsizetype spalten) : spalten_(static_cast<size_t>(spalten)) {}

    QString Text(qsizetype spalte, QStringView feld)
    {
        Spalte& s = spalten_[static_cast<size_t>(spalte)];
        if (feld.isEmpty() || s.aus)
            return feld.toString();
        const auto gefunden = s.werte.find(Schluessel(feld));
        if (gefunden != s.werte.end())
            return gefunden->second;
        QString neu = feld.toString();
        if (s.werte.size() < Hoechstens)
            // The key views the kept text, which is never changed.
            s.werte.emplace(Schluessel(neu), neu);
        else
            s.aus = true;
        return neu;
    }

private:
    static constexpr size_t Hoechstens = 32;
    static std::u16string_view Schluessel(QStringView text)
    {
        return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
    }
    struct Spalte {
        std::unordered_map<std::u16string_view, QString> werte;
        bool aus = false;
    };
    std::vector<Spalte> spalten_;
};

} // namespace

QStringList TeileZeilen(QStringView text)
{
    QStringList zeilen;
    JedeZeile(text, Textform(), [&](qsizetype start, qsizetype laenge) {
        zeilen << text.sliced(start, laenge).toString();
        return true;
    });
    return zeilen;
}

QStringList TeileFelder(const QString& zeile, const QString& trenn)
{
    if (trenn.isEmpty())
        return {zeile};
    return zeile.split(trenn, Qt::KeepEmptyParts);
}

qint64 ZaehleZeilen(QStringView text, const Textform& form)
{
    qint64 n = 0;
    JedeZeile(text, form, [&n](qsizetype, qsizetype) { return ++n, true; });
    return n;
}

qint64 ZaehleFelder(QStringView text, const QString& trenn)
{
    qsizetype ende = 0;
    while (ende < text.size() && text[ende] != u'\r' && text[ende] != u'\n')
        ++ende;
    if (trenn.isEmpty())
        return 1;
    return text.first(ende).count(trenn) + 1;
}

void TextVorschau(QStringView text, const Textform& form, const QList<int>& zuordnung,
                  const std::function<void(Zeile& zeile)>& neu)
{
    const QString& trenn = form.trenn;
    const qsizetype spalten = zuordnung.size();
    QStringList leereZellen;
    for (qsizetype k = 0; k < spalten; ++k)
        leereZellen << QString();
    // Every line has the same allocation: one list of filled columns serves
    // every row.
    QList<bool> belegung;
    bool belegt = false;
    for (const int c : zuordnung) {
        belegung << (c > 0);
        belegt = belegt || c > 0;
    }

    std::vector<QStringView> felder;
    Wiederkehrend wiederkehrend(spalten);
    qint64 nummer = 0;
    JedeZeile(text, form, [&](qsizetype start, qsizetype laenge) {
        Zeile zeile;
        zeile.nummer = ++nummer;
        zeile.belegt = belegung;
        if (!belegt) {
            zeile.zellen = leereZellen;
        } else {
            const QStringView inhalt = text.sliced(start, laenge);
            felder.clear();
            // Cut at every separator, empty fields kept; no separator leaves
            // the line whole. A separator of one character is searched for
            // as a character.
            qsizetype von = 0;
            if (!trenn.isEmpty()) {
                for (qsizetype bei; (bei = inhalt.indexOf(trenn, von)) >= 0; von = bei + trenn.size())
                    felder.push_back(inhalt.sliced(von, bei - von));
            }
            felder.push_back(inhalt.sliced(von));
            // A row of its own, filled in place: a copy of an empty row would
            // be copied once more at its first change, and an append per cell
            // costs more than the cell.
            zeile.zellen = QStringList(spalten);
            QString* zelle = zeile.zellen.data();
            for (qsizetype k = 0; k < spalten; ++k) {
                const int c = zuordnung.at(k);
                if (c > 0 && static_cast<size_t>(c) <= felder.size())
                    zelle[k] = wiederkehrend.Text(k, felder[static_cast<size_t>(c) - 1]);
            }
        }
        neu(zeile);
        return true;
    });
}

// ---------------------------------------------------------------- XML

namespace {

// Walks the token stream as the node tree a document reader would build:
// adjacent character data is one text node, whitespace-only text is no
// node, processing instructions are no nodes.
class XMLBaum {
public:
    XMLBaum(const QByteArray& daten, const QString& listenName, int spalten,
            const std::function<int(const QString&)>& spalte, std::vector<Zeile>& zeilen, qint64 hoechstens)
        : leser_(daten), listenName_(listenName), spalten_(spalten), spalte_(spalte), zeilen_(zeilen),
          hoechstens_(hoechstens)
    {
    }

    // Whether reading stopped at the record past the most it takes.
    bool ZuViele() const { return zuViele_; }

    bool Lies()
    {
        while (!leser_.atEnd()) {
            if (zuViele_)
                return false;
            switch (leser_.readNext()) {
            case QXmlStreamReader::DTD:
                // The export writes none; a declaration is where entities
                // would come from, so none is taken.
                return false;
            case QXmlStreamReader::Characters:
                text_ += leser_.text();
                break;
            case QXmlStreamReader::StartElement:
                SchliesseText();
                Knoten(Art::Element, QString());
                ++tiefe_;
                break;
            case QXmlStreamReader::EndElement:
                SchliesseText();
                --tiefe_;
                Ende();
                break;
            case QXmlStreamReader::Comment:
                SchliesseText();
                Knoten(Art::Kommentar, leser_.text().toString());
                break;
            default:
                break;
            }
        }
        return !leser_.hasError();
    }

private:
    enum class Art { Element, Kommentar, Text };

    void SchliesseText()
    {
        if (text_.isEmpty())
            return;
        // XML's own white space only: a no-break space is a value.
        bool nurLeer = true;
        for (const QChar c : std::as_const(text_)) {
            const char16_t u = c.unicode();
            if (u != u' ' && u != u'\t' && u != u'\r' && u != u'\n') {
                nurLeer = false;
                break;
            }
        }
        if (!nurLeer)
            Knoten(Art::Text, text_);
        text_.clear();
    }

    // A node at depth tiefe_ (the root is at depth 0); an element's children
    // follow at tiefe_ + 1 until its Ende.
    void Knoten(Art art, const QString& wert)
    {
        switch (tiefe_) {
        case 0:
            break;
        case 1:
            // Below the root: a list element or something to pass over.
            if (art == Art::Element)
                inListe_ = leser_.qualifiedName().compare(listenName_, Qt::CaseInsensitive) == 0;
            break;
        case 2:
            if (inListe_) {
                // Every child of a list is a record, whatever its kind.
                if (satzNummer_ >= hoechstens_) {
                    zuViele_ = true;
                    break;
                }
                Zeile zeile;
                zeile.nummer = ++satzNummer_;
                for (int k = 0; k < spalten_; ++k) {
                    zeile.zellen << QString();
                    zeile.belegt << false;
                }
                zeilen_.push_back(std::move(zeile));
            }
            break;
        case 3:
            if (inListe_) {
                // A field of the record: only an element can have the one
                // child that gives it a value.
                feldName_ = art == Art::Element ? leser_.qualifiedName().toString() : QString();
                feldKinder_ = 0;
                feldWert_.clear();
            }
            break;
        case 4:
            if (inListe_) {
                // A child of a field: its value, when it stays the only one.
                // An element's own value is empty.
                ++feldKinder_;
                feldWert_ = art == Art::Element ? QString() : wert;
            }
            break;
        default:
            break;
        }
    }

    // The element at depth tiefe_ ends.
    void Ende()
    {
        if (tiefe_ == 1)
            inListe_ = false;
        else if (tiefe_ == 3 && inListe_ && feldKinder_ == 1 && !feldName_.isEmpty())
            Feld();
    }

    void Feld()
    {
        auto gefunden = spaltenVon_.constFind(feldName_);
        if (gefunden == spaltenVon_.constEnd())
            gefunden = spaltenVon_.insert(feldName_, spalte_(feldName_));
        const int k = gefunden.value();
        if (k < 0 || k >= spalten_)
            return;
        Zeile& zeile = zeilen_.back();
        zeile.zellen[k] = feldWert_;
        zeile.belegt[k] = true;
    }

    QXmlStreamReader leser_;
    const QString& listenName_;
    const int spalten_;
    const std::function<int(const QString&)>& spalte_;
    std::vector<Zeile>& zeilen_;
    const qint64 hoechstens_;
    bool zuViele_ = false;

    int tiefe_ = 0;
    bool inListe_ = false;
    qint64 satzNummer_ = 0;
    QString text_;
    QString feldName_;
    QString feldWert_;
    int feldKinder_ = 0;
    QHash<QString, int> spaltenVon_;
};

} // namespace

bool LeseXML(const QByteArray& daten, const QString& listenName, int spalten,
             const std::function<int(const QString& name)>& spalte, std::vector<Zeile>& zeilen, qint64 hoechstens,
             bool* zuViele)
{
    std::vector<Zeile> gelesen;
    XMLBaum baum(daten, listenName, spalten, spalte, gelesen, hoechstens);
    const bool ok = baum.Lies();
    if (zuViele)
        *zuViele = baum.ZuViele();
    if (!ok) {
        zeilen.clear();
        return false;
    }
    zeilen = std::move(gelesen);
    return true;
}

} // namespace ImportLeser
