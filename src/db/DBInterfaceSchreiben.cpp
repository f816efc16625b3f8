// The row writes of entries, categories, creators and documents, and the
// deletion log's rows.

#include "db/DBInterface.h"

#include "db/Festschreibung.h"
#include "db/HilfsroutinenDB.h"
#include "db/UniqueID.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StatusDaten.h"

#include <QSet>

#include <optional>
#include <vector>

namespace DBInterface {

namespace {

// The stored text of a date, and none for a date without a day.
QVariant Datum(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString Spalte(const char* name)
{
    return QString::fromLatin1(name);
}

// The four status dates by their number in StatusDaten.
const char* const StatusSpalten[StatusDaten::Anzahl] = {"Implementiert", "Dokumentiert", "Getestet", "Freigegeben"};

// Adds the key; false when it was there already.
bool Erstmals(QSet<QString>& schon, const QString& schluessel)
{
    const qsizetype vorher = schon.size();
    schon.insert(schluessel);
    return schon.size() > vorher;
}

// Runs the work as one unit of work on the open database, its record IDs
// counted before each run. Work that did not end stored throws the error that
// ended it: its CommitOutcomeUnknown() holds while the work may be stored.
void Einheit(const std::function<void()>& arbeit, const std::function<qsizetype()>& idsVorab)
{
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(Datenbank(), arbeit, idsVorab);
    if (ausgang.stand != Festschreibung::Stand::Gespeichert)
        throw *ausgang.fehler;
}

} // namespace

// ---------------------------------------------------------------- entries

void DBInsProjekt(const NeuesProjekt& p)
{
    static const QString sql = QStringLiteral(
        "insert into Projekte (ID, Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Art, Ersteller, "
        "Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben, Titel, Textfeld, TextStyled, Geaendert, "
        "Eingearbeitet) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    fw::Params werte;
    werte.reserve(18);
    werte << p.id;
    for (const QString& k : p.kategorien)
        werte << k;
    werte << p.art << p.ersteller;
    for (const QString& d : p.daten)
        werte << Datum(d);
    werte << p.titel << p.textfeld << p.textStyled << Datum(p.geaendert) << Datum(p.eingearbeitet);
    Datenbank().SQLExecute(sql, werte);
}

bool DBUpdProjekt(const NeuesProjekt& p)
{
    // Written without reading the row first: inside the save's transaction
    // the read would bring the entry's whole text back over the path, and
    // the server counts the time that takes as its transaction left idle.
    static const QString sql = QStringLiteral(
        "update Projekte set Kategorie1 = ?, Kategorie2 = ?, Kategorie3 = ?, Kategorie4 = ?, Kategorie5 = ?, Art = ?, "
        "Ersteller = ?, Implementiert = ?, Dokumentiert = ?, Getestet = ?, Freigegeben = ?, Titel = ?, Textfeld = ?, "
        "TextStyled = ?, Geaendert = ? where ID = ?");
    fw::Params werte;
    werte.reserve(16);
    for (const QString& k : p.kategorien)
        werte << k;
    werte << p.art << p.ersteller;
    for (int i = 0; i < StatusDaten::Anzahl; ++i)
        werte << Datum(p.daten[std::size_t(i) + 1]);
    werte << p.titel << p.textfeld << p.textStyled << Datum(p.geaendert) << p.id;
    // Deleted by another installation while the write waited for it.
    return Datenbank().SQLExecute(sql, werte) > 0;
}

namespace {

// The copy of the entry quelle under a new ID, with copies of its documents.
QString KopiereProjekt(const fw::RowSet& quelle, const QString& id)
{
    NeuesProjekt kopie;
    kopie.id = Hilfsroutinen::GetUniqueID();
    kopie.art = quelle.Integer(Spalte("Art"));
    kopie.ersteller = quelle.Text(Spalte("Ersteller"));
    const char* const daten[] = {"Erstellt", "Implementiert", "Dokumentiert", "Getestet", "Freigegeben"};
    for (std::size_t i = 0; i < kopie.daten.size(); ++i)
        kopie.daten[i] = fw::Connection::DateTimeText(quelle.DateTime(QLatin1String(daten[i])));
    for (int ebene = 1; ebene <= 5; ++ebene)
        kopie.kategorien[std::size_t(ebene - 1)] = quelle.Text(QStringLiteral("Kategorie%1").arg(ebene));
    kopie.titel = quelle.Text(Spalte("Titel"));
    kopie.textfeld = quelle.Text(Spalte("Textfeld"));
    kopie.textStyled = quelle.Text(Spalte("TextStyled"));
    kopie.geaendert = fw::Connection::DateTimeText(Hilfsroutinen::GetDatumHeute());
    kopie.eingearbeitet = fw::Connection::DateTimeText(Hilfsroutinen::GetDatumUngueltig());
    DBInsProjekt(kopie);
    Hilfsroutinen::KopiereDokumente(id, kopie.id);
    return kopie.id;
}

} // namespace

QString DBKopiereProjekt(const QString& id, QString* vielleicht)
{
    fw::RowSet quelle = DBSelProjekteID(id);
    // Deleted meanwhile by another installation: nothing to copy.
    if (quelle.RecordCount() == 0)
        return QString();
    quelle.MoveFirst();
    QString neu;
    try {
        // The IDs of the copy and of its documents before the transaction.
        Einheit([&] { neu = KopiereProjekt(quelle, id); }, [&] { return 1 + DBSelDokuMotherID(id).RecordCount(); });
    } catch (const fw::DatabaseError& fehler) {
        if (vielleicht && fehler.CommitOutcomeUnknown())
            *vielleicht = neu;
        throw;
    }
    return neu;
}

bool DBLoescheProjekt(const QString& id)
{
    // The entry before its documents, as a save writes them: a save and a
    // deletion of one entry never wait for each other crosswise.
    const bool geloescht = DBDelProjekteID(id) > 0;
    DBDelDokuMotherID(id);
    // Deleted by another installation meanwhile: that one has logged it.
    if (geloescht)
        Hilfsroutinen::SetzeGeloescht(QStringLiteral("Projekte"), id);
    return geloescht;
}

qsizetype DBLoescheProjekte(const QStringList& ids)
{
    return DBLoescheProjekte(SperrlisteAus(ids));
}

qsizetype DBLoescheProjekte(const Sperrliste& folge)
{
    qsizetype geloescht = 0;
    // The deletion log's IDs before the transaction, so the lock on the IDs
    // is not held while the deletion waits for another installation's rows.
    Einheit(
        [&] {
            geloescht = 0;
            for (const QString& id : folge.ids)
                geloescht += DBLoescheProjekt(id) ? 1 : 0;
        },
        [&] { return folge.ids.size(); });
    return geloescht;
}

void DBSetzeStatus(const QStringList& ids, int stufe)
{
    DBSetzeStatus(SperrlisteAus(ids), stufe);
}

void DBSetzeStatus(const Sperrliste& folge, int stufe)
{
    Einheit(
        [&] {
            for (const QString& id : folge.ids)
                DBSetzeStatus(id, stufe);
        },
        [] { return qsizetype(0); });
}

bool DBSetzeStatus(const QString& id, int stufe)
{
    // The status dates alone: the entry's texts would come back over the
    // path inside the transaction, which the server counts as idle.
    fw::RowSet rs = Datenbank().SQLSelect(
        QStringLiteral(
            "select ID, Implementiert, Dokumentiert, Getestet, Freigegeben, Geaendert from Projekte where (ID = ?)"),
        {id});
    // Deleted meanwhile by another installation: passed over.
    if (rs.RecordCount() == 0)
        return false;
    rs.MoveFirst();
    std::array<QDateTime, StatusDaten::Anzahl> daten;
    for (int i = 0; i < StatusDaten::Anzahl; ++i)
        daten[std::size_t(i)] = rs.DateTime(QLatin1String(StatusSpalten[i]));
    const auto schritte = StatusDaten::ZurStufe(stufe, daten);
    rs.Edit();
    for (int i = 0; i < StatusDaten::Anzahl; ++i) {
        switch (schritte[std::size_t(i)]) {
        case StatusDaten::Schritt::Bleibt:
            break;
        case StatusDaten::Schritt::Jetzt:
            rs.SetValue(QLatin1String(StatusSpalten[i]), Hilfsroutinen::GetDatumHeute());
            break;
        case StatusDaten::Schritt::KeinDatum:
            rs.SetValue(QLatin1String(StatusSpalten[i]), Hilfsroutinen::GetDatumUngueltig());
            break;
        }
    }
    rs.SetValue(Spalte("Geaendert"), Hilfsroutinen::GetDatumHeute());
    return rs.UpdateExisting();
}

// ---------------------------------------------------------------- categories

void DBInsKategorie(const NeueKategorie& k)
{
    DBInsKategorie(Datenbank(), k);
}

void DBInsKategorie(fw::Connection& conn, const NeueKategorie& k)
{
    fw::DatabaseRecord row;
    row.SetText(Spalte("ID"), k.id);
    row.SetText(Spalte("Nummer"), k.nummer);
    row.SetText(Spalte("MotherNummer"), k.motherNummer);
    row.SetInteger(Spalte("Ebene"), k.ebene);
    row.SetText(Spalte("Wert"), k.wert);
    row.SetDateTime(Spalte("Geaendert"), k.geaendert);
    row.SetDateTime(Spalte("Eingearbeitet"), k.eingearbeitet);
    conn.InsertRecord(QStringLiteral("Kategorien"), row);
}

namespace {

// A category below the one copied, in depth-first order, with the place of
// its parent among these (none: it goes directly below the new parent).
struct Unterkategorie {
    std::optional<std::size_t> mutter;
    qint64 ebene;
    QString wert;
};

// Each row is gone into once, so a tree that leads back into itself ends.
void SammleUnterkategorien(const QString& quelle, std::optional<std::size_t> mutter, QSet<QString>& gesehen,
                           std::vector<Unterkategorie>& gefunden)
{
    fw::RowSet kinder = DBSelKategorienMotherNummer(quelle);
    for (; !kinder.IsEOF(); kinder.MoveNext()) {
        if (!Erstmals(gesehen, kinder.Text(Spalte("ID"))))
            continue;
        gefunden.push_back({mutter, kinder.Integer(Spalte("Ebene")), kinder.Text(Spalte("Wert"))});
        SammleUnterkategorien(kinder.Text(Spalte("Nummer")), gefunden.size() - 1, gesehen, gefunden);
    }
}

// Deletes the one category row and logs its deletion, unless another
// installation deleted it meanwhile (and logged it).
void LoescheKategorieZeile(const QString& id)
{
    if (DBDelKategorien(id) > 0)
        Hilfsroutinen::SetzeGeloescht(QStringLiteral("Kategorien"), id);
}

// Deletes everything below the category, deepest first, each with its row in
// the deletion log. Each row is gone into once, so a tree that leads back
// into itself ends too.
void LoescheUnterkategorien(const QString& nummer, QSet<QString>& geloescht)
{
    fw::RowSet kinder = DBSelKategorienMotherNummer(nummer);
    for (; !kinder.IsEOF(); kinder.MoveNext()) {
        const QString id = kinder.Text(Spalte("ID"));
        if (!Erstmals(geloescht, id))
            continue;
        LoescheUnterkategorien(kinder.Text(Spalte("Nummer")), geloescht);
        LoescheKategorieZeile(id);
    }
}

} // namespace

qsizetype DBZaehleUnterkategorien(const QString& quelle)
{
    std::vector<Unterkategorie> gefunden;
    QSet<QString> gesehen;
    SammleUnterkategorien(quelle, std::nullopt, gesehen, gefunden);
    return qsizetype(gefunden.size());
}

void DBKopiereUnterkategorien(const QString& quelle, const QString& mutter)
{
    std::vector<Unterkategorie> gefunden;
    QSet<QString> gesehen;
    SammleUnterkategorien(quelle, std::nullopt, gesehen, gefunden);
    // Key and ID of each copy in depth-first order, taken in one step: a
    // server database would otherwise reload and store its counter twice for
    // every row.
    const QStringList ids = Hilfsroutinen::GetUniqueIDs(2 * qsizetype(gefunden.size()));
    for (std::size_t i = 0; i < gefunden.size(); ++i) {
        const Unterkategorie& u = gefunden[i];
        NeueKategorie k;
        k.nummer = ids[qsizetype(2 * i)];
        k.id = ids[qsizetype(2 * i + 1)];
        k.motherNummer = u.mutter ? ids[qsizetype(2 * *u.mutter)] : mutter;
        k.ebene = u.ebene;
        k.wert = u.wert;
        k.geaendert = Hilfsroutinen::GetDatumHeute();
        k.eingearbeitet = Hilfsroutinen::GetDatumUngueltig();
        DBInsKategorie(k);
    }
}

bool DBUpdKategorieWert(const QString& nummer, const QString& wert)
{
    fw::RowSet rs = DBSelKategorienNummer(nummer);
    if (rs.IsEOF())
        return false;
    rs.Edit();
    rs.SetValue(Spalte("Wert"), wert);
    rs.SetValue(Spalte("Geaendert"), Hilfsroutinen::GetDatumHeute());
    return rs.UpdateExisting();
}

bool DBLoescheKategorie(const QString& nummer)
{
    // Deleting by a key that no row or several rows carry would leave rows
    // behind or log the deletion of nothing.
    fw::RowSet rs = DBSelKategorienNummer(nummer);
    const QString id = rs.RecordCount() == 1 ? rs.Text(Spalte("ID")) : QString();
    if (id.isEmpty())
        return false;
    Einheit(
        [&] {
            // All of them locked first, in the order of the locks: the
            // deletion goes deepest first, and a category inserted below one
            // of them meanwhile goes with them.
            DBSperreKategorieBaum(nummer);
            QSet<QString> geloescht{id};
            LoescheUnterkategorien(nummer, geloescht);
            LoescheKategorieZeile(id);
        },
        // The deletion log's IDs are taken before the transaction, for the
        // rows as they stand now: the lock on the IDs is not held while the
        // rows are deleted.
        [&] { return 1 + DBZaehleUnterkategorien(nummer); });
    return true;
}

QString DBEinfuegeKategorie(const QString& mutter, qint64 ebene, const QString& wert, const QString& vorlage,
                            QString* vielleicht)
{
    QString neu;
    try {
        Einheit(
            [&] {
                neu.clear();
                if (!DBHaeltKategorie(mutter))
                    return;
                NeueKategorie k;
                k.nummer = Hilfsroutinen::GetUniqueID();
                if (!vorlage.isEmpty())
                    DBKopiereUnterkategorien(vorlage, k.nummer);
                k.id = Hilfsroutinen::GetUniqueID();
                k.motherNummer = mutter;
                k.ebene = ebene;
                k.wert = wert;
                k.geaendert = Hilfsroutinen::GetDatumHeute();
                k.eingearbeitet = Hilfsroutinen::GetDatumUngueltig();
                DBInsKategorie(k);
                neu = k.id;
            },
            // The new row's key and ID and two for every copied row.
            [&] { return 2 + (vorlage.isEmpty() ? 0 : 2 * DBZaehleUnterkategorien(vorlage)); });
    } catch (const fw::DatabaseError& fehler) {
        if (vielleicht && fehler.CommitOutcomeUnknown())
            *vielleicht = neu;
        throw;
    }
    return neu;
}

// ---------------------------------------------------------------- creators

void DBInsErsteller(const NeuerErsteller& e)
{
    DBInsErsteller(Datenbank(), e);
}

void DBInsErsteller(fw::Connection& conn, const NeuerErsteller& e)
{
    fw::DatabaseRecord row;
    row.SetText(Spalte("ID"), e.id);
    row.SetText(Spalte("Name"), e.name);
    row.SetDateTime(Spalte("Geaendert"), e.geaendert);
    row.SetDateTime(Spalte("Eingearbeitet"), e.eingearbeitet);
    conn.InsertRecord(QStringLiteral("Ersteller"), row);
}

void DBSchreibeErsteller(const QString& id, const QString& name)
{
    fw::RowSet rs = DBSelErstellerID(id);
    if (rs.RecordCount() == 1) {
        if (rs.Text(Spalte("Name")).compare(name, Qt::CaseInsensitive) != 0) {
            rs.Edit();
            rs.SetValue(Spalte("Name"), name);
            rs.SetValue(Spalte("Geaendert"), Hilfsroutinen::GetDatumHeute());
            // Deleted by another installation meanwhile: it stays deleted.
            rs.UpdateExisting();
        }
        return;
    }
    DBInsErsteller({id, name, Hilfsroutinen::GetDatumHeute(), Hilfsroutinen::GetDatumUngueltig()});
}

bool DBLoescheErsteller(const QString& id)
{
    if (DBDelErsteller(id) == 0)
        return false;
    Hilfsroutinen::SetzeGeloescht(QStringLiteral("Ersteller"), id);
    return true;
}

bool DBSchreibeErstellerListe(const QStringList& loeschen, const QHash<QString, QString>& namen)
{
    // All rows are written in the order of the row locks; a deleted creator
    // that the list holds as well is written.
    QStringList ids = namen.keys();
    for (const QString& id : loeschen) {
        if (!namen.contains(id))
            ids << id;
    }
    const QStringList folge = Sperrfolge(ids);
    bool geschrieben = false;
    Einheit(
        [&] {
            // Another installation may have given an entry one of these
            // creators since Delete was pressed: then nothing is written.
            geschrieben = false;
            for (const QString& id : loeschen) {
                if (DBAvailProjekteErsteller(id))
                    return;
            }
            for (const QString& id : folge) {
                if (const auto name = namen.constFind(id); name != namen.constEnd())
                    DBSchreibeErsteller(id, *name);
                else
                    DBLoescheErsteller(id);
            }
            geschrieben = true;
        },
        [&] { return loeschen.size(); });
    return geschrieben;
}

// ---------------------------------------------------------------- deletion log

void DBInsGeloescht(const QString& id, const QDateTime& loeschDatum, const QString& loeschID,
                    const QString& loeschTabelle)
{
    fw::DatabaseRecord row;
    row.SetText(Spalte("ID"), id);
    row.SetDateTime(Spalte("LoeschDatum"), loeschDatum);
    row.SetText(Spalte("LoeschID"), loeschID);
    row.SetText(Spalte("LoeschTabelle"), loeschTabelle);
    Datenbank().InsertRecord(QStringLiteral("Geloescht"), row);
}

// ---------------------------------------------------------------- documents

void DBInsDoku(const NeuesDokument& d)
{
    fw::DatabaseRecord row;
    row.SetText(Spalte("ID"), d.id);
    row.SetText(Spalte("MotherID"), d.motherID);
    row.SetInteger(Spalte("Art"), d.art);
    row.SetText(Spalte("Titel"), d.titel);
    row.SetText(Spalte("URL"), d.url);
    row.SetText(Spalte("DateiPfadAbs"), d.dateiPfadAbs);
    row.SetText(Spalte("DateiPfadShell"), d.dateiPfadShell);
    row.SetText(Spalte("Textfeld"), d.textfeld);
    row.SetText(Spalte("TextStyled"), d.textStyled);
    Datenbank().InsertRecord(QStringLiteral("Dokumente"), row);
}

void DBSchreibeDoku(const NeuesDokument& d, bool geaendert)
{
    fw::RowSet rs = DBSelDokuID(d.id);
    if (rs.IsEOF()) {
        rs.Close();
        DBInsDoku(d);
        return;
    }
    if (!geaendert)
        return;
    rs.Edit();
    rs.SetValue(Spalte("Titel"), d.titel);
    rs.SetValue(Spalte("Textfeld"), d.textfeld);
    rs.SetValue(Spalte("TextStyled"), d.textStyled);
    rs.SetValue(Spalte("DateiPfadAbs"), d.dateiPfadAbs);
    rs.SetValue(Spalte("DateiPfadShell"), d.dateiPfadShell);
    // Deleted by another installation meanwhile (with its entry, as a rule):
    // it stays deleted.
    rs.UpdateExisting();
}

} // namespace DBInterface
