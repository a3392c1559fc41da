#include "tally/answer_file.h"
