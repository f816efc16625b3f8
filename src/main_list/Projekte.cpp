#include "main_list/Projekte.h"

#include "foundation/Resourcen.h"
#include "platform/text/Texts.h"
#include "ui_common/Aktualisierung.h"

// The window is drawn 848 wide, but its minimum width is 850, so it is
// created 850 wide; the controls locked to the right edge keep the distances
// they have at 848.
const fw::WindowLayout<Projekte::Ui> Projekte::Layout{
    .key = "Projekte",
    .frame = fw::Frame::Document,
    .size = {848, 322},
    .minimum = {850, 240},
    .maximum = {32000, 32000},
    .buttons = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint,
    .controls =
        {
            {&Ui::ArtText, "ArtText", 20, 20, 39, 18},
            {&Ui::Art, "Art", 60, 20, 118, 20},
            {&Ui::ErstellerText, "ErstellerText", 203, 20, 65, 18},
            {&Ui::Ersteller, "Ersteller", 263, 20, 150, 20},
            {&Ui::InArbeit, "InArbeit", 687, 21, 16, 16, fw::LockRightTop},
            {&Ui::Aktualisieren, "Aktualisieren", 723, 19, 105, 20, fw::LockRightTop},
            {&Ui::ImplementiertText, "ImplementiertText", 20, 50, 99, 18},
            {&Ui::Implementiert, "Implementiert", 115, 50, 100, 20},
            {&Ui::DokumentiertText, "DokumentiertText", 238, 50, 99, 18},
            {&Ui::Dokumentiert, "Dokumentiert", 331, 50, 100, 20},
            {&Ui::GetestetText, "GetestetText", 457, 50, 64, 18},
            {&Ui::Getestet, "Getestet", 519, 50, 100, 20},
            {&Ui::KategorieText, "KategorieText", 20, 80, 70, 18},
            {&Ui::Kategorie, 1, "Kategorie", 88, 80, 140, 20},
            {&Ui::Kategorie, 2, "Kategorie", 238, 80, 140, 20},
            {&Ui::Kategorie, 3, "Kategorie", 388, 80, 140, 20},
            {&Ui::Kategorie, 4, "Kategorie", 538, 80, 140, 20},
            {&Ui::Kategorie, 5, "Kategorie", 688, 80, 140, 20},
            {&Ui::Hauptliste, "Hauptliste", 21, 150, 808, 112, fw::LockAll},
            {&Ui::Hinweis, "Hinweis", 19, 169, 810, 93, fw::LockAll},
            {&Ui::Einfuegen, "Einfuegen", 20, 282, 80, 20, fw::LockLeftBottom},
            {&Ui::Aendern, "Aendern", 120, 282, 80, 20, fw::LockLeftBottom},
            {&Ui::Loeschen, "Loeschen", 220, 282, 80, 20, fw::LockLeftBottom},
            {&Ui::Kopieren, "Kopieren", 320, 282, 80, 20, fw::LockLeftBottom},
            {&Ui::FreigegebenText, "FreigegebenText", 641, 50, 84, 18},
            {&Ui::Freigegeben, "Freigegeben", 728, 50, 100, 20},
            {&Ui::DatumSetzen, "DatumSetzen", 420, 282, 80, 20, fw::LockLeftBottom},
            {&Ui::FilterText, "FilterText", 20, 110, 38, 18},
            {&Ui::Filter, "Filter", 58, 108, 642, 22},
            {&Ui::FilterArt, "FilterArt", 708, 111, 120, 20},
        },
    // Labels take no focus, the list and the wheel are no tab stops and the
    // status-date button never takes the focus.
    .tabOrder = {"Art", "Ersteller", "Aktualisieren", "Implementiert", "Dokumentiert", "Getestet", "Freigegeben",
                 "Kategorie(1)", "Kategorie(2)", "Kategorie(3)", "Kategorie(4)", "Kategorie(5)", "Filter", "FilterArt",
                 "Einfuegen", "Aendern", "Loeschen", "Kopieren"},
};

QString Projekte::ResFensterTitel()
{
    return fw::Localized("Projekte.ResFensterTitel", QStringLiteral("Projects"));
}

QString Projekte::ResHauptliste()
{
    return fw::Localized(
        "Projekte.ResHauptliste",
        QStringLiteral("Category1\tCategory2\tCategory3\tCategory4\tCategory5\tType\tCreator\tCreated\t"
                       "Implemented\tDocumented\tTested\tReleased\tTitle\tText"));
}

QString Projekte::ResAktualisieren()
{
    return fw::Localized("Projekte.ResAktualisieren", QStringLiteral("Update"));
}

QString Projekte::ResSetze()
{
    return fw::Localized("Projekte.ResSetze", QStringLiteral("Set"));
}

QString Projekte::ResErstellt()
{
    return fw::Localized("Projekte.ResErstellt", QStringLiteral("Created"));
}

QString Projekte::ResFilterDP()
{
    return fw::Localized("Projekte.ResFilterDP", QStringLiteral("Filter:"));
}

QString Projekte::HlpFilter()
{
    return fw::Localized("Projekte.HlpFilter",
                         QStringLiteral("You can enter several terms, separated by spaces. Depending on the search, a "
                                        "term (or) or all (and) must be included in a project. If 'word group' is "
                                        "selected, the entered text must be in a project. The search covers all "
                                        "columns."));
}

