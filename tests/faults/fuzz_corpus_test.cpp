// Every fuzz target's corpus, fed through the target's entry as libFuzzer would feed it, under the sanitizers. A
// crashing input found by fuzzing is kept in the corpus, so that it stays mended.

#include "fuzz_target.h"
#include "support/paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace dravik::test {

TEST(FuzzCorpus, EveryTargetTakesEveryFileOfItsCorpus)
{
    const QDir corpora(sourcePath("fuzz/corpus"));
    const QStringList folders = corpora.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString &name : folders) {
        SCOPED_TRACE(name.toStdString());
        const auto target = fuzz::targets().find(name);
        ASSERT_NE(target, fuzz::targets().end()) << "no entry for the corpus";
        const QDir corpus(corpora.filePath(name));
        const QStringList files = corpus.entryList(QDir::Files);
        EXPECT_FALSE(files.isEmpty());
        for (const QString &file : files) {
            SCOPED_TRACE(file.toStdString());
            QFile input(corpus.filePath(file));
            ASSERT_TRUE(input.open(QIODevice::ReadOnly));
            target->second(input.readAll());
        }
    }
    EXPECT_EQ(fuzz::targets().size(), folders.size()) << "a target without a corpus";
}

} // namespace dravik::test
