#include "db_admin/TabellenKopie.h"

#include "db/DBInterface.h"
#include "db_admin/ImportDB.h"
#include "foundation/Debug.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "platform/application/Progress.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "platform/files/TempFolder.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace {

// Rows written under one savepoint while no row is refused: at most so many,
// and no more once their values hold about so many bytes (a group of large
// texts is held whole until it is written).
constexpr int GruppenGroesse = 256;
constexpr qsizetype GruppenBytes = 4 * 1024 * 1024;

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

// The bytes a value holds in memory: a text two for each character, one
// given as its UTF-8 bytes those.
qsizetype Bytes(const QVariant& wert)
{
    if (wert.metaType() == QMetaType::fromType<fw::Utf8Text>())
        return static_cast<const fw::Utf8Text*>(wert.constData())->bytes.size();
    switch (wert.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(wert.constData())->size() * qsizetype(sizeof(QChar));
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(wert.constData())->size();
    default:
        return qsizetype(sizeof(QVariant));
    }
}

} // namespace

class TabellenKopie::Abzug {
public:
    // Copies the file that quelle has open into a folder of its own and
    // opens the copy. The backup reads through quelle, so it holds every
    // commit, also those in a log beside the file, as one committed state;
    // the progress window moves on meanwhile (no transaction is open).
    explicit Abzug(fw::SQLiteConnection& quelle)
        : ordner_(QStringLiteral("Abzug")), tempOrdner_(QDir::toNativeSeparators(fw::TempFolderName())),
          pfad_(ordner_.FilePath(QStringLiteral("Abzug.rsd")))
    {
        QFile leer(pfad_);
        if (!ordner_.IsValid() || !leer.open(QIODevice::WriteOnly)) {
            const QString ursache = ordner_.IsValid() ? leer.errorString() : fw::SystemWords(ordner_.Error());
            throw fw::DatabaseError(-1, StringUtils::ErsetzeText(ResKeinAbzugsOrdner(), tempOrdner_, ursache));
        }
        leer.close();
        try {
            quelle.CopyTo(pfad_, [](qint64, qint64) { fw::ProgressStep(); });
        } catch (const fw::DatabaseError& fehler) {
            // Another program saving to the file throughout, in the words
            // the import has for it; a write without room, or one that
            // failed, is the temporary folder's; reading the file fails
            // with the file's own error.
            if (fehler.IsBusy())
                throw fw::DatabaseError(-1,
                                        StringUtils::ErsetzeText(ImportDB::ResDateiInArbeit(),
                                                                 QDir::toNativeSeparators(quelle.Path()), QString()));
            if (const QString platz = fw::NoRoomCause(fehler); !platz.isEmpty())
                throw fw::DatabaseError(-1, StringUtils::ErsetzeText(ResKeinPlatzFuerAbzug(), tempOrdner_,
                                                                     fehler.IsFull() ? MitUrsache(fehler) : platz));
            if (fehler.File() == pfad_)
                throw fw::DatabaseError(
                    -1, StringUtils::ErsetzeText(ResKeinAbzugsOrdner(), tempOrdner_, fw::Cause(fehler)));
            throw;
        }
        db_ = std::make_unique<fw::SQLiteConnection>(pfad_);
        if (!db_->Connect())
            throw fw::DatabaseError(fw::Engine::SQLite, db_->ErrorCode(), db_->ErrorMessage(), QString(), QString(),
                                    pfad_);
    }

    fw::Connection& Db() { return *db_; }

