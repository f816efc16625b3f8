/*
 * Builds and runs the calendar picker declared alongside. The constructor lays out and styles the
 * fixed controls, and from then on the chosen date exists only as the year label's text, the
 * pressed month button and the pressed visible day button. SetzeDatum places the window and shows
 * the field's date. The arrow, month and day handlers change that state and re-lay the 42-button
 * day grid through AktualisiereTage and SetzeTage. OK turns the shown year, pressed month and
 * pressed day caption into AusgabeText. Each handler releases the old button before pressing the
 * new one, so GetMonat and GetTag find a single pressed button after SetzeDatum.
 */
#include "date_picker/KalenderPopUp.h"

#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/application/Clock.h"
#include "platform/application/Quit.h"
#include "platform/text/Texts.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Pictures.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <iterator>

ZOLVO_CLASS_TEXT(KalenderPopUp, ResMo, "Mo")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResDi, "Tu")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResMi, "We")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResDo, "Th")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResFr, "Fr")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResSa, "Sa")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResSo, "Su")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResJan, "Jan\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResFeb, "Feb\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResMae, "Mar\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResApr, "Apr\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResMai, "May\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResJun, "Jun\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResJul, "Jul\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResAug, "Aug\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResSep, "Sep\r")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResOkt, "Oct")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResNov, "Nov")
ZOLVO_CLASS_TEXT(KalenderPopUp, ResDez, "Dec")

QString KalenderPopUp::WochentagText(int tag)
{
    static constexpr QString (*texte[])() = {ResMo, ResDi, ResMi, ResDo, ResFr, ResSa, ResSo};
    // An index outside 0..6 yields an empty string rather than reading past the table.
    return tag >= 0 && tag < int(std::size(texte)) ? texte[tag]() : QString();
}

QString KalenderPopUp::MonatText(int monat)
{
    static constexpr QString (*texte[])() = {ResJan, ResFeb, ResMae, ResApr, ResMai, ResJun,
                                             ResJul, ResAug, ResSep, ResOkt, ResNov, ResDez};
    // Months are 1-based, so monat 1 reads texte[0]; anything outside 1..12 yields an empty
    // string.
    return monat >= 1 && monat <= int(std::size(texte)) ? texte[monat - 1]() : QString();
}

namespace {

constexpr int Breite = 171;
constexpr int Hoehe = 239;
// Links_Action uses it as the lowest year the picker will show.
constexpr int ErstesJahr = 1; // the calendar has no year 0

// The layout's font sizes are points of a screen with one point to a pixel,
// the measure its positions are given in; a point of this screen's own size
// would not fit a two-digit day into its 22 pixels.
void Schrift(QWidget* control, int punkte, bool fett = false)
{
    QFont schrift = control->font();
    schrift.setPixelSize(punkte);
    schrift.setBold(fett);
    control->setFont(schrift);
}

// The length of the month in the calendar the picker shows. The program's
// own month length counts every fourth February as 29 days, so in 1900 or
// 2100 the grid would offer a 29 February that OK could only turn into no
// date at all.
int TageImMonat(int monat, int jahr)
{
    return QDate(jahr, monat, 1).daysInMonth();
}

} // namespace

