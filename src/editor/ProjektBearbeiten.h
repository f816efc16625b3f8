#pragma once

#include "documents/DokuControl.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/StyledTextArea.h"
#include "platform/database/Database.h"
#include "platform/text/Texts.h"
#include "platform/windows/Window.h"

#include <QColor>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <array>
#include <functional>
#include <optional>

class QKeyEvent;
class StilLeiste;
namespace DBInterface {
struct NeuesProjekt;
}

// The entry editor: one entry of table Projekte inserted or changed, with its
// five categories, type, creator, title, styled text, four status dates and
// documents. One instance, reached through ProjektBearbeiten::Instance(),
// which makes the window visible; callers hide it, prepare a mode and show
// it again:
//
//   ProjektBearbeiten& editor = ProjektBearbeiten::Instance();
//   editor.hide();
//   editor.SetzeAendern(id, zeile); // or SetzeEinfuegen(...)
//   editor.show();
//
// (Einfuegen and Aendern do these steps.) The mode stays until the window
// closes; closing by any way saves nothing and asks nothing, and stores the
// window's place under the mode's key ("ProjektEinfuegen", "ProjektAendern")
// and the type and creator rows last used.
//
// The behaviour is split by concern: ProjektBearbeiten.cpp holds the layout,
// the controls, opening, closing and the enabling; ProjektBearbeitenLaden.cpp
// preparing the two modes and loading an entry; ProjektBearbeitenKategorien.cpp
// the category and creator popups; ProjektBearbeitenSpeichern.cpp saving;
// ProjektBearbeitenDatum.cpp the four status date fields.
class ProjektBearbeiten : public fw::Window, public fw::ImplicitInstance<ProjektBearbeiten> {
    Q_OBJECT
public:
    // The members of the category popup set, Kategorie(1) to Kategorie(5);
    // the index is the category level.
    class KategoriePop : public fw::SetMember<fw::PopupMenu> {
    public:
        using SetMember::SetMember;
    };

    // The services of other parts of the program that the editor calls; each
    // part sets its own when it stands. Unset, the main list counts no rows.
    // A committed save raises the broadcast of changed entries
    // (Aktualisierung::Anlass::Eintraege).
    struct Dienste {
        // The main list's number of rows and the entry ID of one of its rows
        // (counted from 0): browsing reads the list by position.
        std::function<int()> ListAnzahl;
        std::function<QString(int zeile)> ListID;
        // The row that shows the entry of that ID (-1 when none does), looked
        // for first in the row vermutet: browsing steps from the shown entry's
        // row wherever a refill of the list put it.
        std::function<int(const QString& id, int vermutet)> ListZeile;
    };
    static Dienste& Hooks();

    // The main list's insert and change commands: make the editor (or take
    // the open one), hide it, prepare it and show it.
    static void Einfuegen(const std::array<int, 7>& filterZeilen);
    static void Aendern(const QString& id, int zeile);

