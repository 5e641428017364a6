#include "model/text_codec.h"
