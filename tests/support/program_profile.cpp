/*
 * Builds the environment for a program under test from the system's, with the home and XDG folders
 * moved below the profile. The profile must outlive the program, since its folders go with it.
 */
#include "support/program_profile.h"

#include <QDir>
#include <QTemporaryDir>

namespace dravik::test {

QProcessEnvironment programEnvironment(const QTemporaryDir &profile, const QString &authorityFile)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char *, const char *> folders[] = {{"HOME", "home"},
                                                             {"XDG_CONFIG_HOME", "config"},
                                                             {"XDG_DATA_HOME", "data"},
                                                             {"XDG_CACHE_HOME", "cache"},
                                                             {"XDG_STATE_HOME", "state"}};
    for (const auto &[variable, folder] : folders) {
        // Folders that exist already are kept, so a profile can serve several starts.
        QDir(profile.path()).mkpath(folder);
        environment.insert(variable, profile.filePath(folder));
    }
    // OpenSSL reads its trusted authorities from this file.
    environment.insert("SSL_CERT_FILE", authorityFile);
    return environment;
}

} // namespace dravik::test
