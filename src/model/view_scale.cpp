#include "model/view_scale.h"
