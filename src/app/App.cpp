/*
 * Sets up the application object: a global pointer to it, a table of hooks that join windows and
 * services built elsewhere, and the start-up sequence. Starte installs the error, quit and menu
 * handlers, hands over documents from the command line and runs Initialise, which performs the
 * named start-up steps in a fixed order. A registry of windows, keyed by name, lets
 * FensterSchliessen and Aktualisieren close or refresh the open ones in their own fixed orders.
 * The hooks are filled with their defaults when this file's globals are initialised, and
 * HooksZuruecksetzen can restore them.
 */
#include "app/App.h"

#include "app/About.h"
#include "app/HauptMenue.h"
#include "app/MenueRegeln.h"
#include "charts/DokumentiertGraph.h"
#include "charts/ErstelltGraph.h"
#include "charts/FreigegebenGraph.h"
#include "charts/GetestetGraph.h"
#include "charts/ImplementiertGraph.h"
#include "db/DBWahl.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "db_admin/ServerSemaphore.h"
#include "db_admin/WaehleDB.h"
#include "editor/ErstellerListe.h"
#include "editor/ProjektBearbeiten.h"
#include "exchange/Export.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "import_dialogs/ImportDialogClipboard.h"
#include "import_dialogs/ImportDialogDatei.h"
#include "import_dialogs/ImportDialogExcel.h"
#include "import_dialogs/ImportDialogNumbers.h"
#include "import_dialogs/ImportDialogXML.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/application/Quit.h"
#include "platform/text/Texts.h"
#include "platform/windows/MenuModel.h"
#include "platform/windows/Pictures.h"
#include "prefs_window/VoreinMenue.h"
#include "printing/Drucken.h"
#include "sync/Synchronisieren.h"
#include "ui_common/MenueNamen.h"

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QHash>
#include <QObject>

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that object;
// App() asserts that it is set.
app* g_app = nullptr;

// Documents the desktop opens with the program arrive as events on the
// application (a double-click or a drop on the program's icon).
class DokumentEreignisse : public QObject {
public:
    explicit DokumentEreignisse(app& anwendung) : anwendung_(anwendung) {}

protected:
    // Only FileOpen events sent to the application object itself are taken and consumed; every
    // other event goes on to its target.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
            anwendung_.DokumentUebergeben(static_cast<QFileOpenEvent*>(event)->file());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    app& anwendung_;
};

// Created in Starte and removed from the application in the destructor before it is freed.
std::unique_ptr<DokumentEreignisse> g_dokumentEreignisse;

const QString Hauptliste = QStringLiteral("Projekte");

// A function-local static, so the table exists even when HooksZuruecksetzen fills it while this
// file's globals are still being initialised.
QHash<QString, app::RegistryFenster>& Registry()
{
    static QHash<QString, app::RegistryFenster> tabelle;
    return tabelle;
}

bool IstOffen(const app::RegistryFenster& fenster)
{
    // An entry without an offen function, as value() gives for an unknown name, counts as closed.
    return fenster.offen && fenster.offen();
}

} // namespace

app::StartFensterHooks app::StartFenster;
std::function<bool()> app::WaehleDBFenster;
std::function<void()> app::HauptfensterZeigen;
std::function<void(const QString&)> app::SyncImportDatei;
std::function<void(bool)> app::SyncExport;
std::function<void()> app::SyncImport;
std::function<void()> app::AboutZeigen;
std::function<void()> app::VoreinstellungenZeigen;
std::function<void()> app::ExportiereDB;
std::function<void()> app::TesteSemaphore;
std::function<void()> app::SchreibeSemaphore;
std::function<void(const QString&)> app::SchrittBeobachter;

namespace {
// Runs when this file's globals are initialised, after the hook objects defined above it, so every
// hook holds its default before the program's own code starts.
const bool g_verdrahtet = (app::HooksZuruecksetzen(), true);
} // namespace

app& App()
{
    Q_ASSERT(g_app);
    return *g_app;
}

bool AppExistiert()
{
    return g_app != nullptr;
}

app::app()
{
    g_app = this;
    // Entries changed in the editor, the main list or an import refresh
    // every open registry window.
    eintraegeAbo_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [this] { Aktualisieren(); });
}

