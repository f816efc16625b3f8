// Saving the entry with its documents, and the date cascade that runs first.

#include "editor/ProjektBearbeiten.h"

#include "db/DBInterface.h"
#include "db/Festschreibung.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StatusDaten.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/files/SystemCause.h"
#include "platform/files/WholeFile.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/Rueckmeldung.h"

#include <QDir>

#include <cerrno>
#include <optional>

namespace {

fw::Connection& Db()
{
    return *GlobaleDaten::Datenbank;
}

// A status date field's text as the stored date: midnight of its day, the
// no-date value for an empty field, no value for text that is no date.
QString Datum(const QLineEdit* feld)
{
    return fw::Connection::DateTimeText(StringUtils::Text2Date(feld->text()));
}

} // namespace

void ProjektBearbeiten::OK_Action()
{
    if (eintrag_ == Eintrag::VielleichtGespeichert) {
        // An earlier save of this new entry may have been stored (the server
        // could not be asked then). Found stored now, it is saved as a
        // change: inserting it again would fail on its own key.
        std::optional<bool> da;
        Gesichert([&] {
            da = DBInterface::DBAvailProjekteID(projektID_);
            return true;
        });
        if (!da)
            return;
        eintrag_ = *da ? Eintrag::Gespeichert : Eintrag::Neu;
    }
    if (eintrag_ == Eintrag::Neu) {
        Gesichert([this] {
            DBEinfuegen();
            return true;
        });
        return;
    }
    // The entry being gone, the typed values stay for the user to keep.
    if (Gesichert([this] { return DBAenderung() != Sicherung::Nicht; }))
        close();
}

// Whatever the database refused (a full disk, a lost connection, a failed
// commit), the save's transaction has rolled back as the error left it:
// nothing of the entry or its documents is stored, unless the server could
// not be asked about a commit it may have done. The user learns which, and
// why, and the window keeps what was typed. The save refreshes as after
// stored work itself (DBEinfuegen, DBAenderung).
bool ProjektBearbeiten::Gesichert(const std::function<bool()>& speichern)
{
    bool gesichert = false;
    return Rueckmeldung::Fuehre([&] { gesichert = speichern(); }, ResNichtGespeichert(), ResVielleichtGespeichert()) ==
               Festschreibung::Stand::Gespeichert &&
           gesichert;
}

bool ProjektBearbeiten::Festschreiben(const std::function<bool()>& schreibe)
{
    bool geschrieben = false;
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(Db(), [&] { geschrieben = schreibe(); });
    if (ausgang.stand != Festschreibung::Stand::Gespeichert) {
        if (ausgang.stand == Festschreibung::Stand::Unbekannt && eintrag_ == Eintrag::Neu)
            eintrag_ = Eintrag::VielleichtGespeichert;
        throw *ausgang.fehler;
    }
    // Stored: from now on the entry is changed, whatever runs next (a
    // message, the refresh, the close) and however it ends; saving it again
    // would fail on its own key.
    if (geschrieben)
        eintrag_ = Eintrag::Gespeichert;
    if (geschrieben && ausgang.fehler)
        fw::Seam().MessageBox(fw::WithCause(ResGespeichert(), fw::LostConnectionCause(*ausgang.fehler)));
    return geschrieben;
}

void ProjektBearbeiten::DBEinfuegen()
{
    // The values, the plain and the styled text above all, are made before
    // the save's transaction begins: a long text takes its time to turn
    // into both, and the server would count that time as the transaction
    // left idle.
    Kaskade(StatusDaten::Anzahl - 1);
    const DBInterface::NeuesProjekt werte = Werte();
    Festschreiben([&] {
        DBInterface::DBInsProjekt(werte);
        ui_.Dokumente->SchreibeListe();
        Debug::SchreibeDebug(QStringLiteral("Insert Projekte bearbeiten"));
        return true;
    });
    Debug::SchreibeDebug(QStringLiteral("Aktualisiere Projekte bearbeiten"));
    Aktualisierung::MeldeGespeichert(Aktualisierung::Anlass::Eintraege);
    close();
}

ProjektBearbeiten::Sicherung ProjektBearbeiten::DBAenderung()
{
    // The values before the transaction, as for a new entry.
    Kaskade(StatusDaten::Anzahl - 1);
    const DBInterface::NeuesProjekt werte = Werte();
    const bool geschrieben = Festschreiben([&] {
        if (!DBInterface::DBUpdProjekt(werte))
            return false;
        ui_.Dokumente->SchreibeListe();
        Debug::SchreibeDebug(QStringLiteral("Modify Projekte bearbeiten"));
        return true;
    });
    Debug::SchreibeDebug(QStringLiteral("Aktualisiere Projekte bearbeiten"));
    if (!geschrieben) {
        // Nothing is stored: the refresh's error is the save's.
        Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
        fw::Seam().MessageBox(ResProjektGeloescht());
        return Sicherung::Nicht;
    }
    return Aktualisierung::MeldeGespeichert(Aktualisierung::Anlass::Eintraege) ? Sicherung::Gespeichert
                                                                               : Sicherung::Gesagt;
}

