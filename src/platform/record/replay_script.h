// The input script of vexhold-replay: which keys are held from which update,
// how many updates each pass runs, and which frames to keep.
#pragma once

#include <string>
#include <vector>

#include "platform/game_keys.h"

// Keys a script can hold, as bits: the game's six in their order, then the rest.
enum script_key : unsigned {
    key_bit_esc = game_key_bit(0),
    key_bit_space = game_key_bit(1),
    key_bit_left = game_key_bit(2),
    key_bit_right = game_key_bit(3),
    key_bit_up = game_key_bit(4),
    key_bit_down = game_key_bit(5),
    key_bit_other = 1u << 6,
    key_bit_mouse = 1u << 7,
    // A gamepad: the stick pushed all the way, the first button, Start, Back.
    key_bit_pad_left = 1u << 8,
    key_bit_pad_right = 1u << 9,
    key_bit_pad_up = 1u << 10,
    key_bit_pad_down = 1u << 11,
    key_bit_pad_a = 1u << 12,
    key_bit_pad_start = 1u << 13,
    key_bit_pad_back = 1u << 14,
};

struct script_line {
    enum kind_t { keys, snap, ticks, idle, end } kind;
    long update;        // the update from which the line holds
    unsigned held = 0;  // keys: the keys held from then on
    long per_pass = 1;  // ticks: updates per pass from then on
    long idle_passes = 0;   // idle: passes that find no tick, before update `update`
    int line_number = 0;
};

struct replay_script {
    std::vector<script_line> lines;   // in ascending update order
};

// How far a replay has read its script: the keys held and the pass size in
// force so far. Updates are asked for in ascending order, so each line is
// read once.
struct script_position {
    std::size_t next_keys = 0, next_ticks = 0, next_idle = 0;
    unsigned held = 0;
    long per_pass = 1;
};

// The keys held at `update`, and the size of a pass that starts at it.
unsigned script_keys_at(const replay_script &script, script_position &at, long update);
long script_pass_size_at(const replay_script &script, script_position &at, long update);

// The idle passes that the idle lines read up to `update` add, each line once.
long script_idle_passes_up_to(const replay_script &script, script_position &at, long update);

// The update of the end line: none of it or after it runs. -1 without one.
long script_end(const replay_script &script);

// Parses a script. On a malformed line returns false and sets `error` to a
// message that names the line number.
bool parse_replay_script(const std::string &text, replay_script &script, std::string &error);

// Larger than any recording of a real session could be (a line per update
// for days on end).
const std::size_t max_script_bytes = std::size_t{16} << 20;

// Reads and parses the script file at `path`. A file that is not regular (a
// folder, a FIFO, a device), larger than max_script_bytes, damaged, or
// without a single command line is refused: false, and `error` says why
// (naming the line where one is to blame).
bool read_replay_script(const char *path, replay_script &script, std::string &error);

// The key list of a keys line for `held`: the names in the order above, or
// '-' for none.
std::string script_key_list(unsigned held);
