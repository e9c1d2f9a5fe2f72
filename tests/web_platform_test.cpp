// The web platform's input and sound, built natively: the page's queued
// events as the game's updates read them, and the blocks the page pulls
// from the mixer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include <allegro.h>

#include "platform/game_keys.h"
#include "platform/key_taps.h"
#include "platform/platform.h"
#include "platform/web/web_platform.h"
#include "input_text.h"

// The page's side (web_library.js), played here by the test.
std::deque<int> page_events;

extern "C" int web_take_events(int *into, int room)
{
    int n = 0;
    for (; n < room && !page_events.empty(); ++n) {
        into[n] = page_events.front();
        page_events.pop_front();
    }
    return n;
}

extern "C" int web_read_pad(int *)
{
    return 0;
}

extern "C" const std::int16_t *web_audio_mix();

namespace {

// The page numbers its controls as the game lists its keys, then any other
// key, then the pointer; an event is control * 2 + down.
int control_of(int scancode)
{
    for (int i = 0; i < game_key_count; ++i)
        if (game_keys[i].scancode == scancode)
            return i;
    ADD_FAILURE() << "no game key " << scancode;
    return -1;
}
const int other_key = game_key_count;
const int pointer = game_key_count + 1;
int down(int control) { return control * 2 + 1; }
int up(int control) { return control * 2; }

void start_library()
{
    static bool started = false;
    if (!started) {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, std::atexit), 0);
        started = true;
    }
}

// A press and release between two updates still acts on the next one (and
// only that one); every key that goes down enters the key buffer, which the
// splash asks; a held key stays held.
TEST(web_input, events_between_updates_read_as_the_desktop_reads_them)
{
    start_library();
    const int space = control_of(KEY_SPACE), right = control_of(KEY_RIGHT);
    const struct {
        const char *what;
        std::initializer_list<int> events;
        const char *first, *second;   // the input of the next two updates (k: the key buffer)
    } cases[] = {
        {"Space tapped", {down(space), up(space)}, "Sk", "k"},
        {"another key tapped", {down(other_key), up(other_key)}, "k", "k"},
        {"Right held", {down(right)}, "Rk", "Rk"},
        {"a click", {down(pointer), up(pointer)}, "m", "-"},
        {"Right tapped while Space held", {down(space), down(right), up(right)}, "SRk", "Sk"},
    };
    for (const auto &c : cases) {
        clear_keybuf();
        for (int k = 0; k < KEY_MAX; ++k)
            key[k] = 0;
        mouse_b = 0;
        tap_clear_all();
        page_events.assign(c.events);
        input_state first{}, second{};
        platform_read_input(first);
        platform_read_input(second);
        EXPECT_EQ(read_as_text(first), c.first) << c.what;
        EXPECT_EQ(read_as_text(second), c.second) << c.what;
    }
}

// The page's audio node takes 1024 frames of stereo from each pull: the
// mixer must fill every one of them.
TEST(web_sound, each_pull_is_a_whole_block_of_the_playing_voice)
{
    start_library();
    reserve_voices(1, 0);
    ASSERT_EQ(web_install_sound(), 0) << allegro_error;
    SAMPLE *tone = create_sample(16, FALSE, 11000, 4096);
    ASSERT_NE(tone, nullptr);
    auto *data = static_cast<std::uint16_t *>(tone->data);
    for (int i = 0; i < 4096; ++i)
        data[i] = 0x8000 + 0x2000;   // unsigned: a steady level above silence
    play_sample(tone, 255, 128, 1000, TRUE);
    for (int pull = 0; pull < 3; ++pull) {
        const std::int16_t *block = web_audio_mix();
        ASSERT_NE(block, nullptr);
        int silent = 0, first_silent = -1;
        for (int i = 0; i < 1024 * 2; ++i)
            if (block[i] <= 0 && silent++ == 0)
                first_silent = i;
        EXPECT_EQ(silent, 0) << "pull " << pull << ": silent from sample " << first_silent;
    }
    stop_sample(tone);
    remove_sound();
    destroy_sample(tone);
}

// The audio side asks at its own pace, many blocks between two of a slow
// page's frames: a stream refilled only by the game's loop would play its
// old half again. Each pull refills first, so every piece of a stream (each
// at a level of its own here) comes out once, in order.
AUDIOSTREAM *refilled_stream = nullptr;
int pieces_filled = 0;

