#include "db_admin/TabellenKopie.h"

#include "db/DBInterface.h"
#include "foundation/Debug.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"

#include <QMap>

#include <cerrno>
#include <optional>

namespace {

// Rows written under one savepoint while no row is refused.
constexpr int GruppenGroesse = 256;

// The leading text of the log line is the one the log has always had.
const QString LogAnfang = QStringLiteral("Fehler beim Kopieren der Tabelle: ");

bool IstText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// A date as both databases give it, "2024-05-17" or "2024-05-17 10:30:00",
// in the full form "yyyy-MM-dd HH:mm:ss" in which a date-time is bound;
// empty for any other text. Going through QDateTime and the local time zone
// for every cell would give the same text at several times the cost.
QString DatumsText(const QString& t)
{
    if (t.size() != 10 && t.size() != 19)
        return QString();
    if (t[4] != u'-' || t[7] != u'-' ||
        !QDate(WertText::Ziffern(t, 0, 4), WertText::Ziffern(t, 5, 2), WertText::Ziffern(t, 8, 2)).isValid())
        return QString();
    if (t.size() == 10)
        return t + QStringLiteral(" 00:00:00");
    const int h = WertText::Ziffern(t, 11, 2), m = WertText::Ziffern(t, 14, 2), sek = WertText::Ziffern(t, 17, 2);
    if (t[10] != u' ' || t[13] != u':' || t[16] != u':' || h < 0 || h > 23 || m < 0 || m > 59 || sek < 0 || sek > 59)
        return QString();
    return t;
}

TabellenKopie::NachTabelle& NachTabelleHaken()
{
    static TabellenKopie::NachTabelle haken;
    return haken;
}

} // namespace

TabellenKopie::TabellenKopie(fw::Connection& quelle, fw::Connection& ziel, Filter filter)
    : quelle_(quelle), ziel_(ziel), filter_(std::move(filter))
{
}

void TabellenKopie::SetzeNachTabelle(NachTabelle haken)
{
    NachTabelleHaken() = std::move(haken);
}

Festschreibung::Ausgang TabellenKopie::KopiereAlle()
{
    // Everything is read from the source before the target's transaction
    // begins: a source on a slow disk or a network share would otherwise
    // hold the server's transaction open while it is read, and the server
    // counts that time as a transaction left idle. What the source cannot
    // give has written nothing.
    uebergangen_.clear();
    std::vector<Gelesen> tabellen;
    try {
        for (const QString& tabelle : quelle_.TableNames())
            tabellen.push_back(Lies(tabelle));
    } catch (const fw::DatabaseError& fehler) {
        return Festschreibung::Ausgang{Festschreibung::Stand::Rueckgaengig, fehler};
    }
    return Festschreibung::Arbeitseinheit(ziel_, [this, &tabellen] {
        // A run again after a deadlock counts anew.
        abgelehnt_.clear();
        for (Gelesen& tabelle : tabellen) {
            Schreibe(tabelle);
            if (NachTabelleHaken())
                NachTabelleHaken()(tabelle.name, ziel_);
        }
    });
}

QVariant TabellenKopie::Wert(const QVariant& quelle, int typ)
{
    if (quelle.isNull() || !quelle.isValid())
        return QVariant();
    bool ok = true;
    switch (typ) {
    case fw::TypeSmallInt:
    case fw::TypeInteger:
    case fw::TypeInt64: {
        const qint64 zahl = IstText(quelle) ? quelle.toString().trimmed().toLongLong(&ok) : quelle.toLongLong(&ok);
        return ok ? QVariant(zahl) : quelle;
    }
    case fw::TypeText:
        if (quelle.typeId() == QMetaType::QDateTime)
            return fw::Connection::DateTimeText(quelle.toDateTime());
        return quelle.toString();
    case fw::TypeFloat:
    case fw::TypeDouble: {
        const double zahl = IstText(quelle) ? quelle.toString().trimmed().toDouble(&ok) : quelle.toDouble(&ok);
        return ok ? QVariant(zahl) : quelle;
    }
    case fw::TypeDate:
    case fw::TypeTimestamp: {
        if (quelle.typeId() == QMetaType::QDateTime || quelle.typeId() == QMetaType::QDate)
            return quelle.typeId() == QMetaType::QDate ? QVariant(quelle.toDate().startOfDay()) : quelle;
        const QString text = quelle.toString();
        const QString kanonisch = DatumsText(text);
        if (!kanonisch.isEmpty())
            return kanonisch;
        const QDateTime datum = fw::Connection::ParseDateTime(text);
        return datum.isValid() ? QVariant(datum) : quelle;
    }
    case fw::TypeBoolean: {
        if (!IstText(quelle))
            return quelle.toBool();
        const QString text = quelle.toString().trimmed().toLower();
        if (text == QLatin1String("t") || text == QLatin1String("true") || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("f") || text == QLatin1String("false") || text == QLatin1String("0"))
            return false;
        return quelle;
    }
    default:
        return quelle;
    }
}

