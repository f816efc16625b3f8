#include "db_admin/KopiereDBFenster.h"

#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "platform/Canvas.h"
#include "platform/MenuModel.h"
#include "platform/Progress.h"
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
    KopiereDB();
    Schliesse(true);
}

void KopiereDBFenster::Abbrechen_Action()
{
    Schliesse(false);
}

void KopiereDBFenster::Schliesse(bool ok)
{
    hide();
    fw::UpdateMenuEnabling();
    done(ok ? Accepted : Rejected);
}

void KopiereDBFenster::KopiereDB()
{
    DatenbankBeschaeftigt beschaeftigt;
    QString zusammenfassung;
    {
        fw::ProgressScope fortschritt(Fortschrittstext());
        const std::unique_ptr<fw::Connection> quelle = OeffneQuelle();
        if (!quelle)
            return;
        TabellenKopie kopie(*quelle, ziel_ ? *ziel_ : *GlobaleDaten::Datenbank, Filter());
        kopie.KopiereAlle();
        zusammenfassung = kopie.Zusammenfassung();
    }
    if (!zusammenfassung.isEmpty())
        fw::Seam().MessageBox(zusammenfassung);
}
