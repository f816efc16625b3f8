#pragma once

#include "categories/KategorienContainer.h"
#include "db/Voreinstellungen.h"
#include "platform/text/Texts.h"
#include "platform/windows/Window.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTabWidget;

namespace fw {
class Canvas;
class PopupMenu;
} // namespace fw

// The window's own texts, in the order the class declares them: name and
// English default, typos included.
#define VOREINMENUE_TEXTE(X)                                                                                           \
    X(ResAllgemein, "General")                                                                                         \
    X(ResListBildschirm, "Lists (Monitor):")                                                                           \
    X(ResHintergrund, "Colored background lines")                                                                      \
    X(ResListDrucker, "Lists (Printer):")                                                                              \
    X(ResFensterTitel, "Preferences")                                                                                  \
    X(ResKategorien, "Categories")                                                                                     \
    X(ResListenHintergrund, "List backgound")                                                                          \
    X(ResFarbe, "Color:")                                                                                              \
    X(ResSonstiges, "Miscellaneous:")                                                                                  \
    X(ResAutoSpeichern, "Store changes automatic when going to next page")                                             \
    X(ResDialogAppearance, "Dialogs (Linux):")                                                                         \
    X(ResDruckCUPS, "Direct usage of CUPS for printing (Linux only)")                                                  \
    X(HlpDruckCUPS, "On some Linux systems the printout may be bad. The problem comes from a problem in the used "     \
                    "frame-work, which we can't solve. To get nevertheless a good printout you can activate this "     \
                    "option.")                                                                                         \
    X(HlpDruckPDF, "With activated option the print output will be redirected to a PDF-file. ")                        \
    X(ResDruckPDF, "Redirect print output to a PDF file")                                                              \
    X(ResDatumDP, "Date:")                                                                                             \
    X(ResiOSSyncDirekt, "Synchronize with iOS direct")                                                                 \
    X(ResIPAdresseDP, "IP address:")                                                                                   \
    X(ResPortDP, "Port:")                                                                                              \
    X(HlpPort, "Change the port, if it is used by a web-server on this machine")                                       \
    X(ResRechtschreibung, "Spell check while entering (only macOS)")                                                   \
    X(ResRechtschreibungStore, "Spell check while entering")                                                           \
    X(ResSemaDateiDP, "Semaphore file:")                                                                               \
    X(ResSemaDatenbank, "Database file (server):")                                                                     \
    X(ResSemaAktiv, "Synchronize database across multiple installations")                                              \
    X(ResMobilDP, "Mobile:")                                                                                           \
    X(ResSemaEjectDP, "Eject server (Terminal):")                                                                      \
    X(ResSemaphorenDP, "Semaphore:")                                                                                   \
    X(ResSemaMountDP, "Mount server (Terminal):")                                                                      \
    X(ResBenutzerNameDP, "User name:")                                                                                 \
    X(ResSemaLetztAktivName, "Show the user, who made the last change")

// Its messages: a folder whose name would break the lines of the semaphore
// settings file, and a settings file that could not be written.
#define VOREINMENUE_MELDUNGEN(X)                                                                                       \
    X(ResOrdnerMitZeilenende, "The name of the chosen folder contains a line break.\r\r"                               \
                              "Please choose a folder whose name has none.")                                           \
    X(ResSemaNichtGeschrieben, "The settings of the shared database could not be stored in \"^1\".\r\r"                \
                               "The settings you had before are kept.")

