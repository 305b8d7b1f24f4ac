// Where the application keeps its files. Both folders exist and are private to the user.
#pragma once

#include <QString>

namespace dravik {

struct Folders {
    QString applicationSupport;
    QString temporary;

    QString databases() const { return applicationSupport + "/databases"; }
};

Folders systemFolders();

} // namespace dravik
