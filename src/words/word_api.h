// Families not yet moved to the narrow word API (core/word_api.h) still
// reach the whole interpreter through this header.
#pragma once
#include "core/interp.h"
#include "core/word_api.h"