    // ---- controls, in the order of the layout table
    QTabWidget* HauptPanel() const { return ui_.HauptPanel; }
    QLabel* FontMenuText() const { return ui_.FontMenuText; }
    fw::BevelButton* FontMenuPop() const { return ui_.FontMenuPop; }
    QLabel* SizeMenuText() const { return ui_.SizeMenuText; }
    fw::BevelButton* SizeMenuPop() const { return ui_.SizeMenuPop; }
    fw::BevelButton* BoldButton() const { return ui_.BoldButton; }
    fw::BevelButton* ItalicButton() const { return ui_.ItalicButton; }
    fw::BevelButton* UnderLineButton() const { return ui_.UnderLineButton; }
    QLabel* ColorButtonText() const { return ui_.ColorButtonText; }
    fw::Canvas* ColorButton() const { return ui_.ColorButton; }
    fw::StyledTextArea* TextFeld() const { return ui_.TextFeld; }
    DokuControl* Dokumente() const { return ui_.Dokumente; }
    QLabel* KategorieText() const { return ui_.KategorieText; }
    // The category popup of level 1 to 5; none for any other index.
    KategoriePop* Kategorie(int index) const;
    QLabel* ArtText() const { return ui_.ArtText; }
    fw::PopupMenu* Art() const { return ui_.Art; }
    QLabel* ErstellerText() const { return ui_.ErstellerText; }
    fw::PopupMenu* Ersteller() const { return ui_.Ersteller; }
    QLabel* ErstelltText() const { return ui_.ErstelltText; }
    QLabel* Erstellt() const { return ui_.Erstellt; }
    QLabel* TitelText() const { return ui_.TitelText; }
    QLineEdit* Titel() const { return ui_.Titel; }
    QLabel* ImplementiertText() const { return ui_.ImplementiertText; }
    QLineEdit* Implementiert() const { return ui_.Implementiert; }
    fw::BevelButton* ImplementiertKalender() const { return ui_.ImplementiertKalender; }
    QLabel* DokumentiertText() const { return ui_.DokumentiertText; }
    QLineEdit* Dokumentiert() const { return ui_.Dokumentiert; }
    fw::BevelButton* DokumentiertKalender() const { return ui_.DokumentiertKalender; }
    QLabel* GetestetText() const { return ui_.GetestetText; }
    QLineEdit* Getestet() const { return ui_.Getestet; }
    fw::BevelButton* GetestetKalender() const { return ui_.GetestetKalender; }
    QLabel* FreigegebenText() const { return ui_.FreigegebenText; }
    QLineEdit* Freigegeben() const { return ui_.Freigegeben; }
    fw::BevelButton* FreigegebenKalender() const { return ui_.FreigegebenKalender; }
    fw::BevelButton* RueckButton() const { return ui_.RueckButton; }
    fw::BevelButton* VorButton() const { return ui_.VorButton; }
    QPushButton* OK() const { return ui_.OK; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }

    // ---- the editor's state
    const QString& ProjektID() const { return projektID_; }
    // Whether OK saves a change: the entry is stored.
    bool IstAendern() const { return eintrag_ == Eintrag::Gespeichert; }
    bool ImplementiertOK() const { return implementiertOK_; }
    bool DokumentiertOK() const { return dokumentiertOK_; }
    bool GetestetOK() const { return getestetOK_; }
    bool FreigegebenOK() const { return freigegebenOK_; }
    qint64 SelectedRowIndex() const { return selectedRowIndex_; }
    qint64 LetztSelectedRowIndex() const { return letztSelectedRowIndex_; }
    // The colour the styling bar's swatch shows.
    QColor TextFarbe() const;
    // The created date the label shows (invalid for none), kept as a date so
    // that a save takes the day itself, not the label re-read in a date
    // format that may have changed meanwhile.
    QDate ErstelltDatum() const { return erstellt_; }

    // ---- what other windows call

    // Insert mode: the main list's selected rows of its five category
    // filters, its type filter and its creator filter (0: all entries).
    void SetzeEinfuegen(int kategorie1, int kategorie2, int kategorie3, int kategorie4, int kategorie5, int art,
                        int ersteller);
    // Change mode on the entry of that ID at that row of the main list.
    void SetzeAendern(const QString& id, qint64 zeile);
    // Shows the stored entry; nothing changes when there is none.
    void WerteEintragen(const QString& id);
    // After data changed elsewhere: the date fields are tested anew; nothing
    // is reloaded.
    void Aktualisiere();
    // OK by the four date flags, the fields' colours, then the arrows.
    void DimOK();
    // The entries before and after the shown one in the main list as it
    // stands after the save (where the list no longer shows it: the row
    // before the one it stood in, and that row, which now holds the entry
    // that followed), after saving the shown entry's changes (at once with
    // AutoSpeichern, else when the user agrees) and writing its documents;
    // nothing while the button is disabled or hidden. An entry that another
    // installation has deleted meanwhile is not left: the user is told so,
    // as by OK, and the editor keeps what was typed.
    void WechselZurueck();
    void WechselVor();
    // Whether the controls differ from the stored entry (letter case aside);
    // false when no entry is stored under the ID.
    bool IsGeaendert();
    // When the program has to end without a save (an error it cannot go on
    // after, a quit while the database is away): what the user typed into
    // the open editor's title and text, if either was changed, is kept in a
    // new text file in the preferences folder, once. The sentence for the
    // user: the file's path (ResBewahrt), or that the text could not be kept
    // and why (ResNichtBewahrt); empty when no editor is open, nothing was
    // typed or it was kept already.
    static QString BewahreGetipptes();
    // The same in two steps, for a close-down that may fail only after the
    // editor has closed: what was typed, taken while the editor is open
    // (none when nothing was typed or it was kept already), and keeping it.
    static std::optional<QByteArray> Getipptes();
    static QString Bewahre(const std::optional<QByteArray>& getippt);

