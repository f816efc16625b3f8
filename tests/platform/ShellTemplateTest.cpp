// Filling a user's command template with the program's values.
#include "platform/application/UserSeam.h"

#include <gtest/gtest.h>

namespace {

// Each case fills its template in one call and compares the whole result; a value is quoted and
// never scanned again for placeholders, so "^2^P" as the value of ^1 stays as written.
TEST(ShellTemplate, ValuesGoInQuotedAndInOnePass)
{
    struct Fall {
        const char* name;
        QString vorlage;
        // Placeholder letters with their values; a placeholder whose letter is not listed, such as
        // ^3, stays as written.
        QList<std::pair<QChar, QString>> werte;
        QString erwartet;
    };
    // A single quote in a value closes the quoting, adds an escaped quote and reopens it, so
    // "it's" becomes 'it'\''s'.
    const Fall faelle[] = {
        {"standard print command",
         "lpr -o media=^1 ^2",
         {{u'1', "A4"}, {u'2', "/tmp/a b/x.jpg"}},
         "lpr -o media='A4' '/tmp/a b/x.jpg'"},
        {"a value holding a placeholder stays as it is",
         "^1 ^2 ^P",
         {{u'1', "^2^P"}, {u'2', "x"}, {u'P', "Zolvo"}},
         "'^2^P' 'x' 'Zolvo'"},
        {"placeholder letters in either case", "^p ^P", {{u'P', "Zolvo"}}, "'Zolvo' 'Zolvo'"},
        {"single quotes and shell syntax", "rm ^1", {{u'1', "it's $(touch x) `y`"}}, "rm 'it'\\''s $(touch x) `y`'"},
        {"unknown placeholders and a lone caret stay", "echo ^3 ^^1 ^", {{u'1', "a"}}, "echo ^3 ^'a' ^"},
        {"the same value twice", "^1^1", {{u'1', ""}}, "''''"},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(fw::FillShellTemplate(f.vorlage, f.werte), f.erwartet) << f.name;
}

} // namespace