    // An error met on the copy is the temporary folder's, never the file's:
    // the file was read whole a moment before. A shortage of memory stays
    // one. SQLite tells a read that the disk failed (EIO) as a damaged
    // database; a copy written whole a moment ago has met nothing else.
    Festschreibung::Ausgang Deute(Festschreibung::Ausgang ausgang) const
    {
        const std::optional<fw::DatabaseError>& fehler = ausgang.fehler;
        if (!fehler || fehler->GetEngine() != fw::Engine::SQLite || fehler->File() != pfad_ || fehler->IsOutOfMemory())
            return ausgang;
        const QString ursache = fehler->IsDamage() ? fw::SystemWords(EIO) : fw::Cause(*fehler);
        ausgang.fehler = fw::DatabaseError(-1, StringUtils::ErsetzeText(ResAbzugUnlesbar(), tempOrdner_, ursache));
        return ausgang;
    }

private:
    fw::WorkFolder ordner_; // private to the user; goes with everything in it
    QString tempOrdner_;
    QString pfad_;
    std::unique_ptr<fw::SQLiteConnection> db_;
};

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
    uebergangen_.clear();
    abgelehnt_.clear();
    // Outside: what the copy aside met is told in its words.
    std::optional<Abzug> abzug;
    const auto ende = [&abzug](Festschreibung::Ausgang ausgang) {
        return abzug ? abzug->Deute(std::move(ausgang)) : ausgang;
    };
    try {
        // A file copied to a server is read from a copy of its own, made
        // before the server's transaction begins: a source on a slow disk
        // or a network share would otherwise hold that transaction open
        // while it is read, and the server counts that time as a
        // transaction left idle. What the source cannot give has written
        // nothing.
        fw::Connection* quelle = &quelle_;
        if (auto* datei = dynamic_cast<fw::SQLiteConnection*>(&quelle_);
            datei && ziel_.GetEngine() == fw::Connection::Engine::PostgreSQL) {
            abzug.emplace(*datei);
            quelle = &abzug->Db();
        }
        // A server is read at one moment, its list of tables and every
        // table's rows: read table by table, an entry saved between two
        // tables with its documents would be copied without them.
        std::optional<fw::Snapshot> moment(std::in_place, *quelle);
        std::vector<Tabelle> tabellen;
        for (const QString& tabelle : quelle->TableNames())
            tabellen.push_back(Beschreibe(*quelle, tabelle));
        return ende(Festschreibung::Arbeitseinheit(ziel_, [this, quelle, &tabellen, &moment] {
            // A run again after a deadlock counts anew, and reads a moment
            // of its own where the last one ended with the run.
            abgelehnt_.clear();
            if (!moment->Holds())
                moment.emplace(*quelle);
            for (const Tabelle& tabelle : tabellen) {
                Schreibe(*quelle, tabelle);
                if (NachTabelleHaken())
                    NachTabelleHaken()(tabelle.name, ziel_);
            }
            // Before the target's commit, which may take long.
            moment->End();
        }));
    } catch (const fw::DatabaseError& fehler) {
        return ende(Festschreibung::Ausgang{Festschreibung::Stand::Rueckgaengig, fehler});
    } catch (const std::bad_alloc&) {
        // Whatever it held is freed by now, and the transaction, if one was
        // open, rolled back on the way out: the target is as it was.
        return Festschreibung::Ausgang{Festschreibung::Stand::Rueckgaengig, fw::DatabaseError(-1, ResKeinSpeicher())};
    }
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

QVariant TabellenKopie::LangerText(const fw::RowSet& zeile, const Spalte& spalte)
{
    // A long text goes on as the bytes it came in, where they are UTF-8
    // throughout: read as a text and written as UTF-8 again, a large one
    // would be held three times over while it is written. The same bytes
    // reach the target either way.
    if (spalte.typ != fw::TypeText || spalte.index < 0)
        return QVariant();
    std::optional<QByteArray> utf8 = zeile.Utf8Cell(spalte.index);
    if (!utf8 || !QByteArrayView(*utf8).isValidUtf8())
        return QVariant();
    return fw::Utf8TextValue(std::move(*utf8));
}

QList<TabellenKopie::Spalte> TabellenKopie::Spalten(fw::Connection& quelle, const QString& tabelle)
{
    QList<Spalte> spalten;
    fw::RowSet liste = quelle.FieldSchema(tabelle);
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
    Schreibe(quelle_, Beschreibe(quelle_, tabelle));
}

TabellenKopie::Tabelle TabellenKopie::Beschreibe(fw::Connection& quelle, const QString& tabelle)
{
    Tabelle beschrieben;
    beschrieben.name = tabelle;
    if (!fw::IsPlainIdentifier(tabelle)) {
        uebergangen_ << tabelle;
        return beschrieben;
    }
    beschrieben.kopieren = true;
    beschrieben.spalten = Spalten(quelle, tabelle);
    beschrieben.schluessel = quelle.PrimaryKey(tabelle);
    return beschrieben;
}

