// Messages on standard error, from the game and the replay tool alike: one
// line each, whatever the outside text in them (a file's name, a word of a
// script, a system's reason) holds, so a name can neither retitle or clear
// the terminal nor forge a line of its own.
#pragma once

#include <cstddef>
#include <string>

// How much of an outside text a message quotes, in bytes as shown.
const std::size_t shown_text_limit = 200;
// How long a whole message line grows at most, however it was built.
const std::size_t message_line_limit = 1000;

// `text` as a message quotes it: control characters escaped (\n, \t, \x1b;
// the UTF-8 C1 controls as \u009b; a byte that is no UTF-8 as \xff), and at
// most shown_text_limit bytes of that, never half an escape or a character,
// then "...".
std::string shown_text(const std::string &text);

// "PROGRAM: TEXT" as one line with its newline: TEXT's trailing newlines
// dropped, its other newlines made spaces (the message's own line breaks),
// every other control character escaped as shown_text does, the whole cut
// at message_line_limit bytes.
std::string message_line(const std::string &text, const char *program = "vexhold");

// message_line on standard error, at once.
void print_message(const std::string &text, const char *program = "vexhold");
