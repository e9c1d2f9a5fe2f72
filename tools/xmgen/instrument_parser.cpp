/*
 * Builds the instrument list one text line at a time. An "instrument" line opens an entry and the
 * lines below it fill in that last entry, in any order. A value is checked at its own line where
 * possible; checks that need the whole instrument wait for finish, which runs when the next
 * instrument opens and once more after the last line. The first fault found throws and ends the
 * parse.
 */
#include "instrument_parser.hpp"

#include "source_error.hpp"
#include "synth.hpp"
#include "text_lines.hpp"

namespace xmgen {
namespace {

// "name=value" words after the wave kind, checked against the kind's table.
void parse_wave(instrument_def& instrument, const text_line& line, const std::string& file) {
    if (line.words.size() < 2) throw source_error(file, line.number, "wave needs a kind");
    instrument.wave = line.words[1];
    // The kind's defaults serve here as the list of names it allows. Parameters left out of the
    // line are not copied into params.
    const auto* defaults = wave_defaults(instrument.wave);
    if (!defaults) throw source_error(file, line.number, "unknown wave kind '" + instrument.wave + "'");
    for (size_t i = 2; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        const auto equals = word.find('=');
        if (equals == std::string::npos)
            throw source_error(file, line.number, "expected name=value, not '" + word + "'");
        const std::string name = word.substr(0, equals);
        if (!defaults->count(name))
            throw source_error(file, line.number,
                               "wave " + instrument.wave + " has no parameter '" + name + "'");
        instrument.params[name] =
            parse_number(word.substr(equals + 1), file, line.number, "parameter " + name);
    }
}

// Range checks that keep the synthesiser's loops and filters sane.
void check_wave(const instrument_def& instrument, const std::string& file, int line) {
    // params holds just what the file spelled out, so defaults are not checked here.
    for (const auto& [name, value] : instrument.params) {
        const bool whole = name == "harmonics" || name == "chorus";
        const double low = name == "harmonics" ? 1 : 0;
        // A name without a limit of its own falls through to the last case and must lie in 0..1.
        const double high = name == "harmonics"   ? 63
                            : name == "chorus"     ? 8
                            : name == "duty"       ? 0.95
                            : name == "start" || name == "end" || name == "tone" ? 2000
                            : name == "sweep" || name == "decay" ? 2
                                                                  : 1;
        // The cast is reached after the bounds have been tested: harmonics=7.5 is within 1..63,
        // but the cast gives 7, which differs, so it is refused. sweep, decay and duty must also
        // be above 0, which the shared lower bound of 0 would let through.
        if (value < low || value > high || (whole && value != static_cast<int>(value)) ||
            ((name == "sweep" || name == "decay" || name == "duty") && value <= 0))
            throw source_error(file, line, "parameter " + name + " is out of range");
    }
}

void parse_envelope(instrument_def& instrument, const text_line& line, const std::string& file) {
    // The key counts as a word, so 3 to 13 words make 2 to 12 points.
    if (line.words.size() < 3 || line.words.size() > 13)
        throw source_error(file, line.number, "an envelope has 2 to 12 tick:level points");
    // Below any valid tick, so that a first tick of 0 counts as rising; it also marks that no
    // point has been read yet.
    int last_tick = -1;
    for (size_t i = 1; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        const auto colon = word.find(':');
        if (colon == std::string::npos)
            throw source_error(file, line.number, "expected tick:level, not '" + word + "'");
        const int tick = parse_int(word.substr(0, colon), 0, 65535, file, line.number, "envelope tick");
        const int level = parse_int(word.substr(colon + 1), 0, 64, file, line.number, "envelope level");
        // Equal ticks fail as well: in "0:64 8:40 8:0" the third point is refused.
        if (tick <= last_tick)
            throw source_error(file, line.number, "envelope ticks must rise, from 0");
        if (last_tick < 0 && tick != 0)
            throw source_error(file, line.number, "an envelope starts at tick 0");
        last_tick = tick;
        instrument.envelope.push_back({tick, level});
    }
}

}  // namespace

std::vector<instrument_def> parse_instruments(const std::string& path) {
    std::vector<instrument_def> instruments;
    int start_line = 0, wave_line = 0, sustain_line = 0;
    // Checks the instrument that has just ended. It does nothing when none has been opened, as at
    // the first "instrument" line.
    const auto finish = [&]() {
        if (instruments.empty()) return;
        const instrument_def& last = instruments.back();
        if (last.wave.empty())
            throw source_error(path, start_line, "instrument " + last.name + " has no wave");
        // The sustain line may come before the envelope line, so the index can be compared with
        // the point count only now. With three points, 2 passes and 3 fails. The cast keeps the
        // comparison signed; without it, the -1 for no sustain would become a huge number and
        // fail.
        if (last.sustain_point >= static_cast<int>(last.envelope.size()))
            throw source_error(path, sustain_line, "sustain point is past the envelope's end");
        check_wave(last, path, wave_line);
    };

    for (const text_line& line : read_text_lines(path)) {
        const std::string& key = line.words[0];
        // count leaves out the key itself.
        const auto needs = [&](size_t count) {
            if (line.words.size() != count + 1)
                throw source_error(path, line.number,
                                   key + " takes " + std::to_string(count) + " value(s)");
        };
        if (key == "instrument") {
            needs(1);
            // Must come before the push_back below, while back() and the saved line numbers still
            // belong to the finished instrument.
            finish();
            for (const auto& other : instruments)
                if (other.name == line.words[1])
                    throw source_error(path, line.number, "instrument " + line.words[1] + " defined twice");
            instruments.push_back({});
            instruments.back().name = line.words[1];
            start_line = line.number;
            wave_line = sustain_line = 0;
            continue;
        }
        // Without an entry, back() below would be undefined.
        if (instruments.empty())
            throw source_error(path, line.number, "'" + key + "' before the first instrument");
        // Taken afresh for each line, since push_back may move the instruments in memory.
        instrument_def& current = instruments.back();
        if (key == "wave") {
            parse_wave(current, line, path);
            wave_line = line.number;
        } else if (key == "volume") {
            needs(1);
            current.volume = parse_int(line.words[1], 0, 64, path, line.number, "volume");
        } else if (key == "pan") {
            needs(1);
            current.pan = parse_int(line.words[1], 0, 255, path, line.number, "pan");
        } else if (key == "envelope") {
            parse_envelope(current, line, path);
        } else if (key == "sustain") {
            needs(1);
            // 11 is the last index of the longest envelope, 12 points; finish tests against the
            // real length.
            current.sustain_point = parse_int(line.words[1], 0, 11, path, line.number, "sustain point");
            sustain_line = line.number;
        } else if (key == "fadeout") {
            needs(1);
            current.fadeout = parse_int(line.words[1], 0, 4095, path, line.number, "fadeout");
        } else if (key == "vibrato") {
            needs(3);
            current.vibrato_depth = parse_int(line.words[1], 0, 15, path, line.number, "vibrato depth");
            current.vibrato_rate = parse_int(line.words[2], 0, 63, path, line.number, "vibrato rate");
            current.vibrato_sweep = parse_int(line.words[3], 0, 255, path, line.number, "vibrato sweep");
        } else {
            throw source_error(path, line.number, "unknown instrument setting '" + key + "'");
        }
    }
    // No "instrument" line follows the last entry, so its checks run here.
    finish();
    if (instruments.empty()) throw source_error(path, 1, "no instruments defined");
    return instruments;
}

}  // namespace xmgen
