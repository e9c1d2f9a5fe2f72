// The game's entry point: the command line, then the game.
#include <cstdio>
#include <string>

#include "game/main_flow.h"
#include "game/options.h"
#include "platform/file_bytes.h"
#include "platform/message_text.h"
#include "platform/platform.h"
#include "platform/record/session_record.h"
#include "platform/startup_failure.h"

int main(int argc, char **argv)
{
    keep_standard_streams_open();
    fail_writes_past_size_limit();
    game_options options;
    switch (parse_options(argc, argv, options, stdout, stderr)) {
    case options_result::done: return 0;
    case options_result::refused: return 2;
    case options_result::unwritten: return 1;
    case options_result::run: break;
    }
    // Files named on the command line are the caller's: they are opened
    // before the game moves into its data folder.
    platform_configure(options.platform);
    if (std::string why; !enter_data_folder(options.data_dir, why))
        startup_failed("%s: cannot use it as the data folder (%s)",
                       options.data_dir.empty() ? "the program's folder"
                                                : shown_text(options.data_dir).c_str(),
                       why.c_str());
    int status = run_game(options.platform.low_power);
    session_close();
    // A recording that failed is told at once; the status says so too.
    return status == 0 && session_record_failed() ? 1 : status;
}