    // ---- texts
    static ZOLVO_TEXT(ProjektBearbeiten, ResFenstertitel, "Insert Project");
    static ZOLVO_TEXT(ProjektBearbeiten, ResAendernTitel, "Change Project");
    static ZOLVO_TEXT(ProjektBearbeiten, ResDokumente, "Documents");
    static ZOLVO_TEXT(ProjektBearbeiten, ResArtValues, "Error\rFunction");
    static ZOLVO_TEXT(ProjektBearbeiten, ResErstellt, "Created:");
    static ZOLVO_TEXT(ProjektBearbeiten, ResTitel, "Title:");
    static ZOLVO_TEXT(ProjektBearbeiten, ResGeandertHazardText, "Save the modifications?");
    // The entry a change was to be saved to is gone (another installation
    // deleted it): nothing was written, the editor keeps what was typed.
    static ZOLVO_TEXT(ProjektBearbeiten, ResProjektGeloescht,
                      "This project has been deleted in the meantime, perhaps by another user.\r\r"
                      "Your changes could not be saved.");
    // The database refused the save; the cause follows the text.
    static ZOLVO_TEXT(ProjektBearbeiten, ResNichtGespeichert,
                      "The project could not be saved.\r\rYour changes are still in the window.");
    // The connection broke as the save was being completed and the server,
    // asked afterwards, had stored it; the connection's cause follows.
    static ZOLVO_TEXT(ProjektBearbeiten, ResGespeichert,
                      "The project is stored.\r\rThe connection to the server broke while the project was being "
                      "saved, but the server had stored it.");
    // The same, and the server could not be asked; the cause follows.
    static ZOLVO_TEXT(ProjektBearbeiten, ResVielleichtGespeichert,
                      "The project may be stored.\r\rThe connection to the server broke while the project was being "
                      "saved, and the server could not be asked afterwards whether it had stored it. Your changes "
                      "are still in the window: once the server can be reached, look in the main list whether the "
                      "project is there before you save it again.");
    // A step stored the entry, and the entry it was to go on to could not
    // be loaded afterwards; the cause follows.
    static ZOLVO_TEXT(ProjektBearbeiten, ResGespeichertNichtWeiter,
                      "The project is stored.\r\rThe project to go on to could not be loaded afterwards, so the "
                      "window still shows the stored one.");
    // The file BewahreGetipptes writes; ^1 the date and time.
    static ZOLVO_TEXT(ProjektBearbeiten, ResBewahrtDatei, "Unsaved project ^1.txt");
    // Told when the program ends with the typed text kept; ^1 the file.
    static ZOLVO_TEXT(ProjektBearbeiten, ResBewahrt,
                      "The project being edited could not be saved. Its title and text are kept in the file\r^1");
    // Told when the file could not be written; the system's cause follows.
    static ZOLVO_TEXT(ProjektBearbeiten, ResNichtBewahrt,
                      "The project being edited could not be saved, and its title and text could not be kept in a "
                      "file either.");

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class fw::ImplicitInstance<ProjektBearbeiten>;
    ProjektBearbeiten();

    void SetzeTexte();
    void Verbinde();
    void ControlsOeffnen();

    // ---- the window's events
    void Event_Open() override;
    void Event_Close() override;
    bool Event_KeyDown(const QString& taste);
    void _AblageSchliessen_Action();
    void Abbrechen_Action();

    // ---- enabling and the date check (ProjektBearbeiten.cpp)
    void DatumTesten(QLineEdit* feld, bool& ok);
    void DatenTesten();
    void DimVorZurueck();
    int ListAnzahl() const;

