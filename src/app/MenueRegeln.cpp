#include "app/MenueRegeln.h"

#include "exchange/Skripte.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/windows/MenuModel.h"
#include "platform/windows/Window.h"
#include "ui_common/Menue.h"
#include "ui_common/MenueNamen.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace Menue {
namespace {

void Entferne(fw::MenuItem* item)
{
    if (item)
        item->Close();
}

void SetzeProgrammName(fw::MenuItem* item)
{
    if (item)
        item->SetText(StringUtils::ErsetzeText(item->Text()));
}

void SetEnabled(fw::MenuItem* item, bool enabled)
{
    if (item)
        item->SetEnabled(enabled);
}

bool Ausgenommen(const fw::MenuItem& item)
{
    static const char* const namen[] = {MenueNamen::AblageBeenden, MenueNamen::EditCut, MenueNamen::EditCopy,
                                        MenueNamen::EditPaste};
    return std::any_of(std::begin(namen), std::end(namen), [&](const char* name) {
        return item.Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

} // namespace

void SetMenuOS()
{
    if (GlobaleDaten::StoreVersion) {
        Entferne(AblageDatenbank());
        Entferne(DatenbankSeparator());
    }
    Entferne(HelpMenuDatenschutz());
    SetzeProgrammName(DraveloWeb());
    SetzeProgrammName(AppleAbout());
}

void AdjustMenu()
{
    EnableAll();
    DisableModal();
    SetGlobalItems();
    if (WindowCount() <= 1) {
        DisableTextEdit();
        SetEnabled(AblageSchliessen(), false);
    }
    // These three follow their rule both ways and after the modal rule, so
    // they hold even while a dialog is in front.
    SetEnabled(HelpMenueDoku(), GlobaleDaten::DokuAvailable);
    const bool lokal = !GlobaleDaten::IstServerDB();
    SetEnabled(ImportierenDB(), lokal);
    SetEnabled(ExportierenDB(), lokal);
    // The spreadsheet items need LibreOffice Calc and python3-uno; where
    // they are missing the items stay off whatever a window says.
    if (!Skripte::Verfuegbar()) {
        for (const char* name : {MenueNamen::ExportierenExcel, MenueNamen::ExportierenNumbers,
                                 MenueNamen::ImportierenExcel, MenueNamen::ImportierenNumbers})
            SetEnabled(fw::FindMenuItem(QLatin1String(name)), false);
    }
}

void EnableAll() {}

void SetGlobalItems() {}

void DisableTextEdit()
{
    SetEnabled(EditCut(), false);
    SetEnabled(EditCopy(), false);
    SetEnabled(EditPaste(), false);
}

void DisableModal()
{
    fw::MenuItem* bar = fw::ApplicationMenuBar();
    if (!bar)
        return;
    const int menues = bar->Count();
    // The rule fires for the movable modal dialogs by the frame each window
    // declares, not by Qt's modality: the About box runs modally but is a
    // plain box.
    const auto* vorne = dynamic_cast<fw::AnyWindow*>(fw::FrontMenuWindow());
    if (!vorne || vorne->FrameType() != fw::Frame::Modal)
        return;
    for (int m = 0; m < menues; ++m) {
        fw::MenuItem* menue = bar->Item(m);
        for (int i = 0; menue && i < menue->Count(); ++i) {
            fw::MenuItem* item = menue->Item(i);
            if (!item || Ausgenommen(*item))
                continue;
            if (item->HasChildren()) {
                for (int k = 0; k < item->Count(); ++k)
                    item->Item(k)->SetEnabled(false);
            } else {
                item->SetEnabled(false);
            }
        }
    }
}

int WindowCount()
{
    int anzahl = 0;
    for (const QWidget* fenster : QApplication::topLevelWidgets()) {
        const Qt::WindowType art = fenster->windowType();
        if (fenster->isVisible() && (art == Qt::Window || art == Qt::Dialog || art == Qt::Sheet))
            ++anzahl;
    }
    return anzahl;
}

} // namespace Menue
