#pragma once

#include "ui_common/Aktualisierung.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Voreinstellungen;

// The application object: brings the program up in its fixed order, keeps
// the registry of the windows that show the database's data, closes down on
// quit, catches what nothing else caught, and takes the documents the desktop
// hands over. It is no second QApplication: fw::RunGuarded creates the
// fw::Application, and its start-up callback creates this object and calls
// Starte(). There is one instance, reached through App().
//
// Windows that later parts of the program build are reached through the hooks
// below until they exist; each such window sets its hook once, in Starte's
// wiring (App.cpp), e.g.
//
//     app::StartFenster = {[] { auto& a = About::Instance(); a.show(); a.SetzeStart(); },
//                          [] { if (auto* a = About::IfOpen()) a->hide(); },
//                          [] { if (auto* a = About::IfOpen()) a->close(); }};
//     app::Registriere<ErstelltGraph>(QStringLiteral("ErstelltGraph"));
class app {
public:
    app();
    ~app();
    app(const app&) = delete;
    app& operator=(const app&) = delete;

    // The start-up callback: file types, translations, the handlers of this
    // object, the "Choose database" window, the menu bar and its handlers,
    // then Initialise(). Documents named on the command line (arguments
    // that are no options) are handed over as the desktop would.
    void Starte(const QStringList& argumente = {});

    // The start-up sequence. A forced quit in its steps 2, 5 or 10 throws
    // fw::QuitUnwind out of it; nothing after such a step runs.
    void Initialise();

    // The window registry: closes every open registry window (charts, entry
    // editor, main list last, without that close quitting), and refreshes
    // every open one (main list first). A window counts as open when its
    // instance is; neither ever creates or reopens a window. The refresh is
    // the application's answer to the broadcast of changed entries
    // (Aktualisierung::Anlass::Eintraege).
    void FensterSchliessen();
    void Aktualisieren();

    // The application's events.
    bool Event_CancelClose();
    bool Event_UnhandledException(const std::exception* error, const QString& message);
    void Event_OpenDocument(const QString& datei);

    // The 25 application-wide menu commands, bound by item name in
    // fw::ApplicationMenuCommands() at start-up (BindeMenue).
    void BindeMenue();
    void _AppleAbout_Action();
    void _AblagePapierformat_Action();
    void _KestraneWeb_Action();
    void _DraveloWeb_Action();
    void _KestraneMail_Action();
    void _HelpMenueDoku_Action();
    void _BearbeitenVoreinstellungen_Action();
    void _AblageReorg_Action();
    void _LokalNeu_Action();
    void _LokalOeffnen_Action();
    void _KestraneForum_Action();
    void _PostgreSQLNeu_Action();
    void _PostgreSQLOeffnen_Action();
    void _ExportierenDB_Action();
    void _ImportierenDB_Action();
    void _SyncExportGeaendert_Action();
    void _SyncExportKomplett_Action();
    void _SyncImport_Action();
    void _HelpMenuDatenschutz_Action();
    // The five chart commands: an open chart comes to the front as it is; a
    // closed one opens and is computed.
    void ZeigeGraph(const QString& name);

    // A document handed over by the desktop or the command line: queued
    // until Initialise has finished, then opened by Event_OpenDocument.
    void DokumentUebergeben(const QString& datei);
    bool Initialisiert() const { return initialisiert_; }

    // ---- texts
    static QString ResOpenByEvent();
    static QString ResUnhandled1();
    static QString ResUnhandled2();
    static QString ResUnhandled3();
    static QString ResFehlerPrefSchreibgeschuetzt();
    static QString ResDateiLoeschText();
    // A new database cannot be made over the open one.
    static QString ResOffeneDatenbank();
    // Reorganize failed (the cause follows the text).
    static QString ResReorgFehler();

    // The unhandled-error message for an error's message text.
    static QString UnhandledMeldung(const QString& fehlerText);

    // The first line of Resources/Store that makes a store edition.
    static QString EditionNummer();

    // ---- hooks for windows and services built elsewhere