void TabellenKopie::Schreibe(fw::Connection& quelle, const Tabelle& tabelle)
{
    if (!tabelle.kopieren)
        return;
    fw::Transaction transaktion(ziel_);
    DBInterface::DBDelTabelle(ziel_, tabelle.name);

    // Rows go in groups, each inside one savepoint. A group the target
    // refuses somewhere is taken back whole and written again row by row,
    // each row inside a savepoint of its own, so that exactly the refused
    // rows are missing: what a savepoint per row gives, at a fraction of the
    // statements. A group is written as soon as it is full, while the
    // source's rows are read: the copy holds a group, not the table.
    QList<Spalte> spalten = tabelle.spalten;
    bool gefunden = false;
    std::vector<Wartend> gruppe;
    gruppe.reserve(GruppenGroesse);
    qsizetype bytes = 0;
    int nummer = 0;
    DBInterface::DBSelTabelle(quelle, tabelle.name, [&](const fw::RowSet& zeile) {
        ++nummer;
        // Every row has the columns of the first.
        if (!gefunden) {
            gefunden = true;
            for (Spalte& spalte : spalten) {
                for (int i = 0; i < zeile.FieldCount(); ++i) {
                    if (zeile.ColumnName(i).compare(spalte.name, Qt::CaseInsensitive) == 0) {
                        spalte.index = i;
                        break;
                    }
                }
            }
        }
        if (filter_ && !filter_(tabelle.name, zeile))
            return;
        Wartend wartend{fw::DatabaseRecord(), nummer};
        for (const Spalte& spalte : spalten) {
            QVariant wert = LangerText(zeile, spalte);
            if (!wert.isValid())
                wert = Wert(spalte.index >= 0 ? zeile.Value(spalte.index) : zeile.Value(spalte.name), spalte.typ);
            bytes += Bytes(wert);
            wartend.zeile.SetValue(spalte.name, wert);
        }
        gruppe.push_back(std::move(wartend));
        if (int(gruppe.size()) == GruppenGroesse || bytes >= GruppenBytes) {
            SchreibeGruppe(tabelle, gruppe);
            bytes = 0;
        }
    });
    SchreibeGruppe(tabelle, gruppe);
    transaktion.Commit();
}

void TabellenKopie::SchreibeGruppe(const Tabelle& tabelle, std::vector<Wartend>& gruppe)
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
    return !ZeileAbgelehnt(fehler) || !ziel_.InTransaction();
}

bool TabellenKopie::ZeileAbgelehnt(const fw::DatabaseError& fehler)
{
    // The target's storage, a shortage of memory or a failure of the
    // client library, and another installation in the way (a lock held past
    // the time-out, a deadlock, which runs the whole copy again) say nothing
    // of the row: passed over, the row would be missing from a copy that
    // says it completed.
    const bool speicher = fehler.IsFull() || fehler.IsIoError();
    const bool andere = fehler.LockWaitRanOut() || fehler.LostToConflict() || fehler.IsBusy();
    return !speicher && !andere && !fehler.IsOutOfMemory() && !fehler.ClientFailed() && !fehler.ConnectionLost();
}

QString TabellenKopie::MitUrsache(const fw::DatabaseError& fehler)
{
    // Another installation in the way: in words, not the server's.
    if (fehler.LockWaitRanOut() || fehler.LostToConflict())
        return Debug::Ursache(fehler);
    // SQLite ran short of memory as the copy did elsewhere.
    if (fehler.IsOutOfMemory())
        return ResKeinSpeicher();
    const QString text = fehler.Message().trimmed();
    if (!fehler.IsFull())
        return text;
    return text + QStringLiteral(" (") + fw::SystemWords(ENOSPC) + QLatin1Char(')');
}

QString TabellenKopie::ZeilenID(const Tabelle& tabelle, const Wartend& zeile)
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

void TabellenKopie::Ablehnen(const Tabelle& tabelle, const Wartend& zeile, const fw::DatabaseError& fehler)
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

QString TabellenKopie::ResKeinSpeicher()
{
    return fw::Localized("TabellenKopie.ResKeinSpeicher",
                         QStringLiteral("There was not enough memory for the copy. Please close other programs, then "
                                        "try again."));
}

QString TabellenKopie::ResKeinPlatzFuerAbzug()
{
    return fw::Localized("TabellenKopie.ResKeinPlatzFuerAbzug",
                         QStringLiteral("The temporary folder \"^1\" has no room for a copy of the database file, "
                                        "which the copy to the server reads: ^2"));
}

QString TabellenKopie::ResAbzugUnlesbar()
{
    return fw::Localized("TabellenKopie.ResAbzugUnlesbar",
                         QStringLiteral("The copy of the database file, which the copy to the server reads, could not "
                                        "be read back from the temporary folder \"^1\": ^2\r\rThe database file "
                                        "itself is as it was."));
}

QString TabellenKopie::ResKeinAbzugsOrdner()
{
    return fw::Localized("TabellenKopie.ResKeinAbzugsOrdner",
                         QStringLiteral("No copy of the database file, which the copy to the server reads, could be "
                                        "made in the temporary folder \"^1\": ^2"));
}
