#include "db/DBSchema.h"

#include "db/DBAktualisieren.h"
#include "db/DBVorgabe.h"
#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/files/InstanceLock.h"
#include "platform/files/SystemCause.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DBSchema {

const QList<Tabelle>& Tabellen()
{
    static const QList<Tabelle> tabellen = {
        {QStringLiteral("Kategorien"),
         QStringLiteral("Create Table Kategorien (ID VarChar, Nummer VarChar, MotherNummer VarChar, Ebene SmallInt, "
                        "Eingearbeitet Date, Geaendert Date, Wert VarChar"),
         QStringLiteral("ID"),
         {QStringLiteral("Create Index KategorienEMW on Kategorien (Ebene, MotherNummer, Wert)"),
          QStringLiteral("Create Index KategorienEW on Kategorien (Ebene, Wert)"),
          QStringLiteral("Create Index KategorienNI on Kategorien (Nummer, ID)"),
          QStringLiteral("Create Index KategorienM on Kategorien (MotherNummer)"),
          QStringLiteral("Create Index KategorienMW on Kategorien (MotherNummer, Wert)"),
          QStringLiteral("Create Index KategorienG on Kategorien (Geaendert)"),
          QStringLiteral("Create Index KategorienE on Kategorien (Eingearbeitet)")}},
        {QStringLiteral("Dokumente"),
         // Two blanks before DateiPfadAbs: existing databases carry this text.
         QStringLiteral(
             "Create Table Dokumente (ID VarChar, Art Integer, MotherID VarChar, Titel VarChar, URL VarChar,  "
             "DateiPfadAbs VarChar, DateiPfadShell VarChar, Textfeld VarChar, TextStyled VarChar"),
         QStringLiteral("ID"),
         {QStringLiteral("Create Index DokumenteID on Dokumente (ID)"),
          QStringLiteral("Create Index DokumenteI on Dokumente (ID)"),
          QStringLiteral("Create Index DokumenteMD on Dokumente (MotherID, ID)"),
          QStringLiteral("Create Index DokumenteM on Dokumente (MotherID)")}},
        {QStringLiteral("Eingearbeitet"),
         QStringLiteral("Create Table Eingearbeitet (ID VarChar, Datei VarChar, Datum Date"),
         QStringLiteral("ID"),
         {QStringLiteral("Create Index EingearbeitetID on Eingearbeitet (ID)"),
          QStringLiteral("Create Index EingearbeitetDi on Eingearbeitet (Datei)"),
          QStringLiteral("Create Index EingearbeitetDm on Eingearbeitet (Datum)")}},
        {QStringLiteral("Ersteller"),
         QStringLiteral("Create Table Ersteller (ID VarChar, Eingearbeitet Date, Geaendert Date, Name VarChar"),
         QStringLiteral("ID"),
         {QStringLiteral("Create Index ErstellerID on Ersteller (ID)"),
          QStringLiteral("Create Index ErstellerN on Ersteller (Name)"),
          QStringLiteral("Create Index ErstellerG on Ersteller (Geaendert)"),
          QStringLiteral("Create Index ErstellerE on Ersteller (Eingearbeitet)")}},
        {QStringLiteral("Geloescht"),
         QStringLiteral(
             "Create Table Geloescht (ID VarChar, LoeschDatum Date, LoeschID VarChar, LoeschTabelle VarChar"),
         QStringLiteral("ID"),
         {QStringLiteral("Create Index GeloeschtID on Geloescht (ID)"),
          QStringLiteral("Create Index GeloeschtD on Geloescht (LoeschDatum)")}},
        {QStringLiteral("Projekte"),
         QStringLiteral(
             "Create Table Projekte (ID VarChar, Art SmallInt, Eingearbeitet Date, Ersteller VarChar, "
             "Erstellt Date, Implementiert Date, Dokumentiert Date, Freigegeben Date, Geaendert Date, "
             "Getestet Date, Kategorie1 VarChar, Kategorie2 VarChar, Kategorie3 VarChar, Kategorie4 VarChar, "
             "Kategorie5 VarChar, Textfeld VarChar, TextStyled VarChar, Titel VarChar"),
         QStringLiteral("ID"),
         {QStringLiteral("Create Index ProjekteI on Projekte (ID)"),
          QStringLiteral("Create Index ProjekteKKKKK on Projekte (Kategorie1, Kategorie2, Kategorie3, Kategorie4, "
                         "Kategorie5)"),
          QStringLiteral("Create Index ProjekteG on Projekte (Geaendert)"),
          QStringLiteral("Create Index ProjekteE on Projekte (Eingearbeitet)")}},
        {QStringLiteral("Voreinstellung"),
         QStringLiteral("Create Table Voreinstellung (Feld VarChar, Nummer Integer, Wert VarChar"),
         QStringLiteral("Feld, Nummer"),
         {QStringLiteral("Create Index VoreinstellungFN on Voreinstellung (Feld, Nummer)")}},
    };
    return tabellen;
}

const Tabelle& TabelleNamens(const QString& name)
{
    for (const Tabelle& t : Tabellen()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    }
    throw fw::DatabaseError(-1, QStringLiteral("Unknown table: %1").arg(name));
}

