#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace xmgen {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double middle_c = 261.6255653;
constexpr double c4_rate = 8363.0;       // XM rate of an untransposed sample at C-4
constexpr int cycle_frames = 128;        // one period of a melodic wave
constexpr int chorus_cycles = 128;       // periods in a chorused loop
constexpr int drum_relative_note = 12;   // drums are stored at twice the C-4 rate
constexpr double peak_level = 0.9 * 32767.0;

using params = std::map<std::string, double>;

// Every wave kind with its parameters. Melodic kinds share harmonics (the
// highest partial kept, so bright waves stay below the game's 5.5 kHz
// ceiling), rolloff (extra damping per partial) and chorus (detuned voices).
const std::map<std::string, params> wave_table = {
    {"sine", {{"harmonics", 1}, {"rolloff", 0}, {"chorus", 0}}},
    {"triangle", {{"harmonics", 9}, {"rolloff", 0}, {"chorus", 0}}},
    {"saw", {{"harmonics", 8}, {"rolloff", 0}, {"chorus", 0}}},
    {"pulse", {{"harmonics", 8}, {"rolloff", 0}, {"chorus", 0}, {"duty", 0.5}}},
    {"organ",
     {{"harmonics", 6}, {"rolloff", 0}, {"chorus", 0}, {"h2", 0}, {"h3", 0}, {"h4", 0},
      {"h5", 0}, {"h6", 0}}},
    {"kick", {{"start", 140}, {"end", 45}, {"sweep", 0.05}, {"decay", 0.3}, {"click", 0.3}}},
    {"snare", {{"tone", 185}, {"decay", 0.15}, {"noise", 0.7}, {"brightness", 0.5}}},
    {"hat", {{"decay", 0.05}, {"brightness", 0.6}}},
};

bool is_drum(const std::string& kind) { return kind == "kick" || kind == "snare" || kind == "hat"; }

// Amplitude of partial k (1-based) of a melodic wave, as sine coefficient
// and phase, before rolloff.
struct partial {
    double amplitude;
    double phase;
};

partial wave_partial(const std::string& kind, const params& p, int k) {
    if (kind == "sine") return {k == 1 ? 1.0 : 0.0, 0};
    if (kind == "triangle") {
        if (k % 2 == 0) return {0, 0};
        return {((k / 2) % 2 ? -1.0 : 1.0) / (k * k), 0};
    }
    if (kind == "saw") return {1.0 / k, 0};
    if (kind == "pulse") {
        // A pulse of duty d has partials 2 sin(pi k d) / (pi k), as cosines.
        const double duty = p.at("duty");
        return {2.0 * std::sin(pi * k * duty) / (pi * k), pi / 2};
    }
    // organ: drawbar-like weights for the first six partials
    if (k == 1) return {1.0, 0};
    if (k <= 6) return {p.at("h" + std::to_string(k)), 0};
    return {0, 0};
}

// Sums the band-limited partials of one voice over `frames` frames holding
// `cycles` whole periods, so the loop joins without a click.
void add_voice(std::vector<double>& out, const std::string& kind, const params& p, int cycles,
               double weight) {
    const int harmonics = static_cast<int>(p.at("harmonics"));
    const double rolloff = p.at("rolloff");
    const double frames = static_cast<double>(out.size());
    for (int k = 1; k <= harmonics; ++k) {
        const partial part = wave_partial(kind, p, k);
        const double amplitude = weight * part.amplitude * std::exp(-rolloff * (k - 1));
        if (amplitude == 0) continue;
        const double step = 2 * pi * k * cycles / frames;
        for (size_t i = 0; i < out.size(); ++i) out[i] += amplitude * std::sin(step * i + part.phase);
    }
}

