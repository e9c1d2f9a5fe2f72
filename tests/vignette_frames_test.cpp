// The four-item ending as vexhold-replay shows it, frame by frame, compared
// with pictures composed here from the real vignette sheet and font.
// Runs in the build folder (bmp/, xm/ and vexhold-replay).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <allegro.h>
#include <unistd.h>

namespace {

const long vignette_first_update = 4177;   // from route_all_items.script

struct figure {
    int sheet_x, x, y;
};

struct expected_frame {
    int tick;
    std::vector<figure> figures;
    const char *caption;
};

// What the ending for four items shows at some of its boundaries.
const expected_frame frames[] = {
    {1, {{0, 357, 280}, {11, 377, 280}, {22, 397, 280}, {132, 250, 280}}, nullptr},
    {720, {{0, 347, 280}, {11, 377, 280}, {22, 397, 280}, {132, 320, 280}},
     "Let's teach him a lesson."},
    {1419, {{0, 347, 280}, {11, 377, 280}, {22, 327, 280}, {132, 320, 280}}, nullptr},
    {1420, {{0, 347, 280}, {11, 377, 280}, {22, 337, 280}, {88, 320, 282}}, nullptr},
    {1480, {{0, 347, 280}, {11, 377, 280}, {22, 327, 280}, {132, 320, 282}}, nullptr},
    {3159, {{0, 347, 280}, {11, 377, 280}, {22, 337, 280}, {121, 320, 282}}, nullptr},
    {3160, {}, nullptr},   // the last frame: the empty strip
};

std::string read_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The route's script with snap lines merged in, in update order.
std::string script_with_snaps(const std::string &route)
{
    std::vector<std::pair<long, std::string>> lines;
    std::istringstream in(route);
    for (std::string line; std::getline(in, line);) {
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t") != std::string::npos)
            lines.emplace_back(std::atol(line.c_str()), line);
    }
    for (const expected_frame &f : frames) {
        long update = vignette_first_update - 1 + f.tick;   // one update per pass
        lines.emplace_back(update, std::to_string(update) + " snap");
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::string script;
    for (const auto &l : lines)
        script += l.second + "\n";
    return script;
}

class vignette_frames : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_allegro(SYSTEM_NONE, &errno, std::atexit);
        set_color_depth(32);
    }
};

TEST_F(vignette_frames, replay_shows_the_composed_pictures)
{
    char dir[] = "/tmp/vexhold-vignette-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string script_path = std::string(dir) + "/frames.script";
    std::ofstream(script_path) << script_with_snaps(
        read_text(std::string(VEXHOLD_SOURCE_DIR) + "/tests/replay/route_all_items.script"));
    // The route leaves the game at update 7401; one that goes astray (a
    // fault in the hero's moves) stops here too, in seconds.
    std::string command = "./vexhold-replay " + script_path + " --frames " + dir +
                          " --log " + dir + "/log --limit 8000 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_NE(read_text(std::string(dir) + "/log").find("4177 scene vignette4\n"),
              std::string::npos);

    BITMAP *sheet = load_bitmap("bmp/vignettes.bmp", nullptr);
    FONT *text_font = load_bitmap_font("bmp/font.pcx", nullptr, nullptr);
    ASSERT_TRUE(sheet && text_font);
    int background = makecol(177, 228, 139), black = makecol(0, 0, 0);
    BITMAP *composed = create_bitmap(800, 600);
    for (const expected_frame &f : frames) {
        SCOPED_TRACE("tick " + std::to_string(f.tick));
        clear_to_color(composed, background);
        rectfill(composed, 0, 0, 799, 200, black);
        rectfill(composed, 0, 400, 799, 599, black);
        for (const figure &g : f.figures)
            masked_blit(sheet, composed, g.sheet_x, 0, g.x, g.y, 11, 14);
        if (f.caption)
            textout_centre_ex(composed, text_font, f.caption, 400, 250, black, -1);

        long update = vignette_first_update - 1 + f.tick;
        std::string path = std::string(dir) + "/" + std::to_string(update) + ".bmp";
        BITMAP *shown = load_bitmap(path.c_str(), nullptr);
        ASSERT_NE(shown, nullptr) << path;
        int differing = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (getpixel(shown, x, y) != getpixel(composed, x, y) && differing++ == 0) {
                    first_x = x;
                    first_y = y;
                }
        EXPECT_EQ(differing, 0) << "first at " << first_x << "," << first_y;
        destroy_bitmap(shown);
        std::remove(path.c_str());
    }
    std::remove(script_path.c_str());
    std::remove((std::string(dir) + "/log").c_str());
    rmdir(dir);
}

} // namespace
