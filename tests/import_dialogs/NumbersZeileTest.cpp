// The Numbers row text turned into fields and preview cells.

#include "import_dialogs/NumbersZeile.h"

#include <gtest/gtest.h>

namespace {

TEST(NumbersZeile, FieldsOfARow)
{
    struct Fall {
        const char* zeile;
        QStringList felder;
    };
    const Fall faelle[] = {
        {"A, missing value, C", {"A", "", "C"}},
        {"a missing value b", {"a  b"}},
        {"missing value, missing value", {"", ""}},
        {"A, x, y, C", {"A", "x", "y", "C"}},
        {"A,B, C", {"A,B", "C"}},
        {"  blanks  , kept ", {"  blanks  ", "kept "}},
        {"Missing Value", {"Missing Value"}},
        {"missing value", {""}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(NumbersZeile::Felder(QString::fromUtf8(f.zeile)), f.felder) << f.zeile;
}

TEST(NumbersZeile, ACellIsFilledOnlyWhenItsFieldExists)
{
    const QStringList felder{"A", "", "C", "D"};
    const auto zellen = NumbersZeile::Zellen(felder, {1, 0, 5, 2, 3, 3, -1});
    ASSERT_EQ(zellen.size(), 7u);
    EXPECT_EQ(zellen[0], QString("A"));
    EXPECT_FALSE(zellen[1]);           // the empty entry
    EXPECT_FALSE(zellen[2]);           // source 5 of a four-field row
    EXPECT_EQ(zellen[3], QString("")); // an empty field is still a field
    EXPECT_EQ(zellen[4], QString("C"));
    EXPECT_EQ(zellen[5], QString("C"));
    EXPECT_FALSE(zellen[6]);
}

} // namespace
