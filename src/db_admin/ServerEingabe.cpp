/*
 * The modal dialog for entering PostgreSQL server data. It is prefilled from Vorgabe(). OK copies
 * the five fields into werte_ and also into the file-local g_eingegeben, which outlives the
 * dialog. As long as g_eingegeben is set, every new dialog shows those values instead of the
 * globals. Only Uebernehmen or VergissEingabe clear it, so values from a failed connection attempt
 * come back for another try.
 */
#include "db_admin/ServerEingabe.h"

#include "db/DBWahl.h"
#include "foundation/Resourcen.h"
#include "foundation/WertText.h"
#include "platform/application/Quit.h"
#include "platform/text/Texts.h"
#include "platform/windows/MouseDown.h"
#include "ui_common/CMRoutinen.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// Maximum length in characters that each of the five line edits accepts.
constexpr int FeldLaenge = 250;

// Entered with OK and not yet taken into the globals: a failed attempt.
std::optional<fw::ServerParams> g_eingegeben;

} // namespace

// Build reads this table in the constructor and fills each Ui member pointer from it, so no ui_
// member may be used before Build has run.
const fw::WindowLayout<ServerEingabe::Ui> ServerEingabe::Layout{
    .key = "ServerEingabe",
    .frame = fw::Frame::Modal,
    .size = {260, 223},
    .controls =
        {
            {&Ui::NameText, "NameText", 20, 21, 62, 20},
            {&Ui::Name, "Name", 87, 20, 153, 22},
            {&Ui::HostText, "HostText", 20, 51, 62, 20},
            {&Ui::Host, "Host", 87, 50, 153, 22},
            {&Ui::PortText, "PortText", 20, 81, 62, 20},
            {&Ui::Port, "Port", 87, 80, 153, 22},
            {&Ui::UserText, "UserText", 20, 111, 62, 20},
            {&Ui::User, "User", 87, 110, 153, 22},
            {&Ui::PasswortText, "PasswortText", 20, 141, 62, 20},
            {&Ui::Passwort, "Passwort", 87, 140, 153, 22},
            {&Ui::Abbrechen, "Abbrechen", 60, 183, 90, 20},
            {&Ui::OK, "OK", 160, 183, 80, 20},
        },
};

ServerEingabe::ServerEingabe()
{
    Build(Layout, ui_);
    setWindowTitle(Fenstertitel());
    ui_.NameText->setText(ResNameDP());
    ui_.HostText->setText(ResHostDP());
    ui_.PortText->setText(ResPortDP());
    ui_.UserText->setText(ResUserDP());
    ui_.PasswortText->setText(ResPasswordDP());
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.OK->setText(QStringLiteral("OK"));
    // Return in any field triggers OK_Action.
    ui_.OK->setDefault(true);

    // A password is never shown (the stored one is prefilled, hidden).
    ui_.Passwort->setEchoMode(QLineEdit::Password);

    // The port goes into its field as decimal text, so a port of 0 shows as "0", not as an empty
    // field.
    const fw::ServerParams vorgabe = Vorgabe();
    const std::pair<QLineEdit*, QString> felder[] = {
        {ui_.Name, vorgabe.database}, {ui_.Host, vorgabe.host},         {ui_.Port, QString::number(vorgabe.port)},
        {ui_.User, vorgabe.user},     {ui_.Passwort, vorgabe.password},
    };
    for (const auto& [feld, text] : felder) {
        feld->setMaxLength(FeldLaenge);
        feld->setText(text);
        // The init-capture copies the field pointer into the lambda, so each field's handler
        // refers to its own line edit.
        fw::OnMouseDown(feld, [this, feld = feld](int, int) { return Feld_MouseDown(feld); });
    }

    connect(ui_.OK, &QPushButton::clicked, this, &ServerEingabe::OK_Action);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &ServerEingabe::Abbrechen_Action);
}

std::unique_ptr<fw::PostgreSQLConnection> ServerEingabe::FrageUndVerbinde()
{
    ServerEingabe dialog;
    fw::ExecModal(dialog);
    // A cancelled dialog returns here without touching g_eingegeben, so values entered by an
    // earlier OK are still offered next time.
    if (!dialog.GetOKGedrueckt())
        return nullptr;
    auto conn = std::make_unique<fw::PostgreSQLConnection>(dialog.Werte());
    // On failure g_eingegeben still holds these values, because only Uebernehmen clears them, so
    // the next dialog shows what was just typed.
    if (!conn->Connect()) {
        DBWahl::ZeigeServerFehler(dialog.Werte());
        return nullptr;
    }
    return conn;
}

fw::ServerParams ServerEingabe::Vorgabe()
{
    // Example: OK with host "db2", then a failed connection. The next Vorgabe() returns "db2"
    // rather than the host stored in the globals.
    return g_eingegeben ? *g_eingegeben : DBWahl::ServerAusGlobalen();
}

void ServerEingabe::Uebernehmen(const fw::ServerParams& werte)
{
    DBWahl::ServerInGlobale(werte);
    // Cleared after the globals are written, so the next dialog reads the freshly stored globals.
    g_eingegeben.reset();
}

void ServerEingabe::VergissEingabe()
{
    g_eingegeben.reset();
}

void ServerEingabe::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this, ui_.Abbrechen, ui_.OK);
}

void ServerEingabe::reject()
{
    // Routed through Abbrechen_Action so that okGedrueckt_ is false however the dialog is
    // dismissed.
    Abbrechen_Action();
}

bool ServerEingabe::Feld_MouseDown(QLineEdit* feld)
{
    CMRoutinen::CMEditDialog(feld);
    return false;
}

void ServerEingabe::OK_Action()
{
    okGedrueckt_ = true;
    werte_.database = ui_.Name->text();
    werte_.host = ui_.Host->text();
    werte_.port = WertText::GanzzahlBegrenzt(ui_.Port->text());
    werte_.user = ui_.User->text();
    werte_.password = ui_.Passwort->text();
    // Stored before accept() so the values survive the dialog's destruction at the end of
    // FrageUndVerbinde.
    g_eingegeben = werte_;
    accept();
}

void ServerEingabe::Abbrechen_Action()
{
    okGedrueckt_ = false;
    // Calls the base class directly, since calling the overridden reject() here would recurse back
    // into Abbrechen_Action.
    QDialog::reject();
}

QString ServerEingabe::Fenstertitel()
{
    return fw::Localized("ServerEingabe.Fenstertitel", QStringLiteral("Enter Server data"));
}

QString ServerEingabe::ResNameDP()
{
    return fw::Localized("ServerEingabe.ResNameDP", QStringLiteral("Name:"));
}

QString ServerEingabe::ResHostDP()
{
    return fw::Localized("ServerEingabe.ResHostDP", QStringLiteral("Host:"));
}

QString ServerEingabe::ResPortDP()
{
    return fw::Localized("ServerEingabe.ResPortDP", QStringLiteral("Port:"));
}

QString ServerEingabe::ResUserDP()
{
    return fw::Localized("ServerEingabe.ResUserDP", QStringLiteral("User:"));
}

QString ServerEingabe::ResPasswordDP()
{
    return fw::Localized("ServerEingabe.ResPasswordDP", QStringLiteral("Password:"));
}
