/*
 * Lays out a ListenAbzug page by page on a SeitenGrafik, and also into the PDF writer or as CUPS
 * page pictures when one of those outputs is active. DruckeDokument runs the page loop: it opens
 * each page in the active output's way, draws the frame, then lets DruckeSeite place the header
 * and as many rows as fit. Column positions go from CalcSpaltenPos as a comma-separated text
 * through SpaltenPositionen into a vector that is read 1-based. The namespace variables hold state
 * shared across the calls: AktZeile is the next row to print, and the scaled margins and column
 * gap fix the layout. Between pages the cancel test runs, either the installed AbbruchTest or a
 * keyboard poll.
 */
#include "printing/Drucken.h"

#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/text/Texts.h"
#include "platform/windows/Keys.h"
#include "printing/SeitenGrafik.h"
#include "printing/StringUtilsDrucken.h"

#include "pdf/rada.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace Drucken {

// Zero-based index of the next list row. DruckeDokument resets it and DruckeSeite advances it,
// including on pages that are not drawn, so a page range still starts at the right row.
qint64 AktZeile = 0;
// None of the functions here assign these three scaled pixel values; they must hold the current
// layout before DruckeDokument runs.
qint64 DruckRandSkaliert = 0;
qint64 LinkerRandSkaliert = 0;
qint64 SpaltenAbstandSkaliert = 0;

ZOLVO_TEXT(Drucken, ResSeite, "Page:")
ZOLVO_TEXT(Drucken, ResErstellt, "Created by ")
ZOLVO_TEXT(Drucken, ResSeiteZuKlein,
           "The page is too small for a single row of the list.\r\r"
           "Please choose a smaller font size or smaller borders.")

namespace {

// Compares the print font with the screen font.
const QString Schriftprobe = QStringLiteral("TolvaraMesquinBrodale");

// Function-local static that holds the installed test. While it is empty, Abbrechen falls back to
// TastaturAbbruch.
AbbruchTest& Abbruch()
{
    static AbbruchTest test;
    return test;
}

bool Abbrechen()
{
    return Abbruch() ? Abbruch()() : TastaturAbbruch();
}

// Swallows the user's input during the pass between two pages and notes
// Ctrl+period; the menu shortcuts do not fire either.
class AbbruchFilter : public QObject {
public:
    // Installed on the whole application for the object's lifetime; the destructor removes it, so
    // a stack instance covers exactly one event pass.
    AbbruchFilter() { QCoreApplication::instance()->installEventFilter(this); }
    ~AbbruchFilter() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool gesehen = false;

protected:
    // Returning true drops the event. Every key press is swallowed, and only Ctrl+period sets
    // gesehen.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* taste = static_cast<QKeyEvent*>(event);
            if (taste->key() == Qt::Key_Period && fw::MenuShortcutHeld(*taste))
                gesehen = true;
            return true;
        }
        case QEvent::ShortcutOverride:
            // Taken here, so that no shortcut swallows the key press.
            event->accept();
            return true;
        // User input of every kind is discarded, so nothing can act on the windows while pages are
        // being produced.
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        // Other events, such as paint and timer events, pass through, so windows still redraw
        // during the pass.
        default:
            return false;
        }
    }
};

// Truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
qint64 Int(double x)
{
    return qint64(std::trunc(x));
}

// Distance from position n to n+1. For positions {50,170,290}, column 1 is 120 wide; for n = 3,
// GetSpaltenPos returns 0 past the end, which gives -290.
qint64 Spaltenbreite(const std::vector<qint64>& positionen, qint64 n)
{
    return GetSpaltenPos(positionen, n + 1) - GetSpaltenPos(positionen, n);
}

} // namespace

AbbruchTest SetzeAbbruchTest(AbbruchTest test)
{
    // Returns the previous test, so a caller can put it back when done.
    return std::exchange(Abbruch(), std::move(test));
}

bool TastaturAbbruch()
{
    // Without an application object there is no event loop to poll, so no cancel is reported.
    if (!QCoreApplication::instance())
        return false;
    AbbruchFilter filter;
    fw::RunEventLoopOnce(QEventLoop::ExcludeSocketNotifiers);
    return filter.gesehen;
}

