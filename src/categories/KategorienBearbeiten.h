#pragma once

#include "categories/KategorienContainer.h"
#include "platform/text/Texts.h"
#include "platform/windows/Window.h"

#include <QPushButton>

// The "Edit Categories" window: the category tree editor with Cancel and OK.
// The tree changes the editor writes at once stay whichever button closes
// the window; OK also stores the five level names. Every close, however it
// comes, stores the window's place, empties the category cache and has the
// main window rebuild its category filters and its list. The entry editor
// shows it modally:
//
//   fw::ExecModal(KategorienBearbeiten::Instance());
//
// and rebuilds its category popups when that returns.
class KategorienBearbeiten : public fw::ModalWindow, public fw::ImplicitInstance<KategorienBearbeiten> {
    Q_OBJECT
public:
    KategorienContainer* KatContainer() const { return ui_.KatContainer; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }

    static ZOLVO_TEXT(KategorienBearbeiten, ResFensterTitel, "Edit Categories");

private:
    friend class fw::ImplicitInstance<KategorienBearbeiten>;
    KategorienBearbeiten();

    void Event_Open() override;
    void Event_Close() override;
    void OK_Action();
    void Abbrechen_Action();

    struct Ui {
        KategorienContainer* KatContainer = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
};
