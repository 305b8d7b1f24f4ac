// A profile of its own for the real program when a test or a measurement starts it: its home and the folders it keeps
// its settings, data and cache in, all below one folder, and the trust of the stand-in's authority.
#pragma once

#include <QProcessEnvironment>
#include <QString>

class QTemporaryDir;

namespace dravik::test {

// Makes the profile's folders and gives the environment that points the program at them.
QProcessEnvironment programEnvironment(const QTemporaryDir &profile, const QString &authorityFile);

} // namespace dravik::test
