// The input of the update being run, read once at its top by scene_pass.
#pragma once

#include "platform/platform.h"

extern input_state input;