QList<TabellenKopie::Spalte> TabellenKopie::Spalten(const QString& tabelle)
{
    QList<Spalte> spalten;
    fw::RowSet liste = quelle_.FieldSchema(tabelle);
    for (liste.MoveFirst(); !liste.IsEOF(); liste.MoveNext()) {
        Spalte spalte{liste.Text(QStringLiteral("ColumnName")), int(liste.Integer(QStringLiteral("FieldType")))};
        if (fw::IsPlainIdentifier(spalte.name))
            spalten << spalte;
        else
            uebergangen_ << tabelle + QLatin1Char('.') + spalte.name;
    }
    return spalten;
}

void TabellenKopie::KopiereTabelle(const QString& tabelle)
{
    Gelesen gelesen = Lies(tabelle);
    Schreibe(gelesen);
}

TabellenKopie::Gelesen TabellenKopie::Lies(const QString& tabelle)
{
    Gelesen gelesen;
    gelesen.name = tabelle;
    if (!fw::IsPlainIdentifier(tabelle)) {
        uebergangen_ << tabelle;
        return gelesen;
    }
    gelesen.kopieren = true;
    gelesen.spalten = Spalten(tabelle);
    gelesen.zeilen = DBInterface::DBSelTabelle(quelle_, tabelle);
    gelesen.schluessel = quelle_.PrimaryKey(tabelle);
    for (Spalte& spalte : gelesen.spalten) {
        for (int i = 0; i < gelesen.zeilen.FieldCount(); ++i) {
            if (gelesen.zeilen.ColumnName(i).compare(spalte.name, Qt::CaseInsensitive) == 0) {
                spalte.index = i;
                break;
            }
        }
    }
    return gelesen;
}

void TabellenKopie::Schreibe(Gelesen& tabelle)
{
    if (!tabelle.kopieren)
        return;
    fw::Transaction transaktion(ziel_);
    DBInterface::DBDelTabelle(ziel_, tabelle.name);

    // Rows go in groups, each inside one savepoint. A group the target
    // refuses somewhere is taken back whole and written again row by row,
    // each row inside a savepoint of its own, so that exactly the refused
    // rows are missing: what a savepoint per row gives, at a fraction of the
    // statements.
    fw::RowSet& zeilen = tabelle.zeilen;
    std::vector<Wartend> gruppe;
    gruppe.reserve(GruppenGroesse);
    int nummer = 0;
    for (zeilen.MoveFirst(); !zeilen.IsEOF(); zeilen.MoveNext()) {
        ++nummer;
        if (filter_ && !filter_(tabelle.name, zeilen))
            continue;
        Wartend wartend{fw::DatabaseRecord(), nummer};
        for (const Spalte& spalte : tabelle.spalten) {
            const QVariant wert = spalte.index >= 0 ? zeilen.Value(spalte.index) : zeilen.Value(spalte.name);
            wartend.zeile.SetValue(spalte.name, Wert(wert, spalte.typ));
        }
        gruppe.push_back(std::move(wartend));
        if (int(gruppe.size()) == GruppenGroesse)
            SchreibeGruppe(tabelle, gruppe);
    }
    SchreibeGruppe(tabelle, gruppe);
    transaktion.Commit();
}

void TabellenKopie::SchreibeGruppe(const Gelesen& tabelle, std::vector<Wartend>& gruppe)
{
    if (gruppe.empty())
        return;
    try {
        fw::Savepoint ganz(ziel_);
        for (const Wartend& w : gruppe)
            ziel_.InsertRecord(tabelle.name, w.zeile);
        ganz.Release();
    } catch (const fw::DatabaseError& fehler) {
        if (Endgueltig(fehler))
            throw;
        for (const Wartend& w : gruppe) {
            try {
                fw::Savepoint einzeln(ziel_);
                ziel_.InsertRecord(tabelle.name, w.zeile);
                einzeln.Release();
            } catch (const fw::DatabaseError& fehler) {
                if (Endgueltig(fehler))
                    throw;
                Ablehnen(tabelle, w, fehler);
            }
        }
    }
    gruppe.clear();
}

