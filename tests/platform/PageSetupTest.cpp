// The page setup's text: what is written reads back the same, and anything
// else read from the settings gives no setup instead of an impossible page.

#include "platform/windows/PageSetup.h"

#include <QPageSize>
#include <QSizeF>

#include <gtest/gtest.h>

namespace {

// Builds a PageSetup from a printer name and a QPageLayout made of the other four arguments.
fw::PageSetup Einrichtung(const QString& drucker, const QPageSize& groesse, QPageLayout::Orientation lage,
                          const QMarginsF& raender, QPageLayout::Unit einheit)
{
    return {drucker, QPageLayout(groesse, lage, raender, einheit)};
}

TEST(PageSetup, WhatIsWrittenReadsBackTheSame)
{
    // The cases cover an empty printer name, a name with spaces and a non-ASCII letter, and a
    // custom size in inches. ExactMatch keeps that size from being snapped to a standard one.
    const fw::PageSetup faelle[] = {
        Einrichtung("", QPageSize(QPageSize::A4), QPageLayout::Portrait, {10, 15, 10, 15}, QPageLayout::Millimeter),
        Einrichtung("Büro Laser 2", QPageSize(QPageSize::Letter), QPageLayout::Landscape, {36, 36, 36, 72},
                    QPageLayout::Point),
        Einrichtung("x", QPageSize(QSizeF(4.5, 7.25), QPageSize::Inch, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, {0.25, 0.5, 0.25, 0.5}, QPageLayout::Inch),
    };
    for (const fw::PageSetup& setup : faelle) {
        const QString text = fw::WritePageSetup(setup);
        SCOPED_TRACE(text.toStdString());
        const std::optional<fw::PageSetup> gelesen = fw::ReadPageSetup(text);
        ASSERT_TRUE(gelesen);
        EXPECT_EQ(gelesen->printerName, setup.printerName);
        // isEquivalentTo compares only the geometry, so the unit is checked separately.
        EXPECT_TRUE(gelesen->layout.isEquivalentTo(setup.layout));
        EXPECT_EQ(gelesen->layout.units(), setup.layout.units());
        // Writing what was read back gives the same text, so the format stays stable over repeated
        // saves.
        EXPECT_EQ(fw::WritePageSetup(*gelesen), text);
    }
}

TEST(PageSetup, ATextThatIsNoPossiblePageGivesNone)
{
    // Known-good text; each bad case below changes exactly one field of it.
    const QString gut = fw::WritePageSetup(
        Einrichtung("P", QPageSize(QPageSize::A4), QPageLayout::Portrait, {10, 10, 10, 10}, QPageLayout::Millimeter));
    ASSERT_TRUE(fw::ReadPageSetup(gut));
    // Works on a copy, so gut stays intact for the next case.
    auto ersetze = [&](const char* alt, const char* neu) { return QString(gut).replace(alt, neu); };
    // Covers empty text, text that is not a page setup at all, truncated text, a different header
    // version, an unknown or impossible size, orientation or unit, the wrong number of margins,
    // negative, oversized or infinite margins, and an unknown key.
    const QString faelle[] = {
        QString(),
        QStringLiteral("garbage"),
        gut.left(gut.size() / 2),
        ersetze("Zolvo page setup 1", "Zolvo page setup 2"),
        ersetze("size: A4", "size: A99"),
        ersetze("size: A4", "size: custom 0 100"),
        ersetze("size: A4", "size: custom -5 100"),
        ersetze("size: A4", "size: custom nan 100"),
        ersetze("size: A4", "size: custom 1e300 100"),
        ersetze("portrait", "sideways"),
        ersetze("millimeter", "furlong"),
        ersetze("margins: 10 10 10 10", "margins: 10 10 10"),
        ersetze("margins: 10 10 10 10", "margins: 10 -1 10 10"),
        ersetze("margins: 10 10 10 10", "margins: 110 10 110 10"),
        ersetze("margins: 10 10 10 10", "margins: 10 inf 10 10"),
        ersetze("printer: P", "drucker: P"),
    };
    for (const QString& text : faelle)
        EXPECT_FALSE(fw::ReadPageSetup(text)) << text.toStdString();
}

} // namespace
