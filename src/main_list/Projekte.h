#pragma once

#include "db/DBInterface.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/BusyWheel.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/Window.h"
#include "ui_common/Rueckmeldung.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QPainter;

// The main window: the filter bar, the list of entries and the command
// buttons below it. One instance, reached through Projekte::Instance();
// closing it by hand quits the program.
//
// The window's behaviour is split by concern: Projekte.cpp holds the layout
// and the controls, ProjekteListe.cpp the list build, its text filter, its
// order and the update state, ProjekteFilter.cpp the filter bar,
// ProjekteFenster.cpp opening and closing, ProjekteBefehle.cpp the entry
// commands and the list's mouse and keys, ProjekteMenues.cpp the menus.
class Projekte : public fw::Window, public fw::ImplicitInstance<Projekte> {
    Q_OBJECT
public:
    // The services of other parts of the program that the window calls; each
    // part sets its own when it stands. Unset, the command does nothing.
    struct Dienste {
        // The entry editor: prepared for a new entry from the seven filter
        // popups' rows (categories 1 to 5, type, creator) and shown.
        std::function<void(const std::array<int, 7>& filterZeilen)> EditorEinfuegen;
        // The entry editor on the entry of that ID at that list row, shown.
        std::function<void(const QString& id, int zeile)> EditorAendern;
        // The creators window, run modally; whether it stored the creators
        // (OK).
        std::function<bool()> ErstellerListe;
        // The built-in synchronisation server: started on the port (true)
        // or stopped.
        std::function<void(bool direkt, const QString& port)> SyncServerRestart;
        // Printing and PDF export of the list with its title.
        std::function<void(fw::ListBox& liste, bool zellenweise, const QString& titel)> DruckeListe;
        std::function<void(fw::ListBox& liste, bool zellenweise, const QString& titel)> ExportiereListePDF;
        // The list exports; the name is the proposed file name.
        std::function<void(fw::ListBox& liste, const QString& name)> ExportiereDatei;
        std::function<void(fw::ListBox& liste, const QString& name)> ExportiereXML;
        std::function<void(fw::ListBox& liste)> ExportiereHTML;
        std::function<void(fw::ListBox& liste)> ExportiereClipboard;
        std::function<void(fw::ListBox& liste)> ExportiereExcel;
        std::function<void(fw::ListBox& liste, const QString& name)> ExportiereNumbers;
        // The five import dialogs: each makes a new dialog of its kind,
        // prepared for the list (SetzeProjekte), for the window to run.
        using NeuerImport = std::function<std::unique_ptr<QDialog>(fw::ListBox& liste)>;
        NeuerImport ImportDatei;
        NeuerImport ImportXML;
        NeuerImport ImportExcel;
        NeuerImport ImportNumbers;
        NeuerImport ImportClipboard;
    };
    static Dienste& Hooks();

    // The list's columns: 0-4 categories, 5 type, 6 creator, 7-11 the five
    // dates, 12 title, 13 plain text; the entry's ID lies in cell 14, beyond
    // the columns.
    static constexpr int Spalten = 14;
    static constexpr int IDSpalte = 14;

