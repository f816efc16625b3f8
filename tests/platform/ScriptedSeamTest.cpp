// The tests' scripted seam proves what a test says only when every answer it
// was given was asked for.
#include "support/ScriptedSeam.h"
#include "platform/application/UserSeam.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(ScriptedSeam, AnAnswerNeverAskedForFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::SeamScope seam;
            seam->cautionAnswers.enqueue(fw::CautionAnswer::Action);
            seam->fileAnswers.enqueue(QStringLiteral("/tmp/a.rsd"));
            seam->cautionAnswers.enqueue(fw::CautionAnswer::Cancel);
            fw::Seam().Caution(fw::CautionRequest{});
        },
        "never used: 1 caution answer(s), 1 file dialog answer(s)");
}

TEST(ScriptedSeam, AnswersAllUsedPassQuietly)
{
    testsupport::SeamScope seam;
    seam->fileAnswers.enqueue(QStringLiteral("/tmp/a.rsd"));
    EXPECT_EQ(fw::Seam().OpenFileDialog(QStringLiteral("Open"), QString(), {}), QStringLiteral("/tmp/a.rsd"));
}

} // namespace