// Scales to the common peak level and rounds to 16 bits.
std::vector<int16_t> normalise(const std::vector<double>& signal) {
    double peak = 0;
    for (double v : signal) peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? peak_level / peak : 0;
    std::vector<int16_t> frames(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        frames[i] = static_cast<int16_t>(std::lround(signal[i] * gain));
    return frames;
}

// Semitone transposition and finetune that make `frames_per_cycle` frames
// sound at middle C when played at C-4.
void tune_to_middle_c(sample_data& sample, double frames_per_cycle) {
    const double semitones = 12.0 * std::log2(middle_c * frames_per_cycle / c4_rate);
    sample.relative_note = static_cast<int>(std::lround(semitones));
    sample.finetune = static_cast<int>(std::lround((semitones - sample.relative_note) * 128));
}

sample_data melodic(const std::string& kind, const params& p) {
    const int chorus = static_cast<int>(p.at("chorus"));
    sample_data sample;
    if (chorus == 0) {
        std::vector<double> signal(cycle_frames, 0.0);
        add_voice(signal, kind, p, 1, 1.0);
        sample.frames = normalise(signal);
    } else {
        // Two quieter voices a few whole periods either side of the main
        // one across a long loop: a slow, seamless beating that makes pads
        // breathe while the main voice keeps the pitch.
        std::vector<double> signal(cycle_frames * chorus_cycles, 0.0);
        add_voice(signal, kind, p, chorus_cycles - chorus, 0.6);
        add_voice(signal, kind, p, chorus_cycles, 1.0);
        add_voice(signal, kind, p, chorus_cycles + chorus, 0.6);
        sample.frames = normalise(signal);
    }
    sample.loop_start = 0;
    sample.loop_length = static_cast<int>(sample.frames.size());
    tune_to_middle_c(sample, cycle_frames);
    return sample;
}

// Fixed linear congruential noise in [-1, 1): the same hiss on every build.
struct noise_source {
    uint32_t state = 0x1234567u;
    double next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// Brings the last few milliseconds of a one-shot down to zero, so the
// sample never ends on a click.
std::vector<double> fade_tail(std::vector<double> signal) {
    const size_t fade = std::min<size_t>(signal.size(), 200);
    for (size_t i = 0; i < fade; ++i) signal[signal.size() - 1 - i] *= static_cast<double>(i) / fade;
    return signal;
}

double drum_rate() { return c4_rate * std::pow(2.0, drum_relative_note / 12.0); }

int drum_frames(double seconds) { return static_cast<int>(seconds * drum_rate()); }

std::vector<double> kick(const params& p) {
    const double rate = drum_rate();
    const double decay = p.at("decay");
    std::vector<double> out(drum_frames(decay * 1.5));
    double phase = 0;
    noise_source noise;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / rate;
        const double freq = p.at("end") + (p.at("start") - p.at("end")) * std::exp(-t / p.at("sweep"));
        phase += 2 * pi * freq / rate;
        const double body = std::sin(phase) * std::exp(-t / (decay * 0.4));
        const double click = p.at("click") * noise.next() * std::exp(-t / 0.004);
        out[i] = body + click;
    }
    return out;
}

std::vector<double> snare(const params& p) {
    const double rate = drum_rate();
    const double decay = p.at("decay");
    std::vector<double> out(drum_frames(decay * 2.5));
    noise_source noise;
    double low = 0;
    const double smoothing = 0.15 + 0.8 * (1 - p.at("brightness"));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / rate;
        low += (noise.next() - low) * (1 - smoothing);  // one-pole low-pass keeps it soft
        const double hiss = p.at("noise") * low * std::exp(-t / (decay * 0.5));
        const double body = (1 - p.at("noise")) * std::sin(2 * pi * p.at("tone") * t) *
                            std::exp(-t / (decay * 0.3));
        out[i] = hiss + body;
    }
    return out;
}

std::vector<double> hat(const params& p) {
    const double rate = drum_rate();
    const double decay = p.at("decay");
    std::vector<double> out(drum_frames(decay * 3));
    noise_source noise;
    double previous = 0, low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = i / rate;
        const double white = noise.next();
        const double high = white - previous * p.at("brightness");  // tilt towards the top
        previous = white;
        low += (high - low) * 0.6;  // but not into the aliasing band
        out[i] = low * std::exp(-t / (decay * 0.5));
    }
    return out;
}

}  // namespace

const std::map<std::string, double>* wave_defaults(const std::string& kind) {
    const auto found = wave_table.find(kind);
    return found == wave_table.end() ? nullptr : &found->second;
}

sample_data synthesise(const instrument_def& instrument) {
    params p = *wave_defaults(instrument.wave);
    for (const auto& [name, value] : instrument.params) p[name] = value;
    if (!is_drum(instrument.wave)) return melodic(instrument.wave, p);

    sample_data sample;
    const std::vector<double> signal = instrument.wave == "kick"    ? kick(p)
                                       : instrument.wave == "snare" ? snare(p)
                                                                    : hat(p);
    sample.frames = normalise(fade_tail(signal));
    sample.relative_note = drum_relative_note;
    return sample;
}

}  // namespace xmgen
