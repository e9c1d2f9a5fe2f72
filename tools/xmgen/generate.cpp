/*
 * Runs the stages in order: instruments first, because the song's instrument names are checked
 * against them, then the song, then synthesis of just the instruments it lists, and last the XM
 * layout.
 */
#include "generate.hpp"

#include <algorithm>

#include "instrument_parser.hpp"
#include "song_parser.hpp"
#include "synth.hpp"
#include "xm_writer.hpp"

namespace xmgen {

std::vector<uint8_t> generate_module(const std::string& instrument_path, const std::string& song_path) {
    const std::vector<instrument_def> definitions = parse_instruments(instrument_path);
    std::vector<std::string> names;
    for (const instrument_def& def : definitions) names.push_back(def.name);

    const song tune = parse_song(song_path, names);
    std::vector<xm_instrument> instruments;
    for (const std::string& name : tune.instrument_names) {
        // parse_song has refused unknown names, so this search finds a match.
        const auto def = std::find_if(definitions.begin(), definitions.end(),
                                      [&](const instrument_def& d) { return d.name == name; });
        // Passes an address inside definitions, which must stay unchanged until write_xm returns.
        instruments.push_back({&*def, synthesise(*def)});
    }
    return write_xm(tune, instruments);
}

}  // namespace xmgen
