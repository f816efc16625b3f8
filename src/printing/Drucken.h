#pragma once

#include "printing/CUPSBefehle.h"
#include "printing/ListenAbzug.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace fw {
class WorkFolder;
}

class QImage;
class SeitenGrafik;
class fpdf;
class rada;

namespace fw {
class ListBox;
}

// Printing the main list: one layout engine lays the list out page by page
// (a title on page 1, a bold heading row on every page, one line per row, a
// footer with the date, the program name and the page number) and sends the
// pages to the printer, into a PDF of the program's own writer, or as page
// pictures to the user's CUPS command.
//
// All layout numbers are device units of the page graphics: printer pixels,
// picture pixels, or points for a PDF. s scales the program's points to them.
namespace Drucken {

// ---- print state: the last run's margins and row, program-wide

extern qint64 AktZeile;               // next row to lay out
extern qint64 DruckRandSkaliert;      // B: border at the top, right and bottom
extern qint64 LinkerRandSkaliert;     // L: left margin
extern qint64 SpaltenAbstandSkaliert; // G: gap between columns

// ---- texts

QString ResSeite();    // "Page:"
QString ResErstellt(); // "Created by "
QString ResSeiteZuKlein();
QString LinuxdruckDatei(); // the page file's name: "LinZolvoDruck.jpg"
QString ResKeinDruckBefehl();
QString ResDruckBefehlFehler();
QString ResDruckBefehlZeit();
QString ResSeitenDateiFehler();
QString ResSeitenbildZuGross();

// ---- entry points

// File > Print... of the main window: to PDF when the preference says so,
// through CUPS when that is on, else to the printer. Ends silently when a
// dialog is cancelled.
void DruckeListe(fw::ListBox& liste, bool zellenweise, const QString& titel);
void DruckeListe(const ListenAbzug& liste, bool zellenweise, const QString& titel);

// File > Export > PDF...: the list as a PDF whatever "DruckenPDF" says.
void ExportiereListePDF(fw::ListBox& liste, bool zellenweise, const QString& titel);
// The PDF route: the "Export to PDF" dialog, a document of the program's
// writer laid out by the engine, the save dialog, the file (which the writer
// then opens). Cancelling a dialog ends it silently; a run stopped between
// pages still reaches the save dialog with the pages laid out so far.
void DruckeListePDF(const ListenAbzug& liste, bool zellenweise, const QString& titel, bool erzwingePDF);
// A PDF's document information as every PDF export of the program writes it:
// Author and Keywords as given (empty ones are left out of the file),
// Creator the program name, Title the title.
void SetzeInfoPDF(fpdf& pdf, const QString& autor, const QString& stichworte, const QString& titel);

// Whether the output is a PDF: forced, or the preference "DruckenPDF" (read
// on every call).
bool IsDruckenPDF(bool erzwingePDF);
// Whether printing goes through CUPS page pictures ("DruckenCUPS").
bool IsDruckenCUPS();

// ---- printing through CUPS commands

// The CUPS route: the "Print" dialog, one page picture for the whole job
// drawn by the engine, every page handed to DruckeSeiteCUPS. Cancelling ends
// it silently; a page size that cannot be made is reported.
void DruckeListeCUPS(const ListenAbzug& liste, bool zellenweise, const QString& titel);

// One print job through the user's commands: the private folder (mode 0700,
// below TMPDIR) its page file lives in, made for the first page and removed
// with the job, and whether the job stopped. The first failure (no print
// command, a page file that cannot be written, a print command that fails
// or does not finish) is reported once and stops the job: its later pages
// are only erased. A command this user has not confirmed is shown before it
// would run (CUPSBefehle); Cancel there stops the job without a message.
// While it lives, DruckeSeiteCUPS prints into it:
//
//     Drucken::CUPSAuftrag auftrag;
//     ... draw a page; Drucken::DruckeSeiteCUPS(papier, bild); ...
//     // the folder goes with the job
class CUPSAuftrag {
public:
    CUPSAuftrag();
    ~CUPSAuftrag();
    CUPSAuftrag(const CUPSAuftrag&) = delete;
    CUPSAuftrag& operator=(const CUPSAuftrag&) = delete;

