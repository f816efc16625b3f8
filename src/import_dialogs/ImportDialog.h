#pragma once

#include "exchange/Import.h"
#include "platform/PopupMenu.h"
#include "platform/Window.h"

#include <QLabel>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QGroupBox;
class QPushButton;

// The window every import dialog of entries is: the column allocation (a
// group box with fifteen pairs of a target-column label and a source-column
// popup), the preview list with the "Please update" hint lying over it, and
// the buttons Update, Delete, Cancel and OK. The dialogs differ by data (their
// Gestalt: window key, texts, a few layout values) and by their source
// reader (LeseQuelle); a dialog with controls of its own adds them with
// BaueZusatz:
//
//   ImportDialogClipboard::ImportDialogClipboard() : ImportDialog(Gestalt()) {}
//   void ImportDialogClipboard::LeseQuelle()
//   {
//       ... for each record: Hauptliste()->AddRow(); for each target column i
//       with Zuordnung(i) > 0: SetzeZelle(row, i - 1, field Zuordnung(i)) ...
//   }
//
// The main list makes a new dialog for each use, hands it its list
// (SetzeProjekte: takes over the columns, fills the popups from the stored
// allocations, reads the source once) and runs it with Zeige().
//
// The allocation of target column i is the selected row of popup i: 0, the
// empty first row, for none, k for source column k. Closing (OK after the
// import, Cancel, Escape, File > Close) stores the position, the preview's
// column widths (window value 1 under key + Tabelle) and the allocations
// (10 + i); the first fill of the popups reads the allocations back.
class ImportDialog : public Import {
    Q_OBJECT
public:
    // The fifteen column labels and popups, members 1 to 15 (no member 0).
    class SpalteTextLabel : public fw::SetMember<QLabel> {
    public:
        using SetMember::SetMember;
    };
    class SpaltePopMenu : public fw::SetMember<fw::PopupMenu> {
    public:
        using SetMember::SetMember;
    };
    static constexpr int Paare = 15;

    // What one dialog is: its key, texts and the layout values in which the
    // dialogs differ. The defaults are the clipboard dialog's; rectangles are
    // in window coordinates.
    struct Gestalt {
        using Text = QString (*)();
        const char* key = nullptr; // window key, "ClipboardImport"
        Text titel = nullptr;
        QSize size{818, 430};
        QSize minimum{818, 320};
        // The allocation box; none at all when boxTop < 0. Grid row r of the
        // pairs lies at gridTop + 30 r.
        int boxTop = 20;
        int gridTop = 47;
        int labelHoehe = 16;
        Text zuordnung = nullptr; // group box caption, "Column allocation"
        Text spalte = nullptr;    // the labels' text before SetzeDialog, "Column xx:"
        Text spaltenNr = nullptr; // start of the popups' source rows, "Column "
        QRect liste{20, 215, 778, 155};
        QRect hinweis{19, 235, 780, 135};
        const char* quelleName = "GetClipboard"; // the source (Update) button
        Text quelleText = nullptr;               // its caption, "Update"
        QRect quelle{20, 390, 105, 20};
        QRect loeschen{145, 390, 80, 20};
        QRect abbrechen{628, 390, 90, 20};
        QRect ok{738, 390, 60, 20};
        Text vorschau = nullptr; // the progress text of a preview, "Create preview..."
    };

    // ---- controls
    QGroupBox* SpaltenBox() const { return ui_.SpaltenBox; }
    // Member i, 1 to 15; none without an allocation box.
    SpalteTextLabel* SpalteText(int i) const { return ui_.Texte.at(std::size_t(i)); }
    SpaltePopMenu* SpaltePop(int i) const { return ui_.Pops.at(std::size_t(i)); }
    fw::ListBox* Hauptliste() const { return ui_.Hauptliste; }
    QPushButton* Quelle() const { return ui_.Quelle; }
    QPushButton* Loeschen() const { return ui_.Loeschen; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }
    QLabel* Hinweis() const { return ui_.Hinweis; }

