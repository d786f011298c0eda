#pragma once
// What tests ask of an Error: its message, and how that message begins or ends.
#include <gtest/gtest.h>

#include <string>

#include "errors.h"

// Runs the call and gives the message of the Error it raised; fails the test when none is raised.
template <typename Call>
std::wstring MessageOf(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error.message;
    }
    ADD_FAILURE() << "no Error was raised";
    return {};
}

inline bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
