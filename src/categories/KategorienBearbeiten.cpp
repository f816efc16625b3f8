#include "categories/KategorienBearbeiten.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/DialogHilfsroutinen.h"

const fw::WindowLayout<KategorienBearbeiten::Ui> KategorienBearbeiten::Layout{
    .key = "KategorienBearbeiten",
    .frame = fw::Frame::Modal,
    .size = {581, 510},
    .keep = fw::KeepState::Position,
    .buttons = Qt::WindowMinimizeButtonHint,
    .controls =
        {
            {&Ui::KatContainer, "KatContainer", 19, 19, 542, 426},
            {&Ui::Abbrechen, "Abbrechen", 369, 470, 90, 20},
            {&Ui::OK, "OK", 499, 470, 62, 20},
        },
};

KategorienBearbeiten::KategorienBearbeiten()
{
    Build(Layout, ui_);
    setWindowTitle(ResFensterTitel());
    // Return presses OK and Escape Cancel, wherever the focus is; a close
    // asked for by the window system is a Cancel.
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.Abbrechen->setAutoDefault(false);
    ui_.OK->setText(QStringLiteral("OK"));
    ui_.OK->setAutoDefault(false);
    ui_.OK->setDefault(true);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &KategorienBearbeiten::Abbrechen_Action);
    connect(ui_.OK, &QPushButton::clicked, this, &KategorienBearbeiten::OK_Action);
}

void KategorienBearbeiten::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
}

void KategorienBearbeiten::OK_Action()
{
    ui_.KatContainer->SpeichereNamen();
    accept();
}

void KategorienBearbeiten::Abbrechen_Action()
{
    reject();
}

// The window's place is stored by the window base as it closes.
void KategorienBearbeiten::Event_Close()
{
    GlobaleDaten::KategorienPuffer.clear();
    // The categories are stored as they are edited.
    Aktualisierung::MeldeGespeichert(Aktualisierung::Anlass::Hauptliste);
}
