#include "import_dialogs/ImportDialog.h"

#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/ListBox.h"
#include "platform/files/PlainFile.h"
#include "platform/text/Texts.h"
#include "platform/windows/Desktop.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"
#include "ui_common/Rueckmeldung.h"

#include <QDir>
#include <QGroupBox>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr int GridZeilen = 5;
constexpr int LabelLinks[] = {35, 290, 547};
constexpr int PopLinks[] = {162, 417, 674};
constexpr int ZeilenAbstand = 30;

// The objectNames of the popups, for the keyboard order.
const std::vector<std::string>& PopNamen()
{
    static const std::vector<std::string> namen = [] {
        std::vector<std::string> n(ImportDialog::Paare + 1);
        for (int i = 1; i <= ImportDialog::Paare; ++i)
            n[std::size_t(i)] = "SpaltePop(" + std::to_string(i) + ")";
        return n;
    }();
    return namen;
}

// The end of a preview however it ends, also by an error of the source: the
// progress window goes, the popups' guard is lowered.
class VorschauEnde {
public:
    explicit VorschauEnde(bool& buttonAenderung) : buttonAenderung_(buttonAenderung) {}
    ~VorschauEnde()
    {
        if (Fortschritt* offen = Fortschritt::IfOpen())
            offen->close();
        buttonAenderung_ = false;
    }
    VorschauEnde(const VorschauEnde&) = delete;
    VorschauEnde& operator=(const VorschauEnde&) = delete;

private:
    bool& buttonAenderung_;
};

// The preview list as the import engine reads it.
class VorschauZeilen : public Import::Zeilen {
public:
    explicit VorschauZeilen(const fw::ListBox& liste) : liste_(liste) {}
    int Anzahl() const override { return liste_.ListCount(); }
    QString Zelle(int zeile, int spalte) const override { return liste_.Cell(zeile, spalte); }
    const QString& Lies(int zeile, int spalte, QString&) const override { return liste_.CellText(zeile, spalte); }

private:
    const fw::ListBox& liste_;
};

} // namespace

fw::WindowLayout<ImportDialog::Ui> ImportDialog::Layout(const Gestalt& g)
{
    fw::WindowLayout<Ui> layout{
        .key = g.key,
        .frame = fw::Frame::Modal,
        .size = g.size,
        .minimum = g.minimum,
        .maximum = {32000, 32000},
        .keep = fw::KeepState::Position,
        .buttons = Qt::WindowMinimizeButtonHint,
        .coordinates = fw::Coordinates::Window,
    };
    auto& rows = layout.controls;
    const auto rect = [](const QRect& r) { return std::array<int, 4>{r.left(), r.top(), r.width(), r.height()}; };
    if (g.boxTop >= 0) {
        rows.emplace_back(&Ui::SpaltenBox, "SpaltenBox", 20, g.boxTop, 778, 175);
        const fw::Inside box{"SpaltenBox"};
        for (int i = 1; i <= Paare; ++i) {
            const int c = (i - 1) / GridZeilen;
            const int r = (i - 1) % GridZeilen;
            rows.emplace_back(&Ui::Texte, std::size_t(i), "SpalteText", LabelLinks[c], g.gridTop + ZeilenAbstand * r,
                              120, g.labelHoehe, fw::Locks{}, box);
        }
        for (int i = 1; i <= Paare; ++i) {
            const int c = (i - 1) / GridZeilen;
            const int r = (i - 1) % GridZeilen;
            rows.emplace_back(&Ui::Pops, std::size_t(i), "SpaltePop", PopLinks[c], g.gridTop + ZeilenAbstand * r, 110,
                              20, fw::Locks{}, box);
        }
    }
    const auto add = [&](auto member, const char* name, const QRect& r, fw::Locks locks) {
        const auto [x, y, w, h] = rect(r);
        rows.emplace_back(member, name, x, y, w, h, locks);
    };
    add(&Ui::Hauptliste, "Hauptliste", g.liste, fw::LockAll);
    add(&Ui::Abbrechen, "Abbrechen", g.abbrechen, fw::LockRightBottom);
    add(&Ui::OK, "OK", g.ok, fw::LockRightBottom);
    add(&Ui::Loeschen, "Loeschen", g.loeschen, fw::LockLeftBottom);
    add(&Ui::Quelle, g.quelleName, g.quelle, fw::LockLeftBottom);
    // Last, so that it lies in front of the list.
    add(&Ui::Hinweis, "Hinweis", g.hinweis, fw::LockAll);
    return layout;
}

