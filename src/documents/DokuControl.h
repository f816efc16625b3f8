#pragma once

#include "documents/DateiVerweis.h"
#include "platform/controls/ListBox.h"
#include "platform/windows/ControlTable.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

class QMimeData;
class QPushButton;

namespace fw {
class BusyWheel;
}

// The documents pane of the entry editor: the documents attached to one entry
// (web addresses, links to files, styled notes; rows of table Dokumente) in
// a list, with buttons to add each kind, to open the chosen document and to
// delete the chosen ones, and a wheel that turns while the list loads.
//
// The list is the working copy of the entry's documents: adding, editing in
// place, editing a note, relinking a moved file and deleting change the list
// only, until the host writes it:
//
//   dokumente->ErstelleListe(eintragID); // whenever the host shows an entry
//   ...
//   fw::Transaction transaktion(db);     // the host's save
//   ... the entry's own row ...
//   dokumente->SchreibeListe();          // joins the host's transaction
//   transaktion.Commit();
//
// Only relinking writes at once: when the user carries a folder change over to
// the files of every entry, the list is written and the paths changed in one
// transaction of its own, and the list is loaded again. That holds for a
// stored entry, held in the transaction; below an entry that is not stored
// (new and not yet saved, or deleted meanwhile) only the other documents'
// paths are written, and the list's own files take the new folder as
// pending changes, for the host's save.
//
// The host places it as one control (616 x 247 at design size, growing with
// the host); it opens and closes with its window, restoring and storing the
// list's column widths.
class DokuControl : public fw::Container {
    Q_OBJECT
public:
    // The cells of a row, by column number; 0 to 2 are shown.
    enum Spalte {
        SpArtName = 0,    // the kind's name
        SpTitel = 1,      // Titel
        SpText = 2,       // Textfeld
        SpID = 3,         // ID
        SpMotherID = 4,   // MotherID
        SpArt = 5,        // Art as decimal text
        SpPfadAbs = 6,    // DateiPfadAbs
        SpPfadShell = 7,  // DateiPfadShell
        SpURL = 8,        // URL
        SpGeaendert = 9,  // the changed flag: the row must be written back
        SpTextStyled = 10 // TextStyled
    };

    // The list: it takes dropped text and files once the first load has
    // registered them.
    class Liste : public fw::ListBox {
    public:
        explicit Liste(QWidget* parent);
        std::function<void(const QMimeData&)> DropObject;
        bool NimmtAblagen = false;

    protected:
        void dragEnterEvent(QDragEnterEvent* event) override;
        void dragMoveEvent(QDragMoveEvent* event) override;
        void dropEvent(QDropEvent* event) override;
    };

    explicit DokuControl(QWidget* parent = nullptr);

    Liste* HauptListe() const { return ui_.HauptListe; }
    QPushButton* UrlEinfuegen() const { return ui_.UrlEinfuegen; }
    QPushButton* DateiEinfuegen() const { return ui_.DateiEinfuegen; }
    QPushButton* NotizEinfuegen() const { return ui_.NotizEinfuegen; }
    fw::BusyWheel* InArbeit() const { return ui_.InArbeit; }
    QPushButton* Loeschen() const { return ui_.Loeschen; }
    QPushButton* Oeffnen() const { return ui_.Oeffnen; }

    // The entry whose documents the list holds; empty until the first load.
    const QString& MotherID() const { return motherID_; }
    // IDs of the rows taken out of the list since the last load, in the
    // order they were taken out; deleted from the table by SchreibeListe.
    const QStringList& LoeschListe() const { return loeschListe_; }

    // Loads the documents of the entry; pending changes are dropped.
    void ErstelleListe(const QString& motherID);
    // Writes the list to table Dokumente: inserts every row whose ID is not
    // stored, updates stored rows marked changed, deletes the removed ones.
    // Opens no transaction of its own and changes nothing of the list, so
    // that a second call writes the same.
    void SchreibeListe();
    // Title and text can be edited in place, but not the text of a loaded
    // note (the note editor changes it).
    void SetzeEditierbar();

    void Event_Open() override;
    void Event_Close() override;

    // The kind names of column 0: "URL;File;Notice", counted from 1.
    static QString DokumentenArten();
    // The name of a kind; empty outside 1 to 3.
    static QString ArtName(qint64 art);
    // Told when the folder change is carried over and the list could not be
    // filled again afterwards; the cause follows.
    static QString ResUebertragenNichtAktuell();

private:
    void HauptListe_Change();
    bool HauptListe_KeyDown(const QString& taste);
    void HauptListe_CellTextChange(int zeile, int spalte);
    void HauptListe_DropObject(const QMimeData& daten);
    void KorrigiereStore();

    void Oeffne();
    void DimButtons();
    void EinfuegeURL();
    void EinfuegeURL(const QString& titel, const QString& text, const QString& adresse);
    void EinfuegeNotiz();
    void EinfuegeNotiz(const QString& titel, const QString& text, const QString& styledText);
    void EinfuegeDatei();
    void EinfuegeDatei(const DateiVerweis& datei);
    // Appends a row of the given cells 0 to 8, marked changed, with cell 10.
    void NeueZeile(const QStringList& zellen, const QString& styledText);
    void Loesche();
    void PfadNeuZuordnung(const std::optional<DateiVerweis>& fehlt);
    // False when the folder change could not be carried over (nothing of it
    // was written; the user has been told).
    bool AenderungUebertragen(const DateiVerweis& alt, const DateiVerweis& neu);

    QString motherID_;
    QStringList loeschListe_;

    struct Ui {
        Liste* HauptListe = nullptr;
        QPushButton* UrlEinfuegen = nullptr;
        QPushButton* DateiEinfuegen = nullptr;
        QPushButton* NotizEinfuegen = nullptr;
        fw::BusyWheel* InArbeit = nullptr;
        QPushButton* Loeschen = nullptr;
        QPushButton* Oeffnen = nullptr;
    };
    static const fw::LayoutTable<Ui> Layout;
    Ui ui_;
};