void fill_next_piece()
{
    auto *piece = static_cast<std::uint16_t *>(get_audio_stream_buffer(refilled_stream));
    if (!piece)
        return;
    ++pieces_filled;
    for (int i = 0; i < 4096 * 2; ++i)
        piece[i] = static_cast<std::uint16_t>(0x8000 + pieces_filled * 256);   // unsigned
    free_audio_stream_buffer(refilled_stream);
}

TEST(web_sound, pulls_between_frames_play_a_stream_through_once)
{
    start_library();
    reserve_voices(1, 0);
    ASSERT_EQ(web_install_sound(), 0) << allegro_error;
    // As DUMB's player makes it: 4096 frames a piece.
    refilled_stream = play_audio_stream(4096, 16, TRUE, 11000, 255, 128);
    ASSERT_NE(refilled_stream, nullptr);
    web_sound_refill_with(fill_next_piece);
    int level[2] = {0, 0}, dropped_at = -1;   // each channel's
    for (int pull = 0; pull < 32 && dropped_at < 0; ++pull) {   // eight pieces
        const std::int16_t *block = web_audio_mix();
        ASSERT_NE(block, nullptr);
        for (int i = 0; i < 1024 * 2 && dropped_at < 0; ++i) {
            if (block[i] < level[i % 2])
                dropped_at = pull * 1024 + i / 2;
            level[i % 2] = std::max(level[i % 2], static_cast<int>(block[i]));
        }
    }
    EXPECT_EQ(dropped_at, -1) << "old sound played again at frame " << dropped_at;
    EXPECT_GE(pieces_filled, 7);
    web_sound_refill_with(nullptr);
    stop_audio_stream(refilled_stream);
    remove_sound();
}

// The 2D page's picture: frame pixels as RGBA words, little-endian.
std::uint32_t *picture_frame()
{
    return reinterpret_cast<std::uint32_t *>(web_picture_frame());
}

TEST(web_picture, a_whole_scale_repeats_each_pixel_exactly)
{
    std::uint32_t *frame = picture_frame();
    for (int i = 0; i < 800 * 600; ++i)
        frame[i] = 0xff000000u | (i * 2654435761u >> 8);
    const auto *picture = reinterpret_cast<const std::uint32_t *>(web_picture_resize(1600, 1200));
    EXPECT_EQ(web_picture_scale(0, 600), 1200);
    int wrong = 0;
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            wrong += picture[y * 1600 + x] != frame[(y / 2) * 800 + x / 2];
    EXPECT_EQ(wrong, 0);
}

TEST(web_picture, changed_rows_rewrite_only_the_picture_rows_showing_them)
{
    std::uint32_t *frame = picture_frame();
    const std::uint32_t untouched = 0x12345678u;
    for (int height : {900, 720, 600, 300}) {   // 1.5x, 1.2x, 1x, 0.5x
        SCOPED_TRACE(height);
        const int width = height * 4 / 3;
        std::fill(frame, frame + 800 * 600, 0xff000000u);
        auto *picture = reinterpret_cast<std::uint32_t *>(web_picture_resize(width, height));
        web_picture_scale(0, 600);
        std::fill(picture, picture + width * height, untouched);
        std::fill(frame + 300 * 800, frame + 310 * 800, 0xffffffffu);
        const int span = web_picture_scale(300, 10);
        const int top = span >> 16, bottom = span & 0xffff;
        for (int y = 0; y < height; ++y) {
            const std::uint32_t pixel = picture[y * width + width / 2];
            if (y < top || y >= bottom) {
                EXPECT_EQ(pixel, untouched) << "row " << y << " rewritten";
            } else {
                EXPECT_NE(pixel & 0xffu, 0u) << "row " << y << " shows none of the change";
            }
        }
        // Every picture row whose nearest frame row changed is among them.
        for (int y = 0; y < height; ++y) {
            const int nearest = (2 * y + 1) * 600 / (2 * height);
            if (nearest >= 300 && nearest < 310) {
                EXPECT_TRUE(y >= top && y < bottom) << "row " << y << " left out";
            }
        }
    }
    EXPECT_EQ(web_picture_scale(600, 10), 0) << "rows past the frame rewrite nothing";
}

} // namespace
