#pragma once

#include "exchange/Import.h"
#include "exchange/ImportLeser.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/Window.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QGroupBox;
class QPainter;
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
// allocations, reads the source once) and runs it with Zeige(), which shows
// it again when an import failed and was undone.
//
// The preview list holds the rows, one per source record with the main
// list's 14 columns by position (see exchange/Import.h): its cells are kept
// sparsely, with one mark bit each, so that a long file's preview stays
// small. The import engine reads the rows from the list; the frame shows the
// cells it finds invalid (bold, on the error colour) and hands the rows on
// to be stored when OK is pressed.
//
// The allocation of target column i is the selected row of popup i: 0, the
// empty first row, for none, k for source column k. Closing (OK after the
// import, Cancel, Escape, File > Close) stores the position, the preview's
// column widths (window value 1 under key + Tabelle) and the allocations
// (10 + i); the first fill of the popups reads the allocations back.
class ImportDialog : public fw::ModalWindow {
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

    // The table the preview is meant for; SetzeProjekte sets "Projekte".
    // Only then do the rows pass the checks and get stored.
    QString Tabelle;
    // Number of target columns: the column count of the list the dialog was
    // set up with, at most 15.
    qint64 FeldAnzahl = 0;
    // True while the dialog changes its own controls by program; the change
    // handlers of the popups do nothing meanwhile.
    bool ButtonAenderung = false;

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

    // The entry point: Tabelle := "Projekte", then the dialog is set up for
    // the list's columns (RichteEin).
    void SetzeProjekte(const fw::ListBox& liste);

    // Runs the dialog modally; an import that failed shows it again with its
    // preview unchanged. Returns the last run's result.
    int Zeige();
    // Whether the last import was undone and the dialog is to be shown again.
    bool ErneutZeigen() const { return erneutZeigen_; }

    // The one close routine: OK after the import, Cancel, Escape, Ctrl+W and
    // a close by the window system all end here, and the dialog's
    // Event_Close runs once.
    void Schliesse();
    void reject() override;

    // Where a preview row came from, for the message of a failed import:
    // "line 12", "record 3", "sheet row 7". Kept with the row, not shown.
    static void SetzeHerkunft(fw::ListBox& liste, int row, const QString& herkunft);
    // The same as the number of a line or record alone: the text is made
    // from the dialog's pattern (SetzeHerkunftMuster) only when it is asked
    // for, so a long preview holds no text per row for it.
    static void SetzeHerkunft(fw::ListBox& liste, int row, qint64 nummer);
    static QString Herkunft(const fw::ListBox& liste, int row);
    // The pattern of the numbered rows of this dialog's preview list.
    void SetzeHerkunftMuster(const QString& muster) { herkunftMuster_ = Import::HerkunftMuster(muster); }

    // The allocation of target column i (1 to FeldAnzahl): the selected row
    // of its popup, 0 for the empty row, -1 for none (and without a box).
    int Zuordnung(int i) const;
    // The allocations of target columns 1 to FeldAnzahl, in column order.
    QList<int> Zuordnungen() const;

    // The row checks on the preview: every mark cleared, each invalid cell
    // marked, the first invalid row (else the first row) scrolled to the
    // top. True when every row passed; false, and nothing marked, for
    // another table than "Projekte".
    bool PruefeVorschau();
    // OK: the dialog hidden, every preview row stored as a new entry under
    // the progress window, then the dialog closed and the open windows
    // refreshed. An import that failed stored nothing: the user is told
    // which row and why, and the dialog comes back (ErneutZeigen).
    void ImportiereVorschau();
    // The Update of the text-file and XML dialogs: the preview rebuilt from
    // the source under the progress text "Create Preview...", then checked.
    void AktualisiereVorschau();

    // The dialog's two enabling rules: OK after a passed check of a
    // non-empty preview (the check runs every time), Delete while a row is
    // selected.
    void DimOK();
    void DimLoeschen();

    // The colour a marked cell is filled with, for the appearance shown now.
    static QColor GetHintergrundFehlerFarbe();
    // The preview's cell background: the even-row stripe, then a marked cell
    // filled in the error colour inside one point of its edges.
    static bool MaleZelle(const fw::ListBox& liste, QPainter& g, const QSize& size, int row, int column);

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

    // Sets the dialog up for the list it is given, once: takes over its
    // columns (at most 15) and headings, sets the stored widths, fills the
    // popups and reads the preview. A dialog that sets more up overrides it
    // and calls this one.
    virtual void RichteEin(const fw::ListBox& liste);
    // How many source fields each allocation popup offers: as many as there
    // are target columns, unless the dialog counts its source's fields.
    virtual qint64 GetSpaltenAnzahl();
    // Fills popups 1 to FeldAnzahl with an empty row and n source rows; a
    // selection the popup had survives, a first fill takes the stored
    // allocation or else row i.
    void ErstellePopUp(qint64 n);
    // The frame of every preview: list emptied, progress window, popups,
    // the source read (LeseQuelle), hint hidden and DimLoeschen. The rows
    // are not checked here: every caller runs DimOK next, so that a rebuild
    // checks them once. A dialog with something to say once the preview is
    // done (a failed spreadsheet script) overrides it around this one.
    virtual void ErstelleVorschau();
    // Reads the source into the emptied preview list, one row per record.
    virtual void LeseQuelle() = 0;

    // A cell filled from the source: its text, editable.
    void SetzeZelle(int row, int column, const QString& text);

    // Reads a text into the preview list through the text reader, one row
    // per line as the form cuts the text, each with its line number (the
    // dialog's pattern makes it "line n"). zuordnung[c] is the source field
    // (from 1) of column c: such a column is editable in every row, also
    // where a line has no such field; 0 or less leaves it empty and not
    // editable. zeilen: the number of lines when the caller counted them
    // already, for the list's room; -1 when not.
    static void LeseText(QStringView text, const ImportLeser::Textform& form, const QList<int>& zuordnung,
                         fw::ListBox& liste, qint64 zeilen = -1);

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
    bool erneutZeigen_ = false;
    Import::HerkunftMuster herkunftMuster_{QStringLiteral("^1")};
};
