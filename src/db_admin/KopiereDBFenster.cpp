#include "db_admin/KopiereDBFenster.h"

#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/Canvas.h"
#include "platform/MenuModel.h"
#include "platform/Progress.h"
#include "platform/Quit.h"
#include "platform/Texts.h"
#include "platform/UserSeam.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QLabel>
#include <QPushButton>

fw::WindowLayout<KopiereDBFenster::Ui> KopiereDBFenster::LayoutMitBreite(const char* key, int breite)
{
    constexpr int rand = 20;
    constexpr int hoehe = 110;
    constexpr int knopfBreite = 90;
    const int ok = breite - rand - knopfBreite;
    return {
        .key = key,
        .frame = fw::Frame::Modal,
        .size = {breite, hoehe},
        .buttons = Qt::WindowMinimizeButtonHint,
        .controls =
            {
                {&Ui::Icon, "Icon", rand, rand, 32, 32},
                {&Ui::MeldungsText, "MeldungsText", rand + 32 + 9, 27, breite - (rand + 32 + 9) - rand, 18},
                {&Ui::Abbrechen, "Abbrechen", ok - rand - knopfBreite, hoehe - rand - 20, knopfBreite, 20},
                {&Ui::OK, "OK", ok, hoehe - rand - 20, knopfBreite, 20},
            },
    };
}

KopiereDBFenster::KopiereDBFenster(const fw::WindowLayout<Ui>& layout, const QString& titel, const QString& meldung)
{
    Build(layout, ui_);
    setWindowTitle(titel);
    ui_.MeldungsText->setText(meldung);
    ui_.MeldungsText->setWordWrap(true);
    ui_.MeldungsText->setTextInteractionFlags(Qt::NoTextInteraction);
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.OK->setText(QStringLiteral("OK"));
    ui_.OK->setDefault(true);

    connect(ui_.Icon, &fw::Canvas::Paint, this, [](QPainter& g, const QRect&) { fw::DrawCautionIcon(g); });
    connect(ui_.OK, &QPushButton::clicked, this, &KopiereDBFenster::OK_Action);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &KopiereDBFenster::Abbrechen_Action);
}

void KopiereDBFenster::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
}

void KopiereDBFenster::reject()
{
    Abbrechen_Action();
}

void KopiereDBFenster::OK_Action()
{
    // A run that leaves by a forced quit never reaches its end here.
    Schliesse(KopiereDB() ? DBSchema::Fuellergebnis::Gefuellt : DBSchema::Fuellergebnis::Gescheitert);
}

void KopiereDBFenster::Abbrechen_Action()
{
    Schliesse(DBSchema::Fuellergebnis::Abgelehnt);
}

namespace {

// The result codes of the modal run: QDialog's two, and one for a copy that
// did not complete.
constexpr int Gescheitert = QDialog::Accepted + 1;

} // namespace

void KopiereDBFenster::Schliesse(DBSchema::Fuellergebnis ergebnis)
{
    hide();
    fw::UpdateMenuEnabling();
    switch (ergebnis) {
    case DBSchema::Fuellergebnis::Gefuellt:
        done(Accepted);
        break;
    case DBSchema::Fuellergebnis::Abgelehnt:
        done(Rejected);
        break;
    case DBSchema::Fuellergebnis::Gescheitert:
        done(Gescheitert);
        break;
    }
}

DBSchema::Fuellergebnis KopiereDBFenster::Ergebnis(int modalesErgebnis)
{
    // A run that the program's quit ended has copied nothing that may be
    // kept.
    if (fw::QuitRequested() || modalesErgebnis == Gescheitert)
        return DBSchema::Fuellergebnis::Gescheitert;
    return modalesErgebnis == Accepted ? DBSchema::Fuellergebnis::Gefuellt : DBSchema::Fuellergebnis::Abgelehnt;
}

bool KopiereDBFenster::KopiereDB()
{
    DatenbankBeschaeftigt beschaeftigt;
    QString meldung;
    bool kopiert = false;
    {
        fw::ProgressScope fortschritt(Fortschrittstext());
        const std::unique_ptr<fw::Connection> quelle = OeffneQuelle();
        if (!quelle)
            return false;
        TabellenKopie kopie(*quelle, ziel_ ? *ziel_ : *GlobaleDaten::Datenbank, Filter());
        try {
            kopie.KopiereAlle();
            meldung = kopie.Zusammenfassung();
            kopiert = true;
        } catch (const fw::DatabaseError& fehler) {
            // The copy is one transaction: what it wrote is gone again.
            Debug::SchreibeDebug(fehler.Message());
            meldung = StringUtils::ErsetzeText(ResKopierFehler(), TabellenKopie::MitUrsache(fehler));
        }
    }
    if (!meldung.isEmpty())
        fw::Seam().MessageBox(meldung);
    return kopiert;
}

ZOLVO_CLASS_TEXT(KopiereDBFenster, ResKopierFehler, "The copy stopped on an error; nothing was copied.\r\r^1")
