// Tables of named cases: a case struct whose field `name` says what the row is.
//
// Glossary
//   CaseName        the name generator for INSTANTIATE_TEST_SUITE_P: each test instance is
//                   named after its case
//   case_printing   what a failure prints for a case: its name, not its bytes; a test file
//                   takes it with `using case_printing::operator<<;` beside its case structs
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

namespace case_printing {

// GoogleTest finds a value's stream operator only by argument, so the using-declaration goes
// into the case structs' own namespace. Only types with a `name` field take it.
template <typename Case>
auto operator<<(std::ostream& os, const Case& c) -> decltype(os << c.name)
{
    return os << c.name;
}

}  // namespace case_printing