// The preferences window: the list fonts and colours, the date format,
// printing, automatic saving and spell checking, the Linux distribution
// (page General); the direct synchronisation with the mobile app and the
// shared database file (page Synchronization); the category tree and its
// level names (page Categories). The controls edit copies: nothing is stored
// before OK, and Cancel stores nothing (the category editor writes the tree's
// changes at once, as in its own window).
//
// Each opening builds the window anew, so it starts on the first page and
// reads every setting and text afresh; it loads itself while it is built:
//
//   fw::ExecModal(VoreinMenue::Instance());
class VoreinMenue : public fw::ModalWindow, public fw::ImplicitInstance<VoreinMenue> {
    Q_OBJECT
public:
    // The controls, in the order they are created.
    QTabWidget* VoreinTab() const { return ui_.VoreinTab; }
    KategorienContainer* KatContainer() const { return ui_.KatContainer; }
    QGroupBox* SonstigesBox() const { return ui_.SonstigesBox; }
    QCheckBox* AutoSpeichern() const { return ui_.AutoSpeichern; }
    QCheckBox* DruckPDF() const { return ui_.DruckPDF; }
    fw::PopupMenu* Datumformat() const { return ui_.Datumformat; }
    QLabel* DatumformatText() const { return ui_.DatumformatText; }
    QCheckBox* DruckCUPS() const { return ui_.DruckCUPS; }
    QCheckBox* Rechtschreibkorrektur() const { return ui_.Rechtschreibkorrektur; }
    QGroupBox* DialogLinuxBox() const { return ui_.DialogLinuxBox; }
    QLabel* LinuxDistributionText() const { return ui_.LinuxDistributionText; }
    fw::PopupMenu* LinuxDistribution() const { return ui_.LinuxDistribution; }
    QGroupBox* ListenDrucker() const { return ui_.ListenDrucker; }
    QLabel* SchriftArtDruckerText() const { return ui_.SchriftArtDruckerText; }
    fw::PopupMenu* SchriftArtDrucker() const { return ui_.SchriftArtDrucker; }
    QLabel* SchriftGroesseDruckerText() const { return ui_.SchriftGroesseDruckerText; }
    fw::PopupMenu* SchriftGroesseDrucker() const { return ui_.SchriftGroesseDrucker; }
    QGroupBox* ListenBildchirmBox() const { return ui_.ListenBildchirmBox; }
    QLabel* SchriftArtBildschirmText() const { return ui_.SchriftArtBildschirmText; }
    fw::PopupMenu* SchriftArtBildschirm() const { return ui_.SchriftArtBildschirm; }
    QLabel* SchriftGroesseBildschirmText() const { return ui_.SchriftGroesseBildschirmText; }
    fw::PopupMenu* SchriftGroesseBildschirm() const { return ui_.SchriftGroesseBildschirm; }
    QCheckBox* ListHintergrund() const { return ui_.ListHintergrund; }
    QLabel* ListFarbeText() const { return ui_.ListFarbeText; }
    fw::Canvas* ListFarbe() const { return ui_.ListFarbe; }
    QGroupBox* SemaphorenBox() const { return ui_.SemaphorenBox; }
    QPushButton* SemaDatei() const { return ui_.SemaDatei; }
    QLabel* SemaMountText() const { return ui_.SemaMountText; }
    QLineEdit* SemaMount() const { return ui_.SemaMount; }
    QLabel* SemaDateiText() const { return ui_.SemaDateiText; }
    QPushButton* SemaDatenbank() const { return ui_.SemaDatenbank; }
    QLabel* SemaDatenbankText() const { return ui_.SemaDatenbankText; }
    QLabel* SemaEjectText() const { return ui_.SemaEjectText; }
    QLineEdit* SemaEject() const { return ui_.SemaEject; }
    QCheckBox* SemaAktivBox() const { return ui_.SemaAktivBox; }
    QLabel* SemaLetztNameText() const { return ui_.SemaLetztNameText; }
    QLineEdit* SemaLetztName() const { return ui_.SemaLetztName; }
    QCheckBox* SemaLetztAktiv() const { return ui_.SemaLetztAktiv; }
    QGroupBox* MobilBox() const { return ui_.MobilBox; }
    QCheckBox* iOSSyncCheckDirekt() const { return ui_.iOSSyncCheckDirekt; }
    QLabel* IPAdresseText() const { return ui_.IPAdresseText; }
    QLabel* IPAdresse() const { return ui_.IPAdresse; }
    QLabel* IPPortText() const { return ui_.IPPortText; }
    QLineEdit* IPPort() const { return ui_.IPPort; }
    QPushButton* OK() const { return ui_.OK; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }

    // Escape and a close asked for by the window system take the way of
    // Cancel.
    void reject() override;

    // The category editor as the window embeds it: the editor itself and a
    // link to the window it lives in, which never keeps that window alive.
    class _wrapper_KatContainer : public KategorienContainer {
    public:
        using KategorienContainer::KategorienContainer;

        void _SetWindow(QWidget* owner) { ownerWindow = owner; }
        // None when no window was given or it is gone.
        QWidget* Window() const { return ownerWindow.data(); }
        qint64 _Index() const { return Index; }
        void _SetIndex(qint64 index) { Index = index; }

    private:
        qint64 Index = 0; // the control-set index; the window puts the editor in no set
        QPointer<QWidget> ownerWindow;
    };

#define X(name, text) static ZOLVO_TEXT(VoreinMenue, name, text)
    VOREINMENUE_TEXTE(X);
    VOREINMENUE_MELDUNGEN(X);
#undef X
    // The settings not stored by OK (the cause follows), and settings that
    // may be stored: the answer to the COMMIT was lost and the server could
    // not be asked afterwards (the cause follows).
    static QString ResEinstellungenNichtGespeichert();
    static QString ResEinstellungenVielleichtGespeichert();
    // The direct synchronisation's server is stopped while the window is
    // open and restarted by OK and Cancel as the check box says
    // (Synchronisieren::SyncServerRestart). Tests may put a stand-in for
    // that restart here; unset, the server itself.
    static void SetzeServerNeustart(std::function<void(bool an)> neustart);

private:
    friend class fw::ImplicitInstance<VoreinMenue>;
    VoreinMenue();

    void SetzeTexte();
    void SetzeLayoutWerte();
    void EinzeiligeFelder();
    void BindeHandler();
    void SetzeFokusFolge();
    void Zentriere();

