#pragma once
// Putting verified partial files in place in the game folder: the in-use test, backups of
// "changed" files, the move with retries, and the date refresh after a new manifest.
#include <string>

#include "update_run.h"

// The game's programs, tested before anything is installed.
inline constexpr const wchar_t* gamePrograms[] = {L"Drossmoor.exe", L"DAvuzad.exe",
                                                  L"DAvuzadD3D.exe"};

// True when the file exists and 4 exclusive opens, 500 ms apart, all failed. Clears the
// file's attributes (read-only included) on the way; they are not restored.
bool IsFileInUse(const std::wstring& path);
// Copies the target beside itself under its name + the local time + ".bak".
void BackUpFile(const std::wstring& target);
// Gives the source the current date and moves it over the target, 5 tries 500 ms apart.
void MoveIntoPlace(const std::wstring& source, const std::wstring& target);
