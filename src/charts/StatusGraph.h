#pragma once

#include "charts/Graphiken.h"
#include "db/DBInterface.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

class Balkendiagramm;
class QLabel;
class QPushButton;

namespace fw {
class BusyWheel;
class PopupMenu;
class Rectangle;
} // namespace fw

// The status chart window: how many entries reached one life-cycle date per
// month or per year, under filters on the type, the creator, the states of the
// other dates and the five category levels. The five charts are this one
// window, each driven by its variant (ErstelltGraph, ImplementiertGraph,
// GetestetGraph, DokumentiertGraph, FreigegebenGraph), which says what differs
// between them: the counted date, the status filters it offers with their
// places and slots, its key, texts, bar colour, tab order and a few places.
//
// The window's filter choices persist as window values of its key, one slot
// per popup (1 view, 2 type, 3 implemented, 4 documented, 5 tested, 6 to 10
// the category levels, 12 creator, 13 released; 11 is unused), restored
// when it opens and written when it closes. The chart is computed only by
// Aktualisiere; a changed filter shows the hint "Bitte aktualisieren" until
// then.
class StatusGraph : public Graphiken {
    Q_OBJECT
public:
    // One status filter of a variant: the date whose state it filters, its
    // window value slot, and where its label and popup lie in the status
    // row (labels 18 high, popups 100 by 20, both at top 50). One filter of
    // each chart is made after the separator, popup before label; the
    // others before the category row, label before popup.
    struct StatusFilter {
        DBInterface::DatumSpalte spalte;
        int slot;
        int textLinks;
        int textBreite;
        int popupLinks;
        bool nachTrennlinie = false;
    };

    // What one chart window is.
    struct Variante {
        const char* key; // window key and class name
        QString (*titel)();
        QString (*ansicht)();   // caption of the view popup
        QString (*ansichten)(); // rows of the view popup
        DBInterface::DatumSpalte gezaehlt;
        // Left to right. This is also the order in which the window restores,
        // stores and compares them and in which its count passes them.
        std::vector<StatusFilter> status;
        QColor balkenFarbe;
        // Places that differ between the charts by a point or two.
        int ansichtOben = 20;
        int artTextBreite = 40;
        int erstellerTextBreite = 65;
        int kategorieTextBreite = 69;
        int kategorieLinks = 89;
        QRect hinweis;
        // Names of the controls in keyboard focus order.
        std::vector<const char*> tabFolge;
    };

    // Recomputes and redraws the chart with the filters on screen and takes
    // them as the chart's filters; the busy wheel shows meanwhile.
    void Aktualisiere();

    const Variante& Beschreibung() const { return variante_; }
    // The title as made (printing and the exports take it).
    QString Titel() const { return windowTitle(); }
    Balkendiagramm* Anzeige() const;
    // The bars of the periods, oldest first: the entries whose date in the
    // column lies in each period under the filter, counted by one grouped
    // statement over all of them; 0 for a period without entries.
    static std::vector<GraphikWert> Zaehle(DBInterface::DatumSpalte spalte, DBInterface::ProjektFilter filter,
                                           const std::vector<Zeitraum>& zeitraeume);

    // How many refresh-hint checks ran since the window was made.
    int Pruefungen() const { return pruefungen_; }

    // The window's own commands of the shared menu bar, bound by item name
    // when it is made. Each reports the command as not handled (the
    // application binds none of them, so nothing else runs).
    bool _AblageSchliessen_Action(); // also while the Close button is disabled
    bool _AblageDrucken_Action();
    bool _ExportierenDatei_Action(); // the chart as a PNG picture
    bool _ExportierenPDF_Action();

protected:
    explicit StatusGraph(const Variante& variante);

    void Event_Open() override;
    void Event_Close() override;
    void Event_Activate() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Ui {
        QLabel* AnsichtText = nullptr;
        fw::PopupMenu* Ansicht = nullptr;
        QLabel* ArtText = nullptr;
        fw::PopupMenu* Art = nullptr;
        QLabel* ErstellerText = nullptr;
        fw::PopupMenu* Ersteller = nullptr;
        QLabel* ImplementiertText = nullptr;
        fw::PopupMenu* Implementiert = nullptr;
        QLabel* DokumentiertText = nullptr;
        fw::PopupMenu* Dokumentiert = nullptr;
        QLabel* GetestetText = nullptr;
        fw::PopupMenu* Getestet = nullptr;
        QLabel* FreigegebenText = nullptr;
        fw::PopupMenu* Freigegeben = nullptr;
        QLabel* KategorieText = nullptr;
        std::array<fw::PopupMenu*, 6> Kategorie{}; // levels 1 to 5
        QPushButton* Aktualisieren = nullptr;
        QPushButton* Schliessen = nullptr;
        fw::BusyWheel* InArbeit = nullptr;
        fw::Rectangle* FarbVorgabe = nullptr;
        fw::Rectangle* Trennlinie = nullptr;
        Balkendiagramm* Anzeige = nullptr;
        QLabel* Hinweis = nullptr;
    };
    static fw::WindowLayout<Ui> Layout(const Variante& variante);
    void Texte();
    void Verbinde();
    void AddMenuHandlers();

    // The handlers.
    void Ersteller_Open();
    void Kategorie_Open(int ebene);
    void Kategorie_Change(int ebene);
    void Aktualisieren_Action();
    void Schliessen_Action();

    // The computation and the refresh hint.
    void BerechneGraphik();
    void DimAktualisiere();
    DBInterface::ProjektFilter Filter() const;
    // The level's category list under the category chosen one level up.
    void ErstelleKategorienListe(int ebene);

    // The window's filter popups with their slots and their values of the
    // chart on show, in the window's order.
    struct Filterwahl {
        fw::PopupMenu* popup;
        int slot;
        qint64* letzt;
    };
    std::vector<Filterwahl> Filterwahlen();
    // The members of one status date's filter: the names and the caption of
    // its label and popup, the controls, its value of the chart on show and
    // its field of the count's filter.
    struct StatusGlieder {
        const char* textName;
        const char* popupName;
        QString (*beschriftung)();
        QLabel* Ui::*text;
        fw::PopupMenu* Ui::*popup;
        qint64 Graphiken::*letzt;
        qint64 DBInterface::ProjektFilter::*filter;
    };
    static const StatusGlieder& Glieder(DBInterface::DatumSpalte spalte);
    fw::PopupMenu* StatusPopup(DBInterface::DatumSpalte spalte) const;
    void UebernimmFilter();

    const Variante& variante_;
    Ui ui_;
    int pruefungen_ = 0;
};
