#include "categories/KategorienContainer.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/SpellChecking.h"
#include "platform/database/Database.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/Rueckmeldung.h"

#include <QRegularExpression>

#include <utility>

namespace {

constexpr int Ebenen = 5;
const QString Oben = QStringLiteral("Top"); // the parent of every level-1 category

// The next number after the number a name begins with ("" and "x" count as
// 0), in decimal digits of any length: a name of twenty nines becomes a one
// and twenty zeros, not a number in exponent form.
QString NaechsteZahl(const QString& name)
{
    static const QRegularExpression fuehrend(QStringLiteral("^\\s*(-?)0*(\\d+)"));
    const QRegularExpressionMatch treffer = fuehrend.match(name);
    if (!treffer.hasMatch())
        return QStringLiteral("1");
    QString ziffern = treffer.captured(2);
    const bool negativ = !treffer.captured(1).isEmpty() && ziffern != QLatin1String("0");
    // A positive number counts its digits up, a negative one its magnitude
    // down (-1 + 1 is 0).
    const QChar grenze = negativ ? QLatin1Char('0') : QLatin1Char('9');
    const int schritt = negativ ? -1 : 1;
    int i = int(ziffern.size()) - 1;
    for (; i >= 0 && ziffern[i] == grenze; --i)
        ziffern[i] = negativ ? QLatin1Char('9') : QLatin1Char('0');
    if (i < 0)
        ziffern.prepend(QLatin1Char('1'));
    else
        ziffern[i] = QChar(ziffern[i].unicode() + schritt);
    while (ziffern.size() > 1 && ziffern.startsWith(QLatin1Char('0')))
        ziffern.remove(0, 1);
    return negativ && ziffern != QLatin1String("0") ? QLatin1Char('-') + ziffern : ziffern;
}

int Links(int ebene)
{
    return 110 * ebene - 109;
}

} // namespace

const fw::LayoutTable<KategorienContainer::Ui> KategorienContainer::Layout{
    {542, 426},
    [] {
        std::vector<fw::ControlRow<Ui>> rows;
        for (int e = 1; e <= Ebenen; ++e)
            rows.push_back({&Ui::Namen, std::size_t(e), "KategorienName", Links(e), 1, 100, 22});
        for (int e = 1; e <= Ebenen; ++e)
            rows.push_back({&Ui::Listen, std::size_t(e), "Kategorie", Links(e), 30, 100, 361, fw::LockLeftTopBottom});
        // The "+" of level 2 stands one pixel further right than the pattern.
        const int plus[] = {16, 127, 236, 346, 456};
        for (int e = 1; e <= Ebenen; ++e) {
            rows.push_back(
                {&Ui::Einfuegen, std::size_t(e), "KategorienEinfuegen", plus[e - 1], 403, 22, 22, fw::LockLeftBottom});
            rows.push_back(
                {&Ui::Loeschen, std::size_t(e), "KategorienLoeschen", Links(e) + 49, 403, 22, 22, fw::LockLeftBottom});
        }
        return rows;
    }(),
};

