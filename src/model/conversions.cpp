#include "model/conversions.h"
