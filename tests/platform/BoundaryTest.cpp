// The framework layer is the only place that talks to the database libraries,
// to OpenSSL and to Qt's own dialogs, the layers include only what lies below
// them, and statements are written and run in src/db: a boundary nobody
// checks erodes.
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// A source text taken apart as the compiler reads it: comments are no code,
// a comment marker inside a string literal is text, and adjacent string
// literals are one string. A macro that stands for string literals is read
// as those literals where it is used, and the argument of a macro that makes
// a string of it (#x) is read as a string.
struct Quelltext {
    QString code;      // without comments; string literals as written
    QString ohneText;  // without comments and without what string literals hold
    QStringList texte; // what the string literals hold, adjacent ones joined
};

struct Makros {
    std::map<QString, QString> texte; // #define NAME "text": the text
    std::set<QString> zuText;         // #define NAME(x) ... #x ...
};

Quelltext Zerlege(const QString& quelle, const Makros& makros)
{
    Quelltext aus;
    const qsizetype n = quelle.size();
    qsizetype wort = -1;          // where the identifier or number being read began
    bool nachText = false;        // only white space and comments since the last literal
    bool nachTextVorWort = false; // nachText where the identifier began
    bool direktive = false;       // in a line of the preprocessor
    auto code = [&](QStringView stueck, bool auchOhneText = true) {
        aus.code += stueck;
        if (auchOhneText)
            aus.ohneText += stueck;
    };
    auto text = [&](const QString& inhalt, bool anschliessend) {
        if (anschliessend && !aus.texte.isEmpty())
            aus.texte.last() += inhalt;
        else
            aus.texte << inhalt;
    };
    // An identifier ends before ende: a macro's use, unless it is the name
    // its #define defines.
    auto wortEnde = [&](qsizetype ende) {
        if (wort < 0 || (makros.texte.empty() && makros.zuText.empty()))
            return;
        const QString name = quelle.mid(wort, ende - wort);
        const auto literal = makros.texte.find(name);
        const bool zuText = makros.zuText.count(name) > 0;
        if (literal == makros.texte.end() && !zuText)
            return;
        static const QRegularExpression definiert(QStringLiteral(R"(#[ \t]*define[ \t]+\w+$)"));
        if (definiert.match(QStringView(aus.code).right(name.size() + 32)).hasMatch())
            return;
        if (literal != makros.texte.end()) {
            text(literal->second, nachTextVorWort);
            nachText = true;
            return;
        }
        qsizetype auf = ende;
        while (auf < n && quelle[auf].isSpace())
            ++auf;
        if (auf >= n || quelle[auf] != u'(')
            return;
        int tiefe = 0;
        for (qsizetype zu = auf; zu < n; ++zu) {
            tiefe += quelle[zu] == u'(' ? 1 : quelle[zu] == u')' ? -1 : 0;
            if (tiefe == 0) {
                text(quelle.mid(auf + 1, zu - auf - 1).simplified(), false);
                return;
            }
        }
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = quelle[i];
        const bool wortZeichen = c.isLetterOrNumber() || c == u'_' || c == u'\'';
        if (!wortZeichen)
            wortEnde(i);
        if (c == u'/' && i + 1 < n && (quelle[i + 1] == u'/' || quelle[i + 1] == u'*')) {
            const bool zeile = quelle[i + 1] == u'/';
            qsizetype ende = quelle.indexOf(zeile ? QStringLiteral("\n") : QStringLiteral("*/"), i + 2);
            ende = ende < 0 ? n : (zeile ? ende : ende + 2);
            code(u" ");
            wort = -1;
            i = ende;
            continue;
        }
        if (c == u'"') {
            const QString vorsatz = wort >= 0 ? quelle.mid(wort, i - wort) : QString();
            const bool roh = QStringList{"R", "u8R", "uR", "UR", "LR"}.contains(vorsatz);
            qsizetype ende = i + 1;
            QString inhalt;
            if (roh) {
                const qsizetype klammer = quelle.indexOf(u'(', i + 1);
                const QString schluss = QStringLiteral(")") + quelle.mid(i + 1, klammer - i - 1) + QLatin1Char('"');
                const qsizetype zu = klammer < 0 ? -1 : quelle.indexOf(schluss, klammer + 1);
                inhalt = zu < 0 ? QString() : quelle.mid(klammer + 1, zu - klammer - 1);
                ende = zu < 0 ? n : zu + schluss.size();
            } else {
                while (ende < n && quelle[ende] != u'"' && quelle[ende] != u'\n')
                    ende += quelle[ende] == u'\\' ? 2 : 1;
                inhalt = quelle.mid(i + 1, std::min(ende, n) - i - 1);
                ende = std::min(ende + 1, n);
            }
            text(inhalt, nachText);
            code(QStringView(quelle).mid(i, ende - i), false);
            aus.ohneText += QStringLiteral("\"\"");
            nachText = true;
            wort = -1;
            i = ende;
            continue;
        }
        // A quote inside a number separates its digits (1'000); elsewhere it
        // begins a character literal, which may hold a double quote.
        if (c == u'\'' && !(wort >= 0 && quelle[wort].isDigit())) {
            qsizetype ende = i + 1;
            while (ende < n && quelle[ende] != u'\'' && quelle[ende] != u'\n')
                ende += quelle[ende] == u'\\' ? 2 : 1;
            ende = std::min(ende + 1, n);
            code(QStringView(quelle).mid(i, ende - i));
            nachText = false;
            wort = -1;
            i = ende;
            continue;
        }
        if (wortZeichen) {
            if (wort < 0) {
                wort = i;
                nachTextVorWort = nachText;
            }
        } else {
            wort = -1;
        }
        if (!c.isSpace())
            nachText = false;
        // A directive ends with its line: a literal in it and one on the
        // next line are not adjacent.
        if (c == u'#') {
            qsizetype vor = i;
            while (vor > 0 && (quelle[vor - 1] == u' ' || quelle[vor - 1] == u'\t'))
                --vor;
            direktive = direktive || vor == 0 || quelle[vor - 1] == u'\n';
        } else if (c == u'\n' && direktive && !(i > 0 && quelle[i - 1] == u'\\')) {
            direktive = false;
            nachText = false;
        }
        code(QStringView(quelle).mid(i, 1));
        ++i;
    }
    wortEnde(n);
    return aus;
}

