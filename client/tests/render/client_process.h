// The client program run as a child process in the current folder, as a player starts it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What a program that returns -1 from main leaves as its exit status.
#if defined(_WIN32)
constexpr int kMinusOneStatus = -1;
#else
constexpr int kMinusOneStatus = 255;
#endif
// RunClient's result for a program it had to stop, and for one it could not start or that
// ended by a signal.
constexpr int kTimedOut = -2000;
constexpr int kNoStatus = -1000;

// Runs DROSSMOOR_PROGRAM with `args`; an empty `videoDriver` leaves SDL's choice alone. A run
// past `limitSeconds` is killed.
int RunClient(const std::vector<std::string>& args, const std::string& videoDriver = "",
              int limitSeconds = 300);

// Runs the program until `done` holds, then ends it as a player closing its last message box
// would; true when `done` held within two minutes.
bool RunClientUntil(const std::vector<std::string>& args, const std::function<bool()>& done);
