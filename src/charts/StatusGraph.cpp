/*
 * Runs the window shared by the five status charts, built from a Variante: layout, texts, signal
 * connections and menu handlers. Each filter popup's selected row is compared with the Letzt
 * values of the chart on show. A difference enables Update, disables Close and shows the hint over
 * the chart. Update takes over the filters, counts the entries of all periods in one database
 * query, stores the bars in GraphikWerte and draws them. Opening restores and closing saves each
 * popup's row under the variant's key and a slot number. Menu commands print, export as PDF and
 * export as PNG.
 */
#include "charts/StatusGraph.h"

#include "charts/Balkendiagramm.h"
#include "db/Voreinstellungen.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/BusyWheel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/Rectangle.h"
#include "platform/files/WholeFile.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/MenueNamen.h"
#include "ui_common/PopupFueller.h"

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <map>
#include <utility>

using DBInterface::DatumSpalte;

namespace {

// The hint over the chart is a fixed text of the layout, not a localised one.
const char* const HinweisText = "Bitte aktualisieren";

// The top of every status filter's label and popup, whichever side of the separator line in
// creation order it falls.
constexpr int StatusOben = 50;

// Rows of a popup from one text, one row per line.
void Zeilen(fw::PopupMenu* popup, const QString& text)
{
    // Splits at carriage returns: "Monthly\rYearly" gives row 0 Monthly and row 1 Yearly, and
    // Graphiken reads row 1 as the yearly view.
    for (const QString& zeile : text.split(QLatin1Char('\r')))
        popup->AddRow(zeile);
    // Selects the first row, so a popup has a selection even when nothing is restored.
    popup->SetListIndex(0);
}

Voreinstellungen& VorEin()
{
    // Dereferenced without a check, so the global preferences must exist before any chart window
    // opens or closes.
    return *GlobaleDaten::VorEin;
}

} // namespace

// ---------------------------------------------------------------- status filters

const StatusGraph::StatusGlieder& StatusGraph::Glieder(DatumSpalte spalte)
{
    // Built once on first use. Each entry ties a date column to its label and popup control names,
    // the label text, the Ui members, the Letzt field and the ProjektFilter field. The control
    // names must match the names in each variant's tabFolge.
    static const StatusGlieder implementiert{"ImplementiertText",
                                             "Implementiert",
                                             Resourcen::ResImplementiertDP,
                                             &Ui::ImplementiertText,
                                             &Ui::Implementiert,
                                             &StatusGraph::LetztImplementiert,
                                             &DBInterface::ProjektFilter::implementiert};
    static const StatusGlieder dokumentiert{"DokumentiertText",
                                            "Dokumentiert",
                                            Resourcen::ResDokumentiertDP,
                                            &Ui::DokumentiertText,
                                            &Ui::Dokumentiert,
                                            &StatusGraph::LetztDokumentiert,
                                            &DBInterface::ProjektFilter::dokumentiert};
    static const StatusGlieder getestet{"GetestetText",
                                        "Getestet",
                                        Resourcen::ResGetestetDP,
                                        &Ui::GetestetText,
                                        &Ui::Getestet,
                                        &StatusGraph::LetztGetestet,
                                        &DBInterface::ProjektFilter::getestet};
    static const StatusGlieder freigegeben{"FreigegebenText",
                                           "Freigegeben",
                                           Resourcen::ResFreigegebenDP,
                                           &Ui::FreigegebenText,
                                           &Ui::Freigegeben,
                                           &StatusGraph::LetztFreigegeben,
                                           &DBInterface::ProjektFilter::freigegeben};
    // Erstellt leaves the switch, so it reaches the fatal stop below, like any value not listed.
    switch (spalte) {
    case DatumSpalte::Erstellt:
        break;
    case DatumSpalte::Implementiert:
        return implementiert;
    case DatumSpalte::Dokumentiert:
        return dokumentiert;
    case DatumSpalte::Getestet:
        return getestet;
    case DatumSpalte::Freigegeben:
        return freigegeben;
    }
    // Stops the program. The created date has no filter popup, so a variant must never list it as
    // a status filter.
    qFatal("A chart has no status filter on the date it counts");
}

