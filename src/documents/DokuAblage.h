#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// What a drop on the documents list inserts, read from the dragged data.
// Text comes before files, with the rule Linux needs: file managers put the
// dragged files on the clipboard as a URL list and also as text ("file:///…"
// or plain paths), so a drag whose URLs are all local files is a file drop
// whatever text it carries; otherwise every dropped file would become a note.
struct DokuAblage {
    enum class Art {
        Nichts,  // nothing usable (a picture alone, an empty drag)
        Adresse, // a web address: Text
        Notiz,   // any other text: Text
        Dateien, // local files in drag order: Dateien (native paths)
    };
    Art art = Art::Nichts;
    QString Text;
    QStringList Dateien;

    static DokuAblage Lies(const QMimeData& daten);
    // Whether a dropped text is a web address: it starts with "www.",
    // "http://" or "https://" in any case.
    static bool IstAdresse(const QString& text);
};
