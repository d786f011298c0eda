#pragma once
// The hidden work folder ".drossmoor-update": the lock that keeps a second updater out, and
// the partial downloads named by digest that survive an interrupted run.
#include <string>

#include "handles.h"
#include "update_run.h"

inline constexpr wchar_t workFolderName[] = L".drossmoor-update";

// Makes the folder when missing and hides it on every run; raises Error when it can't be made.
std::wstring MakeWorkFolder(const UpdateJob& job);
// Holding the handle open is the lock; the system deletes the file when it is closed, also
// when the process ends. Gives up after about 10 seconds with an Error.
ScopedHandle AcquireLock(const std::wstring& workFolder);