fw::PopupMenu* StatusGraph::StatusPopup(DatumSpalte spalte) const
{
    // Reads the member of ui_ named by the pointer-to-member in the date's entry.
    return ui_.*Glieder(spalte).popup;
}

// ---------------------------------------------------------------- layout

fw::WindowLayout<StatusGraph::Ui> StatusGraph::Layout(const Variante& v)
{
    using Row = fw::ControlRow<Ui>;
    // Status labels are 18 high. Status popups are 100 wide and 20 high. Both sit at StatusOben.
    auto textZeile = [&](const StatusFilter& f) {
        const StatusGlieder& g = Glieder(f.spalte);
        return Row(g.text, g.textName, f.textLinks, StatusOben, f.textBreite, 18);
    };
    auto popupZeile = [&](const StatusFilter& f) {
        const StatusGlieder& g = Glieder(f.spalte);
        return Row(g.popup, g.popupName, f.popupLinks, StatusOben, 100, 20);
    };

    // Only the view popup's top and the two label widths vary by variant here.
    std::vector<Row> rows{
        {&Ui::AnsichtText, "AnsichtText", 20, 20, 60, 18},
        {&Ui::Ansicht, "Ansicht", 77, v.ansichtOben, 101, 20},
        {&Ui::ArtText, "ArtText", 192, 20, v.artTextBreite, 18},
        {&Ui::Art, "Art", 227, 20, 118, 20},
        {&Ui::ErstellerText, "ErstellerText", 359, 20, v.erstellerTextBreite, 18},
        {&Ui::Ersteller, "Ersteller", 419, 20, 150, 20},
    };
    // Filters without the flag are created here, label first; flagged filters are created after
    // the separator line, popup first. Creation order sets which control lies above another.
    for (const StatusFilter& f : v.status) {
        if (f.nachTrennlinie)
            continue;
        rows.push_back(textZeile(f));
        rows.push_back(popupZeile(f));
    }
    rows.push_back({&Ui::KategorieText, "KategorieText", 20, 80, v.kategorieTextBreite, 18});
    // Only the first level's left edge comes from the variant; the other levels sit 150 apart.
    const int kategorieLinks[] = {v.kategorieLinks, 238, 388, 538, 688};
    // Levels 1 to 5 fill Ui::Kategorie at those indices; index 0 is not used anywhere in this
    // code.
    for (size_t ebene = 1; ebene <= 5; ++ebene)
        rows.push_back({&Ui::Kategorie, ebene, "Kategorie", kategorieLinks[ebene - 1], 80, 140, 20});
    // Locked to the right and top, so Update, Close, the wheel and the colour holder follow the
    // right edge when the window widens.
    rows.push_back({&Ui::Aktualisieren, "Aktualisieren", 613, 19, 105, 20, fw::LockRightTop});
    rows.push_back({&Ui::Schliessen, "Schliessen", 738, 19, 90, 20, fw::LockRightTop});
    rows.push_back({&Ui::InArbeit, "InArbeit", 588, 22, 16, 16, fw::LockRightTop});
    // A hidden rectangle that only holds the bar colour; Texte sets it and BerechneGraphik reads
    // it back.
    rows.push_back({&Ui::FarbVorgabe, "FarbVorgabe", 833, 10, 10, 53, fw::LockRightTop});
    // One point wider than the window: it keeps that overhang when widened.
    rows.push_back({&Ui::Trennlinie, "Trennlinie", 0, 119, 849, 1, fw::LockLeftTopRight});
    for (const StatusFilter& f : v.status) {
        if (!f.nachTrennlinie)
            continue;
        rows.push_back(popupZeile(f));
        rows.push_back(textZeile(f));
    }
    // The chart grows with the window on all sides.
    rows.push_back({&Ui::Anzeige, "Anzeige", 0, 120, 848, 295, fw::LockAll});
    // Made after the chart, the hint lies above it.
    rows.push_back({&Ui::Hinweis, "Hinweis", v.hinweis.left(), v.hinweis.top(), v.hinweis.width(), v.hinweis.height(),
                    fw::LockAll});

    return {
        .key = v.key,
        .frame = fw::Frame::Document,
        .size = {848, 415},
        .minimum = {848, 295},
        .maximum = {32000, 32000},
        .keep = fw::KeepState::Nothing, // the window keeps it in its open and close events
        .buttons = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint,
        .controls = std::move(rows),
    };
}

