// The system's secure storage on Windows: sealed files under the application's folder.

#include "platform/folders.h"
#include "platform/secure_storage.h"
#include "windows_test.h"

#include "base/errors.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace dravik;
using dravik::test::finished;

// Checks the secure storage through real files in a throwaway folder, waiting on each task with
// finished(), which rethrows a failure and so fails the test. One test writes a large value, reads
// it back through a second storage object and scans the disk for plain text. The other swaps
// sealed files between two keys and expects the misplaced one to be refused.
class SecureStorageTest : public QObject {
    Q_OBJECT

private slots:
    void keepsLargeValuesSealed()
    {
        const QTemporaryDir folder;
        // Both locations share one folder, so the scan below would also find a leftover temporary
        // file.
        const Folders folders{.applicationSupport = folder.path(), .temporary = folder.path()};
        QString token;
        // The size counts UTF-16 units; the running index makes each piece different.
        for (int index = 0; token.size() < 100 * 1024; ++index)
            token += QString("会话令牌-%1;").arg(index);

        finished(systemSecureStorage(folders)->write("session", token));
        // Another storage of the same folder, as after a restart.
        const auto storage = systemSecureStorage(folders);
        QCOMPARE(finished(storage->read("session")), std::optional(token));

        // No file holds any part of it in the clear, as UTF-8 or UTF-16.
        const auto sample = token.mid(5000, 24);
        QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto bytes = file.readAll();
            QVERIFY(!bytes.contains(sample.toUtf8()));
            // Two bytes a unit: the 24 units are compared as 48 bytes.
            QVERIFY(!bytes.contains(QByteArray(reinterpret_cast<const char *>(sample.utf16()), sample.size() * 2)));
            ++count;
        }
        // Also fails if the loop saw no file and so checked nothing.
        QCOMPARE(count, 1);

        finished(storage->remove("session"));
        QCOMPARE(finished(storage->read("session")), std::nullopt);
        // Removing an absent key must succeed too.
        finished(storage->remove("session"));
    }

    void aValueOpensOnlyUnderItsOwnKey()
    {
        const QTemporaryDir folder;
        const Folders folders{.applicationSupport = folder.path(), .temporary = folder.path()};
        const auto storage = systemSecureStorage(folders);
        finished(storage->write("first", "one"));
        finished(storage->write("second", "two"));
        const QDir sealed(folder.filePath("secure"));
        auto names = sealed.entryList(QDir::Files);
        QCOMPARE(names.size(), 2);
        // Put the one value in the other's place.
        const auto firstPath = sealed.filePath(names[0]);
        const auto secondPath = sealed.filePath(names[1]);
        // QFile::copy refuses to overwrite, so the target goes first.
        QVERIFY(QFile::remove(secondPath));
        QVERIFY(QFile::copy(firstPath, secondPath));
        int failures = 0;
        for (const auto *key : {"first", "second"}) {
            try {
                finished(storage->read(key));
            } catch (const FileError &) {
                ++failures;
            }
        }
        // Exactly one key fails whichever file was listed first: the copied file still opens under
        // its own key.
        QCOMPARE(failures, 1);
    }
};

namespace {
const bool registered = test::registerWindowsTest<SecureStorageTest>();
} // namespace

#include "secure_storage_test.moc"
