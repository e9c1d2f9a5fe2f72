// The play scene's update as the benchmarks drive it.
#pragma once

// One update of a run that walks right then left, 100 updates each, near
// the start: ground the recorded routes cross without jumping, so the run
// never ends.
void play_walk_update();
