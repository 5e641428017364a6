#include "wave/wave_reader.h"