const fw::WindowLayout<KalenderPopUp::Ui> KalenderPopUp::Layout{
    .key = "KalenderPopUp",
    .frame = fw::Frame::Frameless,
    .size = {Breite, Hoehe},
    .controls =
        [] {
            std::vector<fw::ControlRow<Ui>> rows{
                {&Ui::Links, "Links", 40, 5, 18, 18},
                {&Ui::Jahr, "Jahr", 59, 5, 53, 18},
                {&Ui::Rechts, "Rechts", 113, 5, 18, 18},
            };
            // Twelve month buttons in two rows of six, 27 pixels apart: m = 7 wraps to left 5, top
            // 51.
            for (int m = 1; m <= 12; ++m)
                rows.push_back(
                    {&Ui::Monate, std::size_t(m), "Monat", 5 + 27 * ((m - 1) % 6), 30 + 21 * ((m - 1) / 6), 26, 18});
            // The weekday labels sit 23 pixels apart, the same spacing as the day columns below,
            // so each heads its column.
            for (int w = 0; w <= 6; ++w)
                rows.push_back({&Ui::Wochentage, std::size_t(w), "Wochentag", 5 + 23 * w, 75, 22, 13});
            // Six rows of seven fit a 31-day month that starts on Sunday (indexes 7 to 37); i = 8
            // starts the second row at left 5, top 111.
            for (int i = 1; i <= 42; ++i)
                rows.push_back(
                    {&Ui::Tage, std::size_t(i), "Tag", 5 + 23 * ((i - 1) % 7), 92 + 19 * ((i - 1) / 7), 22, 18});
            // Cancel and OK are the only controls that take the focus, Cancel first.
            rows.push_back({&Ui::Cancel, "Cancel", 32, 211, 80, 20});
            rows.push_back({&Ui::OK, "OK", 118, 211, 47, 20});
            return rows;
        }(),
};

KalenderPopUp::KalenderPopUp()
{
    Build(Layout, ui_);

    for (fw::BevelButton* pfeil : {ui_.Links, ui_.Rechts}) {
        Schrift(pfeil, 12);
        pfeil->setFocusPolicy(Qt::NoFocus);
    }
    ui_.Links->SetIcon(fw::ResourcePicture(QStringLiteral("Linkspfeil")));
    ui_.Rechts->SetIcon(fw::ResourcePicture(QStringLiteral("Rechtspfeil")));
    connect(ui_.Links, &fw::BevelButton::Action, this, &KalenderPopUp::Links_Action);
    connect(ui_.Rechts, &fw::BevelButton::Action, this, &KalenderPopUp::Rechts_Action);

    Schrift(ui_.Jahr, 12, true);
    ui_.Jahr->setAlignment(Qt::AlignCenter);
    // This is only the starting text; SetzeDatum replaces it through ZeigeJahr.
    ui_.Jahr->setText(QStringLiteral("2003"));

    for (int m = 1; m <= 12; ++m) {
        Monat* knopf = ui_.Monate[m];
        Schrift(knopf, 10);
        knopf->setFocusPolicy(Qt::NoFocus);
        knopf->SetCaption(MonatText(m));
        connect(knopf, &fw::BevelButton::Action, this, [this, knopf] { Monat_Action(knopf->Index()); });
    }
    for (int w = 0; w <= 6; ++w) {
        Wochentag* label = ui_.Wochentage[w];
        Schrift(label, 11, true);
        label->setAlignment(Qt::AlignCenter);
        label->setText(WochentagText(w));
        // Indexes 5 and 6 are Saturday and Sunday, drawn in red.
        if (w >= 5) {
            QPalette farben = label->palette();
            farben.setColor(QPalette::WindowText, QColor(255, 0, 0));
            label->setPalette(farben);
        }
    }
    for (int i = 1; i <= 42; ++i) {
        Tag* knopf = ui_.Tage[i];
        Schrift(knopf, 10);
        knopf->setFocusPolicy(Qt::NoFocus);
        // TageVerbergen rewrites these captions for every month shown.
        knopf->SetCaption(QStringLiteral("31"));
        connect(knopf, &fw::BevelButton::Action, this, [this, knopf] { Tag_Action(knopf->Index()); });
    }

    // Return presses OK and Escape Cancel, wherever the focus is.
    Schrift(ui_.Cancel, 10);
    ui_.Cancel->setText(Resourcen::ResAbbrechen());
    ui_.Cancel->setAutoDefault(false);
    connect(ui_.Cancel, &QPushButton::clicked, this, &KalenderPopUp::Cancel_Action);
    Schrift(ui_.OK, 10);
    ui_.OK->setText(QStringLiteral("OK"));
    ui_.OK->setAutoDefault(false);
    ui_.OK->setDefault(true);
    connect(ui_.OK, &QPushButton::clicked, this, &KalenderPopUp::OK_Action);

    // The controls open with the window, before its own Open event.
    Links_Open();
    Rechts_Open();
    for (int m = 1; m <= 12; ++m)
        Monat_Open(m);
    for (int i = 1; i <= 42; ++i)
        Tag_Open(i);
}

