#pragma once

#include "platform/ListBox.h"
#include "platform/Window.h"

#include <QColor>
#include <QString>

#include <functional>

class QPainter;
class QComboBox;

// The base of the import dialogs (text file, XML, clipboard, spreadsheets).
// A dialog reads its source into its preview list, one row per record with
// the main list's 14 columns by position:
//
//   0..4 category values of levels 1..5   5 type name   6 creator name
//   7..11 created, implemented, documented, tested, released   12 title   13 text
//
// Teste checks every row and marks each invalid cell; Importiere stores the
// rows as new entries, all of them or none. A dialog is run with Zeige(),
// which shows it again when an import failed and was undone:
//
//   auto dialog = std::make_unique<ImportDialogDatei>();
//   dialog->SetzeProjekte(hauptliste);
//   dialog->Zeige();
class Import : public fw::ModalWindow {
    Q_OBJECT
public:
    // The table the preview is meant for; SetzeProjekte sets "Projekte".
    QString Tabelle;
    // Number of target columns; the dialogs set and read it.
    qint64 FeldAnzahl = 0;
    // True while the dialog changes its own controls by program; the change
    // handlers of the popups do nothing meanwhile.
    bool ButtonAenderung = false;

    // Where a preview row came from, for the message of a failed import:
    // "line 12", "record 3", "sheet row 7". Kept with the row, not shown.
    static void SetzeHerkunft(fw::ListBox& liste, int row, const QString& herkunft);
    // The same as the number of a line or record alone: the text is made
    // from the dialog's pattern (SetzeHerkunftMuster) only when it is asked
    // for, so a long preview holds no text per row for it.
    static void SetzeHerkunft(fw::ListBox& liste, int row, qint64 nummer);
    static QString Herkunft(const fw::ListBox& liste, int row);
    // The source text of numbered rows from a text with "^1" for the number
    // ("line ^1"), taken apart once for the many rows of a preview.
    class HerkunftMuster {
    public:
        explicit HerkunftMuster(const QString& muster);
        QString Text(qint64 nummer) const;

    private:
        QString vor_;
        QString nach_;
        bool nummer_ = false; // a text without "^1" stands as it is
    };
    // The pattern of the numbered rows of this dialog's preview list.
    void SetzeHerkunftMuster(const QString& muster) { herkunftMuster_ = HerkunftMuster(muster); }

    // The invalid-cell mark that Teste sets and the paint hook reads.
    static bool Markiert(const fw::ListBox& liste, int row, int column);
    static void SetzeMarke(fw::ListBox& liste, int row, int column, bool markiert);

    static QString ResImportiere();
    static QString ResVorschau();
    static QString ResImportFehler();

    // Runs the dialog modally; an import that failed shows it again with its
    // preview unchanged. Returns the last run's result.
    int Zeige();

    // 1
    virtual bool Teste(fw::ListBox& liste);
    // 2
    virtual void SetzeDialog(fw::ListBox& liste);
    // 3
    virtual void SetzeProjekte(fw::ListBox& liste);
    // 4
    virtual void Importiere(fw::ListBox& liste);
    // 5
    virtual QString GetTrennzeichen(QComboBox& popup);
    // 6
    virtual void Aktualisiere();
    // 7
    virtual qint64 GetSpaltenAnzahl();
    // 8
    virtual void ErstellePopUp(qint64 n);
    // 9
    virtual void ErstelleVorschau();
    // 10
    virtual void DimOK();
    // 11
    virtual void DimLoeschen();
    // 12
    virtual QColor GetHintergrundFehlerFarbe();

    // The preview's cell background: the even-row stripe, then a marked cell
    // filled in the error colour. Dialogs install it as their list's
    // CellBackgroundPaint.
    bool MaleZelle(const fw::ListBox& liste, QPainter& g, const QSize& size, int row, int column);

    // Whether the last Importiere was undone and the dialog is to be shown again.
    bool ErneutZeigen() const { return erneutZeigen_; }

    // The one close routine: OK after the import, Cancel, Escape, Ctrl+W and
    // a close by the window system all end here, and the dialog's
    // Event_Close runs once.
    void Schliesse();
    void reject() override;

protected:
    explicit Import(QWidget* parent = nullptr);

private:
    struct Fehler {
        int zeile = -1;
        QString meldung;
    };
    bool ImportiereProjekte(fw::ListBox& liste, Fehler& fehler);

    bool erneutZeigen_ = false;
    HerkunftMuster herkunftMuster_{QStringLiteral("^1")};
};