// Build must come first, since every later step uses ui_. Texte fills and selects the popups
// before Verbinde connects their Change signals, so those first selections reach no handler.
StatusGraph::StatusGraph(const Variante& variante) : variante_(variante)
{
    Build(Layout(variante_), ui_);
    setWindowTitle(variante_.titel());
    Texte();
    Verbinde();
    AddMenuHandlers();

    // The creator and category popups fill themselves as they open, before
    // the window opens, so that the opening restores into their rows.
    Ersteller_Open();
    // In order from 1 to 5, because each level's list is built under the popup one level up.
    for (int ebene = 1; ebene <= 5; ++ebene)
        Kategorie_Open(ebene);
}

void StatusGraph::Texte()
{
    ui_.AnsichtText->setText(variante_.ansicht());
    Zeilen(ui_.Ansicht, variante_.ansichten());
    ui_.ArtText->setText(Resourcen::ResArt());
    Zeilen(ui_.Art, Resourcen::ResArtValues());
    ui_.ErstellerText->setText(Resourcen::ResErsteller());
    for (const StatusFilter& f : variante_.status) {
        (ui_.*Glieder(f.spalte).text)->setText(Glieder(f.spalte).beschriftung());
        Zeilen(StatusPopup(f.spalte), Resourcen::ResDatumsStati());
    }
    ui_.KategorieText->setText(Resourcen::ResKategorieDP());
    ui_.Aktualisieren->setText(Resourcen::ResAktualisieren());
    ui_.Schliessen->setText(Resourcen::ResSchliessen());

    // Hidden and disabled, as it only carries the variant's bar colour.
    ui_.FarbVorgabe->SetFillColor(variante_.balkenFarbe);
    ui_.FarbVorgabe->setVisible(false);
    ui_.FarbVorgabe->setEnabled(false);
    ui_.Trennlinie->SetFillColor(QColor(255, 255, 255));

    // Background, grid and text colours: white, grey and black.
    ui_.Anzeige->SetzeFarben(QColor(255, 255, 255), QColor(166, 166, 166), QColor(0, 0, 0));

    ui_.Hinweis->setText(QString::fromLatin1(HinweisText));
    // A red 30-point text centred over the chart.
    QFont gross = ui_.Hinweis->font();
    gross.setPointSize(30);
    ui_.Hinweis->setFont(gross);
    ui_.Hinweis->setAlignment(Qt::AlignCenter);
    QPalette rot = ui_.Hinweis->palette();
    rot.setColor(QPalette::WindowText, QColor(175, 0, 49));
    ui_.Hinweis->setPalette(rot);
    // The chart's tool tips still answer through the hint.
    ui_.Hinweis->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Links each named control after the previous one. A name that Placed() does not know stops
    // the program.
    QWidget* vorher = nullptr;
    for (const char* name : variante_.tabFolge) {
        QWidget* control = Placed().Find(QString::fromLatin1(name));
        if (!control)
            qFatal("Chart %s: no control %s in the tab order", variante_.key, name);
        if (vorher)
            QWidget::setTabOrder(vorher, control);
        vorher = control;
    }
}

void StatusGraph::Verbinde()
{
    // Any filter change rechecks whether the filters on screen still match the chart.
    for (fw::PopupMenu* popup : {ui_.Ansicht, ui_.Art, ui_.Ersteller})
        connect(popup, &fw::PopupMenu::Change, this, &StatusGraph::DimAktualisiere);
    for (const StatusFilter& f : variante_.status)
        connect(StatusPopup(f.spalte), &fw::PopupMenu::Change, this, &StatusGraph::DimAktualisiere);
    for (int ebene = 1; ebene <= 5; ++ebene)
        connect(ui_.Kategorie[ebene], &fw::PopupMenu::Change, this, [this, ebene] { Kategorie_Change(ebene); });
    connect(ui_.Aktualisieren, &QPushButton::clicked, this, &StatusGraph::Aktualisieren_Action);
    connect(ui_.Schliessen, &QPushButton::clicked, this, &StatusGraph::Schliessen_Action);
}

