/*
 * Moves stored document paths from an old folder to a new one. LikeMuster builds a wide LIKE
 * filter for the database query. Rest then makes the exact case-insensitive prefix test in code
 * and yields the part to keep. UebertrageOrdner reads the filtered rows page by page and rewrites
 * each row that Rest accepts, so the filter only has to let enough through, not match exactly.
 */
#include "documents/DokuPfade.h"

#include "db/DBInterface.h"

namespace DokuPfade {

namespace {

bool BeginntMit(const QString& pfad, const QString& praefix)
{
    return pfad.size() >= praefix.size() &&
           QStringView(pfad).left(praefix.size()).compare(praefix, Qt::CaseInsensitive) == 0;
}

} // namespace

// Example: "/Docs/" gives "/Doc%/%". The "s" becomes "%", the following "/" ends that run, and the
// closing "%" is added at the end.
QString LikeMuster(const QString& praefix)
{
    QString muster;
    muster.reserve(praefix.size() + 1);
    bool beliebig = false; // the pattern ends in "%"
    for (const QChar c : praefix) {
        const char16_t u = c.unicode();
        if (u >= 128 || u == u'k' || u == u'K' || u == u's' || u == u'S') {
            if (!beliebig)
                muster += QLatin1Char('%');
            beliebig = true;
            continue;
        }
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            muster += QLatin1Char('\\');
        muster += c;
        beliebig = false;
    }
    if (!beliebig)
        muster += QLatin1Char('%');
    return muster;
}

std::optional<QString> Rest(const QString& pfad, const QString& altOrdner, const QString& neuOrdner)
{
    // A new folder inside the old one: its documents begin with the old
    // prefix too and are already where they belong.
    const bool neuImAlten = neuOrdner.size() > altOrdner.size() && BeginntMit(neuOrdner, altOrdner);
    if (!BeginntMit(pfad, altOrdner) || (neuImAlten && BeginntMit(pfad, neuOrdner)))
        return std::nullopt;
    return pfad.mid(altOrdner.size());
}

int UebertrageOrdner(const QString& altOrdner, const QString& neuOrdner, const QString& neuOrdnerShell)
{
    const QString muster = LikeMuster(altOrdner);
    int geaendert = 0;
    QString nach;
    // seite starts at a full page so that the loop runs once. It goes on while the last page came
    // back with DokuPfadeJeSeite rows, and nach, the last ID read, is handed to the next query,
    // also for rows that Rest skips.
    for (qsizetype seite = DBInterface::DokuPfadeJeSeite; seite == DBInterface::DokuPfadeJeSeite;) {
        seite = 0;
        for (fw::RowSet rs = DBInterface::DBSelDokuPfade(muster, nach); !rs.IsEOF(); rs.MoveNext(), ++seite) {
            nach = rs.Text(QStringLiteral("ID"));
            const std::optional<QString> rest = Rest(rs.Text(QStringLiteral("DateiPfadAbs")), altOrdner, neuOrdner);
            if (!rest)
                continue;
            DBInterface::DBUpdDokuPfade(nach, neuOrdner + *rest, neuOrdnerShell + *rest);
            ++geaendert;
        }
    }
    return geaendert;
}

} // namespace DokuPfade
