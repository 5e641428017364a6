#include "render/mixdown.h"
