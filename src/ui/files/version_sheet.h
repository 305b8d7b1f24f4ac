// The bottom sheet of a file's versions, in the service's order; it ends with the version number tapped, or with
// nothing when closed.
#pragma once

#include "core/records/file_record.h"
#include "ui/kit/sheet.h"

namespace dravik {

class VersionSheet : public Sheet {
    Q_OBJECT

public:
    explicit VersionSheet(QList<FileVersionRecord> versions, QWidget *parent = nullptr);
};

} // namespace dravik