    // The About window in its start mode (start-up steps 6, 16 and 17).
    struct StartFensterHooks {
        std::function<void()> zeigen;     // show it and switch it to start mode
        std::function<void()> verbergen;  // hide it
        std::function<void()> schliessen; // close it
    };
    static StartFensterHooks StartFenster;
    // The "Choose database" window, installed in DBWahl::WaehleDB at
    // start-up: the settings object offers it when no database opens.
    static std::function<bool()> WaehleDBFenster;
    // Shows the main window (start-up step 18).
    static std::function<void()> HauptfensterZeigen;
    // Imports an exchange file handed over by the desktop.
    static std::function<void(const QString& datei)> SyncImportDatei;
    // The exchange files of the File menu: written (everything or what
    // changed) and read after asking for the file.
    static std::function<void(bool komplett)> SyncExport;
    static std::function<void()> SyncImport;
    // The About box in its About mode, run modally.
    static std::function<void()> AboutZeigen;
    // The preferences window, shown modally.
    static std::function<void()> VoreinstellungenZeigen;
    // The export of the database file (the export engine).
    static std::function<void()> ExportiereDB;
    // The semaphore check at start and its write at quit.
    static std::function<void()> TesteSemaphore;
    static std::function<void()> SchreibeSemaphore;

    // Tests: called with each step's name before Initialise runs it.
    static std::function<void(const QString& schritt)> SchrittBeobachter;

    // ---- the registry table

    // One registry window: whether its instance is open, and how to close
    // and refresh it (both only through the open instance).
    struct RegistryFenster {
        std::function<bool()> offen;
        std::function<void()> schliessen;
        std::function<void()> aktualisieren;
        // Makes the window when there is none, shows it and brings it to
        // the front.
        std::function<void()> zeigen;
    };
    // The registry's windows by name: "Projekte", "ProjektBearbeiten" and the
    // five charts' class names. Other names are refused (false).
    static bool Registriere(const QString& name, RegistryFenster fenster);
    // The entry of a window class on fw::ImplicitInstance with Aktualisiere().
    template <class Fenster> static bool Registriere(const QString& name)
    {
        return Registriere(name, {[] { return Fenster::IfOpen() != nullptr; },
                                  [] {
                                      if (auto* f = Fenster::IfOpen())
                                          f->close();
                                  },
                                  [] {
                                      if (auto* f = Fenster::IfOpen())
                                          f->Aktualisiere();
                                  },
                                  [] {
                                      auto& f = Fenster::Instance();
                                      f.show();
                                      f.raise();
                                      f.activateWindow();
                                  }});
    }
    // The entry of a window name; empty functions for a window not built.
    static RegistryFenster RegistryEintrag(const QString& name);
    // The window names in closing and in refresh order.
    static const QStringList& SchliessReihenfolge();
    static const QStringList& AktualisierReihenfolge();
    // The open-flag keys start-up clears: every registry window's but the
    // main list's.
    static const QStringList& OffenSchluessel();

    // Tests: puts every hook and registry entry back to its start value.
    static void HooksZuruecksetzen();

    // Fills the shared palette (start-up step "Farben"; the screenshot run
    // too, whose windows are shown without a start-up).
    static void SetzeFarben();

private:
    // Edition, preferences folder and the store edition's reset (AppUmgebung.cpp).
    void GetStoreVersion();
    void GetPrefOrdner();
    void DateiSperren();
    void DatenbankLoeschen();
    void ResetFensterOffen();
    void DokumenteAbarbeiten();
    // The quit's close-down with a database open: the registry windows
    // closed, the counter and the preference file stored, the database
    // closed. Stops writing at the first failure (the error of a window's
    // close, which the unhandled-error handler hands over meanwhile) and
    // gives its message; none when all went well.
    std::optional<QString> Abschliessen();

    std::unique_ptr<Voreinstellungen> vorEin_;
    Aktualisierung::Abo eintraegeAbo_;
    bool initialisiert_ = false;
    QStringList dokumente_;
};

// The application object; exists from the start-up callback to the end.
app& App();
bool AppExistiert();
