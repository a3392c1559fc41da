// Text files: the reader (files/text_reader.h) and the writer
// (files/text_writer.h), with the program's error codes (host/errors.h).
#pragma once

#include "files/text_reader.h"
#include "files/text_writer.h"
#include "host/errors.h"