Projekte::Projekte()
{
    Build(Layout, ui_);
    setWindowTitle(ResFensterTitel());
    ErstelleControls();
    VerbindeControls();
    // While the window is open, incoming changes, the preferences and edited
    // categories rebuild its filters and its list, another database its list.
    Aktualisierung::Abonniere(*this, Aktualisierung::Anlass::Hauptliste, [this] { GesamtAktualisiere(); });
    Aktualisierung::Abonniere(*this, Aktualisierung::Anlass::Datenbank, [this] {
        // A copy that may be stored is one of the database it was made in,
        // and so are the rows shown: they go before the fill, so that one
        // that breaks off shows none of them. The fill selects the row at
        // the same place again: the new rows' IDs name another database's
        // entries.
        vielleichtKopiert_.Vergiss();
        zeileVorher_ = ui_.Hauptliste->ListIndex();
        ui_.Hauptliste->DeleteAllRows();
        Aktualisiere();
    });
}

Projekte::~Projekte() = default;

void Projekte::VerbindeControls()
{
    fw::ListBox* liste = ui_.Hauptliste;
    liste->CompareRows = [this](int zeile1, int zeile2, int spalte, int& ergebnis) {
        return Hauptliste_CompareRows(zeile1, zeile2, spalte, ergebnis);
    };
    liste->SortKeys = [this](int spalte, std::vector<qint64>& schluessel) {
        return Hauptliste_SortKeys(spalte, schluessel);
    };
    liste->CellBackgroundPaint = [this](QPainter& g, const QSize& groesse, int zeile, int spalte) {
        return Hauptliste_CellBackgroundPaint(g, groesse, zeile, spalte);
    };
    VerbindeFilter();
    VerbindeBefehle();
    VerbindeMenues();
}

fw::PopupMenu* Projekte::Kategorie(int index) const
{
    return index >= 1 && index <= 5 ? ui_.Kategorie.at(index) : nullptr;
}

// The controls' texts, rows and looks at creation. The window starts as a
// list that is out of date: the list off, the hint over it, Update on.
void Projekte::ErstelleControls()
{
    ui_.ArtText->setText(Resourcen::ResArt());
    ui_.Art->AddRows(Resourcen::ResArtValues());
    ui_.Art->SetListIndex(0);
    ui_.ErstellerText->setText(Resourcen::ResErsteller());
    ui_.InArbeit->hide();
    ui_.Aktualisieren->setText(ResAktualisieren());
    ui_.Aktualisieren->setDefault(true);

    const std::pair<QLabel*, QString> stati[] = {
        {ui_.ImplementiertText, Resourcen::ResImplementiertDP()},
        {ui_.DokumentiertText, Resourcen::ResDokumentiertDP()},
        {ui_.GetestetText, Resourcen::ResGetestetDP()},
        {ui_.FreigegebenText, Resourcen::ResFreigegebenDP()},
    };
    for (const auto& [label, text] : stati)
        label->setText(text);
    for (fw::PopupMenu* status : {ui_.Implementiert, ui_.Dokumentiert, ui_.Getestet, ui_.Freigegeben}) {
        status->AddRows(Resourcen::ResDatumsStati());
        status->SetListIndex(0);
    }
    ui_.KategorieText->setText(Resourcen::ResKategorieDP());

    fw::ListBox* liste = ui_.Hauptliste;
    liste->SetColumnCount(Spalten);
    liste->SetHasHeading(true);
    liste->SetHeadings(ResHauptliste().split(QLatin1Char('\t')));
    liste->SetMultipleSelection(true);
    liste->setFocusPolicy(Qt::ClickFocus);
    liste->setEnabled(false);

    QLabel* hinweis = ui_.Hinweis;
    hinweis->setText(Resourcen::ResBitteAktualisieren());
    QFont gross = hinweis->font();
    gross.setPointSize(36);
    hinweis->setFont(gross);
    hinweis->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette rot = hinweis->palette();
    rot.setColor(QPalette::WindowText, QColor(255, 0, 0));
    hinweis->setPalette(rot);
    hinweis->setAttribute(Qt::WA_TransparentForMouseEvents);

    ui_.Einfuegen->setText(Resourcen::ResEinfuegen());
    ui_.Aendern->setText(Resourcen::ResAendern());
    ui_.Loeschen->setText(Resourcen::ResLoeschen());
    ui_.Kopieren->setText(Resourcen::ResKopieren());

    // A bare click opens the menu: the button never sets a status without a
    // chosen row.
    fw::BevelButton* setze = ui_.DatumSetzen;
    setze->SetCaption(ResSetze());
    setze->SetHasMenu(fw::BevelButton::MenuStyle::Normal);
    setze->setFocusPolicy(Qt::NoFocus);
    setze->SetValue(false);

    ui_.FilterText->setText(ResFilterDP());
    ui_.Filter->setMaxLength(250);
    ui_.Filter->setToolTip(HlpFilter());
    ui_.FilterArt->AddRows(Resourcen::ResFilterArten());
    ui_.FilterArt->SetListIndex(0);
}
