// The in-memory shape of one tracker module, between the text sources and
// the XM bytes: what the parsers fill in and the writer lays out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace xmgen {

struct envelope_point {
    int tick;
    int level;  // 0..64
};

// One instrument as described in the instrument file: how to synthesise its
// sample and how the tracker shapes it while it plays.
struct instrument_def {
    std::string name;
    std::string wave;                      // kind of sample, e.g. "pulse", "kick"
    std::map<std::string, double> params;  // the wave's parameters
    int volume = 64;                       // sample volume, 0..64
    int pan = 128;                         // 0 left, 128 centre, 255 right
    std::vector<envelope_point> envelope;  // empty: no volume envelope
    int sustain_point = -1;                // index into envelope, -1 none
    int fadeout = 0;                       // after key-off, 0..4095
    int vibrato_depth = 0;                 // auto-vibrato, 0..15
    int vibrato_rate = 0;                  // 0..63
    int vibrato_sweep = 0;                 // 0..255
};

// Synthesised sample frames with their loop and tuning, ready for the writer.
struct sample_data {
    std::vector<int16_t> frames;
    int loop_start = 0;     // frames
    int loop_length = 0;    // frames, 0 = one-shot
    int relative_note = 0;  // semitones
    int finetune = 0;       // 1/128 semitone
};

// One tracker cell, already in XM encoding (note 97 = key-off, volume column
// 0x10 + v, effect 0..35).
struct cell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct pattern {
    std::string name;
    int rows = 0;
    std::vector<cell> cells;  // rows * channels, row by row
};

struct song {
    std::string title;
    int speed = 6;
    int bpm = 125;
    int restart = 0;
    int channels = 0;
    std::vector<std::string> instrument_names;  // instrument 1, 2, ... in the patterns
    std::vector<pattern> patterns;
    std::vector<int> order;  // indices into patterns
};

}  // namespace xmgen
