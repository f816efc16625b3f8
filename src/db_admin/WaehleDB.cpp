/*
 * Implements the modal database chooser: the constructor builds the controls from the layout
 * table, fills the texts and the type popup, and connects the three buttons, and Zeige runs the
 * window modally and reports whether Quit was chosen. New and Open branch on the popup's index (0
 * is local, any other index is the server) into NeuLokal, NeuServer, OeffneLokal or OeffneServer.
 * Each of these either returns early, which leaves the window open for another try, or records the
 * database type in GlobaleDaten and calls accept(). The Res functions return localized texts with
 * English fallbacks.
 */
#include "db_admin/WaehleDB.h"

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db_admin/KopiereDBLokal.h"
#include "db_admin/KopiereDBServer.h"
#include "db_admin/ServerEingabe.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/PopupMenu.h"
#include "platform/text/Texts.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/Menue.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

// A fixed 513 by 280 window; each entry binds a Ui member to a control name and its x, y, width
// and height, and the constructor's Build call reads the table to fill ui_.
const fw::WindowLayout<WaehleDB::Ui> WaehleDB::Layout{
    .key = "WaehleDB",
    .frame = fw::Frame::Modal,
    .size = {513, 280},
    .controls =
        {
            {&Ui::Canvas1, "Canvas1", 20, 20, 32, 32},
            {&Ui::Hinweistext, "Hinweistext", 73, 20, 420, 157},
            {&Ui::TypText, "TypText", 163, 191, 98, 18},
            {&Ui::Typ, "Typ", 269, 190, 224, 20},
            {&Ui::Beenden, "Beenden", 20, 240, 80, 20},
            {&Ui::Neu, "Neu", 321, 240, 80, 20},
            {&Ui::Auswaehlen, "Auswaehlen", 413, 240, 80, 20},
        },
};

WaehleDB::WaehleDB()
{
    // Build must come first: it fills the ui_ pointers, which start as null and are dereferenced
    // by every following line.
    Build(Layout, ui_);
    setWindowTitle(Fenstertitel());
    // The text keeps its classic line ends; a label breaks lines at "\n".
    ui_.Hinweistext->setText(ResHinweis().replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // Wrapping and top-left alignment keep the long hint inside its fixed 420 by 157 area.
    ui_.Hinweistext->setWordWrap(true);
    ui_.Hinweistext->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui_.TypText->setText(ResdatenbanktypDP());
    // Each line of the type text becomes one popup row; with the fallback text, row 0 is the local
    // database and row 1 is the server.
    for (const QString& zeile : ResDatenbankTypen().split(QLatin1Char('\n')))
        ui_.Typ->AddRow(zeile);
    // Selecting row 0 makes the local type the starting choice, so ServerGewaehlt is false until
    // the user changes it.
    ui_.Typ->SetListIndex(0);
    ui_.Beenden->setText(Resourcen::ResBeenden());
    ui_.Neu->setText(Resourcen::ResNeu());
    ui_.Auswaehlen->setText(ResOeffnen());
    // Open is the default button, so Return opens an existing database rather than creating a new
    // one.
    ui_.Auswaehlen->setDefault(true);

    // The canvas has no content of its own; each paint draws the caution icon.
    connect(ui_.Canvas1, &fw::Canvas::Paint, this, [](QPainter& g, const QRect&) { fw::DrawCautionIcon(g); });
    connect(ui_.Beenden, &QPushButton::clicked, this, &WaehleDB::Beenden_Action);
    connect(ui_.Neu, &QPushButton::clicked, this, &WaehleDB::Neu_Action);
    connect(ui_.Auswaehlen, &QPushButton::clicked, this, &WaehleDB::Auswaehlen_Action);
}

bool WaehleDB::Zeige()
{
    // The window lives on the stack only for this call; ExecModal returns after the window closes,
    // and the flag is read before the window is destroyed.
    WaehleDB fenster;
    fw::ExecModal(fenster);
    return fenster.ProgBeenden();
}

void WaehleDB::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this);
}

void WaehleDB::EnableMenuItems()
{
    // AppleAbout can yield null, and then there is nothing to disable.
    if (fw::MenuItem* about = Menue::AppleAbout())
        about->SetEnabled(false);
}

void WaehleDB::reject()
{
    // Escape and a close by the window system go through Quit, so ForceQuit and the flag are set
    // just as they are for the button.
    Beenden_Action();
}

bool WaehleDB::ServerGewaehlt() const
{
    // Any index other than 0 means the server, so a popup with more rows would treat each of them
    // as the server.
    return ui_.Typ->ListIndex() != 0;
}

void WaehleDB::Beenden_Action()
{
    // Start-up sees the quit through this global flag as well as through Zeige's return value.
    GlobaleDaten::ForceQuit = true;
    beendenGewaehlt_ = true;
    // The base reject is called directly, because this class's own reject override would call back
    // into this method without end.
    QDialog::reject();
}

void WaehleDB::Neu_Action()
{
    // Clearing the flag tells Zeige that this outcome was not a Quit.
    beendenGewaehlt_ = false;
    if (ServerGewaehlt())
        NeuServer();
    else
        NeuLokal();
}

