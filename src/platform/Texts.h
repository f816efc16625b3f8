#pragma once

#include <QString>

namespace fw {

// Localised text by key ("Module.Name") with the English default given by
// the caller. Every call looks the key up afresh, so a changed language or
// table shows at once.
QString Localized(const char* key, const QString& defaultText);

// Loads the translation table "<language>.txt" from the folder (lines of
// key, a tab and the text; "\r" and "\n" written as escapes). An empty
// language takes the system's. Missing tables leave the English defaults.
void LoadTranslations(const QString& folder, const QString& language = QString());
void ClearTranslations();

} // namespace fw
