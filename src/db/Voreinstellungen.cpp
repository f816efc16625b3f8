#include "db/Voreinstellungen.h"

#include "db/DBInterface.h"
#include "db/PrefDatei.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/files/PrivateFile.h"
#include "platform/files/SystemCause.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <optional>

namespace {

const QString SelectFeld = QStringLiteral("select * from Voreinstellung where (Feld = ?) and (Nummer = ?)");
const QString DeleteFeld = QStringLiteral("Delete from Voreinstellung where (Feld = ?) and (Nummer = ?)");
// Inserts the setting, or changes it where another installation has just
// inserted it: no two writers of a missing setting fail each other.
const QString SchreibeFeld = QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values (?, ?, ?) "
                                            "on conflict (Feld, Nummer) do update set Wert = excluded.Wert");

bool GleichOhneFall(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString PrefDateiPfad()
{
    if (GlobaleDaten::PrefOrdner.isEmpty())
        return QString();
    return QDir(GlobaleDaten::PrefOrdner).filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()));
}

ZOLVO_TEXT(Voreinstellungen, ResPrefZuLang,
           "The database connection could not be remembered for the next start: the ^1 is longer than 255 bytes.")

ZOLVO_TEXT(Voreinstellungen, ResFeldPfad, "path of the database file")
ZOLVO_TEXT(Voreinstellungen, ResFeldName, "server database name")
ZOLVO_TEXT(Voreinstellungen, ResFeldHost, "server host")
ZOLVO_TEXT(Voreinstellungen, ResFeldUser, "user name")
ZOLVO_TEXT(Voreinstellungen, ResFeldPassword, "password")

QString FeldBezeichnung(PrefDatei::Feld feld)
{
    switch (feld) {
    case PrefDatei::Feld::Pfad:
        return ResFeldPfad();
    case PrefDatei::Feld::Name:
        return ResFeldName();
    case PrefDatei::Feld::Host:
        return ResFeldHost();
    case PrefDatei::Feld::UserName:
        return ResFeldUser();
    case PrefDatei::Feld::Password:
        return ResFeldPassword();
    case PrefDatei::Feld::Keines:
        break;
    }
    return QString();
}

// The date format of the program's settings object, none while there is
// none: what the date parser and the date texts follow.
std::optional<int> DatumFormatDerEinstellungen()
{
    if (!GlobaleDaten::VorEin)
        return std::nullopt;
    const qint64 code = GlobaleDaten::VorEin->GetDatumFormat();
    return (code < INT_MIN || code > INT_MAX) ? -1 : int(code); // a stray stored value is no known format
}

} // namespace

QString Voreinstellungen::PufferSchluessel(const QString& feld, qint64 nummer)
{
    // The magnitude as an unsigned number: the smallest 64-bit number has
    // no positive counterpart.
    const quint64 betrag = nummer < 0 ? 0 - quint64(nummer) : quint64(nummer);
    const QString ziffern = QString::number(betrag).rightJustified(3, QLatin1Char('0'));
    return (nummer < 0 ? QStringLiteral("-") : QString()) + ziffern + feld;
}

Voreinstellungen::Voreinstellungen()
{
    // The dates ask whichever settings object is the program's, so a second
    // object handing the same over changes nothing.
    ZeitUtils::SetDatumFormatEinstellungen(DatumFormatDerEinstellungen);
    if (GlobaleDaten::StoreVersion) {
        OeffneDBStore();
    } else {
        OeffnePrefDatei();
        OeffneDB();
    }
}

Voreinstellungen::Voreinstellungen(OhnePrefDatei)
{
    ZeitUtils::SetDatumFormatEinstellungen(DatumFormatDerEinstellungen);
}

Voreinstellungen::~Voreinstellungen() = default;

// ---------------------------------------------------------------------------
// Settings store

bool Voreinstellungen::PufferLese(const QString& feld, qint64 nummer, QString& wert) const
{
    const auto it = VorEinPuffer.constFind(PufferSchluessel(feld, nummer));
    if (it == VorEinPuffer.constEnd())
        return false;
    wert = it.value();
    return true;
}

void Voreinstellungen::PufferSchreibe(const QString& feld, qint64 nummer, const QString& wert)
{
    // Settings with large sub-keys are rare and many; they are not kept.
    if (nummer > 999)
        return;
    VorEinPuffer.insert(PufferSchluessel(feld, nummer), wert);
}

void Voreinstellungen::ResetPuffer()
{
    VorEinPuffer.clear();
    schluesselGeprueft_ = nullptr;
}

bool Voreinstellungen::MitSchluessel(fw::Connection& db)
{
    if (schluesselGeprueft_ != &db) {
        QStringList spalten = db.PrimaryKey(QStringLiteral("Voreinstellung"));
        for (QString& spalte : spalten)
            spalte = spalte.toLower();
        spalten.sort();
        mitSchluessel_ = spalten == QStringList{QStringLiteral("feld"), QStringLiteral("nummer")};
        schluesselGeprueft_ = &db;
    }
    return mitSchluessel_;
}

