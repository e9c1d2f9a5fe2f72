/*
 * Serialises a song by appending to one growing byte buffer: the header, the patterns, then each
 * instrument followed by its sample header and frames. Nothing is patched afterwards, so the order
 * of the writes is the file layout, and every size must be known before the data it describes.
 */
#include "xm_writer.hpp"

#include <algorithm>

namespace xmgen {
namespace {

// Counts its own 4 bytes, eight 16-bit fields and the 256-byte order table: 4 + 16 + 256.
constexpr int header_size = 276;             // from offset 60; DUMB accepts nothing else
constexpr int instrument_header_size = 263;  // must equal the bytes written
constexpr int sample_header_size = 40;

// Splits values into bytes low end first, so the output does not depend on the host's byte order.
// Values too wide for a field lose their high bits silently.
struct byte_sink {
    std::vector<uint8_t> bytes;

    void u8(int value) { bytes.push_back(static_cast<uint8_t>(value)); }
    void u16(int value) {
        u8(value & 0xFF);
        u8((value >> 8) & 0xFF);
    }
    void u32(uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    // Fixed-width field: longer text is cut, and text that fills the width gets no terminator.
    void text(const std::string& value, size_t width, char pad) {
        for (size_t i = 0; i < width; ++i) u8(i < value.size() ? value[i] : pad);
    }
    void zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
};

void write_header(byte_sink& out, const song& tune, int instrument_count) {
    out.text("Extended Module: ", 17, ' ');
    out.text(tune.title, 20, ' ');
    out.u8(0x1A);
    out.text("vexhold xmgen", 20, ' ');
    out.u16(0x0104);
    out.u32(header_size);
    out.u16(static_cast<int>(tune.order.size()));
    out.u16(tune.restart);
    out.u16(tune.channels);
    out.u16(static_cast<int>(tune.patterns.size()));
    out.u16(instrument_count);
    out.u16(1);  // linear frequency table
    out.u16(tune.speed);
    out.u16(tune.bpm);
    for (int i = 0; i < 256; ++i) out.u8(i < static_cast<int>(tune.order.size()) ? tune.order[i] : 0);
}

// Packed cells: a mask byte naming the fields present, then those fields.
void write_pattern(byte_sink& out, const pattern& p) {
    // Packed into its own sink first, because the packed size precedes the data.
    byte_sink data;
    for (const cell& c : p.cells) {
        const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
        uint8_t mask = 0x80;
        // The top bit marks a packed cell. With only note 49 and instrument 2 set, the mask is
        // 0x83 and the cell takes three bytes; an empty cell is the single byte 0x80.
        for (int i = 0; i < 5; ++i)
            if (fields[i]) mask |= static_cast<uint8_t>(1 << i);
        data.u8(mask);
        for (int i = 0; i < 5; ++i)
            if (fields[i]) data.u8(fields[i]);
    }
    // Pattern header length, including itself: 4 + 1 + 2 + 2.
    out.u32(9);
    out.u8(0);
    out.u16(p.rows);
    out.u16(static_cast<int>(data.bytes.size()));
    out.bytes.insert(out.bytes.end(), data.bytes.begin(), data.bytes.end());
}

// Fills all 12 slots, 48 bytes, however few points exist, so later fields keep their offsets.
void write_envelope_points(byte_sink& out, const std::vector<envelope_point>& points) {
    for (size_t i = 0; i < 12; ++i) {
        out.u16(i < points.size() ? points[i].tick : 0);
        out.u16(i < points.size() ? points[i].level : 0);
    }
}

// The definition pointer is dereferenced unchecked, so it must be non-null and valid during the
// call.
void write_instrument(byte_sink& out, const xm_instrument& instrument) {
    const instrument_def& def = *instrument.definition;
    const sample_data& sample = instrument.sample;
    const size_t start = out.bytes.size();

    out.u32(instrument_header_size);
    out.text(def.name, 22, '\0');
    out.u8(0);
    out.u16(1);  // one sample
    out.u32(sample_header_size);
    out.zeros(96);  // every note plays sample 0
    write_envelope_points(out, def.envelope);
    write_envelope_points(out, {});
    out.u8(static_cast<int>(def.envelope.size()));
    out.u8(0);
    out.u8(std::max(def.sustain_point, 0));
    out.u8(0);
    out.u8(0);
    out.zeros(3);
    const bool has_envelope = !def.envelope.empty();
    // A negative sustain point means none: its byte is written as 0 and bit 1 stays clear here.
    out.u8((has_envelope ? 1 : 0) | (def.sustain_point >= 0 ? 2 : 0));
    out.u8(0);
    out.u8(0);  // sine auto-vibrato
    out.u8(def.vibrato_sweep);
    out.u8(def.vibrato_depth);
    out.u8(def.vibrato_rate);
    out.u16(def.fadeout);
    out.u16(0);
    // The fields above take 243 bytes, leaving 20 to pad. Adding fields beyond that would wrap
    // this unsigned count.
    out.zeros(instrument_header_size - (out.bytes.size() - start));

    // Sample header: lengths in bytes, 16-bit data.
    out.u32(static_cast<uint32_t>(sample.frames.size() * 2));
    out.u32(static_cast<uint32_t>(sample.loop_start * 2));
    out.u32(static_cast<uint32_t>(sample.loop_length * 2));
    out.u8(def.volume);
    // Masking stores negatives as two's complement, so -8 becomes 0xF8.
    out.u8(sample.finetune & 0xFF);
    out.u8((sample.loop_length > 0 ? 1 : 0) | 0x10);
    out.u8(def.pan);
    out.u8(sample.relative_note & 0xFF);
    out.u8(0);
    out.text(def.name, 22, '\0');

    // Delta-coded frames.
    int16_t previous = 0;
    for (int16_t frame : sample.frames) {
        // The difference wraps modulo 65536, and a reader's 16-bit running sum wraps back. Frames
        // 100, 300, -50 are stored as 100, 200, 0xFEA2.
        out.u16(static_cast<uint16_t>(frame - previous));
        previous = frame;
    }
}

}  // namespace

std::vector<uint8_t> write_xm(const song& tune, const std::vector<xm_instrument>& instruments) {
    byte_sink out;
    write_header(out, tune, static_cast<int>(instruments.size()));
    for (const pattern& p : tune.patterns) write_pattern(out, p);
    for (const xm_instrument& instrument : instruments) write_instrument(out, instrument);
    return out.bytes;
}

}  // namespace xmgen
