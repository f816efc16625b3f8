#pragma once

#include "platform/Rtf.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace rtftest {

inline QByteArray Fixture(const char* name)
{
    QFile file(QStringLiteral(ZOLVO_TEST_FIXTURES "/rtf/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// What one character shows: the attributes the styling bars work with.
struct Look {
    Look() = default;
    Look(QString f, qreal p, bool b = false, bool i = false, bool u = false, QString c = QString())
        : family(std::move(f)), points(p), bold(b), italic(i), underline(u), color(std::move(c))
    {
    }
    QString family;
    qreal points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString color; // "#rrggbb", empty for the automatic colour
    bool operator==(const Look&) const = default;
};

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
    l.family = families.isEmpty() ? QString() : families.first();
    l.points = f.fontPointSize();
    l.bold = f.fontWeight() >= QFont::DemiBold;
    l.italic = f.fontItalic();
    l.underline = f.underlineStyle() != QTextCharFormat::NoUnderline;
    if (f.foreground().style() != Qt::NoBrush)
        l.color = f.foreground().color().name();
    return l;
}

// The look of the first character of the first occurrence of the text.
inline Look LookAt(const QTextDocument& document, const QString& text)
{
    const QTextCursor found = document.find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(found.isNull()) << "text not found: " << text.toStdString();
    if (found.isNull())
        return Look();
    QTextCursor c(const_cast<QTextDocument*>(&document));
    c.setPosition(found.selectionStart() + 1);
    return LookOf(c.charFormat());
}

inline Qt::Alignment AlignmentAt(const QTextDocument& document, const QString& text)
{
    const QTextCursor found = document.find(text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(found.isNull()) << "text not found: " << text.toStdString();
    return found.block().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

} // namespace rtftest
