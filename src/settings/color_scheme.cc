#include "settings/color_scheme.h"
