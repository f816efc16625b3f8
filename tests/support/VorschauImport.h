#pragma once

// An import dialog with nothing but its preview list of the fourteen entry
// columns: what the import engine's tests, benchmark and fuzz target drive.

#include "exchange/Import.h"
#include "platform/ListBox.h"

namespace testsupport {

class VorschauImport : public Import {
public:
    struct Ui {
        fw::ListBox* Vorschau = nullptr;
    };
    VorschauImport()
    {
        Build(Layout, ui_);
        ui_.Vorschau->SetColumnCount(14);
    }
    fw::ListBox& Liste() { return *ui_.Vorschau; }

private:
    static inline const fw::WindowLayout<Ui> Layout{
        .key = "VorschauImport",
        .frame = fw::Frame::Modal,
        .size = {600, 400},
        .controls = {{&Ui::Vorschau, "Vorschau", 10, 10, 580, 380}},
    };
    Ui ui_;
};

} // namespace testsupport
