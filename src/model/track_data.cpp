#include "model/track_data.h"
