#include "wave/riff.h"
