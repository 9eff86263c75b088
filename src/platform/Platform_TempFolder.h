#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// One private folder per program run, "vz_ttt_" + a number under a temporary root. Test
// executables, sounds for the preview, icon work files and texts for outside editors go there;
// it is made at start-up before any window and removed with everything in it at the end.

// The roots CreateTempFolder() tries, in order: the first line of "tempdir.txt" in the program's
// folder when that file exists (a relative name counts from the program's folder), else the
// environment's TMPDIR, "temp" or "tmp", the first that is set, else the system temporary folder;
// then the system temporary folder; then the user's cache folder.
QStringList TempFolderRoots();

// Makes this run's folder (mode 0700) under the first of `roots` that allows it, making missing
// parent folders of the root. A name already taken, by anything, is never used: the folder is
// made by a call that fails when the name exists, and another number is drawn. When no root
// allows it the user is told and the temporary folder is a name that does not exist, so later
// writes into it fail where they happen. Replaces the folder of an earlier call without
// removing it.
bool CreateTempFolder(const QStringList& roots);
bool CreateTempFolder();

// Deletes this run's folder with everything in it. Does nothing unless CreateTempFolder() made
// the folder, so a name that could not be made is never deleted on someone else's behalf.
void RemoveTempFolder();

// Makes RemoveTempFolder() run at every ordinary end of the program, including the end asked for
// by SIGTERM (logout, shutdown, kill), SIGHUP (the terminal went away) and SIGINT: those signals
// end the event loop of the application instead of the process, so QCoreApplication::exec()
// returns 128 + the signal number and the normal exit path runs. A repeated signal ends a
// program that no longer processes events the hard way. Call once, after the application object
// exists; false when the signals could not be caught (the folder still goes at a normal end).
// Saving at logout is not part of this: that is the main window's answer to
// QGuiApplication::commitDataRequest.
bool RemoveTempFolderAtExit();
// 128 + the number of the signal that asked the program to end, or 0. A signal that comes while
// a dialog shows before QCoreApplication::exec() has begun ends that dialog only, so the program
// checks this before it starts its event loop.
int TerminationRequested();

// This run's folder, without a final separator.
QString TempFolder();
// The root this run's folder was made in (or last tried in); where old folders are looked for.
QString TempRoot();

// A full name in the temporary folder that does not exist yet: "a" + a number + `extension`
// (".txt", or empty). Nothing is created, so the name is free only until someone takes it.
QString TempFileName(const QString& extension);

// Deletes `folder` with everything in it, provided its canonical path lies inside the canonical
// `allowedPrefix` (an empty prefix or the root folder allows nothing). Symbolic links inside the
// tree are removed, never entered; a `folder` that is itself a link, or does not exist, is left
// alone. Entries that cannot be deleted stay, and so do the folders that hold them.
void DeleteFolderTree(const QString& folder, const QString& allowedPrefix);

// Collects the folders that earlier runs left behind (crashes leave them): real folders owned by
// the user, directly under TempRoot(), named "vz_ttt_*", last changed before midnight eight days
// ago by the clock of Support_DateTime. Only when more than 15 are found the user is asked, and
// on Yes each is deleted as a folder tree.
void RemoveOldTempFolders();

}  // namespace platform
