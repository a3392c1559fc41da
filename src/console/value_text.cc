#include "console/value_text.h"