bool TabellenKopie::Endgueltig(const fw::DatabaseError& fehler) const
{
    const bool speicher = fehler.IsFull() || fehler.IsIoError();
    return speicher || !ziel_.InTransaction();
}

QString TabellenKopie::MitUrsache(const fw::DatabaseError& fehler)
{
    // Another installation in the way: in words, not the server's.
    if (fehler.LockWaitRanOut() || fehler.LostToConflict())
        return Debug::Ursache(fehler);
    const QString text = fehler.Message().trimmed();
    if (!fehler.IsFull())
        return text;
    return text + QStringLiteral(" (") + fw::SystemWords(ENOSPC) + QLatin1Char(')');
}

QString TabellenKopie::ZeilenID(const Gelesen& tabelle, const Wartend& zeile)
{
    const QStringList& spalten = zeile.zeile.Columns();
    auto wert = [&](const QString& name) -> std::optional<QString> {
        for (int i = 0; i < spalten.size(); ++i) {
            if (spalten[i].compare(name, Qt::CaseInsensitive) == 0)
                return zeile.zeile.Values()[i].toString();
        }
        return std::nullopt;
    };
    QStringList schluessel = tabelle.schluessel;
    if (schluessel.isEmpty())
        schluessel << QStringLiteral("ID");
    QStringList werte;
    for (const QString& spalte : schluessel) {
        const std::optional<QString> w = wert(spalte);
        if (!w)
            return QStringLiteral("#%1").arg(zeile.nummer);
        werte << *w;
    }
    return werte.join(QStringLiteral(", "));
}

void TabellenKopie::Ablehnen(const Gelesen& tabelle, const Wartend& zeile, const fw::DatabaseError& fehler)
{
    AbgelehnteZeile abgelehnt{tabelle.name, ZeilenID(tabelle, zeile), fehler.Message().trimmed()};
    Debug::SchreibeDebug(LogAnfang + tabelle.name + QStringLiteral(", ID ") + abgelehnt.id + QStringLiteral(": ") +
                         abgelehnt.grund);
    abgelehnt_ << abgelehnt;
}

QString TabellenKopie::Zusammenfassung() const
{
    if (abgelehnt_.isEmpty() && uebergangen_.isEmpty())
        return QString();
    QStringList teile;
    if (!abgelehnt_.isEmpty()) {
        // Per table, in the order the tables were copied.
        QStringList reihenfolge;
        QMap<QString, QStringList> proTabelle;
        for (const AbgelehnteZeile& zeile : abgelehnt_) {
            if (!proTabelle.contains(zeile.tabelle))
                reihenfolge << zeile.tabelle;
            proTabelle[zeile.tabelle] << StringUtils::ErsetzeText(ResZeileAbgelehnt(), zeile.id, zeile.grund);
        }
        QStringList zeilen;
        for (const QString& tabelle : reihenfolge) {
            const QStringList& liste = proTabelle[tabelle];
            zeilen << StringUtils::ErsetzeText(ResTabelleAbgelehnt(), tabelle, QString::number(liste.size()));
            zeilen << liste;
        }
        teile << StringUtils::ErsetzeText(ResZeilenAbgelehnt(), zeilen.join(QLatin1Char('\r')));
    }
    if (!uebergangen_.isEmpty())
        teile << StringUtils::ErsetzeText(ResNamenUebergangen(), uebergangen_.join(QStringLiteral(", ")));
    return teile.join(QStringLiteral("\r\r"));
}

QString TabellenKopie::ResZeilenAbgelehnt()
{
    return fw::Localized("TabellenKopie.ResZeilenAbgelehnt",
                         QStringLiteral("Some rows could not be copied; all other rows were copied.\r\r^1"));
}

QString TabellenKopie::ResTabelleAbgelehnt()
{
    return fw::Localized("TabellenKopie.ResTabelleAbgelehnt", QStringLiteral("Table ^1: ^2 rows not copied"));
}

QString TabellenKopie::ResZeileAbgelehnt()
{
    return fw::Localized("TabellenKopie.ResZeileAbgelehnt", QStringLiteral("    ID ^1: ^2"));
}

QString TabellenKopie::ResNamenUebergangen()
{
    return fw::Localized("TabellenKopie.ResNamenUebergangen",
                         QStringLiteral("Not copied, since their names are no plain names: ^1"));
}
