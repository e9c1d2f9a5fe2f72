// vexhold-artgen: turns the text sources of the game's pictures and font into
// the files the game loads (bmp/leveltiles.bmp, bmp/playersprite.bmp,
// bmp/vignettes.bmp, bmp/box.bmp, bmp/font.pcx).
//
//   vexhold-artgen SOURCE_DIR OUTPUT_DIR
//
// SOURCE_DIR holds art/*.txt and font/font.txt; the pictures go to
// OUTPUT_DIR/bmp. Every source is read and checked before anything is written.

#include "art_error.hpp"
#include "font_source.hpp"
#include "sheets.hpp"
#include "text_picture.hpp"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct output {
    std::string file;
    BITMAP* bitmap;
    bool with_font_palette;
};

std::vector<output> build_outputs(const std::string& source_dir)
{
    art_source tiles = read_art_source(source_dir + "/art/tiles.txt");
    art_source player = read_art_source(source_dir + "/art/player.txt");
    art_source vignettes = read_art_source(source_dir + "/art/vignettes.txt");
    art_source box = read_art_source(source_dir + "/art/box.txt");
    font_source font = read_font_source(source_dir + "/font/font.txt");
    return {
        {"leveltiles.bmp", build_tile_sheet(tiles), false},
        {"playersprite.bmp", build_player_sheet(player), false},
        {"vignettes.bmp", build_vignette_sheet(vignettes), false},
        {"box.bmp", build_box_picture(box), false},
        {"font.pcx", build_font_picture(font), true},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vexhold-artgen SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "vexhold-artgen: cannot start Allegro: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    try {
        std::vector<output> outputs = build_outputs(argv[1]);
        std::string bmp_dir = std::string(argv[2]) + "/bmp";
        std::error_code ignored;
        std::filesystem::create_directories(bmp_dir, ignored);
        PALETTE palette;
        font_palette(palette);
        for (const output& out : outputs) {
            save_picture(out.bitmap, bmp_dir + "/" + out.file, out.with_font_palette ? palette : nullptr);
            destroy_bitmap(out.bitmap);
        }
    } catch (const art_error& e) {
        std::fprintf(stderr, "vexhold-artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
END_OF_MAIN()