// The macros of a source text that stand for string literals or make a
// string of their argument.
Makros MakrosIn(const QString& code)
{
    static const QRegularExpression definition(QStringLiteral(R"(^[ \t]*#[ \t]*define[ \t]+(\w+)(\(([^)]*)\))?(.*)$)"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression literale(QStringLiteral(R"(^\s*((u8|u|U|L)?"([^"\\]|\\.)*"\s*)+$)"));
    Makros makros;
    QString zeilen = code;
    zeilen.replace(QStringLiteral("\\\n"), QStringLiteral(" "));
    auto it = definition.globalMatch(zeilen);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString koerper = m.captured(4);
        if (m.captured(2).isEmpty()) {
            if (literale.match(koerper).hasMatch())
                makros.texte[m.captured(1)] = Zerlege(koerper, {}).texte.join(QString());
            continue;
        }
        for (const QString& parameter : m.captured(3).split(QLatin1Char(','))) {
            const QRegularExpression zuText(
                QStringLiteral(R"((^|[^#])#\s*%1\b)").arg(QRegularExpression::escape(parameter.trimmed())));
            if (!parameter.trimmed().isEmpty() && zuText.match(koerper).hasMatch())
                makros.zuText.insert(m.captured(1));
        }
    }
    return makros;
}

Quelltext Zerlege(const QString& quelle)
{
    const Quelltext ohneMakros = Zerlege(quelle, {});
    const Makros makros = MakrosIn(ohneMakros.code);
    return makros.texte.empty() && makros.zuText.empty() ? ohneMakros : Zerlege(quelle, makros);
}

// The code of a text without comments and literals, its preprocessor lines
// and character literals blanked, each character left in its place: what
// remains is read for declarations and braces.
QString OhneDirektiven(const QString& ohneText)
{
    QString code = ohneText;
    const qsizetype n = ohneText.size();
    bool direktive = false;
    bool zeilenAnfang = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ohneText[i];
        if (c == u'\n') {
            direktive = direktive && i > 0 && ohneText[i - 1] == u'\\';
            zeilenAnfang = true;
            continue;
        }
        direktive = direktive || (zeilenAnfang && c == u'#');
        zeilenAnfang = zeilenAnfang && c.isSpace();
        if (direktive) {
            code[i] = u' ';
            continue;
        }
        if (c != u'\'')
            continue;
        // A quote inside a number separates its digits (0xFF'FF).
        qsizetype wort = i;
        while (wort > 0 &&
               (ohneText[wort - 1].isLetterOrNumber() || ohneText[wort - 1] == u'_' || ohneText[wort - 1] == u'\''))
            --wort;
        if (wort < i && ohneText[wort].isDigit())
            continue;
        qsizetype ende = i + 1;
        while (ende < n && ohneText[ende] != u'\'' && ohneText[ende] != u'\n')
            ende += ohneText[ende] == u'\\' ? 2 : 1;
        ende = std::min(ende, n - 1);
        for (qsizetype k = i; k <= ende; ++k)
            code[k] = ohneText[k] == u'\n' ? u'\n' : u' ';
        i = ende;
    }
    return code;
}

// The heading of a function that a declaration ends in: the name before its
// parameter list as written, and whether a brace that follows belongs to a
// member's initializer (a constructor's a_{1}) rather than opening the body.
struct Kopf {
    QString name;
    bool mitglied = false;
};

// Whether the parameters of a declaration without a body are the arguments
// of a variable's direct initialization (fw::Savepoint schritt(db);): each a
// name, a number, a literal, a call or a dereference, none a type alone.
bool SindArgumente(const QString& parameter)
{
    static const QRegularExpression argument(
        QStringLiteral(R"(^\s*(?:[A-Za-z_]\w*(?:(?:::|\.|->)[A-Za-z_]\w*)*|\d[\w'.]*|""|[*&]\s*\S.*|)"
                       R"([A-Za-z_][\w:.>-]*\s*\(.*\))\s*$)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression typ(
        QStringLiteral(R"(^\s*(?:void|bool|char|short|int|long|float|double|signed|unsigned|auto|const|volatile)\b)"));
    if (parameter.trimmed().isEmpty())
        return false;
    QStringList teile;
    int tiefe = 0;
    qsizetype von = 0;
    for (qsizetype i = 0; i < parameter.size(); ++i) {
        const QChar c = parameter[i];
        tiefe += (c == u'(' || c == u'<' || c == u'[') ? 1 : (c == u')' || c == u'>' || c == u']') ? -1 : 0;
        if (c == u',' && tiefe == 0) {
            teile << parameter.mid(von, i - von);
            von = i + 1;
        }
    }
    teile << parameter.mid(von);
    return std::all_of(teile.begin(), teile.end(), [](const QString& teil) {
        return argument.match(teil).hasMatch() && !typ.match(teil).hasMatch();
    });
}

// mitKoerper: the declaration ends at a brace, not at a semicolon.
std::optional<Kopf> KopfVon(const QString& deklaration, bool mitKoerper)
{
    static const QRegularExpression vorlage(QStringLiteral(R"(\btemplate\s*<)"));
    static const QRegularExpression operatorZeichen(QStringLiteral(R"(\boperator\s*[^\w\s(]+)"));
    static const QRegularExpression name(
        QStringLiteral(R"((?<![\w:~])((?:\w+\s*(?:<[^<>;{}]*>\s*)?::\s*)*)"
                       R"((?:~\s*\w+|operator\s*(?:\(\s*\)|\[\s*\]|[^\w\s()]+|\w+)|\w+))\s*$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    // After the parameters: qualifiers, a trailing return type, then a
    // declaration's = 0, default or delete, or a constructor's initializers.
    static const QRegularExpression schluss(
        QStringLiteral(R"(^(?:\s*(?:noexcept\s*\([^()]*\)|(?:const|volatile|noexcept|override|final|mutable|try)\b|)"
                       R"(&&?|->[^;{}=:]*(?:::[^;{}=:]*)*))*\s*(?:=\s*(?:0|default|delete)\s*|:(?!:)([\s\S]*))?$)"));
    static const QRegularExpression keinName(
        QStringLiteral(R"(^(if|for|while|switch|return|throw|catch|new|delete|sizeof|alignof|alignas|decltype|)"
                       R"(noexcept|static_assert|requires|void|bool|char|short|int|long|float|double|signed|)"
                       R"(unsigned|auto|const|volatile|__attribute__|__declspec)$)"));
    // A template's parameters are no part of the heading: a default of
    // theirs is no initializer.
    QString d = deklaration;
    for (QRegularExpressionMatch v = vorlage.match(d); v.hasMatch(); v = vorlage.match(d, v.capturedEnd())) {
        qsizetype j = v.capturedEnd();
        for (int tiefe = 1; j < d.size() && tiefe > 0; ++j)
            tiefe += d[j] == u'<' ? 1 : d[j] == u'>' ? -1 : 0;
        d.replace(v.capturedStart(), j - v.capturedStart(), QString(j - v.capturedStart(), u' '));
    }
    QString gleich = d;
    for (auto it = operatorZeichen.globalMatch(d); it.hasNext();) {
        const QRegularExpressionMatch o = it.next();
        gleich.replace(o.capturedStart(), o.capturedLength(), QString(o.capturedLength(), u' '));
    }
    int tiefe = 0;
    for (qsizetype i = 0; i < d.size(); ++i) {
        const QChar c = d[i];
        if (c == u')' || c == u']') {
            --tiefe;
            continue;
        }
        if (c == u'[') {
            ++tiefe;
            continue;
        }
        if (tiefe == 0 && gleich[i] == u'=')
            return std::nullopt; // a variable and its initializer
        if (c != u'(' || ++tiefe != 1)
            continue;
        const QRegularExpressionMatch m = name.match(d.left(i));
        if (!m.hasMatch())
            continue;
        QString kette = m.captured(1);
        kette.remove(QRegularExpression(QStringLiteral(R"(\s+)")));
        if (kette.startsWith(QLatin1String("::")))
            kette = kette.mid(2);
        if (keinName.match(kette.section(QStringLiteral("::"), -1)).hasMatch())
            continue;
        qsizetype zu = i + 1;
        for (int offen = 1; zu < d.size(); ++zu) {
            offen += d[zu] == u'(' ? 1 : d[zu] == u')' ? -1 : 0;
            if (offen == 0)
                break;
        }
        if (zu >= d.size())
            return std::nullopt;
        const QRegularExpressionMatch s = schluss.match(d.mid(zu + 1));
        if (!s.hasMatch())
            continue;
        if (!mitKoerper && SindArgumente(d.mid(i + 1, zu - i - 1)))
            return std::nullopt;
        const QString init = s.captured(1).trimmed();
        const bool mitglied =
            !init.isEmpty() && (init.back().isLetterOrNumber() || init.back() == u'_' || init.back() == u'>');
        return Kopf{kette, mitglied};
    }
    return std::nullopt;
}

// A function of a source text: its name qualified as the code writes it,
// with the named namespaces and classes it stands in before the name of its
// heading (DBInterface::DBWiederholt, Voreinstellungen::SpeichereFeld, an
// overload under the same name), and where it lies: from the start of its
// declaration to the end of its body, or of the declaration when it has
// none. A lambda or a class inside the body is the function's.
struct Funktion {
    QString name;
    qsizetype von = 0;
    qsizetype bis = -1; // one past its end; -1 for a body never closed
};

struct Gliederung {
    QString code; // the text as it was read (OhneDirektiven)
    std::vector<Funktion> funktionen;
    bool ausgeglichen = true; // every brace and parenthesis closed in turn

    // The function a place of the text lies in; empty outside every one.
    QString An(qsizetype stelle) const
    {
        for (const Funktion& f : funktionen) {
            if (f.von <= stelle && (f.bis < 0 || stelle < f.bis))
                return f.name;
        }
        return QString();
    }
};

// The functions of a text without comments and literals, read as this code
// base writes them: at namespace level (or in a class), each heading before
// its body's brace, the braces inside the body counted.
Gliederung Gliedere(const QString& ohneText)
{
    static const QRegularExpression bereichKopf(QStringLiteral(R"(\bnamespace\b\s*([\w\s:]*?)\s*$)"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression externKopf(QStringLiteral(R"(\bextern\s*""\s*$)"));
    static const QRegularExpression klassenKopf(
        QStringLiteral(R"(\b(?:class|struct|union)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)(?:\s*<[^{};]*>)?(?:\s+final)?\s*)"
                       R"((?::(?!:)[^{};]*)?$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    enum class Art { Bereich, Funktion, Innen };
    struct Offen {
        Art art;
        qsizetype namen; // the names of the scope before it opened
        std::size_t funktion;
    };
    Gliederung g;
    g.code = OhneDirektiven(ohneText);
    const QString& text = g.code;
    std::vector<Offen> offen;
    QStringList bereich; // the named namespaces and classes around
    qsizetype dekl = 0;  // where the declaration being read began
    int klammern = 0;
    const auto qualifiziert = [&](const QString& name) {
        QStringList teile = bereich;
        return (teile << name).join(QStringLiteral("::"));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'}') {
            if (offen.empty()) {
                g.ausgeglichen = false;
                continue;
            }
            const Offen zu = offen.back();
            offen.pop_back();
            if (zu.art == Art::Innen)
                continue;
            if (zu.art == Art::Funktion)
                g.funktionen[zu.funktion].bis = i + 1;
            bereich = bereich.mid(0, zu.namen);
            dekl = i + 1;
            continue;
        }
        if (!offen.empty() && offen.back().art != Art::Bereich) {
            if (c == u'{')
                offen.push_back({Art::Innen, bereich.size(), 0});
            continue;
        }
        if (c == u'(') {
            ++klammern;
        } else if (c == u')') {
            g.ausgeglichen = g.ausgeglichen && klammern > 0;
            klammern = std::max(0, klammern - 1);
        } else if (c == u';' && klammern == 0) {
            if (const std::optional<Kopf> kopf = KopfVon(text.mid(dekl, i - dekl), false))
                g.funktionen.push_back({qualifiziert(kopf->name), dekl, i + 1});
            dekl = i + 1;
        } else if (c == u'{') {
            const QString d = text.mid(dekl, i - dekl);
            // A brace inside parentheses (a parameter's default) opens no
            // scope and no body.
            Offen neu{Art::Innen, bereich.size(), 0};
            if (klammern > 0) {
                offen.push_back(neu);
                continue;
            }
            if (const QRegularExpressionMatch n = bereichKopf.match(d); n.hasMatch()) {
                neu.art = Art::Bereich;
                for (const QString& teil : n.captured(1).split(QStringLiteral("::"), Qt::SkipEmptyParts))
                    bereich << teil.trimmed();
            } else if (externKopf.match(d).hasMatch()) {
                neu.art = Art::Bereich;
            } else if (const std::optional<Kopf> kopf = KopfVon(d, true)) {
                if (!kopf->mitglied) {
                    neu.art = Art::Funktion;
                    neu.funktion = g.funktionen.size();
                    g.funktionen.push_back({qualifiziert(kopf->name), dekl});
                }
            } else if (const QRegularExpressionMatch k = klassenKopf.match(d); k.hasMatch()) {
                neu.art = Art::Bereich;
                bereich << k.captured(1);
            }
            if (neu.art == Art::Bereich)
                dekl = i + 1;
            offen.push_back(neu);
        }
    }
    g.ausgeglichen = g.ausgeglichen && offen.empty() && klammern == 0;
    return g;
}

// Where a pattern stands in a text without comments and literals: the
// functions it lies in, and an empty name for a place outside every one (a
// preprocessor line among them, a macro's body), each once.
QStringList Orte(const QString& ohneText, const Gliederung& g, const QRegularExpression& muster)
{
    QStringList orte;
    for (auto it = muster.globalMatch(ohneText); it.hasNext();) {
        const qsizetype stelle = it.next().capturedStart();
        const QString ort = g.code[stelle] == ohneText[stelle] ? g.An(stelle) : QString();
        if (!orte.contains(ort))
            orte << ort;
    }
    return orte;
}

QString Lies(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The names the text includes, as written, comments left out.
QStringList Includes(const QString& inhalt)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    QStringList names;
    auto it = include.globalMatch(Zerlege(inhalt).code);
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

// Where an include of a file below src/ leads, as a path below src/, as the
// compiler finds it: beside the including file first, then below src/.
// Empty when it leads out of src/ (the system's and Qt's headers).
QString Aufgeloest(const QString& src, const QString& datei, const QString& name)
{
    const auto unserer = [](const QString& pfad) {
        return !pfad.isEmpty() && pfad != QLatin1String("..") && !pfad.startsWith(QLatin1String("../")) &&
               !QDir::isAbsolutePath(pfad);
    };
    const QString nebenan = QDir::cleanPath(QFileInfo(datei).path() + QLatin1Char('/') + name);
    if (unserer(nebenan) && QFile::exists(src + QLatin1Char('/') + nebenan))
        return nebenan;
    if (name.startsWith(QLatin1String("./")) || name.startsWith(QLatin1String("../")))
        return unserer(nebenan) ? nebenan : QString();
    const QString vonSrc = QDir::cleanPath(name);
    if (unserer(vonSrc) && (vonSrc.contains(QLatin1Char('/')) || QFile::exists(src + QLatin1Char('/') + vonSrc)))
        return vonSrc;
    return QString();
}

// Every file below src/, as its path relative to src/: whatever its name, a
// file there may be included.
QStringList Sources(const QString& src)
{
    QStringList files;
    QDirIterator it(src, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(src.size() + 1);
    files.sort();
    return files;
}

const QString& Src()
{
    static const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    return src;
}

// Writes a file below root, its folders made: a tree planted for the rules.
// A file planted for a rule, and whether the rule must see it.
struct Pflanzung {
    const char* datei;
    const char* inhalt;
    bool verstoss;
};

bool Pflanze(const QTemporaryDir& root, const char* datei, const char* inhalt)
{
    const QString pfad = root.filePath(QLatin1String(datei));
    QFile f(pfad);
    return QDir().mkpath(QFileInfo(pfad).path()) && f.open(QIODevice::WriteOnly) &&
           f.write(inhalt) == qint64(qstrlen(inhalt));
}

} // namespace

TEST(Boundary, TheSourceReaderSkipsCommentsAndJoinsLiterals)
{
    struct Fall {
        const char* quelle;
        const char* code;
        QStringList texte;
    };
    const Fall faelle[] = {
        {"a; // rs.Edit();", "a;  ", {}},
        {"a; /* rs.Edit(); */ b;", "a;   b;", {}},
        {"u = \"http://x\"; rs.Edit();", "u = \"http://x\"; rs.Edit();", {"http://x"}},
        {"\"a /* b\" c */", "\"a /* b\" c */", {"a /* b"}},
        {"\"select \" \"ID from Projekte\"", "\"select \" \"ID from Projekte\"", {"select ID from Projekte"}},
        {"\"select \"\n  // the table\n  \"ID\"", "\"select \"\n   \n  \"ID\"", {"select ID"}},
        {"f(\"a\", \"b\")", "f(\"a\", \"b\")", {"a", "b"}},
        {"\"a\\\"b\" x", "\"a\\\"b\" x", {"a\\\"b"}},
        {"R\"x(a \"//\" b)x\" c", "R\"x(a \"//\" b)x\" c", {"a \"//\" b"}},
        {"c = '\"'; \"d\"", "c = '\"'; \"d\"", {"d"}},
        {"n = 1'000; \"e\" // '", "n = 1'000; \"e\"  ", {"e"}},
        {"#define T \"P\"\n\"a \" T \" b\" T", "#define T \"P\"\n\"a \" T \" b\" T", {"P", "a P bP"}},
        {"#define T \"P\"\nTT(T)", "#define T \"P\"\nTT(T)", {"P", "P"}},
        {"#define S(x) f(#x)\nS(a  b) S (c)", "#define S(x) f(#x)\nS(a  b) S (c)", {"a b", "c"}},
        {"#define S(x) x##y\nS(a)", "#define S(x) x##y\nS(a)", {}},
    };
    for (const Fall& f : faelle) {
        const Quelltext q = Zerlege(QString::fromUtf8(f.quelle));
        EXPECT_EQ(q.code, QString::fromUtf8(f.code)) << f.quelle;
        EXPECT_EQ(q.texte, f.texte) << f.quelle;
    }
}

// Texts planted for the reader of functions: the function the word Hier
// lies in, named as the exceptions of the unit-of-work rule name it, in the
// shapes this code base writes (and an empty name outside every function).
TEST(Boundary, TheSourceReaderFindsTheFunctionAPlaceLiesIn)
{
    const std::pair<const char*, const char*> faelle[] = {
        {"void f()\n{\n    Hier();\n}", "f"},
        {"namespace A {\nnamespace {\n\nint g(int x)\n{\n    return Hier(x);\n}\n\n} // namespace\n} // namespace A",
         "A::g"},
        {"namespace A::B {\nQString K::f() const\n{\n    Hier();\n}\n}", "A::B::K::f"},
        {"void f()\n{\n    if (a) {\n        b();\n    }\n}\n\nvoid g()\n{\n    for (;;) {\n        Hier();\n    }\n}",
         "g"},
        {"K::K(int a) : a_(a), b_{a}, c_{}\n{\n    Hier();\n}", "K::K"},
        {"K::~K()\n{\n    Hier();\n}", "K::~K"},
        {"class K : public Basis<int> {\n    Q_OBJECT\npublic:\n    explicit K(QWidget* eltern = nullptr);\n"
         "    void f() override\n    {\n        Hier();\n    }\n\nprivate:\n    int a_{0};\n};",
         "K::f"},
        {"std::function<void()> Mache(int n)\n{\n    return [n] { Hier(n); };\n}", "Mache"},
        {"auto Summe(int a) -> std::optional<int>\n{\n    return Hier(a);\n}", "Summe"},
        {"bool operator==(const K& a, const K& b) noexcept\n{\n    return Hier(a, b);\n}", "operator=="},
        {"void K::operator()(int x) const\n{\n    Hier(x);\n}", "K::operator()"},
        {"QString ResBackupAusgewählt()\n{\n    return Hier();\n}", "ResBackupAusgewählt"},
        {"template <class T = int>\nT Lies(const T& t)\n{\n    return Hier(t);\n}", "Lies"},
        {"void f(std::vector<int> v = {1, 2}, int n = 1'000)\n{\n    Hier(v, n);\n}", "f"},
        {"void f()\n{\n    const char c = '}';\n    struct stat st {};\n}\nvoid g()\n{\n    Hier();\n}", "g"},
        {"// }\nvoid f()\n{\n    g(\"}\");\n}\nvoid g()\n{\n    Hier();\n}", "g"},
        {"#define OFFEN {\nvoid f()\n{\n    Hier();\n}", "f"},
        {"extern \"C\" {\nint f(void)\n{\n    return Hier();\n}\n}", "f"},
        {"enum class Art { Eins, Zwei };\nQ_DECLARE_METATYPE(Art)\n\nvoid f()\n{\n    Hier();\n}", "f"},
        {"struct Befehl {\n    QString (*ausfuehren)(QByteArrayView);\n};\n"
         "const Befehl Befehle[] = {\n    {[](QByteArrayView) { return Hier(); }},\n};",
         ""},
        // A declaration is its function's too, its parameters with it.
        {"namespace DB {\nvoid Schreibe(std::optional<Hier>& t);\nint zahl = 0;\n}", "DB::Schreibe"},
        // Outside every function.
        {"const auto lauf = [](int x) {\n    Hier(x);\n};", ""},
        {"int zahl = Hier(3);", ""},
        {"void f();\nstd::optional<Hier> g_offen;\nvoid g();", ""},
        {"namespace A {\nfw::Transaction t(Hier);\nQ_GLOBAL_STATIC(Liste, g_liste, Hier())\n}", ""},
        {"void f(QString);\nvoid g(const Hier& h, int);\nvoid h(int);", "g"},
        {"void f()\n{\n}\n#define LAUF Hier()\nvoid g()\n{\n}", ""},
    };
    for (const auto& [quelle, name] : faelle) {
        const QString ohneText = Zerlege(QString::fromUtf8(quelle)).ohneText;
        const Gliederung g = Gliedere(ohneText);
        EXPECT_TRUE(g.ausgeglichen) << quelle;
        EXPECT_EQ(Orte(ohneText, g, QRegularExpression(QStringLiteral(R"(\bHier\b)"))).join(u'|').toStdString(), name)
            << quelle;
    }
    // The reader keeps its count of braces and parentheses through every
    // file below src/.
    for (const QString& datei : Sources(Src()))
        EXPECT_TRUE(Gliedere(Zerlege(Lies(Src() + QLatin1Char('/') + datei)).ohneText).ausgeglichen)
            << datei.toStdString();
}

namespace {

// Whether an include brings in a header that ziel names, directly or through
// headers of ours that include it, however deeply. ziel gets the include as
// written and where it leads below the root (empty when it leads out of it).
class Reichweite {
public:
    using Ziel = std::function<bool(const QString& name, const QString& pfad)>;
    Reichweite(QString root, Ziel ziel) : root_(std::move(root)), ziel_(std::move(ziel)) {}

    // The include of name in the file datei (below the root).
    bool Ist(const QString& datei, const QString& name)
    {
        const QString pfad = Aufgeloest(root_, datei, name);
        if (ziel_(name, pfad))
            return true;
        if (pfad.isEmpty() || !QFile::exists(root_ + QLatin1Char('/') + pfad))
            return false;
        if (auto it = bekannt_.find(pfad); it != bekannt_.end())
            return it->second;
        bekannt_[pfad] = false; // breaks include cycles
        bool erreicht = false;
        for (const QString& weiter : Includes(Lies(root_ + QLatin1Char('/') + pfad)))
            erreicht = erreicht || Ist(pfad, weiter);
        return bekannt_[pfad] = erreicht;
    }

    // Whether a file with this text brings the header in.
    bool Datei(const QString& datei, const QString& inhalt)
    {
        const QStringList namen = Includes(inhalt);
        return std::any_of(namen.begin(), namen.end(), [&](const QString& name) { return Ist(datei, name); });
    }

private:
    QString root_;
    Ziel ziel_;
    std::map<QString, bool> bekannt_; // our headers: whether they bring it in
};

// The headers of platform/database that the other folders include: the
// connection, its error type and the transaction guards. The rest of the
// folder stays inside it, and with it the engines' libraries.
const QStringList DatenbankKoepfe = {QStringLiteral("platform/database/Database.h"),
                                     QStringLiteral("platform/database/DatabaseError.h"),
                                     QStringLiteral("platform/database/Transaction.h")};

// Whether an include names a header of the engines' libraries: by its base
// name, wherever the system keeps it (<postgresql/libpq-fe.h>).
bool IstMaschinenkopf(const QString& name)
{
    static const QRegularExpression kopf(QStringLiteral(R"((^|/)(sqlite3\w*|libpq[-\w]*|postgres[-\w]*|pg_\w+)\.h$)"));
    return kopf.match(name).hasMatch();
}

// Whether an include from outside platform/database brings an engine in: an
// engine's header, a header of platform/database but the three above, or a
// header of ours that includes one of them, however deeply.
Reichweite MaschinenReichweite(const QString& root)
{
    return Reichweite(root, [](const QString& name, const QString& pfad) {
        return IstMaschinenkopf(name) ||
               (pfad.startsWith(QLatin1String("platform/database/")) && !DatenbankKoepfe.contains(pfad));
    });
}

// Where a file reaches past the platform: an engine outside platform/database
// (its headers, however they come in, or its functions declared by hand), Qt's
// SQL module anywhere, and OpenSSL, the message boxes and the file dialogs
// outside the platform. The file dialogs, too, are opened through the seam's
// OpenFile, SaveFile and ChooseFolder only, which start them in the folder of
// their kind.
QStringList KopfVerstoesse(Reichweite& maschinen, const QString& datei, const QString& inhalt)
{
    static const QRegularExpression qtSql(QStringLiteral(R"(^(QtSql(/|$)|QSql))"));
    static const QRegularExpression qtSqlName(QStringLiteral(R"(\bQSql\w+)"));
    static const QRegularExpression maschinenName(QStringLiteral(R"(\b(sqlite3_\w+|PQ[a-z]\w*))"));
    static const QRegularExpression fremd(QStringLiteral(R"(^(openssl/|QMessageBox$|QFileDialog$))"));
    static const QRegularExpression dialog(
        QStringLiteral(R"(\bQMessageBox::|\bQFileDialog::|\b(OpenFileDialog|SaveFileDialog|FolderDialog)\s*\()"));
    const bool plattform = datei.startsWith(QLatin1String("platform/"));
    const bool datenbank = datei.startsWith(QLatin1String("platform/database/"));
    QStringList verstoesse;
    for (const QString& name : Includes(inhalt)) {
        if (qtSql.match(name).hasMatch() || (!datenbank && maschinen.Ist(datei, name)) ||
            (!plattform && fremd.match(name).hasMatch()))
            verstoesse << datei + QStringLiteral(" includes ") + name;
    }
    const Quelltext q = Zerlege(inhalt);
    const auto nennt = [&](const QRegularExpression& muster, const QString& text) {
        if (const QRegularExpressionMatch m = muster.match(text); m.hasMatch())
            verstoesse << datei + QStringLiteral(" names ") + m.captured();
    };
    nennt(qtSqlName, q.ohneText);
    if (!datenbank)
        nennt(maschinenName, q.code); // a name looked up at run time is a literal
    if (!plattform)
        nennt(dialog, q.ohneText);
    return verstoesse;
}

} // namespace

TEST(Boundary, DatabaseHeadersAndDialogsOnlyInPlatform)
{
    Reichweite maschinen = MaschinenReichweite(Src());
    QStringList offenders;
    for (const QString& file : Sources(Src()))
        offenders << KopfVerstoesse(maschinen, file, Lies(Src() + QLatin1Char('/') + file));
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

// Files planted in a tree: an engine reaches no file outside
// platform/database, whatever way it takes, and Qt's SQL module none at all.
TEST(Boundary, TheEnginesReachNoFileOutsideTheirFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const Pflanzung faelle[] = {
        // The engines' headers by any name.
        {"db/Datei.cpp", "#include <sqlite3.h>", true},
        {"db/Server.cpp", "#include <postgresql/libpq-fe.h>", true},
        {"db/Erweiterung.cpp", "#include <sqlite3ext.h>", true},
        {"sync/Ereignisse.cpp", "#include <libpq-events.h>", true},
        {"platform/files/Server.cpp", "#include \"libpq-fe.h\"", true},
        {"platform/database/Motor.cpp", "#include <sqlite3.h>\n#include <libpq-fe.h>", false},
        // Through a header of platform/database but the connection's own, or
        // through a header of ours that includes one.
        {"platform/database/SQLiteMotor.h", "#include <sqlite3.h>", false},
        {"db/Motor.cpp", "#include \"platform/database/SQLiteMotor.h\"", true},
        {"platform/database/Intern.h", "struct Intern {};", false},
        {"editor/Intern.cpp", "#include \"../platform/database/Intern.h\"", true},
        {"ui_common/Motor.h", "#include \"platform/database/SQLiteMotor.h\"", true},
        {"editor/Motor.cpp", "#include \"ui_common/Motor.h\"", true},
        {"platform/database/Transaction.h", "#include <libpq-fe.h>", false},
        {"documents/Schutz.cpp", "#include \"platform/database/Transaction.h\"", true},
        {"platform/database/Database.h", "#include \"platform/database/DatabaseError.h\"", false},
        {"platform/database/DatabaseError.h", "#pragma once", false},
        {"editor/Speichern.cpp", "#include \"platform/database/Database.h\"", false},
        // Their functions declared by hand, or looked up by name.
        {"editor/Hand.cpp", "extern \"C\" int sqlite3_exec(struct sqlite3*, const char*, void*, void*, char**);", true},
        {"sync/Hand.cpp", "extern \"C\" struct pg_result* PQexec(struct pg_conn*, const char*);", true},
        {"sync/Laden.cpp", "auto f = dlsym(RTLD_DEFAULT, \"PQexec\");", true},
        {"platform/database/Hand.cpp", "extern \"C\" int sqlite3_exec(struct sqlite3*, const char*);", false},
        {"editor/Kommentar.cpp", "// sqlite3_exec and PQexec are called in platform/database", false},
        // Qt's SQL module, in the platform too.
        {"editor/Abfrage.cpp", "#include <QSqlQuery>", true},
        {"db/Modul.cpp", "#include <QtSql>", true},
        {"platform/database/Qt.cpp", "#include <QtSql/QSqlDatabase>", true},
        {"db/Abfrage.cpp", "QSqlQuery abfrage(QStringLiteral(\"select 1\"));", true},
        // The other outside headers and the dialogs stay in the platform.
        {"editor/Meldung.cpp", "#include <QMessageBox>", true},
        {"sync/Schluessel.cpp", "#include <openssl/evp.h>", true},
        {"exchange/Datei.cpp", "QFileDialog::getOpenFileName(nullptr);", true},
        {"platform/application/Meldung.cpp", "#include <QMessageBox>\nQMessageBox::warning(nullptr, a, b);", false},
    };
    for (const Pflanzung& f : faelle)
        ASSERT_TRUE(Pflanze(root, f.datei, f.inhalt)) << f.datei;
    Reichweite maschinen = MaschinenReichweite(root.path());
    for (const Pflanzung& f : faelle) {
        const QStringList verstoesse =
            KopfVerstoesse(maschinen, QLatin1String(f.datei), Lies(root.filePath(QLatin1String(f.datei))));
        EXPECT_EQ(!verstoesse.isEmpty(), f.verstoss)
            << f.datei << ": " << verstoesse.join(QLatin1Char(';')).toStdString();
    }
}

namespace {

// Whether an include brings in a widget header: one of Qt's widget module or
// one of ours that includes such a header.
class Widgetkoepfe {
public:
    Widgetkoepfe()
        : widgets_(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets")),
          reichweite_(Src(), [this](const QString& name, const QString& pfad) {
              if (name.startsWith(QLatin1String("QtWidgets")))
                  return true;
              const bool unserer = !pfad.isEmpty() && QFile::exists(Src() + QLatin1Char('/') + pfad);
              return !unserer && !name.contains(QLatin1Char('/')) && name.startsWith(QLatin1Char('Q')) &&
                     widgets_.exists(name);
          })
    {
    }
    bool Gefunden() const { return widgets_.exists(QStringLiteral("QWidget")); }

    // The includes of a file of the core that bring in a widget header.
    QStringList Verstoesse(const QString& datei, const QString& inhalt)
    {
        const QString folder = datei.section(QLatin1Char('/'), 0, 0);
        if (folder != QLatin1String("foundation") && folder != QLatin1String("db") && folder != QLatin1String("pdf"))
            return {};
        QStringList verstoesse;
        for (const QString& name : Includes(inhalt)) {
            if (reichweite_.Ist(datei, name))
                verstoesse << datei + QStringLiteral(" includes ") + name;
        }
        return verstoesse;
    }

private:
    QDir widgets_;
    Reichweite reichweite_;
};

// The node of the folder graph a file below src/ belongs to: its folder, and
// in the platform its folder there (platform/windows), whose folders stand on
// each other too.
QString Knoten(const QString& pfad)
{
    const QString folder = pfad.section(QLatin1Char('/'), 0, 0);
    return folder == QLatin1String("platform") && pfad.count(QLatin1Char('/')) >= 2
               ? pfad.section(QLatin1Char('/'), 0, 1)
               : folder;
}

// The layers from the ground up: platform, the core, ui_common, the window
// folders, main.cpp. The includes of a file that reach a higher layer, or a
// folder of its own layer it must not stand on.
QStringList SchichtVerstoesse(const QString& datei, const QString& inhalt)
{
    static const std::map<QString, int> layers{
        {QStringLiteral("platform"), 0},   {QStringLiteral("foundation"), 1},     {QStringLiteral("db"), 1},
        {QStringLiteral("pdf"), 1},        {QStringLiteral("ui_common"), 2},      {QStringLiteral("db_admin"), 3},
        {QStringLiteral("app"), 3},        {QStringLiteral("main_list"), 3},      {QStringLiteral("date_picker"), 3},
        {QStringLiteral("categories"), 3}, {QStringLiteral("documents"), 3},      {QStringLiteral("editor"), 3},
        {QStringLiteral("exchange"), 3},   {QStringLiteral("import_dialogs"), 3}, {QStringLiteral("printing"), 3},
        {QStringLiteral("charts"), 3},     {QStringLiteral("sync"), 3},           {QStringLiteral("prefs_window"), 3},
        {QStringLiteral("main.cpp"), 4},
    };
    // Folders of one layer that never include the other: (folder, included).
    static const std::set<std::pair<QString, QString>> stehtDarauf{
        {QStringLiteral("foundation"), QStringLiteral("db")}};
    // Inside the platform each folder is a layer of its own, with the folders
    // it stands on: the files' error type is the database's, the controls
    // are windows' controls that show text, and the application object
    // brackets a window's modal run and reaches the database's error.
    static const std::map<QString, QStringList> plattform{
        {QStringLiteral("platform/database"), {}},
        {QStringLiteral("platform/network"), {}},
        {QStringLiteral("platform/text"), {}},
        {QStringLiteral("platform/windows"), {}},
        {QStringLiteral("platform/files"), {QStringLiteral("platform/database")}},
        {QStringLiteral("platform/controls"), {QStringLiteral("platform/windows"), QStringLiteral("platform/text")}},
        {QStringLiteral("platform/application"),
         {QStringLiteral("platform/windows"), QStringLiteral("platform/database")}},
    };

    const auto layer = layers.find(datei.section(QLatin1Char('/'), 0, 0));
    const auto innen = plattform.find(Knoten(datei));
    if (layer == layers.end() || (layer->first == QLatin1String("platform") && innen == plattform.end()))
        return {datei + QStringLiteral(" lies in a folder of no layer")};
    QStringList verstoesse;
    for (const QString& name : Includes(inhalt)) {
        const QString pfad = Aufgeloest(Src(), datei, name);
        if (!pfad.contains(QLatin1Char('/')))
            continue;
        const QString knoten = Knoten(pfad);
        if (innen != plattform.end() && pfad.section(QLatin1Char('/'), 0, 0) == QLatin1String("platform") &&
            knoten != innen->first && !innen->second.contains(knoten)) {
            verstoesse << datei + QStringLiteral(" includes ") + name;
            continue;
        }
        const auto target = layers.find(pfad.section(QLatin1Char('/'), 0, 0));
        if (target == layers.end())
            continue;
        if (target->second > layer->second || stehtDarauf.count({layer->first, target->first}))
            verstoesse << datei + QStringLiteral(" includes ") + name;
    }
    return verstoesse;
}

} // namespace

// The core (foundation, db, pdf) holds no widget: it reaches windows only
// through hooks they install.
TEST(Boundary, TheCoreIncludesNoWidgetHeader)
{
    Widgetkoepfe widgetkoepfe;
    ASSERT_TRUE(widgetkoepfe.Gefunden());
    QStringList offenders;
    for (const QString& file : Sources(Src()))
        offenders << widgetkoepfe.Verstoesse(file, Lies(Src() + QLatin1Char('/') + file));
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

// Lines planted in a file of a folder: the rules must see through every way
// of writing an include.
TEST(Boundary, TheIncludeRulesSeeThroughEveryWayOfWritingAnInclude)
{
    struct Fall {
        const char* datei;
        const char* zeile;
        bool schicht; // breaks the layers
        bool widget;  // brings a widget into the core
    };
    const Fall faelle[] = {
        {"foundation/Gepflanzt.cpp", "#include \"db/DBInterface.h\"", true, false},
        {"foundation/Gepflanzt.cpp", "#include \"../db/DBInterface.h\"", true, false},
        {"foundation/Gepflanzt.cpp", "#include \"foundation/../db/DBInterface.h\"", true, false},
        {"foundation/Gepflanzt.cpp", "#include \"./../db/DBInterface.h\"", true, false},
        {"ui_common/Gepflanzt.cpp", "#include \"../app/App.h\"", true, false},
        {"ui_common/Gepflanzt.cpp", "#  include <app/App.h>", true, false},
        {"db/Gepflanzt.cpp", "#include \"../platform/application/Application.h\"", false, true},
        {"db/Gepflanzt.cpp", "#include <QLineEdit>", false, true},
        {"db/Gepflanzt.cpp", "#include \"platform/application/Quit.h\"", false, false},
        {"db/Gepflanzt.cpp", "#include \"../foundation/Debug.h\"", false, false},
        {"db/Gepflanzt.cpp", "#include \"DBInterface.h\"", false, false},
        {"foundation/Gepflanzt.cpp", "#include \"Debug.h\"", false, false},
        {"foundation/Gepflanzt.cpp", "#include <QString>", false, false},
        {"foundation/Gepflanzt.cpp", "// #include \"../db/DBInterface.h\"", false, false},
        {"foundation/Gepflanzt.cpp", "/*\n#include \"../db/DBInterface.h\"\n*/", false, false},
        // Inside the platform, a folder includes only the folders it stands on.
        {"platform/text/Gepflanzt.cpp", "#include \"platform/windows/Window.h\"", true, false},
        {"platform/text/Gepflanzt.cpp", "#include \"../windows/Window.h\"", true, false},
        {"platform/database/Gepflanzt.cpp", "#include \"platform/files/SystemCause.h\"", true, false},
        {"platform/network/Gepflanzt.cpp", "#include \"platform/application/Quit.h\"", true, false},
        {"platform/windows/Gepflanzt.cpp", "#include \"platform/controls/ListBox.h\"", true, false},
        {"platform/controls/Gepflanzt.cpp", "#include \"platform/database/Database.h\"", true, false},
        {"platform/application/Gepflanzt.cpp", "#include \"platform/controls/ListBox.h\"", true, false},
        {"platform/files/Gepflanzt.cpp", "#include \"platform/database/DatabaseError.h\"", false, false},
        {"platform/controls/Gepflanzt.cpp", "#include \"../text/Rtf.h\"", false, false},
        {"platform/controls/Gepflanzt.cpp", "#include \"platform/windows/Keys.h\"", false, false},
        {"platform/application/Gepflanzt.cpp", "#include \"platform/windows/Window.h\"", false, false},
        {"platform/application/Gepflanzt.cpp", "#include \"platform/database/DatabaseError.h\"", false, false},
        {"platform/windows/Gepflanzt.cpp", "#include \"Keys.h\"", false, false},
        // A folder of the platform that the layers do not name, or none.
        {"platform/neu/Gepflanzt.cpp", "#include <QString>", true, false},
        {"platform/Gepflanzt.cpp", "#include <QString>", true, false},
    };
    Widgetkoepfe widgetkoepfe;
    for (const Fall& f : faelle) {
        const QString datei = QString::fromUtf8(f.datei), zeile = QString::fromUtf8(f.zeile);
        EXPECT_EQ(!SchichtVerstoesse(datei, zeile).isEmpty(), f.schicht) << f.datei << ": " << f.zeile;
        EXPECT_EQ(!widgetkoepfe.Verstoesse(datei, zeile).isEmpty(), f.widget) << f.datei << ": " << f.zeile;
    }
}

// A lower layer never includes a higher one, so nothing below the window
// folders includes the application (app/): what windows and context menus
// share of the menus lies in ui_common. Within the core, db stands on
// foundation: foundation includes nothing of db and hears from it only
// through hooks the database layer installs (the date format).
// Inside the platform, database, network, text and windows include no other
// of its folders; files stands on database, controls on windows and text,
// and application on windows and database.
TEST(Boundary, LowerLayersNeverIncludeHigherOnes)
{
    QStringList offenders;
    for (const QString& file : Sources(Src()))
        offenders << SchichtVerstoesse(file, Lies(Src() + QLatin1Char('/') + file));
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

namespace {

// The rings of folders below root, each with one include per step.
QStringList Ringe(const QString& root)
{
    // Folder -> the folders its files include, each with one include that does.
    std::map<QString, std::map<QString, QString>> kanten;
    for (const QString& file : Sources(root)) {
        const QString folder = Knoten(file);
        for (const QString& included : Includes(Lies(root + QLatin1Char('/') + file))) {
            const QString pfad = Aufgeloest(root, file, included);
            const QString ziel = Knoten(pfad);
            if (pfad.contains(QLatin1Char('/')) && ziel != folder && QFile::exists(root + QLatin1Char('/') + pfad))
                kanten[folder].emplace(ziel, file + QStringLiteral(" includes ") + included);
        }
    }

    // Depth first: an include that leads back to a folder on the current
    // path closes a ring.
    QStringList ringe;
    std::map<QString, int> stand; // 1 on the path, 2 done
    QStringList pfad;
    std::function<void(const QString&)> besuche = [&](const QString& folder) {
        stand[folder] = 1;
        pfad << folder;
        for (const auto& [ziel, beleg] : kanten[folder]) {
            if (stand[ziel] == 1) {
                const QStringList ring = pfad.mid(pfad.indexOf(ziel)) << ziel;
                QStringList belege;
                for (qsizetype i = 0; i + 1 < ring.size(); ++i)
                    belege << kanten[ring[i]][ring[i + 1]];
                ringe << ring.join(QStringLiteral(" -> ")) + QStringLiteral(" (") + belege.join(QStringLiteral("; ")) +
                             QStringLiteral(")");
            } else if (stand[ziel] == 0) {
                besuche(ziel);
            }
        }
        pfad.removeLast();
        stand[folder] = 2;
    };
    for (const QString& file : Sources(root)) {
        if (stand[Knoten(file)] == 0)
            besuche(Knoten(file));
    }
    return ringe;
}

} // namespace

// No folder cycle: whatever the layers allow, no folder of src/ (nor of the
// platform) reaches itself through the includes of its files, directly or
// around a ring of folders. Window folders that call each other both ways do
// it through hooks.
TEST(Boundary, NoFolderIncludesItselfAroundARing)
{
    const QStringList ringe = Ringe(Src());
    EXPECT_TRUE(ringe.isEmpty()) << ringe.join(QStringLiteral("\n")).toStdString();
}

// Trees planted: the folders of the platform are nodes of their own.
TEST(Boundary, TheRingCheckSeesTheFoldersOfThePlatform)
{
    struct Fall {
        const char* was;
        std::vector<std::pair<const char*, const char*>> dateien;
        bool ring;
    };
    const Fall faelle[] = {
        {"two folders of the platform",
         {{"platform/application/A.cpp", "#include \"platform/windows/B.h\""},
          {"platform/application/A.h", ""},
          {"platform/windows/B.cpp", "#include \"../application/A.h\""},
          {"platform/windows/B.h", ""}},
         true},
        {"two folders of the core",
         {{"db/D.h", "#include \"foundation/F.h\""},
          {"foundation/F.cpp", "#include \"db/D.h\""},
          {"foundation/F.h", ""}},
         true},
        {"three folders, one way",
         {{"platform/controls/C.cpp", "#include \"platform/windows/B.h\""},
          {"platform/windows/B.h", "#include \"platform/text/T.h\""},
          {"platform/text/T.h", ""}},
         false},
        {"one folder",
         {{"platform/windows/A.h", "#include \"B.h\""}, {"platform/windows/B.h", "#include \"platform/windows/A.h\""}},
         false},
    };
    for (const Fall& f : faelle) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const auto& [name, inhalt] : f.dateien)
            ASSERT_TRUE(Pflanze(root, name, inhalt)) << name;
        EXPECT_EQ(!Ringe(root.path()).isEmpty(), f.ring) << f.was;
    }
}

namespace {

// A literal's text as the database reads it: the escapes of the source
// decoded, SQL's comments left out.
QString AlsAnweisung(const QString& literal)
{
    QString text;
    text.reserve(literal.size());
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != u'\\' || i + 1 == literal.size()) {
            text += literal[i];
            continue;
        }
        const QChar e = literal[++i];
        text += e == u'n' ? QChar(u'\n') : e == u'r' || e == u't' ? QChar(u' ') : e;
    }
    static const QRegularExpression kommentar(QStringLiteral(R"(/\*.*?(\*/|$)|--[^\n]*)"),
                                              QRegularExpression::DotMatchesEverythingOption);
    return text.replace(kommentar, QStringLiteral(" "));
}

// Whether a string literal of the source holds a statement, or the piece of
// one that code glues to others: it begins with a statement's own words, at
// its start or after a semicolon. A table's name may stand plain, quoted,
// qualified by its schema, with an alias, or as a placeholder that code
// fills in.
bool IstSql(const QString& literal)
{
    static const QString teil = QStringLiteral(R"((?:"[^"]*"|\[[^\]]*\]|`[^`]*`|[\w%$?]+))");
    static const QString name = teil + QStringLiteral(R"((?:\s*\.\s*)") + teil + QStringLiteral(")*");
    static const QString alias = QStringLiteral(R"((?:\s+(?:as\s+)?\w+)?)");
    static const QRegularExpression sql(
        QStringLiteral(
            R"((?:^|;)\s*(?:select\s.*\bfrom\b|select\s+\w+\s*\(|insert\s+(?:or\s+\w+\s+)?into\b|replace\s+into\b|)"
            R"(delete\s+from\b|update\s+(?:or\s+\w+\s+)?(?:only\s+)?NAME ALIAS\s+set\b|)"
            R"((?:create|drop|alter)\s+(?:unique\s+|temp\s+|temporary\s+)?(?:table|index|view|database|trigger)\b|)"
            R"(pragma\s+\w|(?:begin|commit|rollback)\s+(?:transaction|immediate|exclusive|work)\b|)"
            R"(rollback\s+to\b|savepoint\s+\w|release\s+savepoint\b|vacuum\b|reindex\b|)"
            R"(truncate\s+(?:table\b|(?:only\s+)?NAME\s*(?:,|;|$|\b(?:restart|continue|cascade|restrict)\b))|)"
            R"(merge\s+into\s*(?:$|NAME ALIAS\s+using\b)|)"
            R"(copy\s+(?:\(\s*select\b|NAME(?:\s*\([^)]*\))?\s+(?:from|to)\s*(?:$|stdin\b|stdout\b|program\b|e?'|\$|\?|%))|)"
            R"(with\s+(?:recursive\s+)?NAME\s*(?:\([^)]*\))?\s+as\s+(?:not\s+)?(?:materialized\s+)?\())")
            .replace(QStringLiteral("NAME ALIAS"), name + alias)
            .replace(QStringLiteral("NAME"), name),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bare(QStringLiteral(R"(^\s*(BEGIN|COMMIT|ROLLBACK|VACUUM)\s*;?\s*$)"));
    // The first piece of a statement glued together in code: its verb alone.
    static const QRegularExpression verb(
        QStringLiteral(R"(^(select|insert|update|delete|replace|merge|truncate|with|copy)\s+$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = AlsAnweisung(literal);
    return sql.match(text).hasMatch() || bare.match(text).hasMatch() || verb.match(text).hasMatch();
}

// The statements among the string literals of a source text, adjacent
// literals joined as the compiler joins them, comments left out.
QStringList Anweisungen(const QString& quelle)
{
    QStringList anweisungen;
    for (const QString& text : Zerlege(quelle).texte) {
        if (IstSql(text))
            anweisungen << text;
    }
    return anweisungen;
}

bool Unter(const QStringList& orte, const QString& datei)
{
    return std::any_of(orte.begin(), orte.end(), [&](const QString& ort) { return datei.startsWith(ort); });
}

// The statements in the files below root that stand outside the access
// functions and the framework's connection, which writes the statements of
// transactions, savepoints and row writes itself.
QStringList AnweisungsVerstoesse(const QString& root)
{
    const QStringList erlaubt = {QStringLiteral("db/"), QStringLiteral("platform/database/Database.cpp"),
                                 QStringLiteral("platform/database/SQLiteConnection.cpp"),
                                 QStringLiteral("platform/database/PostgreSQLConnection.cpp")};
    QStringList verstoesse;
    for (const QString& datei : Sources(root)) {
        if (Unter(erlaubt, datei))
            continue;
        for (const QString& anweisung : Anweisungen(Lies(root + QLatin1Char('/') + datei)))
            verstoesse << datei + QStringLiteral(": ") + anweisung;
    }
    return verstoesse;
}

} // namespace

TEST(Boundary, TheSqlDetectorTellsStatementsFromTexts)
{
    const std::pair<const char*, bool> cases[] = {
        {"select * from Projekte order by Erstellt", true},
        {"select Max( ID) from ", true},
        {"select pg_advisory_xact_lock(?)", true},
        {"  Delete From Kategorien where (ID = ?)", true},
        {"insert into t values (?)", true},
        {"UPDATE Projekte SET Titel = ?", true},
        {"Create Index ProjekteE on Projekte (Eingearbeitet)", true},
        {"ALTER TABLE Voreinstellung ADD CONSTRAINT", true},
        {"PRAGMA integrity_check", true},
        {"BEGIN TRANSACTION", true},
        {"COMMIT", true},
        {"ROLLBACK TO SAVEPOINT ", true},
        {"Delete ^P file ^1?", false},
        {"Please select another one folder, remove the protection", false},
        {"Select", false},
        {"Begin Transaction wiederholt aufgerufen", true}, // reads as one: such a text belongs in src/db
        {"Commit ohne aktive Transaktion", false},
        {"Update", false},
        {"Reorganize", false},
        {"INSERT OR REPLACE INTO Projekte (ID) values (?)", true},
        {"insert or ignore into Ersteller (ID) values (?)", true},
        {"Replace Into Projekte values (?)", true},
        {"update or replace Projekte set Titel = ?", true},
        {"Insert or cancel?", false},
        {"Replace", false},
        {"UPDATE %1 SET Titel = ?", true},
        {"UPDATE public.Projekte SET Titel = ?", true},
        {"update Projekte as p set Titel = ?", true},
        {"UPDATE Projekte p SET Titel = ?", true},
        {"UPDATE \\\"Projekte\\\" SET Titel = ?", true},
        {"UPDATE public.\"Projekte\" SET Titel = ?", true},
        {"UPDATE [Projekte] SET Titel = ?", true},
        {"UPDATE ", true},
        {"delete\t", true},
        {"TRUNCATE TABLE Projekte", true},
        {"TRUNCATE Projekte", true},
        {"truncate public.Projekte, Kategorien cascade", true},
        {"WITH alt AS (SELECT ID FROM Projekte) DELETE FROM Projekte WHERE ID IN (SELECT ID FROM alt)", true},
        {"with recursive baum(ID) as (select 1) select * from baum", true},
        {"MERGE INTO Projekte p USING Neu n ON p.ID = n.ID WHEN MATCHED THEN DELETE", true},
        {"MERGE INTO ", true},
        {"COPY Projekte FROM STDIN", true},
        {"copy Projekte (ID, Titel) to '/tmp/p.csv'", true},
        {"COPY (SELECT * FROM Projekte) TO STDOUT", true},
        {"/* the titles */ UPDATE Projekte SET Titel = ?", true},
        {"-- the titles\\nUPDATE Projekte SET Titel = ?", true},
        {"select 1; delete from Projekte", true},
        {"Update the list and set the filter", false},
        {"Update ", true}, // a piece of text that reads as one belongs in src/db too
        {"Truncate long titles", false},
        {"Merge into one entry?", false},
        {"Copy the entries to the folder", false},
        {"With the entries as they are", false},
        {"-- none --", false},
        {"Please see the file -- it tells why", false},
    };
    for (const auto& [text, isSql] : cases)
        EXPECT_EQ(IstSql(QString::fromUtf8(text)), isSql) << text;
}

// Lines planted in a source file: a statement is found however its text is
// written, and a comment holds none.
TEST(Boundary, TheStatementRuleFindsStatementsHoweverTheyAreWritten)
{
    const std::pair<const char*, bool> cases[] = {
        {"db.SQLExecute(\"INSERT OR REPLACE INTO Projekte (ID) values (?)\");", true},
        {"QStringLiteral(\"select \" \"ID from Projekte\")", true},
        {"QStringLiteral(\"select \"\n               \"ID from Projekte\")", true},
        {"\"delete \" /* the rows */ \"from Projekte\"", true},
        {"const char* u = \"http://x\"; const char* s = \"select ID from Projekte\";", true},
        {"R\"(select ID from Projekte where Titel like '%\"%')\"", true},
        {"char c = '\"'; const char* s = \"select ID from Projekte\";", true},
        {"// db.SQLExecute(\"delete from Projekte\");", false},
        {"/* \"delete from Projekte\" */", false},
        {"f(\"Select the \", \"entries from the list\")", false},
        {"Meldung(\"Delete the entry from the list?\")", false},
        {"QStringLiteral(\"UPDATE %1 SET Titel = ?\").arg(t)", true},
        {"QStringLiteral(\"UPDATE \") + tabelle + QStringLiteral(\" SET Titel = ?\")", true},
        {"QString(\"DELETE \") + \"FROM \" + tabelle", true},
        {"\"UPDATE public.Projekte SET Titel = ?\"", true},
        {"\"UPDATE Projekte AS p SET Titel = ?\"", true},
        {"\"UPDATE \\\"Projekte\\\" SET Titel = ?\"", true},
        {"R\"(UPDATE \"Projekte\" SET Titel = ?)\"", true},
        {"\"TRUNCATE TABLE Projekte\"", true},
        {"\"WITH alt AS (SELECT ID FROM Projekte) \"\n\"DELETE FROM Projekte WHERE ID IN (SELECT ID FROM alt)\"", true},
        {"\"MERGE INTO Projekte p USING Neu n ON p.ID = n.ID WHEN MATCHED THEN DELETE\"", true},
        {"\"COPY Projekte FROM STDIN\"", true},
        {"\"/* titles */ UPDATE Projekte SET Titel = ?\"", true},
        {"\"-- titles\\nDELETE FROM Projekte\"", true},
        {"#define AENDERN \"UPDATE\"\nQStringLiteral(AENDERN \" Projekte SET Titel = ?\")", true},
        {"#define VERB \"DELETE\"\n#define OBJEKT \" FROM Projekte\"\nf(VERB OBJEKT);", true},
        {"#define SQL(x) #x\nconst char* s = SQL(UPDATE Projekte SET Titel = ?);", true},
        {"#define NAME \"Projekte\"\nMeldung(\"The list of \" NAME);", false},
        {"#define TEXT(x) #x\nMeldung(TEXT(Update the list));", false},
    };
    for (const auto& [zeile, sql] : cases)
        EXPECT_EQ(!Anweisungen(QString::fromUtf8(zeile)).isEmpty(), sql) << zeile;
}

TEST(Boundary, StatementTextOnlyInTheDatabaseLayer)
{
    const QStringList offenders = AnweisungsVerstoesse(Src());
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

namespace {

// Where the connection, the row set and the engines are declared.
const QString DatenbankKopf = QStringLiteral("platform/database/Database.h");

// The public functions of the connection, the row set and the two engines
// that run a statement for their caller: those that write rows (a row added,
// the current row edited and saved, a statement that is not a select) and
// those that read (a select, the read that begins a short transaction, the
// listings of tables and columns). Edit and Update are names other classes
// give functions of their own (the control layout's Update): they count in a
// file that sees the row set, in one that sees no other function of that
// name (a template or a lambda that takes the row set as it comes), and in a
// macro, which any file may use. The other names are the connection's alone
// and count wherever they stand.
struct Ausfuehrend {
    const char* name;
    bool schreibt;
    bool eigenerName;
};
constexpr Ausfuehrend Ausfuehrende[] = {
    {"SQLExecute", true, true},
    {"InsertRecord", true, true},
    {"UpdateRecord", true, true},
    {"UpdateExisting", true, true},
    {"Edit", true, false},
    {"Update", true, false},
    {"SQLSelect", false, true},
    {"SQLSelectEach", false, true},
    {"BeginShort", false, true},
    {"FieldSchema", false, true},
    {"TableNames", false, true},
    {"PrimaryKey", false, true},
    // The end of the program's own sessions left behind on the server.
    {"SettleSessionsLeftBehind", true, true},
    {"EndSessionLeftBehind", true, true},
};

// Their public functions that run no statement for their caller: reads of
// the rows at hand, the cursor, the values of an edit, transactions and
// savepoints (they group statements and make none), the connection's own
// state and session settings, the making of an empty database file and of
// a page copy of a database file (or of the open one) into a new one.
const QStringList OhneAnweisung = {
    // fw::RowSet
    "RowSet", "RecordCount", "FieldCount", "ColumnName", "HasColumn", "IsBOF", "IsEOF", "IsFirst", "IsLast",
    "MoveFirst", "MoveNext", "MovePrevious", "MoveLast", "Position", "Value", "IsNull", "Text", "TextUtf8", "Integer",
    "Double", "Boolean", "DateTime", "WallClock", "SetValue", "Editing", "Close", "Utf8Cell",
    // fw::Connection
    "Connection", "GetEngine", "Connect", "IsConnected", "Begin", "Commit", "Rollback", "InTransaction",
    "TransactionDepth", "TransactionSerial", "SetSavepoint", "ReleaseSavepoint", "RollbackToSavepoint",
    "SavepointLevel", "StatementCount", "Error", "ErrorCode", "ErrorMessage", "ClearError", "DateTimeText", "DateText",
    "ParseDateTime", "ParseDateTimeParts",
    // fw::SQLiteConnection
    "SQLiteConnection", "CreateDatabaseFile", "CopyDatabase", "CopyTo", "Path",
    // fw::PostgreSQLConnection
    "PostgreSQLConnection", "Server", "Timeouts", "Bounds", "AdminBounds", "ApplySessionSettings", "OpenTransaction",
    "SessionsLeftBehind"};

const char* const DatenbankKlassen[] = {"RowSet", "Connection", "SQLiteConnection", "PostgreSQLConnection"};

bool Schreibt(const QString& name)
{
    return std::any_of(std::begin(Ausfuehrende), std::end(Ausfuehrende),
                       [&](const Ausfuehrend& a) { return a.schreibt && name == QLatin1String(a.name); });
}

// The names of the public functions a class of a header declares.
QStringList OeffentlicheFunktionen(const QString& kopf, const QString& klasse)
{
    const QString code = Zerlege(kopf).ohneText;
    const QRegularExpression anfang(QStringLiteral(R"(\bclass\s+%1\b[^;{]*\{)").arg(klasse));
    const QRegularExpressionMatch m = anfang.match(code);
    if (!m.hasMatch())
        return {};
    // The class's own level: a body inside it ends like a declaration.
    QString oben;
    int tiefe = 1;
    for (qsizetype i = m.capturedEnd(); i < code.size() && tiefe > 0; ++i) {
        if (code[i] == u'{')
            ++tiefe;
        else if (code[i] == u'}')
            oben += --tiefe == 1 ? QStringLiteral(";") : QString();
        else if (tiefe == 1)
            oben += code[i];
    }
    static const QRegularExpression zugriff(QStringLiteral(R"(\b(public|protected|private)\s*:(?!:))"));
    static const QRegularExpression funktion(QStringLiteral(R"((\w+)\s*\()"));
    QStringList namen;
    qsizetype von = 0;
    bool oeffentlich = false;
    auto abschnitt = [&](qsizetype bis) {
        if (!oeffentlich)
            return;
        for (const QString& deklaration : oben.mid(von, bis - von).split(QLatin1Char(';'))) {
            const QRegularExpressionMatch f = funktion.match(deklaration);
            if (f.hasMatch() && !namen.contains(f.captured(1)))
                namen << f.captured(1);
        }
    };
    auto it = zugriff.globalMatch(oben);
    while (it.hasNext()) {
        const QRegularExpressionMatch z = it.next();
        abschnitt(z.capturedStart());
        oeffentlich = z.captured(1) == QLatin1String("public");
        von = z.capturedEnd();
    }
    abschnitt(oben.size());
    return namen;
}

// The public functions of the four classes in a header that the tables
// above do not know.
QStringList Unbekannte(const QString& kopf)
{
    QStringList unbekannt;
    for (const char* klasse : DatenbankKlassen) {
        for (const QString& name : OeffentlicheFunktionen(kopf, QLatin1String(klasse))) {
            const bool fuehrtAus = std::any_of(std::begin(Ausfuehrende), std::end(Ausfuehrende),
                                               [&](const Ausfuehrend& a) { return name == QLatin1String(a.name); });
            if (!fuehrtAus && !OhneAnweisung.contains(name))
                unbekannt << QLatin1String(klasse) + QStringLiteral("::") + name;
        }
    }
    return unbekannt;
}

// Whether a source text declares or defines a function of that name: a
// type, then the name and its parameters.
bool Deklariert(const QString& ohneText, const QString& name)
{
    static std::map<QString, QRegularExpression> muster;
    auto it = muster.find(name);
    if (it == muster.end()) {
        it = muster
                 .emplace(name,
                          QRegularExpression(
                              QStringLiteral(R"(\b(?!(return|else|throw|co_return|do)\b)[A-Za-z_]\w*[\s*&]+%1\s*\()")
                                  .arg(name)))
                 .first;
    }
    return it->second.match(ohneText).hasMatch();
}

// What a file sees of a name other classes give functions of their own too
// (Edit, Update, Begin): the connection and the row set, or another function
// of the name, in its own text or through the headers of ours it includes.
class Sicht {
public:
    explicit Sicht(const QString& root)
        : root_(root), zeilen_(root, [](const QString&, const QString& pfad) { return pfad == DatenbankKopf; })
    {
    }
    bool Zeilen(const QString& datei, const QString& inhalt) { return zeilen_.Datei(datei, inhalt); }
    // ohneText: the file's text without comments and literals.
    bool Andere(const QString& name, const QString& datei, const QString& inhalt, const QString& ohneText)
    {
        if (Deklariert(ohneText, name))
            return true;
        auto it = andere_.find(name);
        if (it == andere_.end()) {
            const QString root = root_;
            it = andere_
                     .emplace(name,
                              Reichweite(root,
                                         [root, name](const QString&, const QString& pfad) {
                                             return !pfad.isEmpty() &&
                                                    !pfad.startsWith(QLatin1String("platform/database/")) &&
                                                    Deklariert(Zerlege(Lies(root + QLatin1Char('/') + pfad)).ohneText,
                                                               name);
                                         }))
                     .first;
        }
        return it->second.Datei(datei, inhalt);
    }

private:
    QString root_;
    Reichweite zeilen_;
    std::map<QString, Reichweite> andere_;
};

// A file's code as the rules for the functions of the connection read it:
// without comments and literals, and its macros apart, where a name counts
// whatever the file sees.
struct Code {
    QString ohneText;
    QString makros;
};

Code CodeVon(const QString& inhalt)
{
    static const QRegularExpression makro(QStringLiteral(R"(^[ \t]*#[ \t]*define\b([^\n\\]|\\[\s\S])*)"),
                                          QRegularExpression::MultilineOption);
    Code code{Zerlege(inhalt).ohneText, QString()};
    auto m = makro.globalMatch(code.ohneText);
    while (m.hasNext())
        code.makros += m.next().captured() + QLatin1Char('\n');
    return code;
}

// Whether a file calls the function of the connection or the row set that
// muster finds by its name. A name of theirs alone counts wherever it
// stands; a name other classes give functions too (eigenerName false)
// counts in a file that sees the connection, in one that sees no other
// function of the name, and in a macro.
bool Ruft(Sicht& sicht, const QString& datei, const QString& inhalt, const Code& code, const QRegularExpression& muster,
          const QString& name, bool eigenerName)
{
    const bool imCode = muster.match(code.ohneText).hasMatch();
    return (imCode &&
            (eigenerName || sicht.Zeilen(datei, inhalt) || !sicht.Andere(name, datei, inhalt, code.ohneText))) ||
           muster.match(code.makros).hasMatch();
}

// The pattern of a name standing as a word.
QRegularExpression Wort(const QString& name)
{
    return QRegularExpression(QStringLiteral(R"(\b%1\b)").arg(name));
}

// Whether a text makes the guard of a short transaction begun with a read
// (fw::Transaction of the connection, the read and its rows): declared, made
// on the heap, or emplaced where it is kept.
bool BeginntMitLesung(const QString& ohneText)
{
    static const QRegularExpression gemacht(QStringLiteral(R"(\bTransaction\b\s*(>\s*)?(\w+\s*)?[({])"));
    static const QRegularExpression gehalten(QStringLiteral(R"(\bTransaction\b\s*>)"));
    static const QRegularExpression eingesetzt(QStringLiteral(R"(\bemplace\s*\()"));
    const auto mitLesung = [&](const QRegularExpression& muster) {
        auto it = muster.globalMatch(ohneText);
        while (it.hasNext()) {
            // Three arguments: two commas on the call's own level.
            int tiefe = 0, kommas = 0;
            for (qsizetype i = it.next().capturedEnd() - 1; i < ohneText.size(); ++i) {
                const QChar c = ohneText[i];
                tiefe += (c == u'(' || c == u'{' || c == u'[') ? 1 : (c == u')' || c == u'}' || c == u']') ? -1 : 0;
                kommas += tiefe == 1 && c == u',' ? 1 : 0;
                if (tiefe == 0)
                    break;
            }
            if (kommas >= 2)
                return true;
        }
        return false;
    };
    return mitLesung(gemacht) || (gehalten.match(ohneText).hasMatch() && mitLesung(eingesetzt));
}

// The statements a file's text runs through the connection, the row set or
// the guard of a short transaction, by the function's name.
QStringList Ausfuehrungen(Sicht& sicht, const QString& datei, const QString& inhalt)
{
    static const std::vector<QRegularExpression> namensMuster = [] {
        std::vector<QRegularExpression> muster;
        for (const Ausfuehrend& a : Ausfuehrende)
            muster.push_back(Wort(QLatin1String(a.name)));
        return muster;
    }();
    const Code code = CodeVon(inhalt);
    QStringList namen;
    for (std::size_t i = 0; i < std::size(Ausfuehrende); ++i) {
        const Ausfuehrend& a = Ausfuehrende[i];
        if (Ruft(sicht, datei, inhalt, code, namensMuster[i], QLatin1String(a.name), a.eigenerName))
            namen << QLatin1String(a.name);
    }
    if (BeginntMitLesung(code.ohneText))
        namen << QStringLiteral("Transaction begun with a read");
    return namen;
}

// The files below root that run statements outside src/db and the
// framework's connection, but the two that write rows by table name and take
// the columns as they come: the copy of whole tables between databases and
// the synchronisation's rows.
QStringList AusfuehrungsVerstoesse(const QString& root)
{
    const QStringList erlaubt = {QStringLiteral("db/"), QStringLiteral("platform/database/"),
                                 QStringLiteral("db_admin/TabellenKopie.cpp"),
                                 QStringLiteral("sync/SynchronisierenZeilen.cpp")};
    Sicht sicht(root);
    QStringList verstoesse;
    for (const QString& datei : Sources(root)) {
        if (Unter(erlaubt, datei))
            continue;
        const QStringList namen = Ausfuehrungen(sicht, datei, Lies(root + QLatin1Char('/') + datei));
        if (!namen.isEmpty())
            verstoesse << datei + QStringLiteral(": ") + namen.join(QStringLiteral(", "));
    }
    return verstoesse;
}

} // namespace

// A new function of the connection, the row set or an engine that runs a
// statement is unseen by the rule until the rule knows it: every public
// function is known as writing rows, reading, or running no statement.
TEST(Boundary, EveryFunctionOfTheConnectionTheRowSetAndTheEnginesIsKnown)
{
    const QString kopf = Lies(Src() + QLatin1Char('/') + DatenbankKopf);
    QStringList alle;
    for (const char* klasse : DatenbankKlassen) {
        EXPECT_FALSE(OeffentlicheFunktionen(kopf, QLatin1String(klasse)).isEmpty()) << klasse;
        alle << OeffentlicheFunktionen(kopf, QLatin1String(klasse));
    }
    EXPECT_EQ(Unbekannte(kopf), QStringList());
    for (const Ausfuehrend& a : Ausfuehrende)
        EXPECT_TRUE(alle.contains(QLatin1String(a.name))) << a.name;

    // Functions planted in a class: a public one the tables do not know is
    // seen, a private one is the class's own.
    const std::pair<const char*, bool> gepflanzt[] = {
        {"class SQLiteConnection : public Connection {\npublic:\n    qint64 Ausfuehren(const QString& sql);\n};", true},
        {"class PostgreSQLConnection : public Connection {\npublic:\n    void Kopiere(const QString& t) { Run(t); "
         "}\n};",
         true},
        {"class RowSet {\npublic:\n    void Delete();\n};", true},
        {"class SQLiteConnection : public Connection {\npublic:\n    QString Path() const;\nprivate:\n    void "
         "Step();\n};",
         false},
    };
    for (const auto& [text, unbekannt] : gepflanzt)
        EXPECT_EQ(!Unbekannte(QString::fromUtf8(text)).isEmpty(), unbekannt) << text;
}

TEST(Boundary, TheRunDetectorFindsEveryStatementRunAndNothingElse)
{
    // In a window's file that sees the row set through the access functions.
    const QString sieht = QStringLiteral("#include \"db/DBInterface.h\"\n");
    const std::pair<const char*, bool> cases[] = {
        {"db.InsertRecord(QStringLiteral(\"Projekte\"), r);", true},
        {"ziel_.InsertRecord(tabelle, w.zeile);", true},
        {"DBInterface::Datenbank().InsertRecord (name, row);", true},
        {"rs.Edit();", true},
        {"gespeichert.Update();", true},
        {"zeile->Update( );", true},
        {"rs.UpdateExisting();", true},
        {"if (!rs.UpdateExisting()) return;", true},
        {"db.SQLExecute(anweisung, {id});", true},
        {"GlobaleDaten::Datenbank->SQLExecute(Anweisung(), {});", true},
        {"auto speichern = &fw::RowSet::Update;", true},
        // A write through the reads: from a constant, a built text, with
        // RETURNING.
        {"db.SQLSelect(DBAnweisungen::Loeschen, {id});", true},
        {"db.SQLSelect(QStringLiteral(\"DELETE FROM Projekte WHERE ID = ? RETURNING ID\"), {id});", true},
        {"db.SQLSelectEach(anfang + tabelle, {}, [](const fw::RowSet&) {});", true},
        {"fw::RowSet rs = db.BeginShort(anweisung);", true},
        {"fw::Transaction kurz(db, anweisung, zeilen);", true},
        {"auto kurz = std::make_unique<fw::Transaction>(db, anweisung, zeilen);", true},
        {"std::optional<fw::Transaction> kurz;\nkurz.emplace(db, f(a, b), zeilen);", true},
        {"for (const QString& t : quelle.TableNames()) {}", true},
        {"fw::RowSet spalten = quelle.FieldSchema(tabelle);", true},
        {"const QStringList schluessel = quelle.PrimaryKey(tabelle);", true},
        // No statement of the caller's.
        {"fw::Transaction transaktion(db);\ntransaktion.Commit();", false},
        {"fw::Transaction transaktion{*GlobaleDaten::Datenbank};", false},
        {"std::optional<fw::Transaction> kurz;\nkurz.emplace(db);", false},
        {"if (db.InTransaction()) db.Rollback();", false},
        {"rs.SetValue(spalte, wert);", false},
        {"liste->EditCell(zeile, 0);", false},
        {"widget->update();", false},
        {"Aktualisiere(); DBUpdProjekt(p);", false},
        {"UpdateMenuEnabling(); EditUebernehmen();", false},
        {"const QStringList namen = DBInterface::Tabellen();", false},
        {"// rs.Edit(); rs.Update(); db.SQLSelect(a); as the row set once did", false},
        {"const char* u = \"http://x\"; rs.Edit(); rs.Update();", true},
        {"const char* u = \"a /* b\"; rs.Edit(); // */", true},
        {"/* rs.Edit();\n   rs.Update(); */", false},
        {"Meldung(\"Call rs.Edit() first\");", false},
    };
    Sicht sicht(Src());
    for (const auto& [text, fuehrtAus] : cases) {
        EXPECT_EQ(
            !Ausfuehrungen(sicht, QStringLiteral("editor/Gepflanzt.cpp"), sieht + QString::fromUtf8(text)).isEmpty(),
            fuehrtAus)
            << text;
    }

    // A file that sees no row set may name another function of its own
    // Update; in one that sees none, and in a macro, a row write may hide.
    const std::pair<const char*, bool> ohneZeilen[] = {
        {"#include \"platform/windows/ControlLayout.h\"\ninner->Update();", false},
        {"#include <QWidget>\nvoid Edit(); Edit();", false},
        {"#define SPEICHERN(rs) (rs).Update()", true},
        {"#define SPEICHERN(rs) \\\n    (rs).Edit();", true},
        {"#include \"platform/windows/ControlLayout.h\"\n#define SPEICHERN(rs) (rs).Update()", true},
        {"#include <QString>\nvoid f(auto& db) { db.SQLExecute(QString()); }", true},
        {"#include <QString>\nvoid f(auto& db) { db.SQLSelect(QString()); }", true},
        {"template <class Zeilen> void Speichere(Zeilen& rs)\n{\n    rs.Edit();\n    rs.Update();\n}", true},
        {"inline const auto speichern = [](auto& zeile) { zeile.Update(); };", true},
        {"#include \"platform/database/Database.h\"\nzeile->Update();", true},
        {"#include \"../db/DBInterface.h\"\nzeile->Update();", true},
    };
    for (const auto& [text, fuehrtAus] : ohneZeilen) {
        EXPECT_EQ(!Ausfuehrungen(sicht, QStringLiteral("ui_common/Gepflanzt.h"), QString::fromUtf8(text)).isEmpty(),
                  fuehrtAus)
            << text;
    }
}

// Files planted in a tree: every file below src/ is read, whatever its name,
// and each rule keeps to its places.
TEST(Boundary, TheRulesReadEveryFileBelowSrc)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct Fall {
        const char* datei;
        const char* inhalt;
        bool anweisung; // holds statement text out of place
        bool fuehrtAus; // runs a statement out of place
    };
    const Fall faelle[] = {
        {"editor/Anweisungen.inc", "\"UPDATE Projekte SET Titel = ?\"", true, false},
        {"editor/Speichern.ipp", "db.SQLExecute(anweisung, {titel});", false, true},
        {"sync/Felder.def", "#include \"../platform/database/Database.h\"\nrs.Edit(); rs.Update();", false, true},
        {"ui_common/Liste.hpp", "#include \"Layout.h\"\n\"Update the list\"; layout->Update();", false, false},
        {"ui_common/Layout.h", "class Layout { public: void Update(); };", false, false},
        {"main_list/Lesen.cpp", "db.SQLSelect(anweisung, {id});", false, true},
        {"db/Anweisungen.inc", "db.SQLExecute(\"DELETE FROM Projekte\");", false, false},
        {"platform/database/Kopie.cpp", "quelle.TableNames(); ziel.InsertRecord(t, r);", false, false},
        {"sync/SynchronisierenZeilen.cpp", "gespeichert.Edit(); gespeichert.Update();", false, false},
        {"sync/Synchronisieren.cpp", "gespeichert.UpdateExisting();", false, true},
    };
    for (const Fall& f : faelle)
        ASSERT_TRUE(Pflanze(root, f.datei, f.inhalt)) << f.datei;
    const QStringList anweisungen = AnweisungsVerstoesse(root.path());
    const QStringList ausfuehrungen = AusfuehrungsVerstoesse(root.path());
    for (const Fall& f : faelle) {
        const QString datei = QLatin1String(f.datei) + QStringLiteral(": ");
        const auto genannt = [&](const QStringList& verstoesse) {
            return std::any_of(verstoesse.begin(), verstoesse.end(),
                               [&](const QString& v) { return v.startsWith(datei); });
        };
        EXPECT_EQ(genannt(anweisungen), f.anweisung) << f.datei;
        EXPECT_EQ(genannt(ausfuehrungen), f.fuehrtAus) << f.datei;
    }
}

// Rows of Projekte, Kategorien, Ersteller and Dokumente, and of the deletion
// log, are written by the typed write functions of src/db alone, the settings
// by their own code there, and the reads are src/db's too. Outside src/db
// and the framework's connection, no file runs a statement, reads included,
// whatever its table, but the two that write rows by table name.
TEST(Boundary, StatementsRunOnlyInTheDatabaseLayer)
{
    const QStringList offenders = AusfuehrungsVerstoesse(Src());
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
    // The two exceptions still write rows: a rule naming files that no longer
    // do would let the next one in unseen.
    Sicht sicht(Src());
    for (const char* ausnahme : {"db_admin/TabellenKopie.cpp", "sync/SynchronisierenZeilen.cpp"}) {
        const QString inhalt = Lies(Src() + QLatin1Char('/') + QLatin1String(ausnahme));
        ASSERT_FALSE(inhalt.isEmpty()) << ausnahme;
        const QStringList namen = Ausfuehrungen(sicht, QLatin1String(ausnahme), inhalt);
        EXPECT_TRUE(std::any_of(namen.begin(), namen.end(), Schreibt)) << ausnahme;
    }
}

namespace {

// What puts a save together by hand outside the unit of work
// (Festschreibung::Arbeitseinheit, db/Festschreibung.*) and the framework's
// connection: the steps of a unit of work, which the unit takes in their one
// order, the run again after a deadlock and the commit receipt; and whatever
// begins a transaction or a savepoint, whose COMMIT no receipt guards. A file
// that names one assembles a save by hand, and the next one copies it; in
// src/db as well, where a function that a window calls for a transaction of
// its own is such a save. The read-only transaction of a snapshot commits
// nothing, but a window that begins one holds the server's moment by hand.
// Begin is a name other classes may give a function of their own.
struct EinheitSchritt {
    const char* name;
    bool eigenerName;
};
constexpr EinheitSchritt EinheitSchritte[] = {
    {"DBWiederholt", true}, {"Beleg", true},      {"Transaction", true}, {"Savepoint", true},
    {"SetSavepoint", true}, {"BeginShort", true}, {"Begin", false},      {"Snapshot", true},
};

// The functions that take steps of their own, each in its file with the
// steps it may name, and why. A function is named as Gliedere names it:
// qualified with the namespaces and classes it stands in (overloads share
// their name). Anything else in the file, a new function beside them, a
// function whose name begins alike, a declaration at namespace level, takes
// no step.
struct EinheitAusnahme {
    QString datei;
    QString funktion;
    QStringList schritte;
};
const EinheitAusnahme EinheitAusnahmen[] = {
    // The sync dispatcher runs each command that writes nothing again after
    // a deadlock (those that write run as units of work, around their own
    // transactions, and a command whose commit went unheard is answered as
    // failed).
    {"sync/Synchronisieren.cpp", "Synchronisieren::intern::Synchronisiere", {"DBWiederholt"}},
    // Each Set command writes its rows in one transaction of its own, which
    // joins the unit of work it runs in: the dispatcher's, or the import's
    // of an exchange file. The rows of a table, and the deletion log's,
    // which go all or nothing.
    {"sync/SynchronisierenZeilen.cpp", "Synchronisieren::WendeTabelle", {"Transaction"}},
    {"sync/SynchronisierenZeilen.cpp", "Synchronisieren::Loesche", {"Transaction"}},
    // The table copy writes each table in a transaction and its rows in
    // savepoints, so that a refused row is reported and the rest goes on;
    // all of it runs inside the copy's unit of work and joins it.
    {"db_admin/TabellenKopie.cpp", "TabellenKopie::Schreibe", {"Transaction"}},
    {"db_admin/TabellenKopie.cpp", "TabellenKopie::SchreibeGruppe", {"Savepoint"}},
    // A whole copy reads its source server at one moment, the list of tables
    // and every table's rows, in a read-only transaction that ends before
    // the target's commit: read table by table, an entry saved between two
    // tables would arrive without its documents.
    {"db_admin/TabellenKopie.cpp", "TabellenKopie::KopiereAlle", {"Snapshot"}},
    // The exchange file's export reads its tables at one moment of the
    // server, and writes the file after: an entry arrives with the category
    // it was saved with.
    {"sync/SynchronisierenDatei.cpp", "Synchronisieren::SyncExport", {"Snapshot"}},
    // The unhandled-error handler stores the record ID counter as the
    // program ends, as the program's own end routine asks: begin, store,
    // commit, and an error only logged, for the message and the quit must
    // follow whatever happens.
    {"app/AppEreignisse.cpp", "app::Event_UnhandledException", {"Transaction"}},
    // The screenshot mode fills its sample database, a new file in a
    // temporary folder of its own, in one transaction: no other installation
    // and no server reach it.
    {"app/Screenshots.cpp", "Screenshots::BeispielEintraege", {"Transaction"}},
    // The run again after a deadlock, which the unit of work and the sync
    // dispatcher take: declared, and defined with the order of the row locks.
    {"db/DBInterface.h", "DBInterface::DBWiederholt", {"DBWiederholt"}},
    {"db/DBSperren.cpp", "DBInterface::DBWiederholt", {"DBWiederholt"}},
    // The record ID step: its short transaction, begun with the lock on the
    // counter and the read (the header hands it back to its caller), stores
    // the counter and commits at once, before the work that uses the IDs
    // begins. It carries the server's idle time-out, and a COMMIT of it that
    // went unheard hands out no ID twice (at most a gap); inside a caller's
    // transaction it joins it.
    {"db/DBInterface.h", "DBInterface::DBSperreUniqueID", {"Transaction"}},
    {"db/DBInterface.cpp", "DBInterface::DBSperreUniqueID", {"Transaction"}},
    {"db/UniqueID.cpp", "Hilfsroutinen::UnterSperre", {"Transaction"}},
    // A setting's field write (a window's state, a preference) writes its
    // one row in a transaction of its own, whose error is the write's to log;
    // inside a caller's transaction (the preferences' unit of work) it joins
    // that one.
    {"db/Voreinstellungen.cpp", "Voreinstellungen::SpeichereFeld", {"Transaction"}},
    // The upgrade of a database's schema and its version stamp, under the
    // upgrade's own lock, before the database is opened for work: a refused
    // or failed upgrade commits nothing, and the next opening upgrades again.
    {"db/DBAktualisieren.cpp", "DBAktualisieren::AktualisiereDB", {"Transaction"}},
    // A local file's version stamp, written by the check of the file before
    // the file is opened for work (after its upgrade), under the file's own
    // write lock.
    {"db/DBAktualisieren.cpp", "DBAktualisieren::PruefeDatei", {"Transaction"}},
    // The default rows of a database being created, which no installation
    // works with yet.
    {"db/DBVorgabe.cpp", "DBVorgabe::VorgabeInit", {"Transaction"}},
    // The reorganisation rebuilds the indexes in one transaction and writes
    // no row: whatever became of its COMMIT, no data is stored or lost.
    {"db/HilfsroutinenWartung.cpp", "Hilfsroutinen::Reorganisieren", {"Transaction"}},
};

// Whether an exception allows the step in the function of the file.
bool EinheitErlaubt(const QString& datei, const QString& funktion, const QString& schritt)
{
    return !funktion.isEmpty() &&
           std::any_of(std::begin(EinheitAusnahmen), std::end(EinheitAusnahmen), [&](const EinheitAusnahme& a) {
               return a.datei == datei && a.funktion == funktion && a.schritte.contains(schritt);
           });
}

// Whether a text holds a transaction guard around a unit of work: a guard
// made, then Festschreibung::Arbeitseinheit before the guard's commit (the
// first commit, for a guard without a name) and the end of the block the
// guard stands in. The unit of work joins the guard's transaction, and its
// receipt no longer guards the COMMIT that stores the work. The unit is
// seen by its name, not through a function that runs one.
bool UmEinheit(const QString& ohneText)
{
    static const QRegularExpression wache(QStringLiteral(R"(\bTransaction\b\s*(?:>\s*)?(\w+)?\s*([({;]))"));
    static const QRegularExpression einheit(QStringLiteral(R"(\bArbeitseinheit\b)"));
    auto it = wache.globalMatch(ohneText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        if (name.isEmpty() && m.captured(2) == QLatin1String(";"))
            continue; // a using-declaration
        qsizetype bis = m.capturedEnd();
        for (int tiefe = 0; bis < ohneText.size(); ++bis) {
            tiefe += ohneText[bis] == u'{' ? 1 : ohneText[bis] == u'}' ? -1 : 0;
            if (tiefe < 0)
                break;
        }
        const QRegularExpression commit(name.isEmpty() ? QStringLiteral(R"(\bCommit\s*\()")
                                                       : QStringLiteral(R"(\b%1\s*(\.|->)\s*Commit\b)").arg(name));
        if (const QRegularExpressionMatch c = commit.match(ohneText, m.capturedEnd()); c.hasMatch())
            bis = std::min(bis, c.capturedStart());
        const QRegularExpressionMatch e = einheit.match(ohneText, m.capturedEnd());
        if (e.hasMatch() && e.capturedStart() < bis)
            return true;
    }
    return false;
}

// The steps the code of a file outside the unit of work and the framework's
// connection takes by hand, as "file: step in function" ("outside a
// function" at namespace level, in a declaration of no function or in a
// macro), but those its exceptions allow; and a transaction around a unit of
// work.
QStringList EinheitVerstoesse(const QString& root)
{
    static const std::vector<QRegularExpression> muster = [] {
        std::vector<QRegularExpression> m;
        for (const EinheitSchritt& schritt : EinheitSchritte)
            m.push_back(Wort(QLatin1String(schritt.name)));
        return m;
    }();
    const QStringList eigene = {QStringLiteral("db/Festschreibung."), QStringLiteral("platform/database/")};
    Sicht sicht(root);
    QStringList verstoesse;
    for (const QString& datei : Sources(root)) {
        if (Unter(eigene, datei))
            continue;
        const QString inhalt = Lies(root + QLatin1Char('/') + datei);
        const Code code = CodeVon(inhalt);
        std::optional<Gliederung> gliederung;
        for (std::size_t i = 0; i < std::size(EinheitSchritte); ++i) {
            const QString name = QLatin1String(EinheitSchritte[i].name);
            if (!Ruft(sicht, datei, inhalt, code, muster[i], name, EinheitSchritte[i].eigenerName))
                continue;
            if (!gliederung)
                gliederung = Gliedere(code.ohneText);
            QStringList orte = Orte(code.ohneText, *gliederung, muster[i]);
            if (orte.isEmpty())
                orte << QString(); // in a macro alone
            for (const QString& ort : orte) {
                if (!EinheitErlaubt(datei, ort, name))
                    verstoesse << datei + QStringLiteral(": ") + name +
                                      (ort.isEmpty() ? QStringLiteral(" outside a function")
                                                     : QStringLiteral(" in ") + ort);
            }
        }
        if (UmEinheit(code.ohneText))
            verstoesse << datei + QStringLiteral(": Transaction around Arbeitseinheit");
    }
    return verstoesse;
}

// The exceptions that name a function their file no longer has, or a step
// their function no longer takes: an exception left behind would let the
// next function of its name in unseen.
QStringList VerwaisteEinheitAusnahmen(const QString& root)
{
    QStringList verwaist;
    for (const EinheitAusnahme& a : EinheitAusnahmen) {
        const QString ohneText = Zerlege(Lies(root + QLatin1Char('/') + a.datei)).ohneText;
        const Gliederung gliederung = Gliedere(ohneText);
        const QString wer = a.datei + QStringLiteral(": ") + a.funktion;
        if (std::none_of(gliederung.funktionen.begin(), gliederung.funktionen.end(),
                         [&](const Funktion& f) { return f.name == a.funktion; })) {
            verwaist << wer + QStringLiteral(" is no function of the file");
            continue;
        }
        for (const QString& schritt : a.schritte) {
            if (!Orte(ohneText, gliederung, Wort(schritt)).contains(a.funktion))
                verwaist << wer + QStringLiteral(" takes no ") + schritt;
        }
    }
    return verwaist;
}

// A file planted alone, and the violations the rule must find in it.
struct EinheitFall {
    const char* datei;
    const char* inhalt;
    const char* verstoesse;
};

// The violations of the rule in a tree planted with one file, joined.
std::string EinheitVerstoesseIn(const char* datei, const char* inhalt)
{
    QTemporaryDir root;
    if (!root.isValid() || !Pflanze(root, datei, inhalt))
        return "not planted";
    return EinheitVerstoesse(root.path()).join(u';').toStdString();
}

} // namespace

// Files planted in a tree: a step of the unit of work or a transaction begun
// by hand outside src/db is seen, in code only, and a name of another kind
// that reads alike is not.
TEST(Boundary, TheUnitOfWorkRuleSeesItsStepsOutsideTheDatabaseLayer)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const Pflanzung faelle[] = {
        {"editor/Speichern.cpp", "DBInterface::DBWiederholt([&] { schreibe(); });", true},
        {"categories/Einfuegen.cpp", "Festschreibung::Beleg beleg(db);", true},
        {"documents/Zeiger.cpp", "auto wiederholt = &DBInterface::DBWiederholt;", true},
        {"exchange/Einheit.h", "using Festschreibung::Beleg;", true},
        {"sync/SynchronisierenDatei.cpp", "DBInterface::DBWiederholt(db, arbeit);", true},
        {"sync/Synchronisieren.cpp",
         "namespace Synchronisieren {\nQString intern::Synchronisiere(QByteArrayView befehl)\n{\n"
         "    DBInterface::DBWiederholt([&] { antwort = befehl(); });\n}\n} // namespace Synchronisieren",
         false},
        {"sync/Synchronisieren.h", "DBInterface::DBWiederholt([&] { antwort = befehl(); });", true},
        {"db_admin/Kopie.cpp", "Festschreibung::Arbeitseinheit(ziel, arbeit);", false},
        {"db/Festschreibung.cpp", "Beleg beleg;\nDBWiederholt(db, [&] { beleg = Beleg(db); });", false},
        {"sync/Verbindung.cpp", "bool Belege(qint64 n);\nBelegung belegung;", false},
        {"editor/Kommentar.cpp", "// runs through DBWiederholt, with a Beleg\nf(\"DBWiederholt\");", false},
        // A transaction begun by hand in a window: a guard, one around two
        // units of work, a savepoint, the connection's own begins.
        {"editor/Transaktion.cpp", "fw::Transaction transaktion(db);\nschreibe();\ntransaktion.Commit();", true},
        {"editor/ZweiEinheiten.cpp",
         "fw::Transaction transaktion(db);\nFestschreibung::Arbeitseinheit(db, eins);\n"
         "Festschreibung::Arbeitseinheit(db, zwei);\ntransaktion.Commit();",
         true},
        {"exchange/Gehalten.cpp", "std::optional<fw::Transaction> transaktion;\ntransaktion.emplace(db);", true},
        {"categories/Hand.cpp",
         "#include \"db/DBInterface.h\"\nGlobaleDaten::Datenbank->Begin();\nschreibe();\n"
         "GlobaleDaten::Datenbank->Commit();",
         true},
        {"main_list/Stufe.cpp", "fw::Savepoint zeile(db);", true},
        {"charts/Stufe.cpp", "const int stufe = db.SetSavepoint();", true},
        {"printing/Kurz.cpp", "fw::RowSet rs = db.BeginShort(anweisung);", true},
        {"charts/Moment.cpp", "fw::Snapshot moment(db);\nlies();\nmoment.End();", true},
        {"ui_common/Anfang.h", "#define ANFANG(db) (db).Begin()", true},
        {"app/AppEreignisse.cpp",
         "bool app::Event_UnhandledException(const std::exception* e, const QString& m)\n{\n"
         "    fw::Transaction transaktion(db);\n    Speichere();\n    transaktion.Commit();\n}",
         false},
        // Names of another kind.
        {"documents/Stapel.cpp", "class Stapel {\npublic:\n    void Begin();\n};\nstapel.Begin();", false},
        {"sync/Zustand.cpp", "if (db->InTransaction()) db->Rollback();\nconst quint64 n = db->TransactionSerial();",
         false},
        {"editor/Hinweis.cpp", "// fw::Transaction t(db); db.Begin();\nf(\"Transaction\");", false},
        {"platform/database/Transaction.cpp", "Transaction::Transaction(Connection& c) { c.Begin(); }", false},
    };
    for (const Pflanzung& f : faelle)
        ASSERT_TRUE(Pflanze(root, f.datei, f.inhalt)) << f.datei;
    const QStringList verstoesse = EinheitVerstoesse(root.path());
    for (const Pflanzung& f : faelle) {
        const QString datei = QLatin1String(f.datei) + QStringLiteral(": ");
        EXPECT_EQ(
            std::any_of(verstoesse.begin(), verstoesse.end(), [&](const QString& v) { return v.startsWith(datei); }),
            f.verstoss)
            << f.datei;
    }
}

// Files of the exceptions planted alone: an exception allows its own steps
// and no other, and never a transaction of its own around a unit of work,
// which a unit of work around its transaction is not.
TEST(Boundary, AnExceptionToTheUnitOfWorkRuleAllowsItsOwnStepsAlone)
{
    const EinheitFall faelle[] = {
        {"sync/Synchronisieren.cpp",
         "namespace Synchronisieren {\nQString intern::Synchronisiere(QByteArrayView befehl)\n{\n"
         "    DBInterface::DBWiederholt(lauf);\n    Festschreibung::Beleg beleg(db);\n}\n}",
         "sync/Synchronisieren.cpp: Beleg in Synchronisieren::intern::Synchronisiere"},
        {"db_admin/TabellenKopie.cpp",
         "void TabellenKopie::Schreibe(Gelesen& t)\n{\n    fw::Transaction transaktion(ziel_);\n"
         "    ziel_.Begin();\n}\n\nvoid TabellenKopie::SchreibeGruppe(const QString& t, std::vector<Wartend>& g)\n{\n"
         "    fw::Savepoint ganz(ziel_);\n}",
         "db_admin/TabellenKopie.cpp: Begin in TabellenKopie::Schreibe"},
        // A step one function may take, its neighbour may not.
        {"db_admin/TabellenKopie.cpp",
         "void TabellenKopie::Schreibe(Gelesen& t)\n{\n    fw::Transaction transaktion(ziel_);\n"
         "    fw::Savepoint ganz(ziel_);\n}\n\nvoid TabellenKopie::SchreibeGruppe(const QString& t)\n{\n"
         "    fw::Transaction transaktion(ziel_);\n    fw::Savepoint ganz(ziel_);\n}",
         "db_admin/TabellenKopie.cpp: Transaction in TabellenKopie::SchreibeGruppe;"
         "db_admin/TabellenKopie.cpp: Savepoint in TabellenKopie::Schreibe"},
        {"app/AppEreignisse.cpp",
         "bool app::Event_UnhandledException(const std::exception* e, const QString& m)\n{\n"
         "    fw::Savepoint zeile(db);\n}",
         "app/AppEreignisse.cpp: Savepoint in app::Event_UnhandledException"},
        // The export's moment, not the import's, nor a transaction of its own.
        {"sync/SynchronisierenDatei.cpp",
         "namespace Synchronisieren {\nvoid SyncExport(bool komplett)\n{\n    fw::Snapshot moment(db);\n"
         "    fw::Transaction transaktion(db);\n}\n\nvoid SyncImport(const QString& pfad)\n{\n"
         "    fw::Snapshot moment(db);\n}\n}",
         "sync/SynchronisierenDatei.cpp: Transaction in Synchronisieren::SyncExport;"
         "sync/SynchronisierenDatei.cpp: Snapshot in Synchronisieren::SyncImport"},
        {"sync/SynchronisierenZeilen.cpp",
         "namespace Synchronisieren {\nnamespace {\n\nvoid WendeTabelle(const Tabelle& t, const Schnitt& s)\n{\n"
         "    fw::Transaction transaktion(db);\n    Festschreibung::Arbeitseinheit(db, eins);\n"
         "    Festschreibung::Arbeitseinheit(db, zwei);\n    transaktion.Commit();\n}\n\n} // namespace\n}",
         "sync/SynchronisierenZeilen.cpp: Transaction around Arbeitseinheit"},
        {"app/Screenshots.cpp",
         "namespace Screenshots {\nvoid BeispielEintraege()\n{\n    fw::Transaction transaktion(db);\n    if (a) {\n"
         "        Festschreibung::Arbeitseinheit(db, eins);\n    }\n    transaktion.Commit();\n}\n}",
         "app/Screenshots.cpp: Transaction around Arbeitseinheit"},
        {"sync/SynchronisierenZeilen.cpp",
         "namespace Synchronisieren {\nnamespace {\n\nvoid WendeTabelle(const Tabelle& t, const Schnitt& s)\n{\n"
         "    auto t = std::make_unique<fw::Transaction>(db);\n    Festschreibung::Arbeitseinheit(db, eins);\n"
         "    t->Commit();\n}\n\n} // namespace\n}",
         "sync/SynchronisierenZeilen.cpp: Transaction around Arbeitseinheit"},
        // The unit of work around the command's own transaction, which joins it.
        {"sync/SynchronisierenZeilen.cpp",
         "namespace Synchronisieren {\nnamespace {\n\nvoid WendeTabelle(const Tabelle& t, const Schnitt& s)\n{\n"
         "    Festschreibung::Arbeitseinheit(db, [&] {\n        fw::Transaction transaktion(db);\n"
         "        schreibe();\n        transaktion.Commit();\n    });\n}\n\n} // namespace\n}",
         ""},
        // A transaction committed, or ended with its block, before the unit.
        {"app/AppEreignisse.cpp",
         "bool app::Event_UnhandledException(const std::exception* e, const QString& m)\n{\n"
         "    fw::Transaction transaktion(db);\n    Speichere();\n    transaktion.Commit();\n"
         "    Festschreibung::Arbeitseinheit(db, eins);\n}",
         ""},
        {"db_admin/TabellenKopie.cpp",
         "void TabellenKopie::Schreibe(Gelesen& t)\n{\n    fw::Transaction transaktion(ziel_);\n"
         "    kopiere();\n    transaktion.Commit();\n}\n\nvoid TabellenKopie::Kopiere()\n{\n"
         "    Festschreibung::Arbeitseinheit(ziel_, [this] { Schreibe(t); });\n}",
         ""},
    };
    for (const EinheitFall& f : faelle)
        EXPECT_EQ(EinheitVerstoesseIn(f.datei, f.inhalt), f.verstoesse) << f.inhalt;
}

// Files of src/db planted alone: the rule reaches into src/db. A function
// there that a window calls for a transaction of its own (the run again and
// a transaction, or a transaction alone) puts a save together by hand, as a
// window would; the unit of work is the way, and an exception of src/db
// allows its own steps and no other.
TEST(Boundary, TheUnitOfWorkRuleReachesIntoTheDatabaseLayer)
{
    const EinheitFall faelle[] = {
        {"db/DBInterfaceSchreiben.cpp",
         "void DBSetzeStatus(const QStringList& ids, int stufe)\n{\n    DBWiederholt([&] {\n"
         "        fw::Transaction transaktion(Datenbank());\n        for (const QString& id : ids)\n"
         "            DBSetzeStatus(id, stufe);\n        transaktion.Commit();\n    });\n}",
         "db/DBInterfaceSchreiben.cpp: DBWiederholt in DBSetzeStatus;"
         "db/DBInterfaceSchreiben.cpp: Transaction in DBSetzeStatus"},
        {"db/Gepflanzt.cpp",
         "bool DBLoesche(const QString& id)\n{\n    fw::Transaction transaktion(Datenbank());\n"
         "    DBDelProjekteID(id);\n    transaktion.Commit();\n}",
         "db/Gepflanzt.cpp: Transaction in DBLoesche"},
        {"db/Gepflanzt.cpp",
         "#include \"platform/database/Database.h\"\nvoid DBLoesche()\n{\n    Datenbank().Begin();\n"
         "    DBDelProjekteAll();\n    Datenbank().Commit();\n}",
         "db/Gepflanzt.cpp: Begin in DBLoesche"},
        {"db/Voreinstellungen.cpp",
         "void Speichere()\n{\n    DBInterface::DBWiederholt([&] {\n        fw::Transaction transaktion(db);\n"
         "        SchreibeFelder();\n        transaktion.Commit();\n    });\n}",
         "db/Voreinstellungen.cpp: DBWiederholt in Speichere;db/Voreinstellungen.cpp: Transaction in Speichere"},
        {"db/UniqueID.cpp", "fw::Savepoint schritt(db);", "db/UniqueID.cpp: Savepoint outside a function"},
        {"db/DBSperren.cpp", "Festschreibung::Beleg beleg(db);", "db/DBSperren.cpp: Beleg outside a function"},
        // The unit of work and what the exceptions hold.
        {"db/DBInterfaceSchreiben.cpp",
         "void DBSetzeStatus(const QStringList& ids, int stufe)\n{\n    Festschreibung::Arbeitseinheit(Datenbank(), "
         "[&] {\n        for (const QString& id : ids)\n            DBSetzeStatus(id, stufe);\n    });\n}",
         ""},
        {"db/Festschreibung.cpp",
         "Beleg beleg;\nDBInterface::DBWiederholt(db, [&] {\n    fw::Transaction transaktion(db);\n"
         "    beleg = Beleg(db);\n    arbeit();\n    transaktion.Commit();\n});",
         ""},
        {"db/DBSperren.cpp",
         "namespace DBInterface {\n\nvoid DBWiederholt(fw::Connection& db, const std::function<void()>& arbeit)\n{\n}\n"
         "\n} // namespace DBInterface",
         ""},
        {"db/UniqueID.cpp",
         "namespace Hilfsroutinen {\nnamespace {\n\nvoid UnterSperre(const std::function<void()>& neu)\n{\n"
         "    std::optional<fw::Transaction> kurz;\n    kurz->Commit();\n}\n\n} // namespace\n}",
         ""},
    };
    for (const EinheitFall& f : faelle)
        EXPECT_EQ(EinheitVerstoesseIn(f.datei, f.inhalt), f.verstoesse) << f.inhalt;
}

// Files of the exceptions planted alone: an exception names its functions,
// not its file. The named function takes its step, and so does a lambda in
// it; a new function beside it, one whose name begins alike, one of its
// name in another scope, and whatever stands outside every function, take
// none.
TEST(Boundary, AnExceptionToTheUnitOfWorkRuleNamesItsFunctions)
{
    const EinheitFall faelle[] = {
        // The named function, its overload and its class's other functions
        // around it.
        {"db/Voreinstellungen.cpp",
         "Voreinstellungen::Voreinstellungen() : puffer_{}, geladen_(false)\n{\n}\n\n"
         "void Voreinstellungen::SpeichereFeld(const QString& feld, qint64 nummer, const QString& wert)\n{\n"
         "    if (wert == QLatin1Char('{'))\n        return;\n    try {\n        fw::Transaction transaktion(db);\n"
         "        transaktion.Commit();\n    } catch (const fw::DatabaseError& e) {\n    }\n}\n\n"
         "void Voreinstellungen::SpeichereFeld(const QString& feld, const QString& wert)\n{\n"
         "    SpeichereFeld(feld, 1, wert);\n}",
         ""},
        // A new function beside it that begins a transaction of its own.
        {"db/Voreinstellungen.cpp",
         "void Voreinstellungen::SpeichereFeld(const QString& feld, qint64 nummer, const QString& wert)\n{\n"
         "    fw::Transaction transaktion(db);\n    transaktion.Commit();\n}\n\n"
         "void Voreinstellungen::SpeichereAlle()\n{\n    fw::Transaction transaktion(db);\n"
         "    for (const auto& [feld, wert] : puffer_)\n        SpeichereFeld(feld, 1, wert);\n"
         "    transaktion.Commit();\n}",
         "db/Voreinstellungen.cpp: Transaction in Voreinstellungen::SpeichereAlle"},
        // A lambda inside the named function.
        {"db/DBVorgabe.cpp",
         "namespace DBVorgabe {\n\nvoid VorgabeInit(fw::Connection& conn)\n{\n"
         "    const auto schreibe = [&](const auto& self, int ebene) -> void {\n"
         "        fw::Transaction transaktion(conn);\n        if (ebene < 5)\n            self(self, ebene + 1);\n"
         "    };\n    schreibe(schreibe, 1);\n}\n\n} // namespace DBVorgabe",
         ""},
        // Names that read alike: one that begins with the named one, the
        // same name in another scope or in none.
        {"db/Voreinstellungen.cpp",
         "void Voreinstellungen::SpeichereFeldSofort(const QString& feld)\n{\n    fw::Transaction transaktion(db);\n}",
         "db/Voreinstellungen.cpp: Transaction in Voreinstellungen::SpeichereFeldSofort"},
        {"db/Voreinstellungen.cpp",
         "namespace Alt {\nvoid Voreinstellungen::SpeichereFeld(const QString& feld)\n{\n"
         "    fw::Transaction transaktion(db);\n}\n}\n\nvoid SpeichereFeld(const QString& feld)\n{\n"
         "    fw::Transaction transaktion(db);\n}",
         "db/Voreinstellungen.cpp: Transaction in Alt::Voreinstellungen::SpeichereFeld;"
         "db/Voreinstellungen.cpp: Transaction in SpeichereFeld"},
        {"db/DBSperren.cpp",
         "namespace DBInterface {\n\nvoid DBWiederholtEinmal(const std::function<void()>& arbeit)\n{\n"
         "    DBWiederholt(arbeit);\n}\n\n} // namespace DBInterface",
         "db/DBSperren.cpp: DBWiederholt in DBInterface::DBWiederholtEinmal"},
        // A member function written in its class.
        {"db/Voreinstellungen.cpp",
         "class Voreinstellungen {\npublic:\n    void SpeichereFeld(const QString& feld)\n    {\n"
         "        fw::Transaction transaktion(db);\n    }\n};",
         ""},
        // Outside every function: a lambda or a guard at namespace level.
        {"db/UniqueID.cpp",
         "namespace Hilfsroutinen {\nconst auto kurz = [](fw::Connection& db) {\n    fw::Transaction transaktion(db);\n"
         "};\n}",
         "db/UniqueID.cpp: Transaction outside a function"},
        {"db/UniqueID.cpp", "namespace Hilfsroutinen {\nstd::optional<fw::Transaction> g_kurz;\n}",
         "db/UniqueID.cpp: Transaction outside a function"},
        // A header's declarations: the named ones, and a new one.
        {"db/DBInterface.h",
         "namespace DBInterface {\nvoid DBWiederholt(const std::function<void()>& arbeit);\n"
         "void DBWiederholt(fw::Connection& db, const std::function<void()>& arbeit);\n"
         "UniqueIDStand DBSperreUniqueID(std::optional<fw::Transaction>& kurz);\n"
         "void DBSchreibe(fw::Transaction& transaktion);\n} // namespace DBInterface",
         "db/DBInterface.h: Transaction in DBInterface::DBSchreibe"},
    };
    for (const EinheitFall& f : faelle)
        EXPECT_EQ(EinheitVerstoesseIn(f.datei, f.inhalt), f.verstoesse) << f.inhalt;
}

// Files of the exceptions planted alone: an exception whose function is
// gone, or no longer takes its step, is told, so that the list never names
// more than the code takes.
TEST(Boundary, AnExceptionToTheUnitOfWorkRuleThatNoLongerHoldsIsTold)
{
    struct Fall {
        const char* datei;
        const char* inhalt;
        const char* verwaist;
    };
    const Fall faelle[] = {
        {"db/Voreinstellungen.cpp",
         "void Voreinstellungen::SpeichereFeld(const QString& feld, qint64 nummer, const QString& wert)\n{\n"
         "    fw::Transaction transaktion(db);\n    transaktion.Commit();\n}",
         ""},
        {"db/Voreinstellungen.cpp",
         "void Voreinstellungen::SchreibeFeld(const QString& feld, qint64 nummer, const QString& wert)\n{\n"
         "    fw::Transaction transaktion(db);\n    transaktion.Commit();\n}",
         "db/Voreinstellungen.cpp: Voreinstellungen::SpeichereFeld is no function of the file"},
        {"db/Voreinstellungen.cpp",
         "namespace {\nvoid Schreibe()\n{\n    fw::Transaction transaktion(db);\n}\n}\n\n"
         "void Voreinstellungen::SpeichereFeld(const QString& feld, qint64 nummer, const QString& wert)\n{\n"
         "    Schreibe(); // in a transaction of its own\n}",
         "db/Voreinstellungen.cpp: Voreinstellungen::SpeichereFeld takes no Transaction"},
        {"db/DBInterface.h",
         "namespace DBInterface {\nvoid DBWiederholt(const std::function<void()>& arbeit);\n"
         "UniqueIDStand DBSperreUniqueID(std::optional<Kurz>& kurz);\n} // namespace DBInterface",
         "db/DBInterface.h: DBInterface::DBSperreUniqueID takes no Transaction"},
    };
    for (const Fall& f : faelle) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(Pflanze(root, f.datei, f.inhalt));
        QStringList verwaist = VerwaisteEinheitAusnahmen(root.path());
        verwaist.removeIf([&](const QString& v) { return !v.startsWith(QLatin1String(f.datei) + u':'); });
        EXPECT_EQ(verwaist.join(u';').toStdString(), f.verwaist) << f.inhalt;
    }
}

// A save is put together by the unit of work alone: every save that may meet
// another installation or a lost connection runs through
// Festschreibung::Arbeitseinheit, which takes the run again after a deadlock,
// the transaction and the commit receipt in their one order. Outside it and
// the framework's connection, in src/db too, only the named exceptions take
// a step of their own, and none a transaction around a unit of work.
TEST(Boundary, TheUnitOfWorkIsPutTogetherOnlyInTheDatabaseLayer)
{
    const QStringList offenders = EinheitVerstoesse(Src());
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
    // An exception that no longer names a function of its file taking its
    // steps would let the next function of that name in unseen.
    const QStringList verwaist = VerwaisteEinheitAusnahmen(Src());
    EXPECT_TRUE(verwaist.isEmpty()) << verwaist.join(QStringLiteral("\n")).toStdString();
}
