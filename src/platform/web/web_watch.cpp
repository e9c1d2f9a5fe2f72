// A recording kept or shared from the page: its bytes packed for a link
// (zlib, as the browsers' CompressionStream('deflate') makes), and a
// recording from a link or a file unpacked and read as vexhold-replay reads
// it, so the page refuses what the replay tool refuses, with its words.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <emscripten.h>
#include <zlib.h>

#include "platform/message_text.h"
#include "platform/record/replay_script.h"
#include "platform/record/session_record.h"

namespace {

std::string refusal;

// Unpacked no further than one byte past the recording size limit: that
// byte is enough for the replay tool's own "larger than" refusal.
bool unpack(const unsigned char *bytes, int size, std::string &out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<unsigned char *>(bytes);
    z.avail_in = static_cast<unsigned>(size);
    unsigned char block[16384];
    int status = Z_OK;
    while (status == Z_OK && out.size() <= max_script_bytes) {
        z.next_out = block;
        z.avail_out = sizeof block;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<char *>(block), sizeof block - z.avail_out);
        if (status == Z_BUF_ERROR && z.avail_in > 0)
            status = Z_OK;   // room was all it lacked
    }
    inflateEnd(&z);
    if (out.size() > max_script_bytes) {
        out.resize(max_script_bytes + 1);
        return true;
    }
    return status == Z_STREAM_END && z.avail_in == 0;
}

} // namespace

// Puts the recording (`packed`: as a link carries it) into `path` and reads
// it as vexhold-replay would; "" when it plays, else the replay tool's
// line, its file named `name`.
extern "C" EMSCRIPTEN_KEEPALIVE const char *web_watch_take(const unsigned char *bytes, int size,
                                                           int packed, const char *path,
                                                           const char *name)
{
    std::string text;
    if (!packed)
        text.assign(reinterpret_cast<const char *>(bytes), static_cast<std::size_t>(size));
    else if (!unpack(bytes, size, text)) {
        refusal = shown_text(name) + ": cannot read it (not a whole packed recording)";
        return refusal.c_str();
    }
    std::FILE *file = std::fopen(path, "wb");
    bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file && std::fclose(file) != 0)
        written = false;
    replay_script script;
    std::string error;
    if (!written)
        error = "cannot read it (no room for it in the page)";
    else if (read_replay_script(path, script, error))
        return "";
    refusal = shown_text(name) + ": " + error;
    return refusal.c_str();
}

// The bytes packed as a link carries them, in memory the caller frees;
// their size in *packed_size. Null when there is no memory for them.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char *web_watch_pack(const unsigned char *bytes, int size,
                                                              int *packed_size)
{
    uLongf room = compressBound(static_cast<uLong>(size));
    auto *out = static_cast<unsigned char *>(std::malloc(room));
    if (!out || compress2(out, &room, bytes, static_cast<uLong>(size), Z_BEST_COMPRESSION) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *packed_size = static_cast<int>(room);
    return out;
}

// The updates the recording holds whole so far: where a copy taken while
// the game runs ends.
extern "C" EMSCRIPTEN_KEEPALIVE long web_recorded_updates()
{
    return session_recorded_updates();
}
