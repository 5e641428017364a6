#include "wave/wave_writer.h"
