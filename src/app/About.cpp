/*
 * Builds the small box from a fixed control layout, then fills its version line from the program's
 * version (with the build number appended when a modifier key is down as it is built) and its
 * maker line from the program's year. SetzeStart and SetzeAufruf swap the OK button for the start
 * text and back, repainting at once when the box is visible. OK_Action and StartEnde both hide the
 * box and then pass through Beiseite, which closes it unless the Linux-distribution setting keeps
 * it.
 */
#include "app/About.h"

#include "app/Bilder.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/text/Texts.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Keys.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/DialogHilfsroutinen.h"

namespace {

// With this Linux-distribution setting the box is kept hidden once shown.
constexpr qint64 DistributionBehaeltBox = 5;

// False while the settings object does not exist yet, so a box put aside before the settings are
// loaded is closed.
bool BoxBehalten()
{
    return GlobaleDaten::VorEin && GlobaleDaten::VorEin->GetLinuxDistribution() == DistributionBehaeltBox;
}

} // namespace

// The maker line has no place of its own in the original layout; it stands
// under the version, centred like it.
const fw::WindowLayout<About::Ui> About::Layout{
    .key = "About",
    .frame = fw::Frame::PlainBox,
    .size = {272, 177},
    .controls =
        {
            {&Ui::Version, "Version", 20, 85, 231, 18},
            {&Ui::OK, "OK", 193, 136, 58, 20},
            {&Ui::StartText, "StartText", 20, 135, 143, 22},
            {&Ui::Copyright, "Copyright", 20, 106, 231, 18},
            {&Ui::SchriftLin, "SchriftLin", 18, 18, 236, 60},
            {&Ui::SchriftWin, "SchriftWin", 15, 21, 242, 65},
            {&Ui::SchriftMac, "SchriftMac", 18, 19, 236, 60},
            {&Ui::SchriftX, "SchriftX", 18, 20, 242, 65},
            {&Ui::SchriftStore, "SchriftStore", 16, 22, 242, 65},
        },
};

QString About::ResStarte()
{
    return fw::Localized("About.ResStarte", QStringLiteral("Starting..."));
}

About::About()
{
    Build(Layout, ui_);
    setWindowTitle(QString::fromUtf8("Über..."));

    QFont fett = ui_.Version->font();
    fett.setBold(true);
    ui_.Version->setFont(fett);
    ui_.Version->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The ^0 placeholder is replaced by the program's version in Version_Open, which the
    // constructor calls after this.
    ui_.Version->setText(QStringLiteral("Version ^0"));
    ui_.Copyright->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    ui_.OK->setText(QStringLiteral("OK"));
    ui_.OK->setDefault(true);
    ui_.OK->setAutoDefault(true);

    ui_.StartText->setText(ResStarte());
    QPalette farbe = ui_.StartText->palette();
    farbe.setColor(QPalette::WindowText, QColor(14, 34, 130));
    ui_.StartText->setPalette(farbe);
    ui_.StartText->hide();

    ui_.SchriftLin->SetBackdrop(Bilder::SchriftzugLin());
    ui_.SchriftWin->SetBackdrop(Bilder::SchriftzugWin());
    ui_.SchriftMac->SetBackdrop(Bilder::SchriftzugMac());
    ui_.SchriftX->SetBackdrop(Bilder::SchriftzugX());
    ui_.SchriftStore->SetBackdrop(Bilder::SchriftzugStore());

    Version_Open();
    Copyright_Open();
    connect(ui_.OK, &QPushButton::clicked, this, [this] { OK_Action(); });
}

void About::Version_Open()
{
    QString text = ui_.Version->text().replace(QStringLiteral("^0"), StringUtils::GetProgVersion());
    // Control is the menu-shortcut key here; Alt is the Option key.
    if (fw::AltKeyDown() || fw::MetaKeyDown() || fw::MenuShortcutKeyDown())
        text += QStringLiteral("-%1").arg(StringUtils::GetProgBuild());
    ui_.Version->setText(text);
}

void About::Copyright_Open()
{
    const QString jahr = StringUtils::GetProgJahr();
    QString text = QString::fromUtf8("© ") + jahr + QStringLiteral(" Kestrane");
    // simplified collapses runs of blanks and trims the ends: with an empty year the text is "©  "
    // plus the name with two blanks, and one blank remains.
    ui_.Copyright->setText(text.simplified());
}

void About::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this);
    // Only one lettering stays visible: the X lettering for the store version, the Mac lettering
    // otherwise; the other three are hidden each time the box opens.
    ui_.SchriftX->setVisible(GlobaleDaten::StoreVersion);
    ui_.SchriftMac->setVisible(!GlobaleDaten::StoreVersion);
    ui_.SchriftWin->hide();
    ui_.SchriftStore->hide();
    ui_.SchriftLin->hide();
}

void About::SetzeStart()
{
    ui_.OK->hide();
    ui_.StartText->show();
    ZeichneSofort();
}

void About::SetzeAufruf()
{
    ui_.OK->show();
    ui_.StartText->hide();
    ZeichneSofort();
}

void About::ZeichneSofort()
{
    // A hidden box has nothing to draw. repaint paints at once, unlike update, so the start text
    // appears although the start-up does not return to the event loop.
    if (!isVisible())
        return;
    repaint();
    ui_.SchriftMac->repaint();
    ui_.SchriftWin->repaint();
}

void About::OK_Action()
{
    // Hiding ends the modal run.
    hide();
    // The menu enabling is refreshed once the box is no longer shown.
    fw::UpdateMenuEnabling();
    Beiseite();
}

void About::Beiseite()
{
    if (!BoxBehalten())
        close();
}

void About::StartEnde()
{
    // When IfOpen yields no box, nothing happens.
    if (About* box = IfOpen()) {
        box->hide();
        box->Beiseite();
    }
}
