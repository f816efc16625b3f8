#pragma once

// An import dialog with nothing but its preview list of the fourteen entry
// columns and the frame's buttons, reading no source: the rows are put into
// the list by hand. What the tests of the frame's checks and import, the
// benchmark of the import of rows and its fuzz target drive.

#include "import_dialogs/ImportDialog.h"
#include "platform/controls/ListBox.h"

namespace testsupport {

class VorschauImport : public ImportDialog {
public:
    VorschauImport() : ImportDialog(Form()) { Liste().SetColumnCount(14); }
    fw::ListBox& Liste() { return *Hauptliste(); }

protected:
    void LeseQuelle() override {}

private:
    static QString Text() { return QStringLiteral("Preview"); }
    static Gestalt Form()
    {
        Gestalt g;
        g.key = "VorschauImport";
        g.titel = &Text;
        g.boxTop = -1;
        g.liste = {20, 20, 778, 350};
        g.hinweis = {20, 40, 778, 330};
        g.quelleText = &Text;
        g.vorschau = &Text;
        return g;
    }
};

} // namespace testsupport
