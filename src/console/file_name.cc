#include "console/file_name.h"
