#pragma once
// What reading a text as a GUID gives: its 32 hex digits, or why the text was
// refused. A room of its own, so that every reader (the layouts, the
// source-code declarations, the reader of any form) returns it without
// including another.
#include <string>
#include <utility>

struct GuidReading {
    bool accepted = false;
    std::string digits; // the 32 hex digits, in the letter case they were read in
    std::string why;    // why the text was refused, when it was

    static GuidReading Accepted(std::string digits) { return {true, std::move(digits), {}}; }
    static GuidReading Refused(std::string why) { return {false, {}, std::move(why)}; }
};
