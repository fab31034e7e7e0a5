// Folders and files that only their owner may open: the stores hold share links, which are credentials.
#pragma once

#include <QString>

namespace tavik {

// Makes the folder and any missing parent with mode 0700, and narrows the folder itself to 0700 when it exists
// already. False when it cannot be made.
bool makePrivateFolder(const QString& path);

// Creates the file empty with mode 0600 when it is missing, and narrows it to 0600 when it exists. False when the
// file cannot be created.
bool makePrivateFile(const QString& path);

} // namespace tavik