Balkendiagramm* StatusGraph::Anzeige() const
{
    return ui_.Anzeige;
}

// Slot numbers for the stored values: view 1, kind 2, creator 12, each status filter its variant's
// slot, and category levels 6 to 10. Levels come last and in order, which the restore in
// Event_Open relies on. The Letzt pointers point into this window.
std::vector<StatusGraph::Filterwahl> StatusGraph::Filterwahlen()
{
    std::vector<Filterwahl> wahlen{
        {ui_.Ansicht, 1, &LetztAnsicht},
        {ui_.Art, 2, &LetztArt},
        {ui_.Ersteller, 12, &LetztErsteller},
    };
    for (const StatusFilter& f : variante_.status)
        wahlen.push_back({StatusPopup(f.spalte), f.slot, &(this->*Glieder(f.spalte).letzt)});
    for (int ebene = 1; ebene <= 5; ++ebene)
        wahlen.push_back({ui_.Kategorie[ebene], 5 + ebene, &LetztKategorie[ebene]});
    return wahlen;
}

// ---------------------------------------------------------------- opening and closing

void StatusGraph::Event_Open()
{
    // Prepares the dialog, then loads the frame stored under the variant's key.
    DialogHilfsroutinen::DialogPrepare(this);
    const QString key = QString::fromLatin1(variante_.key);
    FensterRoutinen::LadeFensterInfo(this, key);
    // A stored frame never exceeds the screen: the picture export makes a
    // picture of the chart's size.
    if (const QScreen* bildschirm = screen()) {
        // Each side becomes min(stored, max(available, minimum)). A stored width of 2000 on 1280
        // available points gives 1280. On a screen only 800 wide, the 848 minimum wins instead.
        const QSize platz = bildschirm->availableGeometry().size();
        resize(std::min(width(), std::max(platz.width(), minimumWidth())),
               std::min(height(), std::max(platz.height(), minimumHeight())));
    }

    // Setting a row runs the popup's change handling as a user's choice
    // does, so each restored category level rebuilds the level below before
    // that level's slot is read.
    for (const Filterwahl& w : Filterwahlen()) {
        // A slot with nothing stored keeps the popup's current row.
        QString wert;
        if (!VorEin().GetFensterWert(key, w.slot, wert))
            continue;
        // "-1" is no row; a row the popup does not hold (fewer creators or
        // categories than at closing) and a text that is no number give the
        // first row.
        const qint64 zeile = WertText::Ganzzahl(wert);
        // For example, "-1" clears the selection, and "7" on a popup of 5 rows selects row 0.
        if (zeile == -1)
            w.popup->SetListIndex(-1);
        else
            w.popup->SetListIndex(zeile >= 0 && zeile < w.popup->ListCount() ? int(zeile) : 0);
    }
    // Takes the restored rows as the chart's filters, so the next DimAktualisiere finds no
    // difference: the hint stays hidden and Update stays disabled until a filter changes.
    UebernimmFilter();
}

void StatusGraph::Event_Close()
{
    const QString key = QString::fromLatin1(variante_.key);
    // Saves the frame first, then each popup's row under its slot.
    FensterRoutinen::SpeichereFensterInfo(this, key);
    // The rows on screen, whether or not the chart was computed with them.
    for (const Filterwahl& w : Filterwahlen())
        VorEin().SetFensterWert(key, w.slot, QString::number(w.popup->ListIndex()));
}

void StatusGraph::Event_Activate()
{
    DimAktualisiere();
}

void StatusGraph::keyPressEvent(QKeyEvent* event)
{
    // Escape presses Close, Return the one of Update and Close that is
    // enabled, as a dialog's cancel and default buttons would.
    QPushButton* knopf = nullptr;
    // Return and the keypad's Enter pick Update when it is enabled, else Close. If the chosen
    // button is disabled, the key goes to the base class.
    if (event->key() == Qt::Key_Escape)
        knopf = ui_.Schliessen;
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        knopf = ui_.Aktualisieren->isEnabled() ? ui_.Aktualisieren : ui_.Schliessen;
    if (knopf && knopf->isEnabled()) {
        knopf->click();
        return;
    }
    Graphiken::keyPressEvent(event);
}