    const Gestalt& Form() const { return gestalt_; }

    // What the text-file and XML dialogs say of a file they cannot take.
    static QString ResKeineDatei();
    static QString ResZuGross();

    // The allocation of target column i (1 to FeldAnzahl): the selected row
    // of its popup, 0 for the empty row, -1 for none (and without a box).
    int Zuordnung(int i) const;

    // The dialog's two enabling rules: OK after a passed check of a
    // non-empty preview, Delete while a row is selected.
    void DimOK() override;
    void DimLoeschen() override;

    // ---- handlers, one per event
    void SpaltePop_Change(SpaltePopMenu* popup);
    void Hauptliste_Change();
    bool Hauptliste_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers);
    void Hauptliste_CellLostFocus(int row, int column);
    void Hauptliste_CellTextChange(int row, int column);
    void Abbrechen_Action();
    void OK_Action();
    void Loeschen_Action();
    // The source button: the popups filled again (their choices kept) and
    // the source read anew. A dialog whose Update does more overrides it.
    virtual void Quelle_Action();

protected:
    explicit ImportDialog(const Gestalt& gestalt);

    // Takes over the list's columns (at most 15), sets the widths, fills the
    // popups and reads the preview.
    void SetzeDialog(fw::ListBox& liste) override;
    // FeldAnzahl: each popup offers as many source columns as there are
    // target columns.
    qint64 GetSpaltenAnzahl() override;
    // Fills popups 1 to FeldAnzahl with an empty row and n source rows; a
    // selection the popup had survives, a first fill takes the stored
    // allocation or else row i.
    void ErstellePopUp(qint64 n) override;
    // The frame of every preview: list emptied, progress window, popups,
    // the source read (LeseQuelle), hint hidden and DimLoeschen. The rows
    // are not checked here: every caller runs DimOK next, so that a rebuild
    // checks them once.
    void ErstelleVorschau() override;
    // Reads the source into the emptied preview list, one row per record.
    virtual void LeseQuelle() = 0;

    // A cell filled from the source: its text, editable.
    void SetzeZelle(int row, int column, const QString& text);

    // The bytes of the chosen file for a preview; false when there are none
    // and the user has been told why. A folder, a device or a pipe, and a
    // file past the size a preview takes, get the frame's messages; a file
    // that cannot be opened or read calls nichtLesbar with the system's
    // words, for the dialog's own message.
    bool LeseDatei(const QString& pfad, QByteArray& daten,
                   const std::function<void(const QString& grund)>& nichtLesbar);
    // The message for a file past the size or the number of lines or records
    // that a preview takes (ImportLeser::GroessteDatei, MeisteZeilen).
    static void MeldeZuGross(const QString& pfad);

    void Event_Close() override;

    // Controls of a dialog's own, rows in window coordinates, created after
    // the frame's; named ones come first in the keyboard order.
    template <class Ui>
    void BaueZusatz(const std::vector<fw::ControlRow<Ui>>& rows, Ui& ui, std::vector<const char*> tabVorne = {})
    {
        placed_.Build(rows, ui, fw::Coordinates::Window);
        SetzeTabFolge(std::move(tabVorne));
    }

private:
    // The stored state's key below the window key: key + Tabelle.
    QString WertKey() const;
    void SetzeTabFolge(std::vector<const char*> vorne);

    struct Ui {
        QGroupBox* SpaltenBox = nullptr;
        std::array<SpalteTextLabel*, Paare + 1> Texte{};
        std::array<SpaltePopMenu*, Paare + 1> Pops{};
        fw::ListBox* Hauptliste = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
        QPushButton* Loeschen = nullptr;
        QPushButton* Quelle = nullptr;
        QLabel* Hinweis = nullptr;
    };
    static fw::WindowLayout<Ui> Layout(const Gestalt& g);

    Gestalt gestalt_;
    Ui ui_;
};