bool Voreinstellungen::LadeFeld(const QString& feld, qint64 nummer, QString& wert)
{
    QString gepuffert;
    if (PufferLese(feld, nummer, gepuffert)) {
        if (GleichOhneFall(gepuffert, GlobaleDaten::KeinEintrag())) {
            wert.clear();
            return false;
        }
        wert = gepuffert;
        return true;
    }
    return LadeFeldAusTabelle(feld, nummer, wert);
}

bool Voreinstellungen::LadeFeld(const QString& feld, QString& wert)
{
    return LadeFeld(feld, 1, wert);
}

bool Voreinstellungen::LadeFeldAusTabelle(const QString& feld, qint64 nummer, QString& wert)
{
    fw::Connection& db = DBInterface::Datenbank();
    fw::RowSet rs = db.SQLSelect(SelectFeld, {feld, nummer}, fw::RunAgain::Yes);
    if (rs.RecordCount() == 0) {
        PufferSchreibe(feld, nummer, GlobaleDaten::KeinEintrag());
        wert.clear();
        return false;
    }
    if (rs.RecordCount() > 1) {
        // Copies of one setting cannot be told apart: all of them go, and
        // the next read finds the setting absent.
        rs.Close();
        db.SQLExecute(DeleteFeld, {feld, nummer});
        wert.clear();
        return false;
    }
    QString text = rs.Text(QStringLiteral("Wert"));
    if (GleichOhneFall(text, GlobaleDaten::LeerEintrag()))
        text.clear();
    PufferSchreibe(feld, nummer, text);
    wert = text;
    return true;
}

std::optional<fw::DatabaseError> Voreinstellungen::SpeichereFeld(const QString& feld, qint64 nummer,
                                                                 const QString& wert)
{
    fw::Connection& db = DBInterface::Datenbank();
    // Inside a caller's transaction the write joins it; a failed row write
    // then has taken the caller's work with it and must not pass silently.
    const bool imAufrufer = db.InTransaction();

    PufferSchreibe(feld, nummer, wert);
    const QString tabellenWert = wert.isEmpty() ? GlobaleDaten::LeerEintrag() : wert;

    // Each write would wait for a server out of reach as long as the one
    // that found it so (a window's close writes several settings, the quit
    // those of every window), and no setting is worth the wait: the
    // connection is left to the next work that needs the server.
    if (!imAufrufer && serverFort_ && !db.IsConnected()) {
        Debug::SchreibeDebug(QStringLiteral("SpeichereFeld(") + feld + QStringLiteral("): the server is out of reach"));
        return std::nullopt;
    }
    serverFort_ = false;

    // On a server other installations write the same settings at the same
    // time (a default written the first time it is read): one statement
    // writes the row whether or not another has just inserted it. A table
    // without its key (none the program made) takes the former way, which
    // also leaves one row where copies were. A local file has one writer.
    const bool server = GlobaleDaten::IstServerDB();
    try {
        // The begin is the write's first statement: a server that went away
        // (after stored work, as a window closes) fails it as it fails the
        // row write.
        fw::Transaction transaktion(db);
        const bool einStatement = server && db.GetEngine() == fw::Connection::Engine::PostgreSQL && MitSchluessel(db);
        if (server && !einStatement)
            db.SQLExecute(DeleteFeld, {feld, nummer});

        fw::RowSet rs = einStatement ? fw::RowSet() : db.SQLSelect(SelectFeld, {feld, nummer});
        if (einStatement) {
            Debug::SchreibeDebug(QStringLiteral("Insert SpeichereFeld(") + feld + QStringLiteral(")"));
            db.SQLExecute(SchreibeFeld, {feld, nummer, tabellenWert});
        } else if (rs.RecordCount() > 0) {
            Debug::SchreibeDebug(QStringLiteral("Schreibe SpeichereFeld(") + feld + QStringLiteral(")"));
            rs.MoveFirst();
            rs.Edit();
            rs.SetValue(QStringLiteral("Wert"), tabellenWert);
            rs.Update();
        } else {
            Debug::SchreibeDebug(QStringLiteral("Insert SpeichereFeld(") + feld + QStringLiteral(")"));
            fw::DatabaseRecord row;
            row.SetText(QStringLiteral("Feld"), feld);
            row.SetInteger(QStringLiteral("Nummer"), nummer);
            row.SetText(QStringLiteral("Wert"), tabellenWert);
            db.InsertRecord(QStringLiteral("Voreinstellung"), row);
        }
        transaktion.Commit();
    } catch (const fw::DatabaseError& fehler) {
        // Inside a caller's transaction the error is the caller's, and
        // whoever ends the caller's operation tells the user: told here as
        // well, a busy file would be told twice.
        if (imAufrufer) {
            Debug::SchreibeDebug(fehler.Message());
            throw;
        }
        serverFort_ = fehler.ConnectFailed();
        // The setting stays unwritten (the write's own transaction is gone),
        // kept in the buffer for this run: the error is logged, as the
        // record ID counter's at the quit is, and the busy code tells of the
        // file held elsewhere. A window's place or a setting is never worth
        // ending the program for, least of all after work that is stored.
        Debug::DBErrorDebug(fehler);
        // A damaged file is the user's to hear about, never a lost setting.
        if (fehler.IsDamage())
            throw;
        return fehler;
    }
    return std::nullopt;
}