QString ProjektBearbeiten::BewahreGetipptes()
{
    return Bewahre(Getipptes());
}

std::optional<QByteArray> ProjektBearbeiten::Getipptes()
{
    const ProjektBearbeiten* e = IfOpen();
    if (!e || e->bewahrt_ || (!e->ui_.Titel->isModified() && !e->ui_.TextFeld->document()->isModified()))
        return std::nullopt;
    return (e->ui_.Titel->text() + QStringLiteral("\n\n") + e->ui_.TextFeld->toPlainText()).toUtf8();
}

QString ProjektBearbeiten::Bewahre(const std::optional<QByteArray>& getippt)
{
    if (!getippt)
        return QString();
    // Once is enough: the quit that follows an error that ended the program
    // would keep it again.
    if (ProjektBearbeiten* e = IfOpen()) {
        if (e->bewahrt_)
            return QString();
        e->bewahrt_ = true;
    }
    const QByteArray& inhalt = *getippt;
    int fehler = 0;
    if (!GlobaleDaten::PrefOrdner.isEmpty()) {
        // The name holds no text of the entry: only the program's own words
        // and the time decide where the file goes. Another file of that name
        // (from another program of the user's in the same second) is never
        // replaced: the name takes a number.
        const QString zeit = Hilfsroutinen::GetDatumHeute().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
        for (int nummer = 1; nummer <= 100; ++nummer) {
            const QString pfad =
                QDir(GlobaleDaten::PrefOrdner)
                    .filePath(StringUtils::ErsetzeText(
                        ResBewahrtDatei(), nummer == 1 ? zeit : QStringLiteral("%1 (%2)").arg(zeit).arg(nummer)));
            // What was typed is the user's alone, as the preference file is.
            fw::WholeFileWriter datei(pfad, fw::FileAccess::OwnerOnly);
            datei.SetNewOnly();
            if (datei.Open())
                datei.write(inhalt);
            const fw::FileWritten geschrieben = datei.Commit();
            if (geschrieben)
                return ResBewahrt().replace(QStringLiteral("^1"), pfad);
            fehler = geschrieben.error;
            if (fehler != EEXIST)
                break;
        }
    }
    return fw::WithCause(ResNichtBewahrt(), fehler != 0 ? fw::SystemWords(fehler) : QString());
}

// The entry as the controls hold it. A change leaves the stored ID, created
// date and Eingearbeitet as they are.
DBInterface::NeuesProjekt ProjektBearbeiten::Werte() const
{
    DBInterface::NeuesProjekt p;
    p.id = projektID_;
    for (int ebene = 1; ebene <= 5; ++ebene)
        p.kategorien[std::size_t(ebene - 1)] = ui_.Kategorie[std::size_t(ebene)]->SelectedTag();
    p.art = ui_.Art->ListIndex() + 1;
    p.ersteller = ui_.Ersteller->SelectedTag();
    p.daten = {fw::Connection::DateTimeText(erstellt_.isValid() ? ZeitUtils::TagesAnfang(erstellt_)
                                                                : Hilfsroutinen::GetDatumUngueltig()),
               Datum(ui_.Implementiert), Datum(ui_.Dokumentiert), Datum(ui_.Getestet), Datum(ui_.Freigegeben)};
    p.titel = ui_.Titel->text();
    p.textfeld = ui_.TextFeld->Text();
    p.textStyled = StringUtils::KorrLinuxFromRTF(ui_.TextFeld->StyledText());
    p.geaendert = fw::Connection::DateTimeText(Hilfsroutinen::GetDatumHeute());
    p.eingearbeitet = fw::Connection::DateTimeText(Hilfsroutinen::GetDatumUngueltig());
    return p;
}

// The date cascade below a date field, as leaving it or picking its date
// runs it and as a save runs it below the released date: each empty field
// below it takes its cascaded text, from the latest to the earliest, with
// its own change handling.
void ProjektBearbeiten::Kaskade(int feld)
{
    std::array<QString, StatusDaten::Anzahl> texte;
    for (int i = 0; i < StatusDaten::Anzahl; ++i)
        texte[std::size_t(i)] = DatumFeld(i)->text();
    StatusDaten::Kaskade(texte, feld);
    for (int i = StatusDaten::Anzahl - 1; i >= 0; --i) {
        if (DatumFeld(i)->text() != texte[std::size_t(i)])
            DatumFeld(i)->setText(texte[std::size_t(i)]);
    }
}
