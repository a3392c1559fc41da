#include "tally/question_list.h"
