#pragma once

#include "platform/application/Scripts.h"

#include <QString>

// The spreadsheet scripts: one wrapper per script of the resources folder,
// each with the script's name, run with an ordered list of texts and
// integers. The Excel scripts work on the "Excel" side's spreadsheet, the
// Numbers scripts on the "Numbers" side's; a creating script makes a new one
// for its side, and the reading scripts read the file last opened for their
// side. Every wrapper throws fw::ScriptError when its script cannot run or
// fails; the exports and import dialogs catch it and show ResFehler.
namespace Skripte {

// () a new, empty sheet for the SetzeExcelWert calls that follow.
void ErstelleExcelTabelle(const fw::ScriptParameters& parameter = {});
// (cell name, value) writes the value as text: "=1+1" stays text.
void SetzeExcelWert(const fw::ScriptParameters& parameter);
// (cell name) the cell's text as shown; "" for an empty cell and beyond the
// used area.
QString LeseExcelWert(const fw::ScriptParameters& parameter);
// (program name, title) a new table.
void ErstelleTabelleNumbers(const fw::ScriptParameters& parameter);
// (column count) and (row count) the table's size.
void SetzeSpaltenNumbers(const fw::ScriptParameters& parameter);
void SetzeZeilenNumbers(const fw::ScriptParameters& parameter);
// (row from 1, column letters, value) writes the value as text.
void SetzeWertNumbers(const fw::ScriptParameters& parameter);
// () the filled table is ready to be shown.
void AktiviereNumbers(const fw::ScriptParameters& parameter = {});
// (row from 1) the row's cells joined by ", ", an empty one as "missing
// value"; "" after the last row of the used area.
QString LeseZeileNumbers(const fw::ScriptParameters& parameter);

enum class Seite { Excel, Numbers };

// Whether the scripts can run on this machine (the Excel and Numbers menu
// items are enabled only then).
bool Verfuegbar();

// The spreadsheet file of a side: the one last read or saved in this run.
QString Datei(Seite seite);
void SetzeDatei(Seite seite, const QString& pfad);

// Before a reading: opens the side's file anew from disk, so that a reading
// sees what was saved since. A side without a file (or whose file has gone)
// asks for one first; false when the user cancels that question.
bool OeffneQuelle(Seite seite);

// The end of an export: asks where the side's new spreadsheet is to be
// saved (name: the proposed file name without extension), stores it there
// through a temporary file beside it that replaces an old file only once it
// is written whole, makes it the side's file and opens it in its default
// application. A cancelled question stores nothing.
void SichereUndOeffne(Seite seite, const QString& name);

// "The spreadsheet could not be read or written ... ^1": ^1 the cause.
QString ResFehler();
// Shows ResFehler with the error's cause.
void MeldeFehler(const fw::ScriptError& fehler);

} // namespace Skripte
