// The entry commands (insert, change, copy, delete), the status dates, and
// the list's mouse and keys that start them. Copy, delete and the status
// dates each run as one unit of work and are told as the server says how it
// ended (Rueckmeldung::Fuehre): work that is not stored is rolled back whole, the
// user hears why, and nothing is refreshed; work that may be stored (the
// answer to its COMMIT lost, the server not to be asked) is told so, and the
// list offers Update. Once the work is stored, a refresh that fails says so,
// and never that the command failed.

#include "main_list/Projekte.h"

#include "db/DBInterface.h"
#include "foundation/Debug.h"
#include "foundation/Resourcen.h"
#include "platform/text/Texts.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/CMRoutinen.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/Rueckmeldung.h"

namespace {

bool Rueckschritt(const QString& taste)
{
    return taste == QString(QChar(8)) || taste == QString(QChar(127));
}

} // namespace

void Projekte::VerbindeBefehle()
{
    connect(ui_.Einfuegen, &QPushButton::clicked, this, [this] { Einfuege(); });
    connect(ui_.Aendern, &QPushButton::clicked, this, [this] { Aendere(); });
    connect(ui_.Loeschen, &QPushButton::clicked, this, [this] { Loesche(); });
    connect(ui_.Kopieren, &QPushButton::clicked, this, [this] { Kopiere(); });
    connect(ui_.DatumSetzen, &fw::BevelButton::Action, this, [this] { DatumSetzen_Action(); });
    fw::ListBox* liste = ui_.Hauptliste;
    connect(liste, &fw::ListBox::DoubleClick, this, [this] { Hauptliste_DoubleClick(); });
    connect(liste, &fw::ListBox::Change, this, [this] { DimButtons(); });
    liste->CellClick = [this](int, int, int, int) { return Hauptliste_CellClick(); };
    liste->KeyDown = [this](const QString& taste, Qt::KeyboardModifiers) { return Hauptliste_KeyDown(taste); };
    liste->MouseDown = [this](int, int) { return Hauptliste_MouseDown(); };
}

// ---- insert and change: the entry editor does the work

void Projekte::Einfuege()
{
    ui_.Einfuegen->setEnabled(false);
    ui_.Aendern->setEnabled(false);
    if (Hooks().EditorEinfuegen)
        Hooks().EditorEinfuegen({Kategorie(1)->ListIndex(), Kategorie(2)->ListIndex(), Kategorie(3)->ListIndex(),
                                 Kategorie(4)->ListIndex(), Kategorie(5)->ListIndex(), ui_.Art->ListIndex(),
                                 ui_.Ersteller->ListIndex()});
    if (const int zeile = ui_.Hauptliste->ListIndex(); zeile >= 0)
        ui_.Hauptliste->SetSelected(zeile, false);
}

void Projekte::Aendere()
{
    ui_.Einfuegen->setEnabled(false);
    ui_.Aendern->setEnabled(false);
    const int zeile = ui_.Hauptliste->ListIndex();
    if (Hooks().EditorAendern)
        Hooks().EditorAendern(GetID(zeile), zeile);
    ui_.Hauptliste->SetSelected(zeile, false);
}

// ---- copy, delete, status dates

// A new entry with the values of the selected one, a new ID, the change date
// now and no synchronisation date, and copies of its documents. A copy that
// may be stored is kept in mind: the user, told so, copies again once the
// server is back, and a copy the server had after all is the copy then, so
// that the entry is not copied twice.
void Projekte::Kopiere()
{
    Debug::SchreibeDebug(QStringLiteral("Projekt kopieren"));
    const QString id = GetID(ui_.Hauptliste->ListIndex());
    QString neu;
    QString vielleicht;
    const Festschreibung::Stand stand = Rueckmeldung::Fuehre(
        [&] {
            neu = vielleichtKopiert_.Gefunden(id, DBInterface::DBAvailProjekteID);
            if (neu.isEmpty())
                neu = DBInterface::DBKopiereProjekt(id, &vielleicht);
        },
        ResNichtKopiert(), ResVielleichtKopiert(),
        [&] {
            if (neu.isEmpty())
                return;
            Debug::SchreibeDebug(QStringLiteral("Projekt kopieren beenden"));
            Debug::SchreibeDebug(QStringLiteral("Aktualisiere Projekte kopieren"));
            Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
        });
    vielleichtKopiert_.Merke(stand, id, vielleicht);
    NachBefehl(stand);
}

// The IDs of the selected rows.
QStringList Projekte::GewaehlteIDs() const
{
    const fw::ListBox* liste = ui_.Hauptliste;
    QStringList ids;
    for (int zeile = liste->ListCount() - 1; zeile >= 0; --zeile) {
        if (liste->Selected(zeile))
            ids << GetID(zeile);
    }
    return ids;
}

