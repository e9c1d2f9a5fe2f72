// The game's entry point; arguments are ignored.
#include <allegro.h>

#include "shell/main_flow.h"

int main()
{
    return run_game();
}
END_OF_MAIN()
