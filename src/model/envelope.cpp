#include "model/envelope.h"