bool IsDruckenPDF(bool erzwingePDF)
{
    // The PDF setting, or a caller forcing PDF, selects PDF output.
    const bool einstellung = GlobaleDaten::VorEin->GetDruckenPDF();
    return einstellung || erzwingePDF;
}

bool IsDrucken(SeitenGrafik& g, qint64 seite, bool erzwingePDF)
{
    // A page is drawn if it lies in the page range, or on every page while CUPS or PDF output is
    // active.
    return (g.FirstPage() <= seite && seite <= g.LastPage()) || IsDruckenCUPS() || IsDruckenPDF(erzwingePDF);
}

// ---- columns

double GetSchriftFaktor(SeitenGrafik& g, qint64 druckSchriftGroesse)
{
    // Measures the sample in the screen font at the screen size, then in the print font at the
    // print size, and restores the font and the size it found. The size comes back truncated by
    // Int.
    const QString font = g.FontName();
    const qint64 groesse = Int(g.TextSize());
    g.SetFontName(GlobaleDaten::VorEin->GetSchriftArtBildschirm());
    g.SetTextSize(float(GlobaleDaten::VorEin->GetSchriftGroesseBildschirm()));
    const qint64 bildschirm = Int(g.StringWidth(Schriftprobe));
    g.SetFontName(font);
    g.SetTextSize(float(druckSchriftGroesse));
    const qint64 druck = Int(g.StringWidth(Schriftprobe));
    g.SetTextSize(float(groesse));
    // A sample without width on screen (no such font there) compares as
    // equal: the columns keep their screen widths.
    if (bildschirm == 0)
        return 1.0;
    // A sample 300 wide on screen and 360 in print gives 1.2.
    return double(druck) / double(bildschirm);
}

// Each column adds its screen width times f, plus 10, all times s, with the running edge clamped
// to the right margin. Left 40, f 1.2, s 2, widths 100 and 50 give "40,300,440"; once clamped,
// every later column has width 0.
QString CalcSpaltenPos(SeitenGrafik& g, const ListenAbzug& liste, qint64 s, qint64 druckSchriftGroesse)
{
    const double f = GetSchriftFaktor(g, druckSchriftGroesse);
    const double rechts = double(g.Width() - DruckRandSkaliert);
    double c = double(LinkerRandSkaliert);
    QString text = QString::number(LinkerRandSkaliert);
    for (const auto& spalte : liste.spalten) {
        c = std::min(c + double((std::llround(spalte.breite * f) + 10) * s), rechts);
        text += u',' + QString::number(std::llround(c));
    }
    return text;
}

std::vector<qint64> SpaltenPositionen(const QString& positionen)
{
    std::vector<qint64> werte;
    // A field that does not parse becomes 0; an empty text still splits into one empty field and
    // gives {0}.
    for (const QStringView feld : QStringView(positionen).split(u',')) {
        bool ok = false;
        const qint64 wert = feld.trimmed().toLongLong(&ok);
        werte.push_back(ok ? wert : 0);
    }
    return werte;
}

qint64 GetSpaltenPos(const std::vector<qint64>& positionen, qint64 n)
{
    // Positions are 1-based; any n outside 1 to size gives 0.
    if (n < 1 || n > qint64(positionen.size()))
        return 0;
    return positionen[size_t(n - 1)];
}

qint64 GetSpaltenBreite(const std::vector<qint64>& positionen, qint64 n)
{
    return Spaltenbreite(positionen, n);
}

qint64 GetSpaltenPos(const QString& positionen, qint64 n)
{
    return GetSpaltenPos(SpaltenPositionen(positionen), n);
}

qint64 GetSpaltenBreite(const QString& positionen, qint64 n)
{
    return GetSpaltenBreite(SpaltenPositionen(positionen), n);
}

// ---- frame

qint64 CalcTitelZeilPos(SeitenGrafik& g, qint64 seite)
{
    // Page 1 places the header row four text heights below the border, leaving room for the
    // doubled title. With height 20 and border 40: 120 on page 1, 60 on the others.
    const double th = g.TextHeight();
    return seite == 1 ? Int(4 * th + double(DruckRandSkaliert)) : Int(th + double(DruckRandSkaliert));
}