// The question comes before the transaction: nothing that the event loop
// serves meanwhile can join or end it. The windows are refreshed only once
// the deletions are committed. Other installations may delete or change
// some of the same entries at the same time, from a list sorted otherwise:
// the database layer goes through them in the order of the row locks.
// Deleting again after "may be stored" deletes what is left and logs
// nothing twice.
void Projekte::Loesche()
{
    if (!DialogHilfsroutinen::HazardLoeschen())
        return;
    // In the order of the row locks before the unit of work begins.
    const DBInterface::Sperrliste ids = DBInterface::SperrlisteAus(GewaehlteIDs());
    NachBefehl(Rueckmeldung::Fuehre([&] { DBInterface::DBLoescheProjekte(ids); }, ResNichtGeloescht(),
                                    ResVielleichtGeloescht(),
                                    [] { Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege); }));
}

// Brings the selected entries to the stage (StatusDaten::ZurStufe), all in
// one unit of work; entries deleted meanwhile by another installation are
// passed over. Setting the same stage again after "may be stored" sets what
// is not set yet.
void Projekte::SetzeDatum(int stufe)
{
    const DBInterface::Sperrliste ids = DBInterface::SperrlisteAus(GewaehlteIDs());
    NachBefehl(Rueckmeldung::Fuehre([&] { DBInterface::DBSetzeStatus(ids, stufe); }, ResStatusNichtGesetzt(),
                                    ResStatusVielleichtGesetzt(), [this] { ErstelleListe(); }));
}

// Work of a command that may be stored leaves the list offering Update, to
// be pressed once the server is back.
void Projekte::NachBefehl(Festschreibung::Stand stand)
{
    if (stand == Festschreibung::Stand::Unbekannt)
        NichtAktuell();
}

void Projekte::DatumSetzen_Open()
{
    fw::BevelButton* knopf = ui_.DatumSetzen;
    DialogHilfsroutinen::SetzeBevelDarkButton(knopf);
    knopf->DeleteAllRows();
    for (const QString& zeile : {ResErstellt(), Resourcen::ResImplementiert(), Resourcen::ResDokumentiert(),
                                 Resourcen::ResGetestet(), Resourcen::ResFreigegeben()})
        knopf->AddRow(zeile);
    knopf->SetMenuValue(-1);
}

void Projekte::DatumSetzen_Action()
{
    SetzeDatum(ui_.DatumSetzen->MenuValue());
    ui_.DatumSetzen->SetMenuValue(-1);
}

// ---- the list's mouse and keys; a disabled Insert button means the entry
// editor is open, and the selection stays as it is meanwhile

void Projekte::Hauptliste_DoubleClick()
{
    if (ui_.Aendern->isEnabled())
        Aendere();
}

bool Projekte::Hauptliste_CellClick()
{
    return !ui_.Einfuegen->isEnabled();
}

bool Projekte::Hauptliste_KeyDown(const QString& taste)
{
    const bool pfeil = taste.size() == 1 && taste.at(0).unicode() >= 29 && taste.at(0).unicode() <= 31;
    if (!ui_.Einfuegen->isEnabled() && pfeil)
        return true;
    return DialogHilfsroutinen::ListSprung(taste, ui_.Hauptliste);
}

bool Projekte::Hauptliste_MouseDown()
{
    if (!ui_.Hauptliste->isEnabled())
        return false;
    switch (CMRoutinen::CMListe(ui_.Einfuegen->isEnabled(), ui_.Aendern->isEnabled(), ui_.Loeschen->isEnabled(),
                                ui_.Kopieren->isEnabled())) {
    case CMRoutinen::TagEinfuegen:
        Einfuege();
        break;
    case CMRoutinen::TagAendern:
        Aendere();
        break;
    case CMRoutinen::TagLoeschen:
        Loesche();
        break;
    case CMRoutinen::TagKopierenListe:
        Kopiere();
        break;
    default:
        break;
    }
    return false;
}

// Backspace, and the Delete key that stands for it here, delete the selected
// entries after the question. The filter field keeps both keys for itself.
bool Projekte::Event_KeyDown(const QString& taste)
{
    if (Rueckschritt(taste) && ui_.Hauptliste->ListIndex() >= 0) {
        Loesche();
        return true;
    }
    return false;
}

ZOLVO_CLASS_TEXT(Projekte, ResNichtKopiert, "The project could not be copied.")
ZOLVO_CLASS_TEXT(Projekte, ResVielleichtKopiert,
                 "The copy may be stored.\r\rThe connection to the server broke while the copy was being saved, and "
                 "the server could not be asked afterwards whether it had stored it. Once the server can be reached, "
                 "click Update to see whether the copy is there. Copying the project again makes a copy only where "
                 "this one is not stored.")
ZOLVO_CLASS_TEXT(Projekte, ResNichtGeloescht, "The projects could not be deleted.")
ZOLVO_CLASS_TEXT(Projekte, ResVielleichtGeloescht,
                 "The projects may be deleted.\r\rThe connection to the server broke while the deletion was being "
                 "saved, and the server could not be asked afterwards whether it had stored it. Once the server can be "
                 "reached, click Update to see which projects are left, or delete them again.")
ZOLVO_CLASS_TEXT(Projekte, ResStatusNichtGesetzt, "The status could not be set.")
ZOLVO_CLASS_TEXT(Projekte, ResStatusVielleichtGesetzt,
                 "The status may be set.\r\rThe connection to the server broke while the status was being saved, "
                 "and the server could not be asked afterwards whether it had stored it. Once the server can be "
                 "reached, click Update to see it, or set it again.")