QString CreateTable(const Tabelle& tabelle, qint64 typ)
{
    return tabelle.kopf + AddSQLitePrimary(typ, tabelle.schluessel) + QStringLiteral(")");
}

QString AddSQLitePrimary(qint64 typ, const QString& schluesselSpalten)
{
    if (typ == TypServer)
        return QString();
    return QStringLiteral(", PRIMARY KEY (") + schluesselSpalten + QStringLiteral(")");
}

void AddPostgreSQLPrimary(fw::Connection& conn, qint64 typ, const QString& tabelle)
{
    if (typ != TypServer)
        return;
    // The table names come from the fixed schema above, never from outside.
    conn.SQLExecute(QStringLiteral("ALTER TABLE ") + tabelle + QStringLiteral(" ADD CONSTRAINT ") + tabelle +
                    QStringLiteral("_pKey PRIMARY KEY(id)"));
}

ZOLVO_TEXT(app, ResAnlegeFehler, "Imposible to create database.")

bool DBAnlegen(fw::Connection& conn, qint64 typ)
{
    try {
        for (const Tabelle& t : Tabellen()) {
            conn.SQLExecute(CreateTable(t, typ));
            if (t.schluessel == QLatin1String("ID")) {
                AddPostgreSQLPrimary(conn, typ, t.name);
            } else if (typ == TypServer) {
                conn.SQLExecute(QStringLiteral(
                    "ALTER TABLE Voreinstellung ADD CONSTRAINT Voreinstellung_pKey PRIMARY KEY(Feld, Nummer)"));
            }
            for (const QString& index : t.indizes)
                conn.SQLExecute(index);
        }

        DBVorgabe::VorgabeInit(conn);
        // Absent while the settings object itself is being created at start-up.
        if (GlobaleDaten::VorEin)
            GlobaleDaten::VorEin->Speichern();
        DBAktualisieren::SetDBSchema(conn);
    } catch (const fw::DatabaseError& fehler) {
        // A refused statement ends the creation: what was made so far stays
        // on a server and is thrown away with the new file of a local one.
        Debug::DBErrorDebug(fehler);
        fw::Seam().MessageBox(fw::WithCause(ResAnlegeFehler(), Debug::Ursache(fehler).trimmed()));
        return false;
    }
    return true;
}

namespace {

// A new file that cannot be built or put in place says why, as the exports
// do: the old file or the folder is protected (or gone), with the system's
// words for the cause.
void NichtGeschrieben(const QFileInfo& ziel, int fehler)
{
    const QString meldung = ziel.exists() ? Resourcen::ResSchreibschutztDatei() : Resourcen::ResSchreibschutztOrdner();
    fw::Seam().MessageBox(Resourcen::SchreibFehler(meldung, fehler, true));
}

} // namespace

bool DBAnlegen(const QString& datei, qint64 typ, const Fuellung& fuellen, std::shared_ptr<fw::InstanceLock>* behalten)
{
    if (datei.isEmpty())
        throw fw::DatabaseError(-1, QStringLiteral("No database file given"));
    const QFileInfo ziel(datei);
    // A file another instance has open is not replaced under it.
    const std::shared_ptr<fw::InstanceLock> sperre = DBAktualisieren::SperreDatei(ziel.absoluteFilePath());
    if (!sperre)
        return false;

    // The new database is built beside the target and takes the target's
    // place only when it is complete, filled included: a failure on the way
    // leaves an existing file as it was, and the file being built goes with
    // the writer however the run is left.
    fw::WholeFileWriter neu(ziel.absoluteFilePath());
    // A new file gets the rights SQLite gives the files it creates.
    neu.SetNewFileRights(0644);
    neu.SetDatabase();
    if (!neu.Open()) {
        NichtGeschrieben(ziel, neu.Result().error);
        return false;
    }

    bool ok = false;
    {
        fw::SQLiteConnection conn(neu.TempPath());
        if (conn.Connect()) {
            ok = DBAnlegen(conn, typ);
            // A fill that was started and did not end has said why; a
            // declined one leaves the new database as it was built.
            if (ok && fuellen)
                ok = fuellen(conn) != Fuellergebnis::Gescheitert;
            conn.Close();
        } else {
            fw::Seam().MessageBox(fw::WithCause(ResAnlegeFehler(), conn.ErrorMessage()));
        }
    }
    if (!ok)
        return false;

    const fw::FileWritten fertig = neu.Commit();
    if (!fertig) {
        NichtGeschrieben(ziel, fertig.error);
        return false;
    }
    GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(ziel.absoluteFilePath());
    if (behalten)
        *behalten = sperre;
    return true;
}

bool DBAnlegen(qint64 typ, const Fuellung& fuellen)
{
    const QString datei = FileTypes::SichernDialog(QStringLiteral("Datenbank"), Resourcen::ResDBName());
    if (datei.isEmpty())
        return false;
    std::shared_ptr<fw::InstanceLock> sperre;
    if (!DBAnlegen(datei, typ, fuellen, &sperre))
        return false;
    auto conn = std::make_unique<fw::SQLiteConnection>(GlobaleDaten::DatenbankPfad);
    if (!conn->Connect())
        return false;
    GlobaleDaten::Datenbank = std::move(conn);
    GlobaleDaten::DateiSperre = std::move(sperre);
    return true;
}

} // namespace DBSchema
