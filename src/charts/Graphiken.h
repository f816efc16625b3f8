#pragma once

#include "platform/windows/Window.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class Balkendiagramm;

namespace fw {
class PopupMenu;
}

// The base of the five status chart windows: the filters of the chart on
// show, its bars, the stepping through its periods, the drawing of the bars,
// the enabling of the print and export items, and printing and the PDF export
// of the chart (the tag of a filter popup's row, GetRowTag, is the popup's own
// fw::PopupMenu::SelectedTag). It has no controls of its own;
// the chart window (StatusGraph) supplies them.
class Graphiken : public fw::Window {
    Q_OBJECT
public:
    // One bar: the count of a period and the period's label.
    struct GraphikWert {
        double Anzahl = 0;

        // The label is held in 10 bytes of UTF-8, as the chart always had
        // it; a longer text is cut before the character that does not fit.
        QString Label() const;
        void Label(const QString& text);

    private:
        std::array<char, 10> label_{};
        std::uint8_t laenge_ = 0;
    };

    // A period: a month (1 to 12) of a year, or with month 0 the whole year.
    struct Zeitraum {
        int monat = 0;
        int jahr = 0;

        QDate ErsterTag() const;
        QDate LetzterTag() const;
        // "01" to "12" for a month, four digits for a year.
        QString Label() const;
        bool operator==(const Zeitraum&) const = default;
    };

    // The menu update while a chart is the front window: enables File >
    // Print..., Export > File... and Export > PDF... A missing item is
    // skipped.
    void EnableMenuItems() override;

    // The first period to count, from today: the current month two years
    // back, or in the yearly view (row 1 of the view popup; any other row
    // counts monthly) the current year less 18 with month 0.
    static void CalcAnfangsZeitraum(const fw::PopupMenu* ansicht, int& monat, int& jahr);
    // Steps to the next period; false once it lies after today's. Today is
    // read afresh at every call.
    static bool CalcNaechstZeitraum(const fw::PopupMenu* ansicht, int& monat, int& jahr);
    // Every period of the view, oldest first, walked with the two steps.
    static std::vector<Zeitraum> Zeitraeume(const fw::PopupMenu* ansicht);

protected:
    Graphiken() = default;

    // Prints the chart: as a PDF when "DruckenPDF" says so, through CUPS as
    // one page picture of the size chosen in the CUPS "Print" dialog when
    // "DruckenCUPS" says so, else on the printer with the page setup the list
    // printing shares, one page per copy. The chart is stretched over the
    // whole page. The window repaints itself afterwards, unless the page
    // setup was cancelled.
    void Drucken(const QString& titel, Balkendiagramm* chart);
    // The chart as a one-page PDF after the "Export to PDF" dialog (without
    // borders), stretched over the page; the save dialog proposes the title
    // with ".pdf", the document's title is the window's.
    void DruckePDF(const QString& titel, Balkendiagramm* chart);

    // Replaces the chart's content by an empty first bar of 0 and the bars
    // of GraphikWerte in the colour.
    void Zeichnen(Balkendiagramm* chart, const QColor& farbe) const;
    // The filters of the chart on show: the selected row of each filter
    // popup at the last computation (or at the opening). LetztKategorie
    // holds level n at element n; element 0 is not used.
    qint64 LetztAnsicht = 0;
    qint64 LetztArt = 0;
    qint64 LetztGetestet = 0;
    std::array<qint64, 6> LetztKategorie{};
    qint64 LetztDokumentiert = 0;
    qint64 LetztImplementiert = 0;
    qint64 LetztErsteller = 0;
    qint64 LetztFreigegeben = 0;

    // The bars of the chart on show, oldest period first.
    std::vector<GraphikWert> GraphikWerte;
};
