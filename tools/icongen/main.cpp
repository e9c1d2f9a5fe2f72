// vexhold-icongen: draws the launcher icon from its 16x16 text source at one
// size, each pixel a square of whole pixels; or, for OUT.ico, a Windows icon
// with the picture at every size Windows asks for up to SIZE.
//
//   vexhold-icongen SOURCE.txt SIZE OUT.png|OUT.ico

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "icon_source.hpp"
#include "ico_writer.hpp"
#include "png_writer.hpp"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: vexhold-icongen SOURCE.txt SIZE OUT.png|OUT.ico\n";
        return 2;
    }
    const std::string source = argv[1], size_text = argv[2], target = argv[3];
    char* end = nullptr;
    const long side = std::strtol(size_text.c_str(), &end, 10);
    if (size_text.empty() || *end != '\0' || side < icongen::icon_side || side > 1024 ||
        side % icongen::icon_side != 0) {
        std::cerr << "vexhold-icongen: size '" << size_text << "' is not a multiple of "
                  << icongen::icon_side << " from " << icongen::icon_side << " to 1024\n";
        return 2;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << source << ": cannot read the icon\n";
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        const auto pixels = icongen::parse_icon(text, source);
        const bool ico = target.size() > 4 && target.compare(target.size() - 4, 4, ".ico") == 0;
        const auto bytes = ico ? icongen::encode_scaled_ico(pixels, static_cast<int>(side))
                             : icongen::encode_scaled_png(pixels, static_cast<int>(side));
        // Write beside the target and rename, so a failed run never leaves
        // a half-written picture behind for the build to trust.
        const std::string temporary = target + ".part";
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // std::filesystem's rename replaces the old file on Windows too,
        // where std::rename refuses to.
        std::error_code failed;
        std::filesystem::rename(temporary, target, failed);
        if (!out || failed) {
            std::cerr << target << ": cannot write the icon\n";
            return 1;
        }
    } catch (const icongen::icon_error& error) {
        std::cerr << error.what() << '\n';
        return 1;
    } catch (const std::invalid_argument& error) {
        std::cerr << "vexhold-icongen: " << error.what() << '\n';
        return 2;
    }
    return 0;
}