    // ---- saving (ProjektBearbeitenSpeichern.cpp)
    void OK_Action();
    // Runs a save; its result, or false when the database refused a
    // statement or the commit: the message with the cause is shown (that
    // the entry may be stored when the outcome of its commit stayed
    // unknown), the transaction is rolled back and the window keeps what
    // was typed. Told as every window's save is (Rueckmeldung::Fuehre).
    bool Gesichert(const std::function<bool()>& speichern);
    // Writes what schreibe writes as one unit of work
    // (Festschreibung::Arbeitseinheit); its result (whether it wrote the
    // entry). When the answer to the COMMIT never came and the server, asked
    // afterwards, has the work, the user hears that it is stored and the
    // save goes on as after a commit heard; otherwise the error goes on to
    // Gesichert, and a new entry whose commit has an unknown outcome may be
    // stored from now on. An entry written and stored is stored from the
    // moment the unit of work says so, before anything else runs: a later
    // OK changes it.
    bool Festschreiben(const std::function<bool()>& schreibe);
    void DBEinfuegen();
    // What a save of the shown entry before a step (or by OK) left behind.
    enum class Sicherung {
        Nicht,       // nothing stored (refused, or the entry is gone); the user has heard why
        Ohne,        // nothing to store, or the user dropped the edits
        Gespeichert, // the entry is stored, its documents with it
        Gesagt,      // the same, and the user has heard so (the refresh after it failed)
    };
    // Nicht when the entry is no longer stored: nothing was written.
    Sicherung DBAenderung();
    DBInterface::NeuesProjekt Werte() const;
    // The date cascade below the date field (StatusDaten::Kaskade).
    void Kaskade(int feld);

    // ---- the status date fields (ProjektBearbeitenDatum.cpp), counted 0
    // (Implementiert) to 3 (Freigegeben); each field's handlers are one set.
    QLineEdit* DatumFeld(int feld) const;
    bool& DatumOK(int feld);
    void VerbindeDaten();
    void Datum_TextChange(int feld);
    bool Datum_MouseDown(int feld);
    void Datum_LostFocus(int feld);
    bool Datum_KeyDown(int feld, const QString& taste);
    void Kalender_Action(int feld);

    // ---- change detection and browsing (ProjektBearbeitenBlaettern.cpp)
    bool IsGeaendertDatum(const fw::RowSet& rs, const QString& spalte, const QLineEdit* feld) const;
    // Page Up and Page Down browse (and are consumed); other keys are not.
    bool DialogBlaettern(const QString& taste);
    // IsGeaendert, and none when no entry is stored under the ID.
    std::optional<bool> Vergleiche();
    // Nicht when the entry is gone (the user has been told): the step stays.
    Sicherung AenderungenSichern();
    // False when the entry is gone: nothing was written.
    bool DokumenteSichern();
    // Both before a step (the documents alone when the entry was not
    // saved); Nicht when the database refused them (Gesichert): the step
    // does not happen and the window keeps what was typed.
    Sicherung SchrittSichern();
    // A step back (richtung -1) or forward (+1) when its button is enabled
    // and visible.
    void Blaettere(int richtung, const QWidget* knopf);
    // The step to the neighbouring row after its save: a row the database
    // cannot load once the entry is stored leaves the window on the stored
    // entry.
    void Schritt(int richtung, Sicherung sicherung);
    void ZeigeZeile(qint64 zeile);
    // The rows a step back and a step forward go to from the main list as
    // it stands now (a row that may not exist).
    struct Nachbarn {
        qint64 zurueck;
        qint64 vor;
    };
    Nachbarn Nachbarzeilen() const;
    // The stored entry's values into the fields (WerteEintragen).
    void LadeFelder(fw::RowSet& rs);
    // The row that shows the entry now; -1 when none does.
    qint64 EintragsZeile() const;