ImportDialog::ImportDialog(const Gestalt& gestalt) : gestalt_(gestalt)
{
    Build(Layout(gestalt_), ui_);
    setWindowTitle(gestalt_.titel());

    if (ui_.SpaltenBox) {
        ui_.SpaltenBox->setTitle(gestalt_.zuordnung());
        for (int i = 1; i <= Paare; ++i) {
            ui_.Texte[std::size_t(i)]->setText(gestalt_.spalte());
            SpaltePopMenu* pop = ui_.Pops[std::size_t(i)];
            connect(pop, &fw::PopupMenu::Change, this, [this, pop] { SpaltePop_Change(pop); });
        }
    }

    fw::ListBox* liste = ui_.Hauptliste;
    liste->SetColumnCount(14);
    liste->SetHasHeading(true);
    for (int c = 0; c < 14; ++c)
        liste->SetHeading(c, QString::number(c + 1));
    liste->SetMultipleSelection(true);
    liste->setShowGrid(true);
    // The Tab key passes over the list; a click gives it the focus.
    liste->setFocusPolicy(Qt::ClickFocus);
    liste->CellBackgroundPaint = [liste](QPainter& g, const QSize& size, int row, int column) {
        return MaleZelle(*liste, g, size, row, column);
    };
    liste->CellBold = [liste](int row, int column) { return liste->CellMark(row, column); };
    liste->KeyDown = [this](const QString& key, Qt::KeyboardModifiers modifiers) {
        return Hauptliste_KeyDown(key, modifiers);
    };
    connect(liste, &fw::ListBox::Change, this, &ImportDialog::Hauptliste_Change);
    connect(liste, &fw::ListBox::CellLostFocus, this, &ImportDialog::Hauptliste_CellLostFocus);
    connect(liste, &fw::ListBox::CellTextChange, this, &ImportDialog::Hauptliste_CellTextChange);

    QLabel* hinweis = ui_.Hinweis;
    hinweis->setText(Resourcen::ResBitteAktualisieren());
    QFont schrift = hinweis->font();
    schrift.setPointSize(30);
    hinweis->setFont(schrift);
    hinweis->setAlignment(Qt::AlignCenter);
    QPalette farben = hinweis->palette();
    farben.setColor(QPalette::WindowText, QColor(175, 0, 49));
    hinweis->setPalette(farben);
    hinweis->setAutoFillBackground(false);
    // The hint lies over the list; clicks and the wheel still reach the list.
    hinweis->setAttribute(Qt::WA_TransparentForMouseEvents);

    ui_.Quelle->setText(gestalt_.quelleText());
    ui_.Loeschen->setText(Resourcen::ResLoeschen());
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.OK->setText(QStringLiteral("OK"));
    // Return presses OK, and only OK, and only while it is enabled.
    for (QPushButton* knopf : {ui_.Quelle, ui_.Loeschen, ui_.Abbrechen, ui_.OK})
        knopf->setAutoDefault(false);
    ui_.OK->setDefault(true);
    ui_.OK->setEnabled(false);
    ui_.Loeschen->setEnabled(false);
    // Through the member, so that a dialog whose Update is another handler
    // can take this connection away again.
    connect(ui_.Quelle, &QPushButton::clicked, this, &ImportDialog::Quelle_Action);
    connect(ui_.Loeschen, &QPushButton::clicked, this, &ImportDialog::Loeschen_Action);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &ImportDialog::Abbrechen_Action);
    connect(ui_.OK, &QPushButton::clicked, this, &ImportDialog::OK_Action);

    SetzeTabFolge({});

    // A modal dialog shows no menu bar: File > Close's shortcut is its own.
    auto* schliessen = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(schliessen, &QShortcut::activated, this, &ImportDialog::Schliesse);

    // Until the first preview is built, the popups are filled by the dialog.
    ButtonAenderung = true;
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
}