// ---------------------------------------------------------------- handlers

void StatusGraph::Ersteller_Open()
{
    Hilfsroutinen::ErstellePopErstellerTexte(ui_.Ersteller, false, true);
}

void StatusGraph::Kategorie_Open(int ebene)
{
    ErstelleKategorienListe(ebene);
}

void StatusGraph::Kategorie_Change(int ebene)
{
    // A change at level 5 asks for level 6, which ErstelleKategorienListe ignores.
    ErstelleKategorienListe(ebene + 1);
    DimAktualisiere();
}

void StatusGraph::Aktualisieren_Action()
{
    Aktualisiere();
}

void StatusGraph::Schliessen_Action()
{
    close();
}

// ---------------------------------------------------------------- computation

void StatusGraph::UebernimmFilter()
{
    // Copies each popup's current row into its Letzt field through the pointers Filterwahlen
    // built.
    for (const Filterwahl& w : Filterwahlen())
        *w.letzt = w.popup->ListIndex();
}

void StatusGraph::Aktualisiere()
{
    // The wheel draws itself at once: the computation lets no event through.
    ui_.InArbeit->setVisible(true);
    BerechneGraphik();
}

DBInterface::ProjektFilter StatusGraph::Filter() const
{
    DBInterface::ProjektFilter f;
    // Kind and status filters pass row indices; the creator and category levels pass their rows'
    // tags.
    f.art = ui_.Art->ListIndex();
    f.ersteller = ui_.Ersteller->SelectedTag();
    for (const StatusFilter& s : variante_.status)
        f.*Glieder(s.spalte).filter = StatusPopup(s.spalte)->ListIndex();
    for (int ebene = 1; ebene <= 5; ++ebene)
        f.kategorien[size_t(ebene - 1)] = ui_.Kategorie[ebene]->SelectedTag();
    return f;
}

void StatusGraph::BerechneGraphik()
{
    // The filters are taken over first, so DimAktualisiere enables Close and disables Update and
    // the hint before the count runs.
    UebernimmFilter();
    DimAktualisiere();

    // The periods first, then one count over all of them: a walk that
    // crosses midnight at a month's end has one period more, and the count
    // covers it.
    const std::vector<Zeitraum> zeitraeume = Zeitraeume(ui_.Ansicht);
    GraphikWerte = Zaehle(variante_.gezaehlt, Filter(), zeitraeume);

    // The bar colour comes from the hidden colour holder.
    Zeichnen(ui_.Anzeige, ui_.FarbVorgabe->FillColor());
    ui_.InArbeit->setVisible(false);
    ui_.Schliessen->setEnabled(true);
}

std::vector<Graphiken::GraphikWert> StatusGraph::Zaehle(DatumSpalte spalte, DBInterface::ProjektFilter filter,
                                                        const std::vector<Zeitraum>& zeitraeume)
{
    std::vector<GraphikWert> werte;
    // Only a direct caller can pass an empty list, since Zeitraeume always yields at least one
    // period.
    if (zeitraeume.empty())
        return werte;
    // Noon: a day whose midnight the clocks skip is still a valid time then.
    filter.von = QDateTime(zeitraeume.front().ErsterTag(), QTime(12, 0));
    filter.bis = QDateTime(zeitraeume.back().LetzterTag(), QTime(12, 0));
    // The first period decides the grid: month 0 means yearly.
    const bool jaehrlich = zeitraeume.front().monat == 0;
    // Keyed by year and month. A repeated pair in the rows keeps the last count.
    std::map<std::pair<qint64, qint64>, qint64> anzahlen;
    fw::RowSet rs = DBInterface::DBCountProjekteZeitraeume(
        spalte, filter, jaehrlich ? DBInterface::Zeitraster::Jahr : DBInterface::Zeitraster::Monat);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        anzahlen[{rs.Integer(QStringLiteral("Jahr")), rs.Integer(QStringLiteral("Monat"))}] =
            rs.Integer(QStringLiteral("Anzahl"));
    for (const Zeitraum& z : zeitraeume) {
        GraphikWert wert;
        // A period matches only a row with the same Jahr and Monat. Yearly periods have month 0,
        // so only a row with Monat 0 counts for them.
        const auto gefunden = anzahlen.find({z.jahr, z.monat});
        // A period without a row gets a bar of 0.
        wert.Anzahl = gefunden == anzahlen.end() ? 0.0 : double(gefunden->second);
        // The label is cut to 10 bytes of UTF-8 by GraphikWert.
        wert.Label(z.Label());
        werte.push_back(wert);
    }
    return werte;
}

