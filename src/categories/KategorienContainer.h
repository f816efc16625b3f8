#pragma once

#include "platform/controls/BevelButton.h"
#include "platform/controls/ListBox.h"
#include "platform/text/Texts.h"
#include "platform/windows/ControlTable.h"
#include "ui_common/Rueckmeldung.h"

#include <QLineEdit>
#include <QString>

#include <array>

// The category tree editor: five columns side by side, one per level (1 at
// the left), each with the level's name, the list of the categories under
// the category chosen one level up, a "+" and a "-" button. The chosen rows
// of the five lists form one path down the tree; choosing a row refills the
// levels below it.
//
// Every change of a category is written at once: "+" inserts a category
// (with a copy of the subtree of the category chosen on its level), "-"
// deletes the chosen category with everything below it unless an entry uses
// it, and the end of editing a name in a list writes that name. Only the
// level names wait: a host stores them with SpeichereNamen when the user
// confirms, and a host that is cancelled leaves them as they were.
//
// Hosts (the "Edit Categories" window, the preferences window's categories
// page) place it as one control named "KatContainer", locked to their left
// and top, at 542 x 426 or less high: the lists keep 35 pixels to its bottom
// edge and the buttons stand 23 above it. It fills itself from the open
// database and the settings object when it is created.
class KategorienContainer : public fw::Container {
    Q_OBJECT
public:
    // The members of the four control sets; the index is the level, 1 to 5.
    class KategorienName : public fw::SetMember<QLineEdit> {
    public:
        using SetMember::SetMember;
    };
    class Kategorie : public fw::SetMember<fw::ListBox> {
    public:
        using SetMember::SetMember;
    };
    class KategorienEinfuegen : public fw::SetMember<fw::BevelButton> {
    public:
        using SetMember::SetMember;
    };
    class KategorienLoeschen : public fw::SetMember<fw::BevelButton> {
    public:
        using SetMember::SetMember;
    };

    explicit KategorienContainer(QWidget* parent = nullptr);

    // Stores the five level names as their fields show them.
    void SpeichereNamen();

    static ZOLVO_TEXT(KategorienContainer, ResKategorieVorhanden,
                      "The category which you wanted to deleted is already used for a project.\r\r"
                      "You cannot delete it.")
        // The name of a new category among named ones.
        static ZOLVO_TEXT(KategorienContainer, ResNeuEintrag, "New") static ZOLVO_TEXT(
            KategorienContainer, ResKategorieNichtEindeutig,
            "The category which you wanted to delete is not in the database once.\r\r"
            "Nothing was deleted.")
        // The category a new one was to go below is gone (another
        // installation deleted it): nothing was stored.
        static ZOLVO_TEXT(KategorienContainer, ResMutterGeloescht,
                          "This category has been deleted in the meantime, perhaps by another user.\r\r"
                          "The new category could not be inserted.")

        // The controls of a level; none for a level outside 1 to 5. A list row
        // holds the category's name in its one column and its Nummer in the
        // hidden cell 1.
        KategorienName* NameFeld(int ebene) const;
    Kategorie* Liste(int ebene) const;
    KategorienEinfuegen* EinfuegenKnopf(int ebene) const;
    KategorienLoeschen* LoeschenKnopf(int ebene) const;

    // The deletion not stored (the cause follows), and a deletion that may be
    // stored: the answer to its COMMIT was lost and the server could not be
    // asked afterwards (the cause follows).
    static QString ResKategorieNichtGeloescht();
    static QString ResKategorieVielleichtGeloescht();
    // The same for a new category: not stored, and one that may be stored.
    static QString ResKategorieNichtEingefuegt();
    static QString ResKategorieVielleichtEingefuegt();
    // A new or deleted category stored, and its level's list not to be
    // filled again afterwards (the cause follows): the list shows what it
    // showed before.
    static QString ResKategorienNichtAktuell();

private:
    void Event_Open();
    void KategorienName_Open(int ebene);
    void Kategorie_Open(int ebene);
    void Kategorie_Change(int ebene);
    bool Kategorie_KeyDown(const QString& taste) const;
    void Kategorie_CellLostFocus(int ebene, int zeile);
    void KategorienEinfuegen_Open(int ebene);
    void KategorienLoeschen_Open(int ebene);

    // Fills the list of a level and chooses its first row; behalteWahl
    // chooses the row chosen before, none when it is gone.
    void ErstelleKategorienListe(int ebene, bool behalteWahl = false);
    void DimKategorien(int ebene);
    void MarkiereNeuKategorie(int ebene);
    void EinfuegeKategorie(int ebene);
    QString GetNeuEintrag(int ebene) const;
    void LoescheKategorie(int ebene);
    // The Nummer of the chosen row of a level; empty when none is chosen.
    QString GewaehlteNummer(int ebene) const;

    struct Ui {
        std::array<KategorienName*, 6> Namen{};          // 1..5
        std::array<Kategorie*, 6> Listen{};              // 1..5
        std::array<KategorienEinfuegen*, 6> Einfuegen{}; // 1..5
        std::array<KategorienLoeschen*, 6> Loeschen{};   // 1..5
    };
    static const fw::LayoutTable<Ui> Layout;
    Ui ui_;
    // A level whose rows the program is changing: its own selection changes
    // do not refill the levels below; the change runs once when it is done.
    std::array<bool, 7> stille_{};
    // A level whose last fill failed: its list still shows what it showed
    // before, which may lack what was stored since.
    std::array<bool, 7> nichtAktuell_{};
    // The new categories that may be stored (their IDs), by the parent they
    // were inserted below.
    Rueckmeldung::VielleichtNeu vielleichtEingefuegt_;
};