    bool Gestoppt() const { return gestoppt_; }
    // Writes the picture as the page file, runs the print command ("^1" the
    // paper, "^2" the file, "^P" the program name, each one shell word) and
    // the delete command ("^1" the file), both read anew from the settings,
    // and erases the picture to white in every case. False once the job has
    // stopped.
    bool DruckeSeite(const QString& papier, QImage& bild);

private:
    void SendeSeite(const QString& papier, const QImage& bild);
    void Stoppe(const QString& meldung);
    // Whether the commands may run: confirmed, or confirmed now when asked.
    bool Erlaubt(const QList<CUPSBefehle::Befehl>& befehle);

    std::unique_ptr<fw::WorkFolder> ordner_;
    // What the user confirmed in this job: holds also where the note of it
    // could not be kept.
    QList<CUPSBefehle::Befehl> erlaubt_;
    bool gestoppt_ = false;
    CUPSAuftrag* vorher_;
};

// Prints a finished page picture in the current job, or outside any job as
// a job of its own (a chart's single page); see CUPSAuftrag::DruckeSeite.
bool DruckeSeiteCUPS(const QString& papier, QImage& bild);

// ---- the layout engine

// The column position list: L, then the right end of each column, as a text
// of decimal integers separated by commas. Column i spans field i+1 to i+2.
QString CalcSpaltenPos(SeitenGrafik& g, const ListenAbzug& liste, qint64 s, qint64 druckSchriftGroesse);
// The same list read into numbers (a missing or non-numeric field is 0).
std::vector<qint64> SpaltenPositionen(const QString& positionen);
// Field n (from 1), and the distance from field n to field n+1.
qint64 GetSpaltenPos(const std::vector<qint64>& positionen, qint64 n);
qint64 GetSpaltenBreite(const std::vector<qint64>& positionen, qint64 n);
qint64 GetSpaltenPos(const QString& positionen, qint64 n);
qint64 GetSpaltenBreite(const QString& positionen, qint64 n);
// The print font's width against the screen list font's, measured on g with
// a sample text; 1 when the sample has no width in the screen font.
double GetSchriftFaktor(SeitenGrafik& g, qint64 druckSchriftGroesse);

// The page loop. g arrives with its first page open (and a PDF writer with
// its first page added). The page picture and paper are the CUPS route's.
// It ends when the list is done, the printer's page range is over, the stop
// test reports the user's stop between two pages, or a page after the first
// takes no row (too small for one: a message says so). What was laid out
// stays.
void DruckeDokument(const ListenAbzug& liste, const QString& titel, qint64 s, const QString& papier, QImage* bild,
                    SeitenGrafik& g, rada* pdf, bool zellenweise, bool erzwingePDF, qint64 druckSchriftGroesse);
// Lays out one page from row AktZeile on, drawing it when IsDrucken; true
// when the page is full, false when no rows remain.
bool DruckeSeite(const ListenAbzug& liste, qint64 seite, SeitenGrafik& g, rada* pdf, bool zellenweise, bool erzwingePDF,
                 qint64 s, qint64 druckSchriftGroesse);
// Title (page 1) and footer.
void DruckeRahmen(qint64 seite, const QString& titel, SeitenGrafik& g, rada* pdf, qint64 links, qint64 rand);
void DruckeTitel(qint64 seite, const QString& titel, SeitenGrafik& g, rada* pdf, qint64 links, qint64 rand);
// Baseline of the heading row.
qint64 CalcTitelZeilPos(SeitenGrafik& g, qint64 seite);
void DruckeUeberschrift(SeitenGrafik& g, rada* pdf, qint64 seite, const ListenAbzug& liste,
                        const std::vector<qint64>& positionen);
// Draws row AktZeile at baseline y.
void DruckeZeile(const ListenAbzug& liste, const std::vector<qint64>& positionen, qint64 y, SeitenGrafik& g, rada* pdf,
                 bool zellenweise);
void DruckeNormalZelle(const ListenAbzug& liste, const std::vector<qint64>& positionen, qint64 y, SeitenGrafik& g,
                       rada* pdf, qint64 spalte, const QString& text, bool fett);
// Whether the page is drawn: inside the print dialog's range, or always for
// CUPS and PDF. A page outside is still laid out.
bool IsDrucken(SeitenGrafik& g, qint64 seite, bool erzwingePDF);

// ---- stopping between pages

// Asked between two pages: true stops the print. The one in use runs one
// pass of the event loop without the sockets (no sync request is served in
// a print), in which user input reaches no window and only Ctrl+period is
// noted. Tests install their own; nullptr returns to it.
using AbbruchTest = std::function<bool()>;
AbbruchTest SetzeAbbruchTest(AbbruchTest test);
bool TastaturAbbruch();

} // namespace Drucken