app::~app()
{
    // Undoes the handlers, menu bindings and event filter that Starte installed; the settings
    // pointer and g_app are cleared only when they still point to this object's.
    fw::Application::SetUnhandledErrorHandler(nullptr);
    fw::Application::SetQuitHandler(nullptr);
    fw::SetApplicationMenuEnabler(nullptr);
    for (const char* name : MenueNamen::Alle)
        fw::ApplicationMenuCommands().Unbind(QString::fromLatin1(name));
    if (g_dokumentEreignisse && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(g_dokumentEreignisse.get());
    g_dokumentEreignisse.reset();
    if (GlobaleDaten::VorEin == vorEin_.get())
        GlobaleDaten::VorEin = nullptr;
    if (g_app == this)
        g_app = nullptr;
}

void app::Starte(const QStringList& argumente)
{
    FileTypes::_Initialize();
    fw::LoadTranslations(fw::ResourcesFolder());
    fw::Application::SetUnhandledErrorHandler(
        [this](const std::exception* error, const QString& message) { Event_UnhandledException(error, message); });
    fw::Application::SetQuitHandler([this] { Event_CancelClose(); });
    // DBWahl gets a copy of the hook as it stands now; a WaehleDBFenster assigned later is not
    // seen by it.
    DBWahl::WaehleDB = WaehleDBFenster;
    fw::SetApplicationMenuBar(HauptMenue::Instance());
    BindeMenue();
    // The enabler reads VorEin each time it runs, so it switches to AdjustMenu as soon as the
    // settings step has run.
    fw::SetApplicationMenuEnabler([] {
        // Until the settings object exists (the database is being opened)
        // the items keep their automatic enabling.
        if (GlobaleDaten::VorEin)
            Menue::AdjustMenu();
    });

    g_dokumentEreignisse = std::make_unique<DokumentEreignisse>(*this);
    QCoreApplication::instance()->installEventFilter(g_dokumentEreignisse.get());
    for (const QString& argument : argumente) {
        // Arguments starting with a dash are options. Every other argument is handed over as a
        // document, as a file opened from the desktop would be.
        if (!argument.startsWith(QLatin1Char('-')))
            DokumentUebergeben(argument);
    }

    // The event loop starts only when start-up has shown a window, so the
    // start-up sequence runs here and not on the loop's first turn.
    Initialise();
}

void app::Initialise()
{
    struct Schritt {
        const char* name;
        std::function<void()> ausfuehren;
    };
    const Schritt schritte[] = {
        {"GetStoreVersion", [this] { GetStoreVersion(); }},
        {"GetPrefOrdner", [this] { GetPrefOrdner(); }},
        {"DateiSperren", [this] { DateiSperren(); }},
        {"DatenbankLoeschen", [this] { DatenbankLoeschen(); }},
        {"ErstelleDebug", [] { Debug::ErstelleDebug(); }},
        {"TesteSemaphore",
         [] {
             if (TesteSemaphore)
                 TesteSemaphore();
         }},
        {"StartfensterZeigen",
         [] {
             if (StartFenster.zeigen)
                 StartFenster.zeigen();
         }},
        {"ForceQuit", [] { GlobaleDaten::ForceQuit = false; }},
        {"KategorienPuffer", [] { GlobaleDaten::KategorienPuffer.clear(); }},
        {"DokuAvailable", [] { GlobaleDaten::DokuAvailable = Hilfsroutinen::GetDokuAvailable(); }},
        {"Voreinstellungen",
         [this] {
             // The constructor opens the database (and may quit); the object
             // becomes the program's settings only once it has returned.
             auto vorEin = std::make_unique<Voreinstellungen>();
             // ResetFensterOffen and the StartfensterSchliessen step use VorEin without checking
             // it, which relies on this step coming before them.
             vorEin_ = std::move(vorEin);
             GlobaleDaten::VorEin = vorEin_.get();
         }},
        {"SetMenuOS", [] { Menue::SetMenuOS(); }},
        {"LadeUniqueID", [] { Hilfsroutinen::LadeUniqueID(); }},
        {"AutoBeenden", [] { GlobaleDaten::AutoBeenden = true; }},
        {"Farben", [] { SetzeFarben(); }},
        {"ResetFensterOffen", [this] { ResetFensterOffen(); }},
        {"StartfensterVerbergen",
         [] {
             if (StartFenster.verbergen)
                 StartFenster.verbergen();
         }},
        {"StartfensterSchliessen",
         [] {
             // On distribution 5 the start window stays hidden for the
             // About command to show again.
             if (GlobaleDaten::VorEin->GetLinuxDistribution() != 5 && StartFenster.schliessen)
                 StartFenster.schliessen();
         }},
        {"HauptfensterZeigen",
         [] {
             if (HauptfensterZeigen)
                 HauptfensterZeigen();
         }},
    };
    // Steps run in the listed order; SchrittBeobachter, when set, hears each name just before its
    // step. A step that throws stops the loop and leaves initialisiert_ false.
    for (const Schritt& schritt : schritte) {
        if (SchrittBeobachter)
            SchrittBeobachter(QString::fromLatin1(schritt.name));
        schritt.ausfuehren();
    }
    // Set only after every step has run, just before the documents handed over until now are dealt
    // with.
    initialisiert_ = true;
    DokumenteAbarbeiten();
}

void app::SetzeFarben()
{
    GlobaleDaten::Weiss = QColor(255, 255, 255);
    GlobaleDaten::HellRot = QColor(255, 220, 200);
    GlobaleDaten::DunkelRot = QColor(148, 17, 0);
    GlobaleDaten::Rot = QColor(200, 0, 0);
    GlobaleDaten::HellGelb = QColor(255, 246, 162);
    GlobaleDaten::Gruen = QColor(0, 200, 0);
    GlobaleDaten::HellGrau = QColor(200, 200, 200);
    GlobaleDaten::DunkelGrau = QColor(100, 100, 100);
    GlobaleDaten::Blau = QColor(0, 0, 255);
    GlobaleDaten::Schwarz = QColor(0, 0, 0);
}

// ---- the window registry

const QStringList& app::SchliessReihenfolge()
{
    // Graphs first, then the editor, and the main list last.
    static const QStringList namen{
        QStringLiteral("ErstelltGraph"),
        QStringLiteral("ImplementiertGraph"),
        QStringLiteral("DokumentiertGraph"),
        QStringLiteral("GetestetGraph"),
        QStringLiteral("FreigegebenGraph"),
        QStringLiteral("ProjektBearbeiten"),
        Hauptliste,
    };
    return namen;
}

const QStringList& app::AktualisierReihenfolge()
{
    // Also the set of names Registriere accepts: a name missing from it is refused.
    static const QStringList namen{
        Hauptliste,
        QStringLiteral("ProjektBearbeiten"),
        QStringLiteral("ErstelltGraph"),
        QStringLiteral("ImplementiertGraph"),
        QStringLiteral("DokumentiertGraph"),
        QStringLiteral("GetestetGraph"),
        QStringLiteral("FreigegebenGraph"),
    };
    return namen;
}

const QStringList& app::OffenSchluessel()
{
    // Keys of the open state kept in the settings; they differ from the registry's names (the
    // editor has two keys here, the main list none).
    static const QStringList schluessel{
        QStringLiteral("ErstelltGraph"),  QStringLiteral("ImplementiertGraph"), QStringLiteral("DokumentiertGraph"),
        QStringLiteral("GetestetGraph"),  QStringLiteral("FreigegebenGraph"),   QStringLiteral("ProjektEinfuegen"),
        QStringLiteral("ProjektAendern"),
    };
    return schluessel;
}

bool app::Registriere(const QString& name, RegistryFenster fenster)
{
    // Registriere("Projekte", …) stores the entry, while an unknown name returns false and leaves
    // the table unchanged; registering a name again replaces its entry.
    if (!AktualisierReihenfolge().contains(name))
        return false;
    Registry().insert(name, std::move(fenster));
    return true;
}

app::RegistryFenster app::RegistryEintrag(const QString& name)
{
    // An unknown name gives an empty entry whose functions are unset.
    return Registry().value(name);
}

void app::ResetFensterOffen()
{
    for (const QString& schluessel : OffenSchluessel())
        GlobaleDaten::VorEin->ResetOffen(schluessel);
}

void app::FensterSchliessen()
{
    for (const QString& name : SchliessReihenfolge()) {
        // A copy of the entry, so a closing window that changes the registry does not change the
        // functions called here.
        const RegistryFenster fenster = Registry().value(name);
        if (!IstOffen(fenster))
            continue;
        if (name == Hauptliste) {
            // Closing the main list quits the program, but not here.
            GlobaleDaten::AutoBeenden = false;
            fenster.schliessen();
            // AutoBeenden is true afterwards, whatever value it had before the call.
            GlobaleDaten::AutoBeenden = true;
        } else {
            fenster.schliessen();
        }
    }
}

void app::Aktualisieren()
{
    // Main list first, then the editor, then the graphs; closed windows are skipped.
    for (const QString& name : AktualisierReihenfolge()) {
        const RegistryFenster fenster = Registry().value(name);
        if (IstOffen(fenster))
            fenster.aktualisieren();
    }
}

namespace {

// An import dialog made anew for each use and set up for the main list.
template <class Dialog> std::unique_ptr<QDialog> NeuerImport(fw::ListBox& liste)
{
    // The caller owns the dialog; each call makes a fresh one.
    auto dialog = std::make_unique<Dialog>();
    dialog->SetzeProjekte(liste);
    return dialog;
}

} // namespace

// The program's own windows and services in the hooks: the one place where a
// window built elsewhere joins the application object.
void app::HooksZuruecksetzen()
{
    // The three start-window hooks: show the box in start mode, hide it, close it; hiding and
    // closing do nothing when no box is open.
    StartFenster = {[] {
                        About& box = About::Instance();
                        box.show();
                        box.SetzeStart();
                    },
                    [] {
                        if (About* box = About::IfOpen())
                            box->hide();
                    },
                    [] {
                        if (About* box = About::IfOpen())
                            box->close();
                    }};
    WaehleDBFenster = &WaehleDB::Zeige;
    HauptfensterZeigen = [] { Projekte::Instance(); };
    SyncImportDatei = [](const QString& datei) { Synchronisieren::SyncImport(datei); };
    SyncExport = &Synchronisieren::SyncExport;
    SyncImport = [] { Synchronisieren::SyncImport(); };
    // Switches the box to About mode before the modal run; OK_Action hides it, which ends the run.
    AboutZeigen = [] {
        About& box = About::Instance();
        box.SetzeAufruf();
        fw::ExecModal(box);
    };
    VoreinstellungenZeigen = [] { fw::ExecModal(VoreinMenue::Instance()); };
    ExportiereDB = &Export::ExportiereDB;
    TesteSemaphore = ServerSemaphore::TesteSemaphore;
    SchreibeSemaphore = ServerSemaphore::SchreibeSemaphore;
    // No observer by default; one can be set to hear the names of the start-up steps.
    SchrittBeobachter = nullptr;
    // Cleared first, so the table holds only the seven entries registered below however often this
    // runs.
    Registry().clear();
    Registriere<ErstelltGraph>(QStringLiteral("ErstelltGraph"));
    Registriere<ImplementiertGraph>(QStringLiteral("ImplementiertGraph"));
    Registriere<DokumentiertGraph>(QStringLiteral("DokumentiertGraph"));
    Registriere<GetestetGraph>(QStringLiteral("GetestetGraph"));
    Registriere<FreigegebenGraph>(QStringLiteral("FreigegebenGraph"));
    Registriere<ProjektBearbeiten>(QStringLiteral("ProjektBearbeiten"));
    Registriere<Projekte>(QStringLiteral("Projekte"));
    // The main list's commands that open other windows or write files.
    Projekte::Dienste& dienste = Projekte::Hooks();
    dienste.EditorEinfuegen = &ProjektBearbeiten::Einfuegen;
    dienste.EditorAendern = &ProjektBearbeiten::Aendern;
    dienste.ErstellerListe = [] { return fw::ExecModal(ErstellerListe::Instance()) == QDialog::Accepted; };
    // The editor browses through the main list's rows.
    ProjektBearbeiten::Hooks().ListAnzahl = [] {
        // The editor's browsing hooks ask the main list each time; with the list closed they give
        // 0 rows, an empty id and row -1.
        Projekte* liste = Projekte::IfOpen();
        return liste ? liste->GetListAnzahl() : 0;
    };
    ProjektBearbeiten::Hooks().ListID = [](int zeile) {
        Projekte* liste = Projekte::IfOpen();
        return liste ? liste->GetID(zeile) : QString();
    };
    ProjektBearbeiten::Hooks().ListZeile = [](const QString& id, int vermutet) {
        Projekte* liste = Projekte::IfOpen();
        return liste ? liste->ZeileVon(id, vermutet) : -1;
    };
    // The text argument is ignored; only the flag is passed on.
    dienste.SyncServerRestart = [](bool direkt, const QString&) { Synchronisieren::SyncServerRestart(direkt); };
    dienste.DruckeListe = [](fw::ListBox& l, bool zellenweise, const QString& titel) {
        Drucken::DruckeListe(l, zellenweise, titel);
    };
    dienste.ExportiereListePDF = [](fw::ListBox& l, bool zellenweise, const QString& titel) {
        Drucken::ExportiereListePDF(l, zellenweise, titel);
    };
    dienste.ExportiereDatei = [](fw::ListBox& l, const QString& name) { Export::ExportiereDatei(l, name); };
    dienste.ExportiereXML = [](fw::ListBox& l, const QString& name) { Export::ExportiereXML(l, name); };
    dienste.ExportiereClipboard = [](fw::ListBox& l) { Export::ExportiereClipboard(l); };
    dienste.ExportiereExcel = [](fw::ListBox& l) { Export::ExportiereExcel(l); };
    dienste.ExportiereNumbers = [](fw::ListBox& l, const QString& name) { Export::ExportiereNumbers(l, name); };
    // The page is headed by the title of the window the export came from.
    dienste.ExportiereHTML = [](fw::ListBox& l) { Export::ExportiereHTML(l, l.window()->windowTitle()); };
    // The import dialogs: a new one for each use, set up for the main list.
    dienste.ImportClipboard = NeuerImport<ImportDialogClipboard>;
    dienste.ImportDatei = NeuerImport<ImportDialogDatei>;
    dienste.ImportXML = NeuerImport<ImportDialogXML>;
    dienste.ImportExcel = NeuerImport<ImportDialogExcel>;
    dienste.ImportNumbers = NeuerImport<ImportDialogNumbers>;
}