// Only page 1 gets a title. It is drawn at double size, centred between links and the right margin
// at one text height down, and the size is then halved back.
void DruckeTitel(qint64 seite, const QString& titel, SeitenGrafik& g, rada* pdf, qint64 links, qint64 rand)
{
    if (seite != 1)
        return;
    g.SetTextSize(g.TextSize() * 2);
    const qint64 x = Int(double(g.Width() - rand - links) / 2 + double(links));
    StringUtils::PrintStringCenter(g, pdf, titel, x, Int(g.TextHeight()), true);
    g.SetTextSize(g.TextSize() / 2);
}

void DruckeRahmen(qint64 seite, const QString& titel, SeitenGrafik& g, rada* pdf, qint64 links, qint64 rand)
{
    DruckeTitel(seite, titel, g, pdf, links, rand);
    // The footer line sits at the page height minus rand: the date at the left, the creator
    // centred, the page number at the right.
    const qint64 y = g.Height() - rand;
    StringUtils::PrintStringLeft(g, pdf, StringUtils::Date2Text(Hilfsroutinen::GetDatumHeute()), links, y, false);
    const qint64 mitte = Int(double(g.Width() - rand - links) / 2 + double(links));
    StringUtils::PrintStringCenter(g, pdf, ResErstellt() + StringUtils::GetProgName(), mitte, y, false);
    StringUtils::PrintStringRight(g, pdf, ResSeite() + QString::number(seite), g.Width() - rand, y, false);
}

// ---- rows

void DruckeUeberschrift(SeitenGrafik& g, rada* pdf, qint64 seite, const ListenAbzug& liste,
                        const std::vector<qint64>& positionen)
{
    const qint64 y = CalcTitelZeilPos(g, seite);
    // One heading for each pair of neighbouring positions. A position pair with no matching column
    // gets an empty heading, and each heading is limited to its column width minus the gap.
    for (qint64 i = 1; i < qint64(positionen.size()); ++i) {
        const qint64 x1 = GetSpaltenPos(positionen, i);
        const QString ueberschrift =
            i - 1 < qint64(liste.spalten.size()) ? liste.spalten[size_t(i - 1)].ueberschrift : QString();
        StringUtils::PrintStringLeft(g, pdf, ueberschrift, x1, y,
                                     GetSpaltenPos(positionen, i + 1) - x1 - SpaltenAbstandSkaliert, true);
    }
}

void DruckeNormalZelle(const ListenAbzug& liste, const std::vector<qint64>& positionen, qint64 y, SeitenGrafik& g,
                       rada* pdf, qint64 spalte, const QString& text, bool fett)
{
    // The column index is 0-based while positions are 1-based, hence spalte + 1 and spalte + 2.
    const ListenAbzug::Zelle& zelle = liste.ZelleAn(AktZeile, spalte);
    const bool bold = fett || zelle.fett;
    const qint64 start = GetSpaltenPos(positionen, spalte + 1);
    const qint64 ende = GetSpaltenPos(positionen, spalte + 2);
    const qint64 breite = GetSpaltenBreite(positionen, spalte + 1);
    const qint64 abstand = SpaltenAbstandSkaliert;
    switch (zelle.ausrichtung) {
    case 0:
    case 1:
        // Start 300, end 440, gap 10, offset 5: the text goes at x 305 with at most 125 pixels.
        StringUtils::PrintStringLeft(g, pdf, text, start + zelle.versatz, y, breite - abstand - zelle.versatz, bold);
        break;
    case 2:
        StringUtils::PrintStringCenter(g, pdf, text, Int(double(start) + double(breite - abstand) / 2), y,
                                       breite - abstand, bold);
        break;
    case 3:
        // Right-aligned text ends one gap before the next column, but its limit is the full column
        // width.
        StringUtils::PrintStringRight(g, pdf, text, ende - abstand, y, breite, bold);
        break;
    default:
        // The decimal alignment: no list of the program sets it.
        break;
    }
}