    // ---- controls
    QLabel* ArtText() const { return ui_.ArtText; }
    fw::PopupMenu* Art() const { return ui_.Art; }
    QLabel* ErstellerText() const { return ui_.ErstellerText; }
    fw::PopupMenu* Ersteller() const { return ui_.Ersteller; }
    fw::BusyWheel* InArbeit() const { return ui_.InArbeit; }
    QPushButton* Aktualisieren() const { return ui_.Aktualisieren; }
    QLabel* ImplementiertText() const { return ui_.ImplementiertText; }
    fw::PopupMenu* Implementiert() const { return ui_.Implementiert; }
    QLabel* DokumentiertText() const { return ui_.DokumentiertText; }
    fw::PopupMenu* Dokumentiert() const { return ui_.Dokumentiert; }
    QLabel* GetestetText() const { return ui_.GetestetText; }
    fw::PopupMenu* Getestet() const { return ui_.Getestet; }
    QLabel* KategorieText() const { return ui_.KategorieText; }
    // The category popup of level 1 to 5; none for any other index.
    fw::PopupMenu* Kategorie(int index) const;
    fw::ListBox* Hauptliste() const { return ui_.Hauptliste; }
    QLabel* Hinweis() const { return ui_.Hinweis; }
    QPushButton* Einfuegen() const { return ui_.Einfuegen; }
    QPushButton* Aendern() const { return ui_.Aendern; }
    QPushButton* Loeschen() const { return ui_.Loeschen; }
    QPushButton* Kopieren() const { return ui_.Kopieren; }
    QLabel* FreigegebenText() const { return ui_.FreigegebenText; }
    fw::PopupMenu* Freigegeben() const { return ui_.Freigegeben; }
    fw::BevelButton* DatumSetzen() const { return ui_.DatumSetzen; }
    QLabel* FilterText() const { return ui_.FilterText; }
    QLineEdit* Filter() const { return ui_.Filter; }
    fw::PopupMenu* FilterArt() const { return ui_.FilterArt; }

    // ---- what other windows call

    // Rebuilds the list with the current filters; the category headings take
    // the level names.
    void Aktualisiere();
    // Refills the five category popups, then rebuilds the list.
    void GesamtAktualisiere();
    // The update state: the hint, Update and the list follow whether the
    // filters differ from those of the shown list.
    void DimAktualisiere();
    // The entry ID of a row, and the number of rows (the editor's browsing).
    QString GetID(int zeile) const;
    int GetListAnzahl() const;
    // The row that shows the entry, wherever a refill put it (the list's
    // selection after a refill, the editor's browsing); zuletzt is the row
    // it stood in. -1 when no row shows it.
    int ZeileVon(const QString& id, int zuletzt) const;

    // ---- the window's texts
    static QString ResFensterTitel();
    static QString ResHauptliste();
    static QString ResAktualisieren();
    static QString ResSetze();
    static QString ResErstellt();
    static QString ResFilterDP();
    static QString HlpFilter();
    // Copy, Delete and Set status not stored (the cause follows), and their
    // work that may be stored: the answer to its COMMIT was lost and the
    // server could not be asked afterwards (the cause follows).
    static QString ResNichtKopiert();
    static QString ResVielleichtKopiert();
    static QString ResNichtGeloescht();
    static QString ResVielleichtGeloescht();
    static QString ResStatusNichtGesetzt();
    static QString ResStatusVielleichtGesetzt();

private:
    friend class fw::ImplicitInstance<Projekte>;
    Projekte();
    ~Projekte() override;

    void ErstelleControls();
    void VerbindeControls();

    // ---- the list (ProjekteListe.cpp)
    // The word filter of a build: the text, its mode, and its terms (split
    // at blanks and trimmed, the empty ones left out).
    struct Textfilter {
        QString text;
        int art = 0;
        QStringList begriffe;
    };
    void ErstelleListe();
    void FuelleListe();
    // Runs a fill of the list (its popups, its rows); when it breaks off,
    // the list shows that it is not current (NichtAktuell) and the error
    // goes on.
    void Fuelle(const std::function<void()>& fuellen);
    void NichtAktuell();
    DBInterface::ProjektFilter Filterwerte() const;
    void SetzeKategorienTitel();
    void SetzeLetztWerte();
    void DimButtons();
    bool IsAusgeben(const QStringList& zellen) const;
    bool IsAusgebenTeil(const QStringList& zellen, const QString& begriff) const;
    bool Hauptliste_CompareRows(int zeile1, int zeile2, int spalte, int& ergebnis);
    bool Hauptliste_SortKeys(int spalte, std::vector<qint64>& schluessel);
    bool Hauptliste_CellBackgroundPaint(QPainter& g, const QSize& groesse, int zeile, int spalte);