KalenderPopUp::Monat* KalenderPopUp::MonatKnopf(int index) const
{
    return index >= 1 && index <= 12 ? ui_.Monate[index] : nullptr;
}

KalenderPopUp::Tag* KalenderPopUp::TagKnopf(int index) const
{
    return index >= 1 && index <= 42 ? ui_.Tage[index] : nullptr;
}

KalenderPopUp::Wochentag* KalenderPopUp::WochentagLabel(int index) const
{
    return index >= 0 && index <= 6 ? ui_.Wochentage[index] : nullptr;
}

// ---- the editor's calls

void KalenderPopUp::SetzeDatum(QLineEdit* feld, int x, int y)
{
    Platziere(x, y);
    AusgabeText = feld ? feld->text() : QString();
    QDateTime gelesen;
    // When the field's text does not parse as a date, the picker opens on today.
    const QDate datum = ZeitUtils::ParseDatum(AusgabeText, gelesen) ? gelesen.date() : fw::Today();
    ZeigeJahr(datum.year());
    for (int m = 1; m <= 12; ++m)
        Druecke(ui_.Monate[m], m == datum.month());
    SetzeTage(datum.day(), datum.month(), datum.year());
}

void KalenderPopUp::LeseDatum(QLineEdit* feld) const
{
    // A null field is left alone and the result is dropped.
    if (feld)
        feld->setText(AusgabeText);
}

void KalenderPopUp::Waehle(QLineEdit* feld, int x, int y)
{
    KalenderPopUp picker;
    picker.SetzeDatum(feld, x, y);
    fw::ExecModal(picker);
    picker.LeseDatum(feld);
}

// A picker that would cross the edge of the only screen opens upwards or to
// the left of the calendar button. Across several screens it stays at the
// button: where one screen ends another may begin.
void KalenderPopUp::Platziere(int x, int y)
{
    int links = x;
    int oben = y;
    const QList<QRect> bildschirme = fw::ScreenFrames();
    // With one screen, its size is taken as the room available. On a 1080-high screen, a button at
    // y 900 gives 900 + 239 >= 1080, so the picker opens at top 661.
    if (bildschirme.size() == 1) {
        const QSize groesse = bildschirme.first().size();
        if (y + Hoehe >= groesse.height())
            oben = y - Hoehe;
        if (x + Breite >= groesse.width())
            links = x - Breite;
    }
    move(links, oben);
}

// ---- the chosen date

int KalenderPopUp::GetMonat() const
{
    for (int m = 1; m <= 12; ++m) {
        if (ui_.Monate[m]->Value())
            return m;
    }
    // With no month pressed, January is assumed.
    return 1;
}

int KalenderPopUp::GetTagIndex() const
{
    for (int i = 1; i <= 42; ++i) {
        // A hidden button may still be pressed from an earlier month, because TageVerbergen
        // releases only the buttons it shows; hidden ones are skipped for that reason.
        if (ui_.Tage[i]->Value() && !ui_.Tage[i]->isHidden())
            return i;
    }
    return 1;
}

int KalenderPopUp::GetTag() const
{
    // The day number comes from the button's caption, not its index: in a month starting on
    // Wednesday (erster 3), index 3 is day 1.
    return ui_.Tage[GetTagIndex()]->Caption().toInt();
}

void KalenderPopUp::ZeigeJahr(int jahr)
{
    // Pads to four digits, so year 5 shows as 0005, and GezeigtesJahr reads it back as 5 through
    // toInt.
    ui_.Jahr->setText(QStringLiteral("%1").arg(jahr, 4, 10, QLatin1Char('0')));
}

int KalenderPopUp::GezeigtesJahr() const
{
    return ui_.Jahr->text().toInt();
}