void ImportDialog::SetzeTabFolge(std::vector<const char*> vorne)
{
    std::vector<const char*> folge = std::move(vorne);
    if (ui_.SpaltenBox) {
        for (int r = 0; r < GridZeilen; ++r) {
            for (int c = 0; c < Paare / GridZeilen; ++c)
                folge.push_back(PopNamen()[std::size_t(c * GridZeilen + r + 1)].c_str());
        }
    }
    for (const char* name : {gestalt_.quelleName, "Loeschen", "Abbrechen", "OK"})
        folge.push_back(name);
    SetTabOrder(folge);
}

QString ImportDialog::WertKey() const
{
    return Key() + Tabelle;
}

int ImportDialog::Zuordnung(int i) const
{
    if (!ui_.SpaltenBox || i < 1 || i > Paare)
        return -1;
    return ui_.Pops[std::size_t(i)]->ListIndex();
}

QList<int> ImportDialog::Zuordnungen() const
{
    QList<int> zuordnung;
    for (int i = 1; i <= FeldAnzahl; ++i)
        zuordnung << Zuordnung(i);
    return zuordnung;
}

void ImportDialog::SetzeZelle(int row, int column, const QString& text)
{
    ui_.Hauptliste->SetCell(row, column, text);
    ui_.Hauptliste->SetCellType(row, column, fw::ListBox::CellType::Editable);
}

void ImportDialog::LeseText(QStringView text, const ImportLeser::Textform& form, const QList<int>& zuordnung,
                            fw::ListBox& liste, qint64 zeilen)
{
    // Every row has every allocated field, if only as an empty cell.
    for (int c = 0; c < zuordnung.size(); ++c)
        liste.SetColumnType(c, zuordnung.at(c) > 0 ? fw::ListBox::CellType::Editable : fw::ListBox::CellType::Normal);
    if (zeilen >= 0)
        liste.ReserveRows(int(zeilen));
    // Each row goes into the list as it is made, with the number of its
    // line: the preview holds its cells once and no text per row for where
    // it came from.
    ImportLeser::TextVorschau(text, form, zuordnung, [&liste](ImportLeser::Zeile& zeile) {
        liste.AddRow(std::move(zeile.zellen));
        SetzeHerkunft(liste, liste.LastIndex(), zeile.nummer);
    });
}

void ImportDialog::SetzeHerkunft(fw::ListBox& liste, int row, const QString& herkunft)
{
    liste.SetRowTag(row, herkunft);
}

void ImportDialog::SetzeHerkunft(fw::ListBox& liste, int row, qint64 nummer)
{
    liste.SetRowTag(row, nummer);
}

QString ImportDialog::Herkunft(const fw::ListBox& liste, int row)
{
    const QVariant tag = liste.RowTag(row);
    if (tag.typeId() != QMetaType::LongLong)
        return tag.toString();
    // A number: the pattern is the one of the dialog whose preview this is.
    const auto* dialog = qobject_cast<const ImportDialog*>(liste.window());
    return dialog ? dialog->herkunftMuster_.Text(tag.toLongLong()) : tag.toString();
}

void ImportDialog::SetzeProjekte(const fw::ListBox& liste)
{
    Tabelle = QStringLiteral("Projekte");
    RichteEin(liste);
}

