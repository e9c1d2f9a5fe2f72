// vexhold-xmgen: writes one XM module from the shared instrument file and a
// song file.
//
//   vexhold-xmgen INSTRUMENTS.txt SONG.txt OUT.xm

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "generate.hpp"
#include "source_error.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: vexhold-xmgen INSTRUMENTS.txt SONG.txt OUT.xm\n";
        return 2;
    }
    try {
        const auto bytes = xmgen::generate_module(argv[1], argv[2]);
        // Write beside the target and rename, so a failed run never leaves
        // a half-written module behind for the build to trust.
        const std::string temporary = std::string(argv[3]) + ".part";
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // std::filesystem's rename replaces the old file on Windows too,
        // where std::rename refuses to.
        std::error_code failed;
        std::filesystem::rename(temporary, argv[3], failed);
        if (!out || failed) {
            std::cerr << argv[3] << ": cannot write the module\n";
            return 1;
        }
    } catch (const xmgen::source_error& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
