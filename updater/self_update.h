#pragma once
// Replacing the running updater with the one a release carries. The running program is moved
// aside to its path + ".old", the new one takes its place, and the next run deletes the copy.
#include <string>

// Tries for about three seconds, since the previous updater may still be ending. Silent.
void RemoveOldUpdater(const std::wstring& updaterPath);
