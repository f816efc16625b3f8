/*
 * Shared helpers for the RTF tests, built on QTextDocument and GoogleTest. Fixture loads a fixture
 * file's bytes. Look holds the character attributes the tests compare, and LookOf builds one from
 * a character format. LookAt and AlignmentAt find a text in a document and report its first
 * character's look and its paragraph's alignment, recording a failure when the text is missing.
 * BuildEdited fills a document the way the editor would, with runs covering every attribute and
 * alignment.
 */
#pragma once

#include "platform/text/Rtf.h"

#include <QFile>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace rtftest {

inline QByteArray Fixture(const char* name)
{
    // Reads from the rtf subdirectory of the ZOLVO_TEST_FIXTURES directory. If the file does not
    // open, a failure is recorded and the returned array is empty.
    QFile file(QStringLiteral(ZOLVO_TEST_FIXTURES "/rtf/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// What one character shows: the attributes the styling bars work with.
struct Look {
    Look() = default;
    // Arguments after the point size default to regular, no underline and the automatic colour, so
    // Look{family, points} describes plain text.
    Look(QString f, qreal p, bool b = false, bool i = false, bool u = false, QString c = QString())
        : family(std::move(f)), points(p), bold(b), italic(i), underline(u), color(std::move(c))
    {
    }
    QString family;
    // 0 means the format set no size.
    qreal points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString color; // "#rrggbb", empty for the automatic colour
    // Equality compares all six fields, with points compared exactly, so 10.5 must come back as
    // 10.5.
    bool operator==(const Look&) const = default;
};

// GoogleTest calls this to print a Look in failure messages, for example {B, 12pt, bold, colour
// auto}.
inline void PrintTo(const Look& l, std::ostream* os)
{
    *os << "{" << l.family.toStdString() << ", " << l.points << "pt" << (l.bold ? ", bold" : "")
        << (l.italic ? ", italic" : "") << (l.underline ? ", underline" : "") << ", colour "
        << (l.color.isEmpty() ? "auto" : l.color.toStdString()) << "}";
}

inline Look LookOf(const QTextCharFormat& f)
{
    Look l;
    const QStringList families = f.fontFamilies().toStringList();
    // Only the first font family counts; a format with no families gives an empty family.
    l.family = families.isEmpty() ? QString() : families.first();
    l.points = f.fontPointSize();
    // DemiBold or heavier counts as bold.
    l.bold = f.fontWeight() >= QFont::DemiBold;
    l.italic = f.fontItalic();
    l.underline = f.underlineStyle() != QTextCharFormat::NoUnderline;
    // A foreground with no brush is the automatic colour and leaves color empty. Otherwise
    // QColor::name gives #rrggbb in lower case.
    if (f.foreground().style() != Qt::NoBrush)
        l.color = f.foreground().color().name();
    return l;
}

// The look of the first character of the first occurrence of the text.
inline Look LookAt(const QTextDocument& document, const QString& text)
{
    // The search runs from the document start and is case sensitive, so only the first occurrence
    // is used. A missing text records a failure and gives an empty Look.
    const QTextCursor found = document.find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(found.isNull()) << "text not found: " << text.toStdString();
    if (found.isNull())
        return Look();
    QTextCursor c(const_cast<QTextDocument*>(&document));
    // A cursor reports the format of the character before its position, so start + 1 gives the
    // first found character's format. The const_cast only lets the cursor be built; nothing is
    // changed.
    c.setPosition(found.selectionStart() + 1);
    return LookOf(c.charFormat());
}

inline Qt::Alignment AlignmentAt(const QTextDocument& document, const QString& text)
{
    const QTextCursor found = document.find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(found.isNull()) << "text not found: " << text.toStdString();
    // Only the horizontal bits of the paragraph's alignment are returned, so vertical flags do not
    // enter comparisons.
    return found.block().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

// A document made in the editor, with every attribute the styling bars set.
inline void BuildEdited(QTextDocument& document)
{
    // Runs that set no family or size fall back to this default font, DejaVu Sans 10 pt.
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QTextCursor c(&document);
    // Builds a character format. An empty family or a size of 0 or less leaves that property
    // unset, and an invalid colour leaves the foreground automatic.
    auto format = [](const QString& family, qreal points, bool b, bool i, bool u, QColor color = QColor()) {
        QTextCharFormat f;
        if (!family.isEmpty())
            f.setFontFamilies({family});
        if (points > 0)
            f.setFontPointSize(points);
        f.setFontWeight(b ? QFont::Bold : QFont::Normal);
        f.setFontItalic(i);
        f.setFontUnderline(u);
        if (color.isValid())
            f.setForeground(color);
        return f;
    };
    c.insertText(QStringLiteral("default font "), QTextCharFormat());
    // These runs begin with a digit and a hyphen, which must not merge into the control word
    // written before them.
    c.insertText(QStringLiteral("0 digits after bold"), format(QString(), 0, true, false, false));
    c.insertText(QStringLiteral("-5 after italic"), format(QString(), 0, false, true, false));
    c.insertText(QStringLiteral(" {braces} \\back\\ ;semicolon"),
                 format(QStringLiteral("Café {x}"), 9, false, false, true));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The second paragraph is centred and its block gets the same serif bold italic red format as
    // the text inserted into it.
    c.insertBlock(centred, format(QStringLiteral("DejaVu Serif"), 18, true, true, true, QColor(200, 0, 0)));
    c.insertText(QStringLiteral("Grüße € 中文 😀\tTab"),
                 format(QStringLiteral("DejaVu Serif"), 18, true, true, true, QColor(200, 0, 0)));
    // U+2028 is a line break inside the paragraph, not a new paragraph.
    c.insertText(QString(QChar(0x2028)) + QStringLiteral("after line break"),
                 format(QStringLiteral("DejaVu Serif"), 10.5, false, false, false, Qt::black));
    // Paragraph 2 stays empty, so only its block format carries Mono 36 pt bold blue.
    c.insertBlock(QTextBlockFormat(),
                  format(QStringLiteral("DejaVu Sans Mono"), 36, true, false, false, Qt::blue)); // empty paragraph
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right, QTextCharFormat());
    c.insertText(QStringLiteral("right"), format(QString(), 72, false, false, false, QColor(200, 0, 0)));
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    c.insertBlock(justified, QTextCharFormat());
    c.insertText(QStringLiteral("justified, and an empty last paragraph follows"), QTextCharFormat());
    // The last paragraph is empty and italic, so the writer has to keep an empty closing paragraph
    // with its attributes.
    c.insertBlock(QTextBlockFormat(), format(QString(), 0, false, true, false));
}

} // namespace rtftest