    // The filter values of the shown list.
    int LetztArt = 0;
    int LetztErsteller = 0;
    int LetztImplementiert = 0;
    int LetztDokumentiert = 0;
    int LetztGetestet = 0;
    int LetztFreigegeben = 0;
    std::array<int, 6> LetztKategorie{}; // elements 1 to 5
    QString LetztFilter;
    int LetztFilterArt = 0;
    // A fill broke off: the rows shown are not those of the filters.
    bool nichtAktuell_ = false;
    // The row selected before the rows of another database went, for the
    // next fill to select again; none while the rows shown are kept.
    std::optional<int> zeileVorher_;
    Textfilter textfilter_;

    // ---- the filter bar (ProjekteFilter.cpp)
    void VerbindeFilter();
    void ErstelleKategorienListe(int ebene);
    void Kategorie_Change(int ebene);
    void Ersteller_Open();
    void Ersteller_Change();
    bool erstellerFuellen_ = false;

    // ---- opening and closing (ProjekteFenster.cpp)
    struct PopupWert {
        int nummer; // the window value
        fw::PopupMenu* popup;
    };
    std::vector<PopupWert> PopupWerte() const;
    void Event_Open() override;
    void Event_Close() override;
    void Event_Activate() override;
    void keyPressEvent(QKeyEvent* event) override;

    // ---- the entry commands and the list's mouse and keys (ProjekteBefehle.cpp)
    void VerbindeBefehle();
    bool Event_KeyDown(const QString& taste);
    void Einfuege();
    void Aendere();
    void Kopiere();
    QStringList GewaehlteIDs() const;
    void Loesche();
    void SetzeDatum(int stufe);
    void NachBefehl(Festschreibung::Stand stand);
    void DatumSetzen_Open();
    void DatumSetzen_Action();
    void Hauptliste_DoubleClick();
    bool Hauptliste_CellClick();
    bool Hauptliste_KeyDown(const QString& taste);
    bool Hauptliste_MouseDown();
    // The copies that may be stored, by the entry copied.
    Rueckmeldung::VielleichtNeu vielleichtKopiert_;

    // ---- the menus (ProjekteMenues.cpp)
    void VerbindeMenues();
    void EnableMenuItems() override;
    void Finde();
    void Importiere(std::unique_ptr<QDialog>& dialog, const Dienste::NeuerImport& neu);

    QString FindeInfo; // the parameters of the last find, for find next
    // The import dialog of each kind made last.
    std::unique_ptr<QDialog> ImportDatei;
    std::unique_ptr<QDialog> ImportXML;
    std::unique_ptr<QDialog> ImportExcel;
    std::unique_ptr<QDialog> ImportNumbers;
    std::unique_ptr<QDialog> ImportClipboard;

    struct Ui {
        QLabel* ArtText = nullptr;
        fw::PopupMenu* Art = nullptr;
        QLabel* ErstellerText = nullptr;
        fw::PopupMenu* Ersteller = nullptr;
        fw::BusyWheel* InArbeit = nullptr;
        QPushButton* Aktualisieren = nullptr;
        QLabel* ImplementiertText = nullptr;
        fw::PopupMenu* Implementiert = nullptr;
        QLabel* DokumentiertText = nullptr;
        fw::PopupMenu* Dokumentiert = nullptr;
        QLabel* GetestetText = nullptr;
        fw::PopupMenu* Getestet = nullptr;
        QLabel* KategorieText = nullptr;
        std::array<fw::PopupMenu*, 6> Kategorie{}; // members 1 to 5, the category levels
        fw::ListBox* Hauptliste = nullptr;
        QLabel* Hinweis = nullptr;
        QPushButton* Einfuegen = nullptr;
        QPushButton* Aendern = nullptr;
        QPushButton* Loeschen = nullptr;
        QPushButton* Kopieren = nullptr;
        QLabel* FreigegebenText = nullptr;
        fw::PopupMenu* Freigegeben = nullptr;
        fw::BevelButton* DatumSetzen = nullptr;
        QLabel* FilterText = nullptr;
        QLineEdit* Filter = nullptr;
        fw::PopupMenu* FilterArt = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
};
