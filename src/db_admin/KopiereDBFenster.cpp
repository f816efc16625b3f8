/*
 * Implements the window shared by both copy directions: a layout derived from a width, a
 * constructor that wires the buttons, and the copy run behind OK. Ergebnis resets the result to
 * failure and shows the window modally. A button then calls Schliesse, which records the result,
 * hides the window, updates menu enabling and ends the modal loop. KopiereDB opens the source
 * through the subclass, copies every table into the target, and passes the outcome and its wording
 * to Rueckmeldung.
 */
#include "db_admin/KopiereDBFenster.h"

#include "db/Festschreibung.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Progress.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/Canvas.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/Rueckmeldung.h"

#include <QLabel>
#include <QPushButton>

fw::WindowLayout<KopiereDBFenster::Ui> KopiereDBFenster::LayoutMitBreite(const char* key, int breite)
{
    constexpr int rand = 20;
    constexpr int hoehe = 110;
    constexpr int knopfBreite = 90;
    // The OK button's left edge: with width 523 it is 523 - 20 - 90 = 413. Cancel sits one margin
    // and one button to its left, at 413 - 20 - 90 = 303. Both buttons have their top at 110 - 20
    // - 20 = 70.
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

    // The icon canvas draws nothing of its own; on each paint request it draws the caution icon.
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

void KopiereDBFenster::Schliesse(DBSchema::Fuellergebnis ergebnis)
{
    ergebnis_ = ergebnis;
    hide();
    fw::UpdateMenuEnabling();
    // Only Gefuellt ends the modal loop as accepted. Abgelehnt and Gescheitert both end it
    // rejected, and callers tell them apart through ergebnis_ as Ergebnis returns it.
    done(ergebnis == DBSchema::Fuellergebnis::Gefuellt ? Accepted : Rejected);
}

DBSchema::Fuellergebnis KopiereDBFenster::Ergebnis(KopiereDBFenster& fenster)
{
    // The result is reset before each showing, so a run that never reaches Schliesse reports
    // Gescheitert rather than an earlier result.
    fenster.ergebnis_ = DBSchema::Fuellergebnis::Gescheitert;
    fw::ExecModal(fenster);
    // A run that the program's quit ended has copied nothing that may be
    // kept, whatever the window had done by then.
    if (fw::QuitRequested())
        return DBSchema::Fuellergebnis::Gescheitert;
    return fenster.ergebnis_;
}

bool KopiereDBFenster::KopiereDB()
{
    // The busy flag lives for the whole function and outlasts the progress scope below, so it is
    // still set while Rueckmeldung shows its message.
    DatenbankBeschaeftigt beschaeftigt;
    Festschreibung::Ausgang ausgang;
    QString zusammenfassung;
    {
        fw::ProgressScope fortschritt(Fortschrittstext());
        const std::unique_ptr<fw::Connection> quelle = OeffneQuelle();
        if (!quelle)
            return false;
        // The target is the connection given to SetzeZiel, otherwise the open database. An empty
        // Filter copies every row.
        TabellenKopie kopie(*quelle, ziel_ ? *ziel_ : *GlobaleDaten::Datenbank, Filter());
        ausgang = kopie.KopiereAlle();
        // The summary of refused rows is read while the copy object still exists, because the
        // object ends with this block.
        zusammenfassung = kopie.Zusammenfassung();
    }
    Rueckmeldung::Worte worte;
    // The copy is one transaction: what it wrote is gone again. The error
    // may be the source's, a file the user chose: a damaged one is told as
    // the copy's failure, never as the open database's damage.
    worte.nicht = [](const fw::DatabaseError& fehler) {
        return StringUtils::ErsetzeText(ResKopierFehler(), TabellenKopie::MitUrsache(fehler));
    };
    worte.vielleicht = [](const fw::DatabaseError& fehler) {
        // Used when the server could not be asked whether it stored the copy: ResKopieUnbekannt is
        // shown with the error's cause.
        return fw::WithCause(ResKopieUnbekannt(), Debug::Ursache(fehler));
    };
    // The connection broke as the commit's answer was coming, and the server
    // has the copy: it completed.
    worte.doch = [&zusammenfassung](const fw::DatabaseError& fehler) {
        const QString text = fw::WithCause(ResKopieGespeichert(), fw::LostConnectionCause(fehler));
        // The summary follows after two line breaks, and only when it is not empty.
        return zusammenfassung.isEmpty() ? text : text + QStringLiteral("\r\r") + zusammenfassung;
    };
    worte.gespeichert = zusammenfassung;
    // Only the Gespeichert state counts as a completed copy. Any other state Sage reports makes OK
    // close the window as Gescheitert.
    return Rueckmeldung::Sage(ausgang, worte) == Festschreibung::Stand::Gespeichert;
}

// ^1 is filled by worte.nicht with the error and its cause.
ZOLVO_CLASS_TEXT(KopiereDBFenster, ResKopierFehler, "The copy stopped on an error; nothing was copied.\r\r^1")
ZOLVO_CLASS_TEXT(KopiereDBFenster, ResKopieGespeichert,
                 "The copy is complete.\r\rThe connection to the server broke while the copy was being completed, "
                 "but the server had stored it: the new database holds all the data of the database copied.")
ZOLVO_CLASS_TEXT(KopiereDBFenster, ResKopieUnbekannt,
                 "The copy may be complete.\r\rThe connection to the server broke while the copy was being completed, "
                 "and the server could not be asked afterwards whether it had stored it: the new database holds "
                 "either all the data of the database copied or only what it was created with. Once the server can "
                 "be reached, look in the main list which it is.")