    // ---- categories and creator (ProjektBearbeitenKategorien.cpp)
    void Kategorie_Open(KategoriePop* popup);
    void Kategorie_Change(KategoriePop* popup);
    bool Kategorie_MouseDown(KategoriePop* popup);
    void Ersteller_Open();
    void Ersteller_Change();
    void ErstelleKategorienListe(int ebene);
    void SetzeKategorienListe(int ebene, const QString& nummer);
    void SetzeKategorie(const QString& k1, const QString& k2, const QString& k3, const QString& k4, const QString& k5);
    // The stored creator: its row, the separator for none (so that a save
    // writes none back); an ID no row carries keeps the selection.
    void SetzeErsteller(const QString& erstellerID);
    // Selects the popup's row when it is a creator's (or type's) row.
    static void WaehleZeile(fw::PopupMenu* popup, int zeile);

    struct Ui {
        QTabWidget* HauptPanel = nullptr;
        QLabel* FontMenuText = nullptr;
        fw::BevelButton* FontMenuPop = nullptr;
        QLabel* SizeMenuText = nullptr;
        fw::BevelButton* SizeMenuPop = nullptr;
        fw::BevelButton* BoldButton = nullptr;
        fw::BevelButton* ItalicButton = nullptr;
        fw::BevelButton* UnderLineButton = nullptr;
        QLabel* ColorButtonText = nullptr;
        fw::Canvas* ColorButton = nullptr;
        fw::StyledTextArea* TextFeld = nullptr;
        DokuControl* Dokumente = nullptr;
        QLabel* KategorieText = nullptr;
        std::array<KategoriePop*, 6> Kategorie{}; // members 1 to 5
        QLabel* ArtText = nullptr;
        fw::PopupMenu* Art = nullptr;
        QLabel* ErstellerText = nullptr;
        fw::PopupMenu* Ersteller = nullptr;
        QLabel* ErstelltText = nullptr;
        QLabel* Erstellt = nullptr;
        QLabel* TitelText = nullptr;
        QLineEdit* Titel = nullptr;
        QLabel* ImplementiertText = nullptr;
        QLineEdit* Implementiert = nullptr;
        fw::BevelButton* ImplementiertKalender = nullptr;
        QLabel* DokumentiertText = nullptr;
        QLineEdit* Dokumentiert = nullptr;
        fw::BevelButton* DokumentiertKalender = nullptr;
        QLabel* GetestetText = nullptr;
        QLineEdit* Getestet = nullptr;
        fw::BevelButton* GetestetKalender = nullptr;
        QLabel* FreigegebenText = nullptr;
        QLineEdit* Freigegeben = nullptr;
        fw::BevelButton* FreigegebenKalender = nullptr;
        fw::BevelButton* RueckButton = nullptr;
        fw::BevelButton* VorButton = nullptr;
        QPushButton* OK = nullptr;
        QPushButton* Abbrechen = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;

    QString projektID_;
    // Where the entry stands, which decides what OK does: a new entry is
    // inserted, a stored one changed, and of one that may be stored (a save
    // whose commit's outcome stayed unknown) OK first looks whether it is.
    enum class Eintrag { Neu, Gespeichert, VielleichtGespeichert };
    Eintrag eintrag_ = Eintrag::Neu;
    // The key the window's place was loaded under (insert or change), and
    // is stored under when it closes.
    QString fensterSchluessel_;
    bool implementiertOK_ = true;
    bool dokumentiertOK_ = true;
    bool getestetOK_ = true;
    bool freigegebenOK_ = true;
    // The main list's row of the entry as last seen (on opening and at each
    // step): once the list no longer shows it, the row it stood in.
    qint64 selectedRowIndex_ = 0;
    // True while WerteEintragen fills the fields of another entry.
    bool laedt_ = false;
    qint64 letztSelectedRowIndex_ = 0;
    StilLeiste* leiste_ = nullptr;
    QDate erstellt_;
    // The creator shown before "Change menu" was chosen.
    QString letzterErsteller_;
    // The styled and the plain text as loaded, in UTF-8 as stored: they
    // stand for the text area's while the text is not edited.
    QByteArray geladenesRtf_;
    QByteArray geladenerText_;
    // BewahreGetipptes has kept the typed text, or tried.
    bool bewahrt_ = false;
};