// The trailing flag is ignored.
void DruckeZeile(const ListenAbzug& liste, const std::vector<qint64>& positionen, qint64 y, SeitenGrafik& g, rada* pdf,
                 bool)
{
    // Every row is drawn cell by cell; no caller spans rows.
    for (qint64 i = 0; i < qint64(liste.spalten.size()); ++i)
        DruckeNormalZelle(liste, positionen, y, g, pdf, i, liste.ZelleAn(AktZeile, i).text, false);
}

bool DruckeSeite(const ListenAbzug& liste, qint64 seite, SeitenGrafik& g, rada* pdf, bool zellenweise, bool erzwingePDF,
                 qint64 s, qint64 druckSchriftGroesse)
{
    // Positions are recomputed on every page from the current font, so rows follow the header's
    // columns.
    const std::vector<qint64> positionen = SpaltenPositionen(CalcSpaltenPos(g, liste, s, druckSchriftGroesse));
    const bool gezeichnet = IsDrucken(g, seite, erzwingePDF);
    if (gezeichnet)
        DruckeUeberschrift(g, pdf, seite, liste, positionen);
    const double th = g.TextHeight();
    const qint64 kopf = CalcTitelZeilPos(g, seite);
    qint64 y = Int(th + double(kopf));
    // Height 1000, text height 20, border 40: the limit is 940. On page 2 the header is at 60,
    // rows start at 80 and stop after 920, giving 43 rows.
    const qint64 grenze = Int(double(g.Height()) - th - double(DruckRandSkaliert));
    for (;;) {
        // Returns true when the page is full, even if rows remain, and false once the list is
        // exhausted.
        if (y >= grenze)
            return true;
        if (AktZeile >= liste.ZeilenAnzahl())
            return false;
        if (gezeichnet)
            DruckeZeile(liste, positionen, y, g, pdf, zellenweise);
        y = Int(double(y) + th);
        ++AktZeile;
    }
}

void DruckeDokument(const ListenAbzug& liste, const QString& titel, qint64 s, const QString& papier, QImage* bild,
                    SeitenGrafik& g, rada* pdf, bool zellenweise, bool erzwingePDF, qint64 druckSchriftGroesse)
{
    AktZeile = 0;
    qint64 seite = 1;
    bool begonnen = false;
    // While CUPS or PDF output is active, the loop ends only when the list runs out, on the guard
    // below or on a cancel.
    while (seite <= g.LastPage() || IsDruckenCUPS() || IsDruckenPDF(erzwingePDF)) {
        if (IsDrucken(g, seite, erzwingePDF)) {
            // The first drawn page uses the page that is already open; each later one is opened
            // the way the active output needs.
            if (begonnen) {
                if (IsDruckenPDF(erzwingePDF)) {
                    pdf->AddPage(QString());
                } else if (IsDruckenCUPS()) {
                    // The finished page goes out and the picture comes back
                    // erased; a job stopped on a failed command ends here.
                    g.Unterbreche();
                    if (bild && !DruckeSeiteCUPS(papier, *bild))
                        return;
                } else {
                    g.NextPage();
                }
            }
            begonnen = true;
            DruckeRahmen(seite, titel, g, pdf, LinkerRandSkaliert, DruckRandSkaliert);
        }
        const qint64 vorher = AktZeile;
        if (!DruckeSeite(liste, seite, g, pdf, zellenweise, erzwingePDF, s, druckSchriftGroesse))
            return;
        // A page after the first has no title: when it takes no row, no page
        // ever will, and without a page range the loop would never end.
        // Page 1 may stay empty, since the title takes its room.
        if (seite > 1 && AktZeile == vorher) {
            fw::Seam().MessageBox(ResSeiteZuKlein());
            return;
        }
        // Checked after every page, including pages outside the range that are only counted.
        if (Abbrechen())
            return;
        ++seite;
    }
}

// ---- entry points

void DruckeListe(fw::ListBox& liste, bool zellenweise, const QString& titel)
{
    // Prints the ListenAbzug that AbzugVon makes from the list box.
    DruckeListe(AbzugVon(liste), zellenweise, titel);
}

} // namespace Drucken
