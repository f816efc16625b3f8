#include "documents/DokuAblage.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>

bool DokuAblage::IstAdresse(const QString& text)
{
    return text.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

DokuAblage DokuAblage::Lies(const QMimeData& daten)
{
    DokuAblage ablage;
    const QList<QUrl> urls = daten.hasUrls() ? daten.urls() : QList<QUrl>();
    auto lokal = [](const QUrl& url) { return url.isLocalFile() && !url.toLocalFile().isEmpty(); };
    const bool nurDateien = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), lokal);

    // Text is what the drag offers as text; QMimeData::hasText() would count
    // a URL list as text too.
    if (!nurDateien && daten.hasFormat(QStringLiteral("text/plain")) && !daten.text().isEmpty()) {
        ablage.Text = daten.text();
        ablage.art = IstAdresse(ablage.Text) ? Art::Adresse : Art::Notiz;
        return ablage;
    }
    // Items that carry no file are skipped.
    for (const QUrl& url : urls) {
        if (lokal(url))
            ablage.Dateien << url.toLocalFile();
    }
    if (!ablage.Dateien.isEmpty())
        ablage.art = Art::Dateien;
    return ablage;
}
