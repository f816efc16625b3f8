/*
 * Keeps one process-wide table from key bytes to translated text. LoadTranslations fills it from a
 * tab-separated UTF-8 file, and Localized reads it on every call. Loading clears the table first,
 * so a missing or unreadable file leaves it empty and every lookup returns the caller's default.
 */
#include "platform/text/Texts.h"

#include <QFile>
#include <QHash>
#include <QLocale>

namespace fw {
namespace {
QHash<QByteArray, QString> g_table;

QString Unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape turns r, n and t into CR, LF and tab, and any other escaped character into
        // itself; a lone backslash at the end is copied unchanged.
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[++i];
            if (n == QLatin1Char('r'))
                out += QLatin1Char('\r');
            else if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += n;
        } else {
            out += s[i];
        }
    }
    return out;
}
} // namespace

QString Localized(const char* key, const QString& defaultText)
{
    auto it = g_table.constFind(QByteArray(key));
    return it == g_table.constEnd() ? defaultText : *it;
}

void LoadTranslations(const QString& folder, const QString& language)
{
    g_table.clear();
    // Only the language part of the system locale name is used: "de_DE" gives "de" and the file
    // "<folder>/de.txt".
    const QString lang = language.isEmpty() ? QLocale::system().name().section(QLatin1Char('_'), 0, 0) : language;
    QFile f(folder + QLatin1Char('/') + lang + QStringLiteral(".txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        // Text mode already turns CRLF into LF; this loop strips whatever line ends are left.
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A tab at position 0 (empty key) or no tab at all skips the line; the text after the tab
        // may be empty.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || tab <= 0)
            continue;
        // For a key that appears twice, insert replaces the entry, so the last line wins.
        g_table.insert(line.left(tab).toUtf8(), Unescape(line.mid(tab + 1)));
    }
}

void ClearTranslations()
{
    g_table.clear();
}

} // namespace fw