void KalenderPopUp::TageVerbergen(int erster, int anzahl)
{
    for (int i = 1; i <= 42; ++i) {
        Tag* knopf = ui_.Tage[i];
        // Members erster to erster + anzahl - 1 show days 1 to anzahl and start released; all
        // others are hidden.
        if (i < erster || i >= erster + anzahl) {
            knopf->setVisible(false);
            continue;
        }
        knopf->SetCaption(QString::number(i - erster + 1));
        knopf->setVisible(true);
        Druecke(knopf, false);
    }
}

void KalenderPopUp::SetzeTage(int tag, int monat, int jahr)
{
    // dayOfWeek doubles as the grid index of day 1, so a month starting on Monday begins in the
    // top-left button.
    const int erster = QDate(jahr, monat, 1).dayOfWeek(); // Monday 1 .. Sunday 7
    const int anzahl = TageImMonat(monat, jahr);
    TageVerbergen(erster, anzahl);
    // The day is clamped to the month's length. For 31 in February 2024 (starts Thursday, erster
    // 4, 29 days), the pressed index is 4 + 29 - 1 = 32.
    Druecke(ui_.Tage[erster + std::clamp(tag, 1, anzahl) - 1], true);
}

void KalenderPopUp::AktualisiereTage()
{
    // GetTag is read before SetzeTage re-lays the grid, so the chosen day number carries over to
    // the new month or year, clamped where needed: 31 January moved to February 2023 becomes 28.
    SetzeTage(GetTag(), GetMonat(), GezeigtesJahr());
}

void KalenderPopUp::Druecke(fw::BevelButton* knopf, bool gedrueckt)
{
    knopf->SetValue(gedrueckt);
    // The dark look follows the pressed value, so it is refreshed after every change.
    DialogHilfsroutinen::SetzeBevelDarkValue(knopf);
}

// ---- events

void KalenderPopUp::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Cancel);
}

void KalenderPopUp::Links_Open()
{
    DialogHilfsroutinen::SetzeBevelDarkIcon(ui_.Links, fw::ResourcePicture(QStringLiteral("LinkspfeilDark")));
}

void KalenderPopUp::Rechts_Open()
{
    DialogHilfsroutinen::SetzeBevelDarkIcon(ui_.Rechts, fw::ResourcePicture(QStringLiteral("RechtspfeilDark")));
}

void KalenderPopUp::Monat_Open(int index)
{
    DialogHilfsroutinen::SetzeBevelDarkValue(ui_.Monate[index]);
}

void KalenderPopUp::Tag_Open(int index)
{
    DialogHilfsroutinen::SetzeBevelDarkValue(ui_.Tage[index]);
}

// The year before the first has no days to show: the left arrow stops at 1.
void KalenderPopUp::Links_Action()
{
    const int jahr = GezeigtesJahr();
    // At year 1 the left arrow does nothing, and the grid stays as it is.
    if (jahr <= ErstesJahr)
        return;
    ZeigeJahr(jahr - 1);
    AktualisiereTage();
}

void KalenderPopUp::Rechts_Action()
{
    ZeigeJahr(GezeigtesJahr() + 1);
    AktualisiereTage();
}

void KalenderPopUp::Monat_Action(int index)
{
    // Releasing the old month first leaves one pressed. With two pressed, GetMonat would return
    // the lower one.
    Druecke(ui_.Monate[GetMonat()], false);
    Druecke(ui_.Monate[index], true);
    AktualisiereTage();
}

void KalenderPopUp::Tag_Action(int index)
{
    // The old day is released first for the same reason, so GetTagIndex finds only the new one.
    Druecke(ui_.Tage[GetTagIndex()], false);
    Druecke(ui_.Tage[index], true);
}

void KalenderPopUp::OK_Action()
{
    // The date is valid because SetzeTage clamped the pressed day to the shown month's length.
    const QDate gewaehlt(GezeigtesJahr(), GetMonat(), GetTag());
    // Only OK overwrites AusgabeText; Cancel leaves the field's own text kept by SetzeDatum.
    AusgabeText = StringUtils::Date2Text(ZeitUtils::TagesAnfang(gewaehlt));
    accept();
}

void KalenderPopUp::Cancel_Action()
{
    reject();
}