void WaehleDB::Auswaehlen_Action()
{
    beendenGewaehlt_ = false;
    // Before any choice: a cancel or failure afterwards leaves none open.
    GlobaleDaten::SchliesseDatenbank();
    if (ServerGewaehlt())
        OeffneServer();
    else
        OeffneLokal();
}

void WaehleDB::NeuLokal()
{
    // The server's data may come into the new file before it takes its place.
    if (!DBSchema::DBAnlegen(DBSchema::TypLokal, KopiereDBLokal::Angebot()))
        return;
    // This line is reached only when DBAnlegen succeeded; on failure the type and the window stay
    // as they were.
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    accept();
}

void WaehleDB::NeuServer()
{
    // A null result ends the attempt here, before any global has been changed.
    std::unique_ptr<fw::PostgreSQLConnection> conn = ServerEingabe::FrageUndVerbinde();
    if (!conn)
        return;
    // Server values go into the connection globals only once a connection exists.
    ServerEingabe::Uebernehmen(conn->Server());
    GlobaleDaten::Datenbank = std::move(conn);
    // No file is in use for a server database, so any lock held for a previous local file is
    // dropped.
    GlobaleDaten::DateiSperre.reset();
    // A schema that cannot be built has shown its own message; the server
    // was reached, so the connection message would mislead.
    if (!DBSchema::DBAnlegen(*GlobaleDaten::Datenbank, DBSchema::TypServer))
        return;
    // The user is offered a copy of data into the new server database before the type is recorded.
    KopiereDBServer::Zeige();
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    accept();
}

void WaehleDB::OeffneLokal()
{
    const QString datei = FileTypes::OeffnenDialog(QStringLiteral("Datenbank"));
    // An empty name means the dialog gave no file, and the window stays open.
    if (datei.isEmpty())
        return;
    // The path is made absolute so that the lock, the version check, the connection and the stored
    // DatenbankPfad all name the same file.
    const QString pfad = QFileInfo(datei).absoluteFilePath();
    // A null lock ends the attempt. On every later early return, sperre goes out of scope, so this
    // function keeps its hold only when it moves the lock into GlobaleDaten.
    std::shared_ptr<fw::InstanceLock> sperre = DBAktualisieren::SperreDatei(pfad);
    if (!sperre)
        return;
    // A file that is no database of the program, or a damaged one, is left
    // as it is, and the user may choose another.
    const bool brauchbar = DBAktualisieren::Versionspruefung(pfad);
    auto conn = std::make_unique<fw::SQLiteConnection>(pfad);
    // Because of short-circuiting, Connect is tried only for a file that passed the version check.
    if (!brauchbar || !conn->Connect()) {
        fw::Seam().MessageBox(ResNoDB());
        return;
    }
    // The globals are written only after both checks have passed; the path is stored with native
    // separators.
    GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(pfad);
    GlobaleDaten::Datenbank = std::move(conn);
    GlobaleDaten::DateiSperre = std::move(sperre);
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    accept();
}

void WaehleDB::OeffneServer()
{
    std::unique_ptr<fw::PostgreSQLConnection> conn = ServerEingabe::FrageUndVerbinde();
    if (!conn)
        return;
    // A server database without the program's tables is not written into:
    // the upgrade would fail on it. Its values are not taken.
    if (!DBAktualisieren::IstProgrammDatenbank(*conn)) {
        // The rejected connection is closed before its unique_ptr goes out of scope.
        conn->Close();
        fw::Seam().MessageBox(ResNoDB());
        return;
    }
    ServerEingabe::Uebernehmen(conn->Server());
    GlobaleDaten::Datenbank = std::move(conn);
    GlobaleDaten::DateiSperre.reset();
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    // A newer schema is accepted here and left as it is.
    DBAktualisieren::AktualisiereDB(*GlobaleDaten::Datenbank, DBSchema::TypServer);
    accept();
}

QString WaehleDB::Fenstertitel()
{
    return fw::Localized("WaehleDB.Fenstertitel", QStringLiteral("Choose database"));
}

// The fallback uses carriage returns as paragraph breaks; the constructor turns them into newlines
// for the label.
QString WaehleDB::ResHinweis()
{
    return fw::Localized(
        "WaehleDB.ResHinweis",
        QStringLiteral("This program uses a database for storing all informations (projects, versions...). At "
                       "startup no database was found. This may have several reasons. For example the file "
                       "\"Projects.rsd\" was deleted or moved into another folder. Or the database server is not "
                       "running.\r\rYou have now  the possibility to select an existing database (e.g. "
                       "\"Projects.rsd\") or create a new one."));
}

QString WaehleDB::ResdatenbanktypDP()
{
    return fw::Localized("WaehleDB.ResdatenbanktypDP", QStringLiteral("Database type:"));
}

QString WaehleDB::ResDatenbankTypen()
{
    // The newline-separated list fills the popup in this order, and ServerGewaehlt treats index 0
    // as local, so the local entry must stay first.
    return fw::Localized("WaehleDB.ResDatenbankTypen", QStringLiteral("Local database (Standard)\nPostgreSQL Server"));
}

QString WaehleDB::ResOeffnen()
{
    return fw::Localized("WaehleDB.ResOeffnen", QStringLiteral("Open"));
}

QString WaehleDB::ResNoDB()
{
    return fw::Localized("WaehleDB.ResNoDB", QStringLiteral("You selected no valid database."));
}