KategorienContainer::KategorienContainer(QWidget* parent) : fw::Container(parent)
{
    Build(Layout, ui_);
    setFocusPolicy(Qt::NoFocus);

    for (int e = 1; e <= Ebenen; ++e) {
        KategorienName* name = ui_.Namen[e];
        fw::SetAutomaticSpellChecking(name, false);

        Kategorie* liste = ui_.Listen[e];
        liste->setFocusPolicy(Qt::ClickFocus);
        liste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        liste->KeyDown = [this](const QString& taste, Qt::KeyboardModifiers) { return Kategorie_KeyDown(taste); };
        liste->CellKeyDown = [this](int, int, const QString& taste) { return Kategorie_KeyDown(taste); };
        connect(liste, &fw::ListBox::Change, this, [this, liste] { Kategorie_Change(liste->Index()); });
        connect(liste, &fw::ListBox::CellLostFocus, this,
                [this, liste](int zeile, int) { Kategorie_CellLostFocus(liste->Index(), zeile); });

        for (fw::BevelButton* knopf :
             {static_cast<fw::BevelButton*>(ui_.Einfuegen[e]), static_cast<fw::BevelButton*>(ui_.Loeschen[e])})
            knopf->setFocusPolicy(Qt::NoFocus);
        ui_.Einfuegen[e]->SetCaption(QStringLiteral("+"));
        ui_.Loeschen[e]->SetCaption(QStringLiteral("-"));
        connect(ui_.Einfuegen[e], &fw::BevelButton::Action, this,
                [this, knopf = ui_.Einfuegen[e]] { EinfuegeKategorie(knopf->Index()); });
        connect(ui_.Loeschen[e], &fw::BevelButton::Action, this,
                [this, knopf = ui_.Loeschen[e]] { LoescheKategorie(knopf->Index()); });
    }
    // Tab goes through the level names only.
    for (int e = 1; e < Ebenen; ++e)
        setTabOrder(ui_.Namen[e], ui_.Namen[e + 1]);

    // The controls open in the order they were made, then the container.
    for (int e = 1; e <= Ebenen; ++e)
        KategorienName_Open(e);
    for (int e = 1; e <= Ebenen; ++e)
        Kategorie_Open(e);
    for (int e = 1; e <= Ebenen; ++e) {
        KategorienEinfuegen_Open(e);
        KategorienLoeschen_Open(e);
    }
    Event_Open();
}

KategorienContainer::KategorienName* KategorienContainer::NameFeld(int ebene) const
{
    return ebene >= 1 && ebene <= Ebenen ? ui_.Namen[ebene] : nullptr;
}

KategorienContainer::Kategorie* KategorienContainer::Liste(int ebene) const
{
    return ebene >= 1 && ebene <= Ebenen ? ui_.Listen[ebene] : nullptr;
}

KategorienContainer::KategorienEinfuegen* KategorienContainer::EinfuegenKnopf(int ebene) const
{
    return ebene >= 1 && ebene <= Ebenen ? ui_.Einfuegen[ebene] : nullptr;
}

KategorienContainer::KategorienLoeschen* KategorienContainer::LoeschenKnopf(int ebene) const
{
    return ebene >= 1 && ebene <= Ebenen ? ui_.Loeschen[ebene] : nullptr;
}

// ---- opening

void KategorienContainer::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this);
}

void KategorienContainer::KategorienName_Open(int ebene)
{
    ui_.Namen[ebene]->setText(GlobaleDaten::VorEin->GetKategorienName(ebene));
}

void KategorienContainer::Kategorie_Open(int ebene)
{
    ErstelleKategorienListe(ebene);
}

// The dark backgrounds follow the enabling the lists gave the buttons when
// they opened; later enabling leaves them as they are.
void KategorienContainer::KategorienEinfuegen_Open(int ebene)
{
    DialogHilfsroutinen::SetzeBevelDarkButton(ui_.Einfuegen[ebene]);
}

void KategorienContainer::KategorienLoeschen_Open(int ebene)
{
    DialogHilfsroutinen::SetzeBevelDarkButton(ui_.Loeschen[ebene]);
}

// ---- the lists and the cascade

QString KategorienContainer::GewaehlteNummer(int ebene) const
{
    if (ebene < 1 || ebene > Ebenen)
        return QString();
    const Kategorie* liste = ui_.Listen[ebene];
    const int zeile = liste->ListIndex();
    return zeile < 0 ? QString() : liste->Cell(zeile, 1);
}