    // The controls' open handlers, in the order the controls are created.
    void AutoSpeichern_Open();
    void DruckPDF_Open();
    void DruckPDF_Action();
    void Datumformat_Open();
    void DruckCUPS_Open();
    void DruckCUPS_Action();
    void Rechtschreibkorrektur_Open();
    void LinuxDistribution_Open();
    void SchriftArtDrucker_Open();
    void SchriftGroesseDrucker_Open();
    void SchriftArtBildschirm_Open();
    void SchriftGroesseBildschirm_Open();
    void ListHintergrund_Open();
    void ListHintergrund_Action();
    void ListFarbe_Open();
    bool ListFarbe_MouseDown(int x, int y);
    void ListFarbe_Paint(QPainter& g);
    void SemaphorenBox_Open();
    void SemaDatei_Action();
    bool SemaMount_MouseDown(int x, int y);
    void SemaDatenbank_Action();
    bool SemaEject_MouseDown(int x, int y);
    void SemaAktivBox_Open();
    void SemaAktivBox_Action();
    bool SemaLetztName_MouseDown(int x, int y);
    void SemaLetztAktiv_Action();
    void iOSSyncCheckDirekt_Open();
    void iOSSyncCheckDirekt_Action();
    void IPAdresse_Open();
    bool IPPort_MouseDown(int x, int y);
    void IPPort_Open();
    void OK_Action();
    void Abbrechen_Action();
    void Event_Close() override;
    void Event_Open() override;

    void DimFarbAuswahl();
    void DimDruckAusgabe();
    void EnableIPAdresse(bool enable);
    void KorrigiereStore();
    void LeseSemaDatei();
    void DimSemaphore();
    void SchreibeSemaDatei();
    void SetzeDateiButton(QPushButton* button, const QString& pfad);

    // The settings OK stores, as the controls show them.
    Voreinstellungen::Einstellungen Eingestellt() const;
    // The folder buttons: the chosen folder's path, or the previous one when
    // the choice is refused.
    void WaehleOrdner(QPushButton* button, QString& pfad);

    struct Ui {
        QTabWidget* VoreinTab = nullptr;
        _wrapper_KatContainer* KatContainer = nullptr;
        QGroupBox* SonstigesBox = nullptr;
        QCheckBox* AutoSpeichern = nullptr;
        QCheckBox* DruckPDF = nullptr;
        fw::PopupMenu* Datumformat = nullptr;
        QLabel* DatumformatText = nullptr;
        QCheckBox* DruckCUPS = nullptr;
        QCheckBox* Rechtschreibkorrektur = nullptr;
        QGroupBox* DialogLinuxBox = nullptr;
        QLabel* LinuxDistributionText = nullptr;
        fw::PopupMenu* LinuxDistribution = nullptr;
        QGroupBox* ListenDrucker = nullptr;
        QLabel* SchriftArtDruckerText = nullptr;
        fw::PopupMenu* SchriftArtDrucker = nullptr;
        QLabel* SchriftGroesseDruckerText = nullptr;
        fw::PopupMenu* SchriftGroesseDrucker = nullptr;
        QGroupBox* ListenBildchirmBox = nullptr;
        QLabel* SchriftArtBildschirmText = nullptr;
        fw::PopupMenu* SchriftArtBildschirm = nullptr;
        QLabel* SchriftGroesseBildschirmText = nullptr;
        fw::PopupMenu* SchriftGroesseBildschirm = nullptr;
        QCheckBox* ListHintergrund = nullptr;
        QLabel* ListFarbeText = nullptr;
        fw::Canvas* ListFarbe = nullptr;
        QGroupBox* SemaphorenBox = nullptr;
        QPushButton* SemaDatei = nullptr;
        QLabel* SemaMountText = nullptr;
        QLineEdit* SemaMount = nullptr;
        QLabel* SemaDateiText = nullptr;
        QPushButton* SemaDatenbank = nullptr;
        QLabel* SemaDatenbankText = nullptr;
        QLabel* SemaEjectText = nullptr;
        QLineEdit* SemaEject = nullptr;
        QCheckBox* SemaAktivBox = nullptr;
        QLabel* SemaLetztNameText = nullptr;
        QLineEdit* SemaLetztName = nullptr;
        QCheckBox* SemaLetztAktiv = nullptr;
        QGroupBox* MobilBox = nullptr;
        QCheckBox* iOSSyncCheckDirekt = nullptr;
        QLabel* IPAdresseText = nullptr;
        QLabel* IPAdresse = nullptr;
        QLabel* IPPortText = nullptr;
        QLineEdit* IPPort = nullptr;
        QPushButton* OK = nullptr;
        QPushButton* Abbrechen = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;

    // The list colour while it is edited, and the two folders of the shared
    // database file.
    QColor ListenFarbe;
    QString SemaDatenbankPfad;
    QString SemaDateiPfad;
};