std::optional<fw::DatabaseError> Voreinstellungen::SpeichereFeld(const QString& feld, const QString& wert)
{
    return SpeichereFeld(feld, 1, wert);
}

// ---------------------------------------------------------------------------
// Preference file

QString Voreinstellungen::StartDatei()
{
    // A path that names no file leads to the making or the choice of a
    // database, which asks the lock itself.
    const auto nurDatei = [](const QString& pfad) {
        const QFileInfo datei(pfad);
        return datei.isFile() ? datei.absoluteFilePath() : QString();
    };
    if (GlobaleDaten::StoreVersion)
        return nurDatei(StoreDatei());
    const QString pfad = PrefDateiPfad();
    QFile datei(pfad);
    if (pfad.isEmpty() || !datei.open(QIODevice::ReadOnly))
        return QString();
    const PrefDatei::Gelesen gelesen = PrefDatei::Dekodiere(datei.readAll());
    // Read as OeffnePrefDatei and OeffneDB read it: no type, the type as it was.
    if (gelesen.typ.value_or(GlobaleDaten::DatenbankTyp) > 3)
        return QString();
    return nurDatei(gelesen.pfad.value_or(QString()));
}

void Voreinstellungen::OeffnePrefDatei()
{
    PrefDatei::Gelesen gelesen;
    const QString pfad = PrefDateiPfad();
    QFile datei(pfad);
    if (!pfad.isEmpty() && datei.open(QIODevice::ReadOnly)) {
        gelesen = PrefDatei::Dekodiere(datei.readAll());
        // The file holds the server password: one that others may read is
        // made private now, not only when it is next written, which with a
        // server database is at the quit.
        fw::RestrictToOwner(pfad);
    }

    // Missing fields (no file, or one cut short) read as a missing file
    // would: texts empty, port 0, the type as it was.
    if (gelesen.typ)
        GlobaleDaten::DatenbankTyp = *gelesen.typ;
    GlobaleDaten::DatenbankPfad = gelesen.pfad.value_or(QString());
    GlobaleDaten::DatenbankName = gelesen.name.value_or(QString());
    GlobaleDaten::DatenbankHost = gelesen.host.value_or(QString());
    GlobaleDaten::DatenbankPort = gelesen.port.value_or(0);
    GlobaleDaten::DatenbankUserName = gelesen.userName.value_or(QString());
    GlobaleDaten::DatenbankPassword = gelesen.password.value_or(QString());
}

void Voreinstellungen::Speichern()
{
    const QString pfad = PrefDateiPfad();
    if (pfad.isEmpty())
        return;

    PrefDatei::Inhalt inhalt;
    inhalt.typ = GlobaleDaten::DatenbankTyp;
    inhalt.pfad = GlobaleDaten::DatenbankPfad;
    inhalt.name = GlobaleDaten::DatenbankName;
    inhalt.host = GlobaleDaten::DatenbankHost;
    inhalt.port = GlobaleDaten::DatenbankPort;
    inhalt.userName = GlobaleDaten::DatenbankUserName;
    inhalt.password = GlobaleDaten::DatenbankPassword;

    PrefDatei::Feld zuLang = PrefDatei::Feld::Keines;
    const QByteArray bytes = PrefDatei::Kodiere(inhalt, &zuLang);
    if (zuLang != PrefDatei::Feld::Keines) {
        // A cut text would name another file or server at the next start;
        // the previous file stays as it is.
        const QString text = ResPrefZuLang().replace(QStringLiteral("^1"), FeldBezeichnung(zuLang));
        Debug::SchreibeDebug(text);
        fw::Seam().MessageBox(StringUtils::ErsetzeText(text));
        return;
    }

    // The file holds the server password: only its owner may read it, and
    // a failed write leaves the previous file whole. No message: the next
    // start uses the previous file; the log says why this one is not there.
    const fw::FileWritten geschrieben = fw::WriteFileWhole(pfad, bytes, fw::FileAccess::OwnerOnly);
    if (!geschrieben)
        Debug::SchreibeDebug(QStringLiteral("Preference file not written: %1: %2")
                                 .arg(QDir::toNativeSeparators(pfad), fw::SystemWords(geschrieben.error)));
}