void StatusGraph::DimAktualisiere()
{
    ++pruefungen_;
    bool anders = false;
    // The first popup whose row differs from its Letzt value is enough.
    for (const Filterwahl& w : Filterwahlen()) {
        if (w.popup->ListIndex() != *w.letzt) {
            anders = true;
            break;
        }
    }
    // Exactly one of Close and Update is enabled, and the hint shows whenever Update is.
    ui_.Schliessen->setEnabled(!anders);
    ui_.Aktualisieren->setEnabled(anders);
    ui_.Hinweis->setVisible(anders);
}

// The level's popup under the category chosen one level up; its Change
// refills the level below.
void StatusGraph::ErstelleKategorienListe(int ebene)
{
    // Levels above 5 do not exist; a change at level 5 asks for level 6 and ends here.
    if (ebene > 5)
        return;
    // Level 1 has no parent popup; each deeper level takes the popup one level up.
    Hilfsroutinen::ErstellePopKategorien(ui_.Kategorie[size_t(ebene)], ebene,
                                         ebene > 1 ? ui_.Kategorie[size_t(ebene - 1)] : nullptr);
}

// ---------------------------------------------------------------- menus and exports

void StatusGraph::AddMenuHandlers()
{
    fw::MenuHandlers& befehle = MenuCommands();
    // Menu commands are bound by name; each handler below returns false.
    befehle.BindConditional(QLatin1String(MenueNamen::AblageSchliessen), [this] { return _AblageSchliessen_Action(); });
    befehle.BindConditional(QLatin1String(MenueNamen::ExportierenDatei), [this] { return _ExportierenDatei_Action(); });
    befehle.BindConditional(QLatin1String(MenueNamen::ExportierenPDF), [this] { return _ExportierenPDF_Action(); });
    befehle.BindConditional(QLatin1String(MenueNamen::AblageDrucken), [this] { return _AblageDrucken_Action(); });
}

bool StatusGraph::_AblageSchliessen_Action()
{
    // Also while the Close button is disabled.
    close();
    return false;
}

bool StatusGraph::_AblageDrucken_Action()
{
    // Prints the chart under the window's title, through the route the print settings choose.
    Drucken(Titel(), ui_.Anzeige);
    return false;
}

bool StatusGraph::_ExportierenPDF_Action()
{
    // The PDF export uses the same dialog and page picture as printing to PDF.
    DruckePDF(Titel(), ui_.Anzeige);
    return false;
}

bool StatusGraph::_ExportierenDatei_Action()
{
    // The picture file type, by its name.
    const QString datei = FileTypes::SichernDialog(QStringLiteral("Bild"), StringUtils::BereinigeDateiname(Titel()));
    // A cancelled save dialog returns an empty name and writes nothing.
    if (datei.isEmpty())
        return false;
    // PNG whatever the name ends in; written whole, so that a failed write
    // leaves an earlier file as it was and nothing beside it.
    const QImage bild = ui_.Anzeige->Bild();
    const fw::FileWritten ergebnis =
        fw::WriteFileWhole(datei, [&bild](QIODevice& ziel) { return bild.save(&ziel, "PNG"); });
    // On failure, the message names the write error that the file writer reports.
    if (!ergebnis)
        fw::Seam().MessageBox(Resourcen::SchreibFehler(Resourcen::ResSchreibschutztDatei(), ergebnis.error));
    return false;
}
