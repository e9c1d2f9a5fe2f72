// What the game read in one update, as a readable word: the keys' letters
// (E S L R U D), k for the key buffer, m for the mouse, "-" for nothing.
#pragma once

#include <string>
#include <utility>

#include "platform/platform.h"

inline std::string read_as_text(const input_state &in)
{
    std::string s;
    for (auto [down, name] : {std::pair{in.esc, "E"}, {in.space, "S"}, {in.left, "L"},
                              {in.right, "R"}, {in.up, "U"}, {in.down, "D"},
                              {in.any_key, "k"}, {in.mouse, "m"}})
        if (down)
            s += name;
    return s.empty() ? "-" : s;
}