// The rows are read whole before the list changes: a read that fails (the
// server gone right after stored work) leaves the list showing what it
// showed, with its rows and its choice, rather than empty, and the level
// answers its selection changes as before.
void KategorienContainer::ErstelleKategorienListe(int ebene, bool behalteWahl)
{
    if (ebene > Ebenen)
        return;
    // Without a choice one level up, "Top" finds nothing below level 1.
    const QString mutter = ebene == 1 || GewaehlteNummer(ebene - 1).isEmpty() ? Oben : GewaehlteNummer(ebene - 1);
    const QString gewaehlt = behalteWahl ? GewaehlteNummer(ebene) : QString();
    nichtAktuell_[ebene] = true;
    QList<QStringList> zeilen;
    fw::RowSet rs = DBInterface::DBSelKategorienLevelMother(ebene, mutter);
    for (; !rs.IsEOF(); rs.MoveNext())
        zeilen.append({rs.Text(QStringLiteral("Wert")), rs.Text(QStringLiteral("Nummer"))});
    rs.Close();

    Kategorie* liste = ui_.Listen[ebene];
    stille_[ebene] = true;
    liste->DeleteAllRows();
    liste->SetColumnType(0, fw::ListBox::CellType::Editable);
    int wahl = behalteWahl || zeilen.isEmpty() ? -1 : 0;
    for (QStringList& zeile : zeilen) {
        if (!gewaehlt.isEmpty() && zeile.at(1) == gewaehlt)
            wahl = liste->ListCount();
        liste->AddRow(std::move(zeile));
    }
    liste->SetListIndex(wahl);
    stille_[ebene] = false;
    nichtAktuell_[ebene] = false;
    Kategorie_Change(ebene);
    DimKategorien(ebene);
}

void KategorienContainer::Kategorie_Change(int ebene)
{
    if (stille_[ebene])
        return;
    ErstelleKategorienListe(ebene + 1);
    DimKategorien(ebene);
}

void KategorienContainer::DimKategorien(int ebene)
{
    ui_.Loeschen[ebene]->setEnabled(ui_.Listen[ebene]->ListIndex() >= 0);
    ui_.Einfuegen[ebene]->setEnabled(ebene == 1 || ui_.Listen[ebene - 1]->ListIndex() >= 0);
}

void KategorienContainer::MarkiereNeuKategorie(int ebene)
{
    Kategorie* liste = ui_.Listen[ebene];
    const QString neu = ResNeuEintrag();
    stille_[ebene] = true;
    for (int zeile = 0; zeile < liste->ListCount(); ++zeile)
        liste->SetSelected(zeile, liste->Cell(zeile, 0).compare(neu, Qt::CaseInsensitive) == 0);
    stille_[ebene] = false;
    Kategorie_Change(ebene);
}

// A quote cannot be typed into a category name, in the list or its cells.
bool KategorienContainer::Kategorie_KeyDown(const QString& taste) const
{
    return taste == QLatin1String("'");
}

// The name is written whenever an edit ends, changed or not; the category
// cache is left to the host, which clears it when it closes. Another
// installation may have deleted the category meanwhile: nothing is written.
void KategorienContainer::Kategorie_CellLostFocus(int ebene, int zeile)
{
    const Kategorie* liste = ui_.Listen[ebene];
    if (zeile < 0 || zeile >= liste->ListCount())
        return;
    DBInterface::DBUpdKategorieWert(liste->Cell(zeile, 1), liste->Cell(zeile, 0));
}

// ---- level names

void KategorienContainer::SpeichereNamen()
{
    for (int e = 1; e <= Ebenen; ++e)
        GlobaleDaten::VorEin->SetKategorienName(e, ui_.Namen[e]->text());
}

// ---- inserting and copying