int ImportDialog::Zeige()
{
    int ergebnis = 0;
    do {
        erneutZeigen_ = false;
        ergebnis = fw::ExecModal(*this);
    } while (erneutZeigen_ && !IsClosed());
    return ergebnis;
}

void ImportDialog::Schliesse()
{
    close();
}

void ImportDialog::reject()
{
    // Escape and Cancel end the modal run; the close then runs the close
    // handler. Inside a close already under way the second close does nothing.
    fw::ModalWindow::reject();
    if (!IsClosed())
        close();
}

bool ImportDialog::PruefeVorschau()
{
    fw::ListBox& liste = *ui_.Hauptliste;
    liste.ClearCellMarks();
    if (!Import::FuerProjekte(Tabelle))
        return false;
    const Import::Pruefung pruefung = Import::Teste(VorschauZeilen(liste));
    for (const Import::Marke& marke : pruefung.marken) {
        for (int c = 0; c < Import::Spalten; ++c)
            if (marke.spalten & (std::uint32_t(1) << c))
                liste.SetCellMark(marke.zeile, c, true);
    }
    liste.SetScrollPosition(pruefung.ErsteUngueltige());
    return pruefung.Gueltig();
}

void ImportDialog::ImportiereVorschau()
{
    erneutZeigen_ = false;
    hide();
    const VorschauZeilen zeilen(*ui_.Hauptliste);
    std::optional<Import::Fehlschlag> fehlschlag;
    {
        // Nothing else may write from the first run of the event loop on:
        // the progress window blocks the other windows, the flag holds off
        // the sync server.
        DatenbankBeschaeftigt beschaeftigt;
        Fortschritt& fortschritt = Fortschritt::Instance();
        fortschritt.SetzeStart(Import::ResImportiere(), 0);
        fortschritt.SetzeRefreshRate(50);
        if (Import::FuerProjekte(Tabelle))
            fehlschlag = Import::Importiere(zeilen, [] { Fortschritt::Instance().Bewege(); });
        fortschritt.close();
    }
    // Stored, also after all: the import is done, and its dialog closes,
    // offering no second one, before the lists are refreshed. Otherwise the
    // dialog comes back with its preview as it was.
    const Festschreibung::Stand stand = Rueckmeldung::Sage(
        fehlschlag ? fehlschlag->stand : Festschreibung::Stand::Gespeichert,
        fehlschlag ? fehlschlag->Text(fehlschlag->zeile < 0 ? QString() : Herkunft(*ui_.Hauptliste, fehlschlag->zeile))
                   : QString(),
        [this] {
            Schliesse();
            Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
        });
    erneutZeigen_ = stand != Festschreibung::Stand::Gespeichert;
}

void ImportDialog::AktualisiereVorschau()
{
    ButtonAenderung = true;
    Fortschritt::Instance().SetzeStart(Import::ResVorschau(), 0);
    // The preview keeps the progress text shown already, and fills the
    // popups for the source's fields itself.
    ErstelleVorschau();
    DimOK();
    ButtonAenderung = false;
}

QColor ImportDialog::GetHintergrundFehlerFarbe()
{
    return fw::IsDarkMode() ? GlobaleDaten::DunkelRot : GlobaleDaten::HellRot;
}

bool ImportDialog::MaleZelle(const fw::ListBox& liste, QPainter& g, const QSize& size, int row, int column)
{
    DialogHilfsroutinen::SchreibeListenHintergrund(g, size, row);
    if (liste.CellMark(row, column))
        g.fillRect(QRect(1, 0, size.width() - 2, size.height()), GetHintergrundFehlerFarbe());
    return false;
}

ZOLVO_CLASS_TEXT(ImportDialog, ResKeineDatei,
                 "\"^1\" is no file but a folder, a device or a pipe.\r\rPlease choose a file.")
