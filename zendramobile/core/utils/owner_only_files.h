#pragma once

#include <QString>

// Folders and files that only their owner may open (0700 folders, 0600
// files): the log files and the local record store hold account numbers,
// orders and server answers that other users of the machine have no business
// reading.
class OwnerOnlyFiles
{
public:
    // Makes the folder and its missing parents. Every folder from below
    // `ownedFrom` (a folder that is not the program's own, such as the
    // documents folder) down to `folder` is made owner-only, also one an
    // earlier version left open. Answers false when the folder cannot be made.
    static bool makeFolder(const QString &folder, const QString &ownedFrom);

    // Restricts an existing file to its owner; creates it empty with those
    // rights when it does not exist yet, so no other user can open it in
    // between. Answers false when neither works.
    static bool restrictFile(const QString &filePath);
};