// The new category and the copies of the subtree below the category chosen
// on its level are one unit of work: a failure leaves no half-copied subtree.
// Another installation may have deleted the parent since the list was
// filled: then nothing is stored, and the lists show what is left. A new
// category that may be stored is kept in mind by its parent: the user, told
// so, inserts again once the server is back, and a category the server had
// after all is the new one then, so that the parent does not get two.
// A list that could not be filled after earlier stored work is filled first,
// its choice kept, so that the new name follows the siblings as stored and
// the subtree copied is the one still chosen.
void KategorienContainer::EinfuegeKategorie(int ebene)
{
    const QString mutter = ebene == 1 ? Oben : GewaehlteNummer(ebene - 1);
    if (mutter.isEmpty())
        return; // no parent chosen: the button is disabled then
    QString neu;
    QString vielleicht;
    const Festschreibung::Stand stand = Rueckmeldung::Fuehre(
        [&] {
            neu = vielleichtEingefuegt_.Gefunden(mutter, DBInterface::DBAvailKategorienID);
            if (!neu.isEmpty())
                return;
            if (nichtAktuell_[ebene])
                ErstelleKategorienListe(ebene, true);
            neu = DBInterface::DBEinfuegeKategorie(mutter, ebene, GetNeuEintrag(ebene), GewaehlteNummer(ebene),
                                                   &vielleicht);
        },
        ResKategorieNichtEingefuegt(), ResKategorieVielleichtEingefuegt(),
        [&] {
            if (neu.isEmpty())
                return;
            ErstelleKategorienListe(ebene);
            MarkiereNeuKategorie(ebene);
        },
        ResKategorienNichtAktuell());
    vielleichtEingefuegt_.Merke(stand, mutter, vielleicht);
    if (stand == Festschreibung::Stand::Gespeichert && neu.isEmpty()) {
        ErstelleKategorienListe(ebene - 1);
        fw::Seam().MessageBox(ResMutterGeloescht());
    }
}

// Numbered siblings get the next number after the last one in the list;
// among named ones the new category is "New".
QString KategorienContainer::GetNeuEintrag(int ebene) const
{
    const Kategorie* liste = ui_.Listen[ebene];
    for (int zeile = 0; zeile < liste->ListCount(); ++zeile) {
        if (!StringUtils::IstZahl(liste->Cell(zeile, 0).trimmed()))
            return ResNeuEintrag();
    }
    const int letzte = liste->ListCount() - 1;
    return NaechsteZahl(letzte >= 0 ? liste->Cell(letzte, 0) : QString());
}

// ---- deleting

void KategorienContainer::LoescheKategorie(int ebene)
{
    const QString nummer = GewaehlteNummer(ebene);
    if (nummer.isEmpty())
        return; // nothing chosen: the button is disabled then
    if (DBInterface::DBAvailProjekteKategorie(nummer)) {
        fw::Seam().MessageBox(ResKategorieVorhanden());
        return;
    }
    // Not stored, or perhaps: the lists stay as they are, and a deletion
    // tried again deletes what is left.
    bool eindeutig = false;
    const Festschreibung::Stand stand =
        Rueckmeldung::Fuehre([&] { eindeutig = DBInterface::DBLoescheKategorie(nummer); }, ResKategorieNichtGeloescht(),
                             ResKategorieVielleichtGeloescht(),
                             [&] {
                                 if (eindeutig)
                                     ErstelleKategorienListe(ebene);
                             },
                             ResKategorienNichtAktuell());
    if (stand == Festschreibung::Stand::Gespeichert && !eindeutig)
        fw::Seam().MessageBox(ResKategorieNichtEindeutig());
}

ZOLVO_CLASS_TEXT(KategorienContainer, ResKategorieNichtGeloescht, "The category could not be deleted.")
ZOLVO_CLASS_TEXT(KategorienContainer, ResKategorieVielleichtGeloescht,
                 "The category may be deleted.\r\rThe connection to the server broke while the deletion was being "
                 "saved, and the server could not be asked afterwards whether it had stored it. Once the server can "
                 "be reached, open the categories again to see whether it is there.")
ZOLVO_CLASS_TEXT(KategorienContainer, ResKategorieNichtEingefuegt, "The category could not be inserted.")
ZOLVO_CLASS_TEXT(KategorienContainer, ResKategorieVielleichtEingefuegt,
                 "The category may be inserted.\r\rThe connection to the server broke while the new category was being "
                 "saved, and the server could not be asked afterwards whether it had stored it. Once the server can "
                 "be reached, open the categories again to see whether it is there. Inserting a category here again "
                 "inserts one only where this one is not stored.")
ZOLVO_CLASS_TEXT(KategorienContainer, ResKategorienNichtAktuell,
                 "Your change to the categories is stored.\r\rThe list could not be filled again afterwards, so it "
                 "still shows the categories as they were before. Open the categories again to see them as they are "
                 "stored.")