ZOLVO_CLASS_TEXT(ImportDialog, ResZuGross,
                 "The file \"^1\" is too large for the preview.\r\rThe preview takes a file of up to ^2 MB with up "
                 "to ^3 lines or records. Please split the file and import its parts one after the other.")

bool ImportDialog::LeseDatei(const QString& pfad, QByteArray& daten,
                             const std::function<void(const QString& grund)>& nichtLesbar)
{
    fw::FileContent datei = fw::ReadPlainFile(pfad, ImportLeser::GroessteDatei);
    switch (datei.refusal) {
    case fw::FileRefusal::None:
        daten = std::move(datei.bytes);
        return true;
    case fw::FileRefusal::NotPlain:
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResKeineDatei(), QDir::toNativeSeparators(pfad)));
        return false;
    case fw::FileRefusal::TooLarge:
        MeldeZuGross(pfad);
        return false;
    case fw::FileRefusal::CannotOpen:
    case fw::FileRefusal::CannotRead:
        nichtLesbar(datei.reason);
        return false;
    }
    return false;
}

void ImportDialog::MeldeZuGross(const QString& pfad)
{
    const QLocale zahlen(QLocale::English);
    fw::Seam().MessageBox(StringUtils::ErsetzeText(ResZuGross(), QDir::toNativeSeparators(pfad),
                                                   QString::number(ImportLeser::GroessteDatei / (1024 * 1024)),
                                                   zahlen.toString(ImportLeser::MeisteZeilen)));
}

void ImportDialog::RichteEin(const fw::ListBox& liste)
{
    fw::ListBox* vorschau = ui_.Hauptliste;
    // There are fifteen label and popup pairs; a wider list keeps its first fifteen columns.
    FeldAnzahl = std::min(liste.ColumnCount(), Paare);
    vorschau->SetColumnCount(int(FeldAnzahl));
    if (ui_.SpaltenBox) {
        for (qint64 i = FeldAnzahl + 1; i <= Paare; ++i) {
            ui_.Pops[std::size_t(i)]->hide();
            ui_.Texte[std::size_t(i)]->hide();
        }
    }
    for (int c = 0; c < FeldAnzahl; ++c) {
        const QString kopf = liste.Heading(c);
        if (ui_.SpaltenBox)
            ui_.Texte[std::size_t(c + 1)]->setText(kopf + QLatin1Char(':'));
        vorschau->SetHeading(c, kopf);
    }
    if (GlobaleDaten::VorEin)
        FensterRoutinen::SetzeSpaltenWerte(WertKey(), 1, vorschau);
    // The preview fills the popups first.
    ErstelleVorschau();
    DimOK();
}

qint64 ImportDialog::GetSpaltenAnzahl()
{
    return FeldAnzahl;
}

void ImportDialog::ErstellePopUp(qint64 n)
{
    if (!ui_.SpaltenBox)
        return;
    for (qint64 i = 1; i <= FeldAnzahl; ++i) {
        fw::PopupMenu* pop = ui_.Pops[std::size_t(i)];
        const int gewaehlt = pop->ListIndex();
        pop->DeleteAllRows();
        if (n > 0) {
            pop->AddRow(QString());
            const QString nr = gestalt_.spaltenNr();
            for (qint64 k = 1; k <= n; ++k)
                pop->AddRow(nr + QString::number(k));
        }
        if (gewaehlt >= 0) {
            pop->SetListIndex(gewaehlt);
        } else if (pop->ListCount() > 0) {
            // The first fill: the allocation stored at the last close, else
            // source column i; a stored 0 (the empty row) is a choice too.
            int zeile = int(i);
            QString wert;
            if (GlobaleDaten::VorEin && GlobaleDaten::VorEin->GetFensterWert(WertKey(), 10 + i, wert)) {
                bool ok = false;
                const double zahl = wert.trimmed().toDouble(&ok);
                if (ok)
                    zeile = zahl >= 0 && zahl < pop->ListCount() ? int(zahl) : -1;
            }
            pop->SetListIndex(zeile);
        }
    }
}

