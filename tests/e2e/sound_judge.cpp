// Judges the sound the game played, captured from the device as signed
// 16-bit stereo at the game's 11000 Hz: silence where the game is silent,
// and, where a module plays, its level and the shape of its spectrum against
// the same module rendered offline by DUMB (tests/music/dumb_render).
// usage: vexhold-sound-judge CAPTURE SILENT_BYTES MUSIC_FROM MUSIC_TO MODULE
//   the bytes before SILENT_BYTES must be silence; those from MUSIC_FROM to
//   MUSIC_TO play MODULE from about its start.
// Prints the measures; status 0 when the sound is judged right, 1 if not.
//
// A capture on a loaded machine may have gaps (blocks of SDL's silence where
// the game fell behind) and starts where the module had already played a
// moment: so levels and spectra are long-term averages over the blocks that
// sound, compared with tolerances far wider than such differences and far
// narrower than what a wrong sample format makes of the music (a sign bit
// flipped turns silence into full-scale DC and the music into noise).
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../music/dumb_render.hpp"

namespace {

const std::size_t window = 1024;   // frames per spectrum window, 93 ms

// Allegro's mixer plays the module's stereo stream panned to the centre:
// each side at half its level (measured: 0.50 of DUMB's own rendering).
const double mixer_gain = 0.5;

// The octave bands compared, in Hz; the last ends at the Nyquist frequency.
const double band_edges[] = {0, 86, 172, 344, 689, 1378, 2756, 5500};
const int band_count = sizeof band_edges / sizeof band_edges[0] - 1;

struct measures {
    double level = 0;            // RMS over the windows that sound, of full scale
    std::size_t windows = 0;     // the windows that sound
    double bands[band_count] = {};   // each band's share of the power
};

void fft(std::vector<std::complex<double>> &a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Frames [first, last) of interleaved stereo, both channels mixed to one.
measures measure(const std::vector<int16_t> &samples, std::size_t first, std::size_t last)
{
    measures m;
    double power_sum = 0, band_power[band_count] = {};
    std::vector<std::complex<double>> a(window);
    for (std::size_t at = first; at + window <= last; at += window) {
        double sum = 0;
        bool silent = true;
        for (std::size_t i = 0; i < window; ++i) {
            double l = samples[2 * (at + i)], r = samples[2 * (at + i) + 1];
            silent = silent && l == 0 && r == 0;
            sum += l * l + r * r;
            double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(window));
            a[i] = (l + r) / 2 / 32768.0 * hann;
        }
        if (silent)
            continue;   // a gap, or a rest in the music
        ++m.windows;
        power_sum += sum / (2.0 * window);
        fft(a);
        for (std::size_t k = 0; k <= window / 2; ++k) {
            double hz = double(k) * game_rate / double(window);
            for (int b = 0; b < band_count; ++b)
                if (hz >= band_edges[b] && (hz < band_edges[b + 1] || b == band_count - 1))
                    band_power[b] += std::norm(a[k]);
        }
    }
    if (m.windows == 0)
        return m;
    m.level = std::sqrt(power_sum / double(m.windows)) / 32768.0;
    double total = 0;
    for (double p : band_power)
        total += p;
    for (int b = 0; b < band_count; ++b)
        m.bands[b] = total > 0 ? band_power[b] / total : 0;
    return m;
}

void print(const char *what, const measures &m)
{
    std::printf("%s: level %.4f over %zu windows, bands", what, m.level, m.windows);
    for (double share : m.bands)
        std::printf(" %.3f", share);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: vexhold-sound-judge CAPTURE SILENT_BYTES MUSIC_FROM "
                             "MUSIC_TO MODULE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> capture(bytes.size() / 2);
    for (std::size_t i = 0; i < capture.size(); ++i)   // little-endian, as captured
        capture[i] = int16_t(uint16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8));
    std::size_t frames = capture.size() / 2;
    auto frame_at = [&](const char *byte_offset) {
        return std::min<std::size_t>(std::strtoull(byte_offset, nullptr, 10) / 4, frames);
    };
    std::size_t silent_end = frame_at(argv[2]), from = frame_at(argv[3]), to = frame_at(argv[4]);
    bool right = true;

    // Silence: not a sample away from zero by more than a step or two.
    int loudest = 0;
    for (std::size_t i = 0; i < silent_end * 2; ++i)
        loudest = std::max(loudest, std::abs(int(capture[i])));
    std::printf("silence: %zu frames, loudest sample %d\n", silent_end, loudest);
    if (silent_end < 512 || loudest > 4) {
        std::printf("FAIL: the silence is not silent (or too short to judge)\n");
        right = false;
    }

    // The music: half a minute of the module against what was captured.
    measures heard = measure(capture, from, to);
    rendering r = render_with_dumb(argv[5], 30, false);
    if (!r.loaded) {
        std::printf("FAIL: %s: DUMB cannot load it\n", argv[5]);
        return 1;
    }
    measures rendered = measure(r.samples, 0, r.samples.size() / 2);
    print("captured", heard);
    print("rendered", rendered);
    if (heard.windows < 20) {
        std::printf("FAIL: under 2 s of the music captured\n");
        return 1;
    }
    double ratio = heard.level / (rendered.level * mixer_gain);
    std::printf("level against the module's through the mixer: %.2f\n", ratio);
    if (!(ratio > 0.5 && ratio < 2)) {
        std::printf("FAIL: the music's level is %.2f times the module's\n", ratio);
        right = false;
    }
    // The spectrum's shape: every band holding a twentieth of the power in
    // one holds between 0.4 and 2.5 times as much in the other.
    for (int b = 0; b < band_count; ++b) {
        double h = heard.bands[b], d = rendered.bands[b];
        if (std::max(h, d) >= 0.05 && !(h > d * 0.4 && h < d * 2.5)) {
            std::printf("FAIL: %.0f-%.0f Hz holds %.3f of the power, the module %.3f\n",
                        band_edges[b], band_edges[b + 1], h, d);
            right = false;
        }
    }
    return right ? 0 : 1;
}
