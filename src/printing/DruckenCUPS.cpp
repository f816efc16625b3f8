// The CUPS route of the list printing: every page is drawn into one page
// picture, written as a JPEG into a private folder, printed with the user's
// print command and removed with the delete command.
#include "printing/Drucken.h"

#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/files/SystemCause.h"
#include "platform/files/TempFolder.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Texts.h"
#include "printing/DruckCUPS.h"
#include "printing/SeitenGrafik.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <utility>

namespace Drucken {

ZOLVO_TEXT(Drucken, LinuxdruckDatei, "LinZolvoDruck.jpg")
ZOLVO_TEXT(Drucken, ResKeinDruckBefehl,
           "Nothing was printed: no print command is set.\r\r"
           "Please enter one in the Print dialog; its \"S\" button puts the standard command back.")
ZOLVO_TEXT(Drucken, ResDruckBefehlFehler,
           "The page could not be printed: the print command ended with code ^1.\r\r"
           "No further pages were sent to the printer.\r\r^2")
ZOLVO_TEXT(Drucken, ResDruckBefehlZeit,
           "The page could not be printed: the print command did not finish within ^1 minutes.\r\r"
           "No further pages were sent to the printer.\r\r^2")
ZOLVO_TEXT(Drucken, ResSeitenDateiFehler,
           "The page could not be written to the temporary folder, so nothing was printed.\r\r^1")
ZOLVO_TEXT(Drucken, ResSeitenbildZuGross,
           "A page of ^1 x ^2 pixels cannot be made, so nothing was printed.\r\r"
           "Please enter a smaller width and height in the Print dialog.")

namespace {

// lpr returns once the page is in the spool, which takes seconds even for a
// 600-dpi page on a slow disk or a remote queue. The limit is there for a
// template that never returns (one that waits for input, a hung network
// mount), which would otherwise freeze the program in the middle of a job.
constexpr int BefehlTimeoutMs = 5 * 60 * 1000;

// What a message shows of a command's output: its end, where the reason is.
constexpr qsizetype AusgabeZeichen = 2000;

CUPSAuftrag*& AktuellerAuftrag()
{
    static CUPSAuftrag* auftrag = nullptr;
    return auftrag;
}

QString Ausgabe(const QString& text)
{
    const QString getrimmt = text.trimmed();
    return getrimmt.size() > AusgabeZeichen ? QStringLiteral("...") + getrimmt.right(AusgabeZeichen) : getrimmt;
}

// The page file's name inside the folder: a translation may not lead it
// elsewhere.
QString Dateiname()
{
    const QString name = QFileInfo(LinuxdruckDatei()).fileName();
    return name.isEmpty() || name == QStringLiteral("..") ? QStringLiteral("LinZolvoDruck.jpg") : name;
}

// The JPEG of the picture. JPEG has no transparency: a transparent pixel
// would come out black, so a picture with alpha is laid on white first.
bool SchreibeJPEG(const QImage& bild, const QString& pfad, QString& fehler)
{
    QImage rgb;
    if (bild.hasAlphaChannel()) {
        rgb = QImage(bild.size(), QImage::Format_RGB32);
        if (rgb.isNull()) {
            fehler = QStringLiteral("out of memory");
            return false;
        }
        rgb.fill(Qt::white);
        QPainter maler(&rgb);
        maler.drawImage(0, 0, bild);
    }
    QString bildFehler;
    const fw::FileWritten ergebnis = fw::WriteFileWhole(pfad, [&](QIODevice& datei) {
        QImageWriter schreiber(&datei, "jpg");
        if (schreiber.write(rgb.isNull() ? bild : rgb))
            return true;
        bildFehler = schreiber.errorString();
        return false;
    });
    if (ergebnis)
        return true;
    // The system's words where the file failed, else the encoder's.
    fehler = ergebnis.error != 0 ? fw::SystemWords(ergebnis.error) : bildFehler;
    return false;
}

} // namespace

CUPSAuftrag::CUPSAuftrag() : vorher_(std::exchange(AktuellerAuftrag(), this)) {}

CUPSAuftrag::~CUPSAuftrag()
{
    AktuellerAuftrag() = vorher_;
}

void CUPSAuftrag::Stoppe(const QString& meldung)
{
    gestoppt_ = true;
    fw::Seam().MessageBox(meldung);
}

bool CUPSAuftrag::Erlaubt(const QList<CUPSBefehle::Befehl>& befehle)
{
    QList<CUPSBefehle::Befehl> offen;
    for (const CUPSBefehle::Befehl& befehl : befehle) {
        if (!erlaubt_.contains(befehl))
            offen << befehl;
    }
    if (!CUPSBefehle::Frage(offen))
        return false;
    erlaubt_ << offen;
    return true;
}

bool CUPSAuftrag::DruckeSeite(const QString& papier, QImage& bild)
{
    if (!gestoppt_)
        SendeSeite(papier, bild);
    // Erased in every case: the next page is drawn onto a clean picture.
    bild.fill(Qt::white);
    return !gestoppt_;
}

void CUPSAuftrag::SendeSeite(const QString& papier, const QImage& bild)
{
    Voreinstellungen& vorEin = *GlobaleDaten::VorEin;
    // Read for every page: the dialog's OK applies from the next page on.
    const QString druckVorlage = vorEin.GetCUPSDrucken();
    if (druckVorlage.trimmed().isEmpty()) {
        Stoppe(ResKeinDruckBefehl());
        return;
    }
    const QString loeschVorlage = vorEin.GetCUPSLoeschen();
    // Before anything is written: a command not confirmed that the user
    // turns down leaves no trace.
    if (!Erlaubt({{QStringLiteral("CUPSDrucken"), druckVorlage}, {QStringLiteral("CUPSLoeschen"), loeschVorlage}})) {
        gestoppt_ = true;
        return;
    }
    if (!ordner_) {
        // A folder of mode 0700 below the temporary folder: no other user can
        // read the pages or put a file in their place. One that a print
        // killed on the way left, with the pages of the user's entries in it,
        // goes with the next print.
        ordner_ = std::make_unique<fw::WorkFolder>(QStringLiteral("Druck"));
        if (!ordner_->IsValid()) {
            Stoppe(StringUtils::ErsetzeText(ResSeitenDateiFehler(), fw::SystemWords(ordner_->Error())));
            return;
        }
    }
    const QString pfad = ordner_->FilePath(Dateiname());
    QString fehler;
    if (!SchreibeJPEG(bild, pfad, fehler)) {
        QFile::remove(pfad);
        Stoppe(StringUtils::ErsetzeText(ResSeitenDateiFehler(), fehler));
        return;
    }

    const QString name = StringUtils::GetProgName();
    const fw::ShellResult druck = fw::Seam().RunShell(
        fw::FillShellTemplate(druckVorlage, {{u'1', papier}, {u'2', pfad}, {u'P', name}}), BefehlTimeoutMs);
    if (druck.timedOut)
        Stoppe(StringUtils::ErsetzeText(ResDruckBefehlZeit(), QString::number(BefehlTimeoutMs / 60000),
                                        Ausgabe(druck.output)));
    else if (druck.exitCode != 0)
        Stoppe(
            StringUtils::ErsetzeText(ResDruckBefehlFehler(), QString::number(druck.exitCode), Ausgabe(druck.output)));

    // The delete command runs whatever the print command did; the folder goes
    // with the job anyway, so a failure is only noted.
    if (loeschVorlage.trimmed().isEmpty())
        return;
    const fw::ShellResult loesch =
        fw::Seam().RunShell(fw::FillShellTemplate(loeschVorlage, {{u'1', pfad}, {u'P', name}}), BefehlTimeoutMs);
    if (loesch.timedOut || loesch.exitCode != 0)
        Debug::SchreibeDebug(QStringLiteral("CUPS delete command failed (%1): %2")
                                 .arg(loesch.timedOut ? QStringLiteral("time-out") : QString::number(loesch.exitCode),
                                      Ausgabe(loesch.output)));
}

bool DruckeSeiteCUPS(const QString& papier, QImage& bild)
{
    if (CUPSAuftrag* auftrag = AktuellerAuftrag())
        return auftrag->DruckeSeite(papier, bild);
    CUPSAuftrag eigener;
    return eigener.DruckeSeite(papier, bild);
}

bool IsDruckenCUPS()
{
    return GlobaleDaten::VorEin->GetDruckenCUPS();
}

void DruckeListeCUPS(const ListenAbzug& liste, bool zellenweise, const QString& titel)
{
    DruckCUPS dialog;
    fw::ExecModal(dialog);
    QString papier;
    qint64 faktor = 0, aufloesung = 0, breite = 0, hoehe = 0;
    const bool ok = dialog.GetWerte(papier, faktor, aufloesung, breite, hoehe, LinkerRandSkaliert, DruckRandSkaliert);
    if (!ok)
        return;

    QImage bild = SeitenBild(breite, hoehe, int(aufloesung));
    if (bild.isNull()) {
        fw::Seam().MessageBox(
            StringUtils::ErsetzeText(ResSeitenbildZuGross(), QString::number(breite), QString::number(hoehe)));
        return;
    }
    Voreinstellungen& vorEin = *GlobaleDaten::VorEin;
    const qint64 druckGroesse = vorEin.GetSchriftGroesseDrucker();
    BildGrafik g(bild);
    g.SetFontName(vorEin.GetSchriftArtDrucker());
    g.SetTextSize(float(druckGroesse * faktor));
    SpaltenAbstandSkaliert = 10 * faktor;

    CUPSAuftrag auftrag;
    DruckeDokument(liste, titel, faktor, papier, &bild, g, nullptr, zellenweise, false, druckGroesse);
    g.Unterbreche();
    // The last page; the job may have stopped on an earlier one.
    if (!auftrag.Gestoppt())
        auftrag.DruckeSeite(papier, bild);
}

} // namespace Drucken