void ImportDialog::ErstelleVorschau()
{
    ButtonAenderung = true;
    VorschauEnde ende(ButtonAenderung);
    ui_.Hauptliste->DeleteAllRows();
    // A reader makes editable what it fills.
    for (int c = 0; c < ui_.Hauptliste->ColumnCount(); ++c)
        ui_.Hauptliste->SetColumnType(c, fw::ListBox::CellType::Normal);
    // A progress window the caller shows already keeps its text: the Update
    // of the text-file and XML dialogs (AktualisiereVorschau) says "Create
    // Preview..." itself.
    if (!Fortschritt::IfOpen()) {
        Fortschritt& fortschritt = Fortschritt::Instance();
        fortschritt.show();
        fortschritt.SetzeStart(gestalt_.vorschau(), 0);
    }
    ErstellePopUp(GetSpaltenAnzahl());
    LeseQuelle();
    ui_.Hinweis->hide();
    // The check of the rows is the caller's next step (DimOK): every rebuild
    // runs it once.
    DimLoeschen();
}

void ImportDialog::DimOK()
{
    const int zeilen = ui_.Hauptliste->ListCount();
    // The check runs every time: it sets the marks anew and scrolls the list.
    const bool gueltig = PruefeVorschau();
    ui_.OK->setEnabled(gueltig && zeilen > 0);
}

void ImportDialog::DimLoeschen()
{
    ui_.Loeschen->setEnabled(ui_.Hauptliste->ListIndex() >= 0);
}

void ImportDialog::SpaltePop_Change(SpaltePopMenu*)
{
    if (ButtonAenderung)
        return;
    ui_.Hinweis->show();
    ui_.OK->setEnabled(false);
}

void ImportDialog::Hauptliste_Change()
{
    DimLoeschen();
}

bool ImportDialog::Hauptliste_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers)
{
    // The dialog's own keys: Return (OK), Escape (Cancel) and the menu
    // shortcuts (Ctrl+W closes).
    static const QString Return(QChar(13)), Enter(QChar(3)), Escape(QChar(27));
    if (key == Return || key == Enter || key == Escape || (modifiers & Qt::ControlModifier))
        return false;
    DialogHilfsroutinen::ListSprung(key, ui_.Hauptliste);
    return true;
}

void ImportDialog::Hauptliste_CellLostFocus(int, int)
{
    DimOK();
}

void ImportDialog::Hauptliste_CellTextChange(int, int)
{
    // No check while typing; leaving the cell checks the whole list.
    ui_.OK->setEnabled(false);
}

void ImportDialog::Abbrechen_Action()
{
    Schliesse();
}

void ImportDialog::OK_Action()
{
    ImportiereVorschau();
}

void ImportDialog::Loeschen_Action()
{
    fw::ListBox* liste = ui_.Hauptliste;
    // From the last row to the first, so that the rows still to be visited keep their numbers.
    for (int r = liste->ListCount() - 1; r >= 0; --r) {
        if (liste->Selected(r))
            liste->RemoveRow(r);
    }
    DimOK();
    DimLoeschen();
}

void ImportDialog::Quelle_Action()
{
    // The preview fills the popups and sets Delete itself.
    ButtonAenderung = true;
    ErstelleVorschau();
    DimOK();
    ButtonAenderung = false;
}

void ImportDialog::Event_Close()
{
    ButtonAenderung = false;
    if (!GlobaleDaten::VorEin)
        return;
    FensterRoutinen::SetListenSpalten(WertKey(), 1, ui_.Hauptliste);
    if (!ui_.SpaltenBox)
        return;
    for (qint64 i = 1; i <= FeldAnzahl; ++i)
        FensterRoutinen::SetFensterWert(WertKey(), 10 + i, ui_.Pops[std::size_t(i)]);
}
